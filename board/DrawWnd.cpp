#include "board/DrawWnd.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/BoardHost.h"
#include "board/DrawObj.h"
#include "board/DrawObjGeometry.h"
#include "board/EditExEx.h"
#include "board/JiaoJu.h"
#include "board/RubberBand.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "core/PlaneGeometry.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"

namespace {

constexpr DWORD kPopupStyle = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// White is not the key, so every pixel of the catch window takes the mouse, yet at 5/255 it
// is practically invisible.
constexpr COLORREF kHookKey = 0xFEFFFF;
constexpr BYTE kHookAlpha = 5;
constexpr UINT kDeleteKey = 46;
constexpr int kEraserCursor = 327;
constexpr int kTabletCursor = 333;
// Objects at most this big when their selection goes were a slip of the mouse.
constexpr int kSlipSize = 4;
// The rotate handle sits this far above an object, and handles reach out a little.
constexpr int kTrackerReach = 40;

bool RegisterOnce(const char* name) {
  WNDCLASS existing;
  if (GetClassInfo(AfxGetInstanceHandle(), name, &existing)) return true;
  WNDCLASS wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

bool IsTextKind(int kind) { return kind == DRAWKIND_HTEXT || kind == DRAWKIND_VTEXT; }

// How far an object's pen can reach beyond its bounds: an eraser rubs six widths, line caps
// and arrow heads stand out a few.
int PenReach(const CDrawObj* object) {
  return static_cast<int>(object->m_width) * (object->m_kind == DRAWKIND_ERASER ? 6 : 3) + 2;
}

// What every new object takes from the pen settings.
void ApplyPen(CDrawObj* object, const tagDrawSettings& settings) {
  object->SetColor(settings.color);
  object->SetFillColor(settings.fillColor);
  object->SetFontObject(settings.fontObject);
  object->SetWidth(settings.width);
  object->SetAlpha(settings.alpha);
  object->m_sides = settings.sides;
}

}  // namespace

CanvasTextBox* CDrawWnd::s_textBox = nullptr;
CDrawWnd* CDrawWnd::s_textBoxCanvas = nullptr;
CanvasTextBox* (*CDrawWnd::s_makeTextBox)(CDrawWnd*, POINT, BOOL) = &CEditExEx::MakeForCanvas;
BOOL (*CDrawWnd::s_editText)(CWnd*, std::string&) = nullptr;

// ---- the catch window ----

BOOL CHookMouseTransParentWnd::Create(CDrawWnd* canvas, BOOL topmost, BOOL ctrlParent) {
  if (!canvas || !RegisterOnce("CHookMouseTransParentWnd")) return FALSE;
  m_canvas = canvas;
  DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  if (ctrlParent) exStyle |= WS_EX_CONTROLPARENT;
  if (topmost) exStyle |= WS_EX_TOPMOST;
  // Made where it stays, over the canvas (PlaceHookWindow): made at the screen's size, each
  // canvas of a start cost a screen's worth of fresh window memory only to shrink it again.
  CRect area;
  canvas->GetClientRect(&area);
  canvas->ClientToScreen(&area);
  return CreateEx(exStyle, "CHookMouseTransParentWnd", "", kPopupStyle, area, canvas, 0);
}

int CHookMouseTransParentWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetLayeredWindowAttributes(kHookKey, kHookAlpha, LWA_COLORKEY | LWA_ALPHA);
  return 0;
}

void CHookMouseTransParentWnd::OnPaint() {
  PaintBuffered(*this, [](CDC& dc, const CRect& client) { dc.FillSolidRect(&client, 0xFFFFFF); });
}

// The catch window always covers exactly the canvas's client area, so its points are the
// canvas's.
void CHookMouseTransParentWnd::OnLButtonDown(UINT flags, CPoint point) {
  if (m_canvas) m_canvas->OnLButtonDown(flags, point);
}

void CHookMouseTransParentWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (m_canvas) m_canvas->OnLButtonUp(flags, point);
}

void CHookMouseTransParentWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  if (m_canvas) m_canvas->OnLButtonDblClk(flags, point);
}

void CHookMouseTransParentWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_canvas) m_canvas->OnMouseMove(flags, point);
}

void CHookMouseTransParentWnd::OnKeyDown(UINT nChar, UINT repeatCount, UINT flags) {
  if (nChar == kDeleteKey && m_canvas) {
    m_canvas->DeleteSelection();
    return;
  }
  CWnd::OnKeyDown(nChar, repeatCount, flags);
}

// ---- creation and tool ----

CDrawWnd::CDrawWnd() { m_cursor = LoadCursor(nullptr, IDC_ARROW); }

CDrawWnd::~CDrawWnd() {
  DeleteAllJiaoJu();
  for (CDrawObj* object : m_objects) delete object;
  m_objects.clear();
  m_selection.clear();
  if (m_backOld) m_backDc.SelectObject(m_backOld);
}

BOOL CDrawWnd::CreateOverlay(CWnd* owner, BOOL ctrlParent, BOOL wholeFrame, int left, int top, int right,
                             int bottom) {
  if (!RegisterOnce("CDrawWnd")) return FALSE;
  m_ctrlParent = ctrlParent;
  m_wholeFrame = wholeFrame;
  DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
  if (ctrlParent) exStyle |= WS_EX_CONTROLPARENT;
  return CreateEx(exStyle, "CDrawWnd", "", kPopupStyle, CRect(left, top, right, bottom), owner, 0);
}

int CDrawWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  SetLayeredWindowAttributes(kKeyColour, 255, LWA_COLORKEY | LWA_ALPHA);
  // Without its catch window the canvas still works: presses on transparent pixels then
  // reach the view below.
  m_hook.Create(this, FALSE, m_ctrlParent);
  SetToolCursor(m_cursor);
  return 0;
}

void CDrawWnd::OnDestroy() {
  // The box is a child of this canvas and goes with it; the program-wide pointer must not
  // outlive it.
  if (s_textBox && s_textBoxCanvas == this) {
    CanvasTextBox* box = s_textBox;
    s_textBox = nullptr;
    s_textBoxCanvas = nullptr;
    box->Destroy();
  }
  DeleteAll();
  if (m_hook.m_hWnd) m_hook.DestroyWindow();
  CWnd::OnDestroy();
}

void CDrawWnd::SetTool(tagDrawTool* tool, BOOL redraw) {
  m_tool = tool;
  UpdateHookWindow();
  if (!m_hWnd || !IsWindowVisible() || !tool) return;
  const int kind = tool->kind;
  if (kind == m_toolKind) {
    if (s_textBox && tool->settings) {
      s_textBox->ApplyFont(tool->settings->logFont, tool->settings->color);
      s_textBox->Focus();
    }
  } else {
    FinishTextBox();
    HCURSOR cursor;
    switch (kind) {
      case DRAWKIND_ERASER:
        DeselectAll();
        cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(kEraserCursor));
        break;
      case DRAWKIND_HTEXT:
      case DRAWKIND_VTEXT:
        DeselectAll();
        cursor = LoadCursor(nullptr, IDC_IBEAM);
        break;
      case DRAWKIND_SELECT:
        Invalidate(FALSE);  // the trackers show; the selection stays
        cursor = LoadCursor(nullptr, IDC_ARROW);
        break;
      case DRAWKIND_MOUSE:
        DeselectAll();
        cursor = LoadCursor(nullptr, IDC_ARROW);
        break;
      case DRAWKIND_HANDBOARD:
        DeselectAll();
        cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(kTabletCursor));
        break;
      default:
        DeselectAll();
        cursor = LoadCursor(nullptr, IDC_CROSS);
        break;
    }
    if (!cursor) cursor = LoadCursor(nullptr, IDC_CROSS);
    SetToolCursor(cursor);
    m_toolKind = kind;
  }
  if (redraw) Invalidate(FALSE);
}

void CDrawWnd::UpdateHookWindow() {
  if (!m_hook.m_hWnd) return;
  const bool drawing = m_tool && m_tool->kind != DRAWKIND_MOUSE;
  if (m_hWnd && IsWindowVisible() && drawing) {
    CRect area;
    GetClientRect(&area);
    ClientToScreen(&area);
    m_hook.SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  } else {
    m_hook.ShowWindow(SW_HIDE);
  }
}

void CDrawWnd::SetToolCursor(HCURSOR cursor) {
  m_cursor = cursor;
  if (m_hook.m_hWnd) SetClassLongPtr(m_hook.m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void CDrawWnd::SetBackground(COLORREF color) {
  m_backColor = color;
  m_smoothing = color == 0xFFFFFF ? 1 : 0;
  for (CJiaoJu* aid : m_aids) aid->m_backColor = color;
  if (m_hWnd) {
    SetLayeredWindowAttributes(kKeyColour, 255, LWA_COLORKEY | LWA_ALPHA);
    Invalidate(FALSE);
  }
  if (m_view && m_view->m_hWnd) m_view->Invalidate(FALSE);
  if (s_textBox) {
    s_textBox->SetBackground(color);
    s_textBox->Focus();
  }
}

// ---- objects and selection ----

bool CDrawWnd::Holds(const CDrawObj* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void CDrawWnd::ForgetFlashTimer(CDrawObj* object) {
  const auto id = reinterpret_cast<UINT_PTR>(object);
  const auto it = std::find(m_flashTimers.begin(), m_flashTimers.end(), id);
  if (it == m_flashTimers.end()) return;
  m_flashTimers.erase(it);
  if (m_hWnd) KillTimer(id);
}

void CDrawWnd::DestroyObject(CDrawObj* object) {
  ForgetFlashTimer(object);
  delete object;
}

void CDrawWnd::AddObject(CDrawObj* object) {
  if (!object) return;
  m_objects.push_back(object);
  object->m_smooth = m_smoothing;
  m_selection.push_back(object);
  InvalidateObject(object);
}

void CDrawWnd::RemoveObject(CDrawObj* object) {
  const auto it = std::find(m_objects.begin(), m_objects.end(), object);
  if (it == m_objects.end()) return;
  Deselect(object);
  m_objects.erase(it);
  InvalidateObject(object);
  DestroyObject(object);
}

void CDrawWnd::DeleteAll() {
  m_selection.clear();
  if (m_hWnd) Invalidate(FALSE);
  for (CDrawObj* object : m_objects) DestroyObject(object);
  m_objects.clear();
  if (m_hWnd) Invalidate(FALSE);
}

void CDrawWnd::ClearAll() {
  DeleteAll();
  if (m_view) {
    m_view->m_picture.Close(TRUE);
    m_view->m_picture.ClearPictures();
    m_view->m_bHasContent = FALSE;
    if (m_view->m_hWnd) m_view->Invalidate(FALSE);
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CDrawWnd::DeleteSelection() {
  bool deleted = false;
  for (CDrawObj* object : std::vector<CDrawObj*>(m_selection)) {
    const auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end()) continue;
    m_objects.erase(it);
    DestroyObject(object);
    deleted = true;
  }
  if (deleted) {
    m_selection.clear();
    Invalidate(FALSE);
    return;
  }
  if (!m_view) return;
  CCameraPicture& picture = m_view->m_picture;
  const _tagPicInfo* current = picture.GetCurrentPicture();
  const bool shows = picture.IsLive() || (current && current->image);
  if (picture.GetOwner() != m_view || !shows) return;
  picture.Close(TRUE);
  picture.ClearPictures();
  m_view->m_bHasContent = FALSE;
  if (m_backColor == 0xFFFFFF) {
    m_smoothing = 1;
    if (m_hWnd) Invalidate(FALSE);
  }
  if (m_view->m_hWnd) m_view->Invalidate(FALSE);
}

void CDrawWnd::Select(CDrawObj* object) {
  m_selection.push_back(object);
  InvalidateObject(object);
}

void CDrawWnd::Deselect(CDrawObj* object) {
  const auto it = std::find(m_selection.begin(), m_selection.end(), object);
  if (it == m_selection.end()) return;
  m_selection.erase(it);
  InvalidateObject(object);
}

void CDrawWnd::ClearSelection() {
  // An empty selection shows nothing to take away; a whole repaint of a busy canvas at every
  // new stroke would hold up the pen's next samples.
  if (m_selection.empty()) return;
  m_selection.clear();
  if (m_hWnd) Invalidate(FALSE);
}

void CDrawWnd::DeselectAll() {
  if (CDrawObj* first = GetFirstSelected()) {
    const RECT r = first->GetRect(TRUE);
    if (r.right - r.left <= kSlipSize && r.bottom - r.top <= kSlipSize) RemoveObject(first);
  }
  ClearSelection();
}

BOOL CDrawWnd::IsSelected(CDrawObj* object) const {
  return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end() ? TRUE : FALSE;
}

CDrawObj* CDrawWnd::GetFirstSelected() const { return m_selection.empty() ? nullptr : m_selection.front(); }

CDrawObj* CDrawWnd::ObjectAt(POINT point) {
  const RECT probe{point.x, point.y, point.x + 1, point.y + 1};
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    if ((*it)->m_kind == DRAWKIND_ERASER) continue;
    if ((*it)->Intersects(probe)) return *it;
  }
  return nullptr;
}

void CDrawWnd::SetSelectionAlpha(int alpha) {
  for (CDrawObj* object : m_selection) {
    if (object->m_alpha == alpha) continue;
    object->SetAlpha(alpha);  // a picture passes it on to its image
    InvalidateObject(object);
  }
}

void CDrawWnd::SetSelectionColor(COLORREF color) {
  for (CDrawObj* object : m_selection) {
    if (object->m_color == color) continue;
    object->m_color = color;
    InvalidateObject(object);
  }
}

void CDrawWnd::SetSelectionWidth(int width) {
  for (CDrawObj* object : m_selection) {
    if (object->m_width == static_cast<float>(width)) continue;
    object->m_width = static_cast<float>(width);
    InvalidateObject(object);
  }
}

// ---- what the objects ask of their canvas ----

RECT CDrawWnd::ObjectClientRect() const {
  CRect client(0, 0, 0, 0);
  if (m_hWnd) const_cast<CDrawWnd*>(this)->GetClientRect(&client);
  return client;
}

void CDrawWnd::InvalidateObject(CDrawObj* object) {
  if (!object || !m_hWnd) return;
  const RECT r = object->GetRect(TRUE);
  const int cx = r.left + (r.right - r.left) / 2;
  const int cy = r.top + (r.bottom - r.top) / 2;
  // Half the larger side around the centre covers the object at any rotation; the pen and the
  // trackers reach out beyond its bounds.
  const int half = std::max(r.right - r.left, r.bottom - r.top) + PenReach(object) + kTrackerReach;
  const CRect area(cx - half, cy - half, cx + half, cy + half);
  InvalidateRect(&area, TRUE);
}

BOOL CDrawWnd::DrawRubberBand(CDrawObj* object) {
  if (!object) return TRUE;
  if (!m_hWnd) return FALSE;
  CDC* dc = GetDC();
  if (!dc) return FALSE;
  const RubberBandShape shape = RubberBandShapeOf(*object);
  // A band touches only its own neighbourhood; without the clip the whole window would count as
  // changed and be scanned and sent again for every sample or drag step. A stroke's newest
  // segment reaches out by its round caps (an eraser's preview six widths); an outline lies on
  // its bounds, its pen centred there.
  const bool stroke =
      shape.kind == DRAWKIND_PEN || shape.kind == DRAWKIND_HANDBOARD || shape.kind == DRAWKIND_ERASER;
  if (stroke && shape.points == 2) {
    const int reach = static_cast<int>(std::ceil(shape.width)) * 6 + 4;
    const POINT& a = shape.newest[0];
    const POINT& b = shape.newest[1];
    dc->IntersectClipRect(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach + 1,
                          std::max(a.y, b.y) + reach + 1);
  } else if (!stroke) {
    const RECT& b = shape.bounds;
    const int reach = static_cast<int>(std::ceil(shape.width)) + 4;
    dc->IntersectClipRect(std::min(b.left, b.right) - reach, std::min(b.top, b.bottom) - reach,
                          std::max(b.left, b.right) + reach + 1, std::max(b.top, b.bottom) + reach + 1);
  }
  BOOL drawn;
  {
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    drawn = DrawRubberBandShape(dc, &graphics, shape);
  }
  ReleaseDC(dc);
  return drawn;
}

// ---- text ----

void CDrawWnd::FinishTextBox() {
  CanvasTextBox* box = s_textBox;
  if (!box) return;
  const std::string text = box->GetText();
  if (m_selection.empty() && m_hWnd) {
    CRect area(box->GetWindowRect());
    ScreenToClient(&area);
    if (m_toolKind == DRAWKIND_VTEXT) area.left += static_cast<int>(0.8 * box->GetLineHeight());
    const int kind = IsTextKind(m_toolKind) ? m_toolKind : DRAWKIND_HTEXT;
    AddObject(new CDrawObj(kind, m_tool ? m_tool->flash : 0,
                           CRect(area.left, area.top, area.left + 100, area.top + 50), this));
  }
  std::vector<CDrawObj*> doomed;
  for (CDrawObj* object : m_selection) {
    if (!IsTextKind(object->m_kind)) continue;
    if (text.empty()) {
      doomed.push_back(object);
      continue;
    }
    if (const tagDrawSettings* settings = m_tool ? m_tool->settings : nullptr) {
      ApplyPen(object, *settings);
      object->SetLogFont(settings->logFont);
    }
    object->m_text = text;
  }
  for (CDrawObj* object : doomed) {
    m_selection.erase(std::find(m_selection.begin(), m_selection.end(), object));
    m_objects.erase(std::find(m_objects.begin(), m_objects.end(), object));
    DestroyObject(object);
  }
  if (m_hWnd) Invalidate(FALSE);
  s_textBox = nullptr;
  s_textBoxCanvas = nullptr;
  box->Destroy();
}

// ---- the view's video ----

BOOL CDrawWnd::PauseViewVideo(BOOL toggle, BOOL pause) {
  if (!m_view) return FALSE;
  CCameraPicture& picture = m_view->m_picture;
  if (!picture.IsLiveIn(m_view)) return FALSE;
  if (!picture.HasInstance()) return TRUE;
  picture.Pause(toggle, pause, -1);
  return TRUE;
}

// ---- painting ----

void CDrawWnd::OnPaint() {
  CPaintDC dc(this);
  Render(&dc);
}

void CDrawWnd::Render(CPaintDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // The buffer outlives the paint: what the update region does not touch is already right.
  if (!m_backDc.GetSafeHdc()) m_backDc.CreateCompatibleDC(dc);
  if (m_backSize.cx != client.Width() || m_backSize.cy != client.Height()) {
    if (m_backOld) m_backDc.SelectObject(m_backOld);
    m_backBitmap.DeleteObject();
    m_backBitmap.CreateCompatibleBitmap(dc, client.Width(), client.Height());
    m_backOld = m_backDc.SelectObject(&m_backBitmap);
    m_backSize = {client.Width(), client.Height()};
  }
  const RECT paint = dc->m_ps.rcPaint;
  const CRect update = CRect(paint).IsRectEmpty() ? client : CRect(paint);
  m_backDc.SelectClipRgn(nullptr);
  m_backDc.IntersectClipRect(&update);
  m_backDc.FillSolidRect(&update, kKeyColour);
  DrawObjects(&m_backDc, m_toolKind == DRAWKIND_SELECT ? TRUE : FALSE);
  DrawJiaoJu(&m_backDc);
  if (BoardHost* host = GetBoardHost())
    host->DrawRahmen(m_backDc.GetSafeHdc(), m_wholeFrame ? -1 : m_paneNo, client);
  m_backDc.SelectClipRgn(nullptr);
  // The paint context is clipped to the update region: only that reaches the window.
  dc->BitBlt(update.left, update.top, update.Width(), update.Height(), &m_backDc, update.left, update.top, SRCCOPY);
}

void CDrawWnd::DrawObjects(CDC* dc, BOOL trackers) {
  CRect clip;
  const bool clipped = dc->GetClipBox(&clip) != NULLREGION && !clip.IsRectEmpty();
  for (CDrawObj* object : m_objects) {
    if (object->m_kind == DRAWKIND_ERASER) object->m_eraserColor = m_backColor;
    if (clipped) {
      // Only what the pen and the trackers can reach from the turned bounds needs drawing.
      CRect reach(object->GetRotatedRect());
      int grow = PenReach(object);
      if (trackers && IsSelected(object)) grow += kTrackerReach;
      reach.InflateRect(grow, grow);
      CRect meet;
      // Text refits its bounds when drawn; the stored ones may be stale until then.
      if (!IsTextKind(object->m_kind) && !meet.IntersectRect(reach, clip)) continue;
    }
    DrawObject(object, dc, trackers);
  }
}

void CDrawWnd::DrawObject(CDrawObj* object, CDC* dc, BOOL trackers) {
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeDefault);
  if (object->m_angle != 0) {
    const RECT r = object->GetRect(TRUE);
    graphics.TranslateTransform(static_cast<Gdiplus::REAL>(r.left + (r.right - r.left) / 2),
                                static_cast<Gdiplus::REAL>(r.top + (r.bottom - r.top) / 2));
    graphics.RotateTransform(static_cast<Gdiplus::REAL>(object->m_angle));
  }
  object->m_smooth = m_smoothing;
  object->Draw(&graphics);
  if (trackers && IsSelected(object)) object->DrawTracker(&graphics, 1);
  graphics.ResetTransform();
}

void CDrawWnd::DrawRuledBackground(CDC* dc, const RECT* rect) {
  dc->FillSolidRect(rect, m_backColor);
  DrawPattern(dc, *rect);
}

// ---- teaching aids ----

void CDrawWnd::AddJiaoJu(int kind) {
  auto* aid = new CJiaoJu(kind, this);
  aid->m_backColor = m_backColor;
  m_aids.push_back(aid);
}

void CDrawWnd::DeleteAllJiaoJu() {
  for (CJiaoJu* aid : m_aids) delete aid;
  m_aids.clear();
  m_dragAid = nullptr;
}

CJiaoJu* CDrawWnd::JiaoJuAt(POINT point) {
  // The oldest aid wins an overlap although the newest is drawn on top.
  for (CJiaoJu* aid : m_aids) {
    const int part = aid->HitTest(point.x, point.y);
    if (part == JIAOJU_PART_NONE) continue;
    m_dragAid = aid;
    m_aidPart = part;
    aid->m_dragRect = {static_cast<LONG>(aid->m_left), static_cast<LONG>(aid->m_top), static_cast<LONG>(aid->m_right),
                       static_cast<LONG>(aid->m_bottom)};
    aid->m_dragAngle = aid->m_angle;
    return aid;
  }
  m_dragAid = nullptr;
  return nullptr;
}

void CDrawWnd::DrawJiaoJu(CDC* dc) {
  for (CJiaoJu* aid : m_aids) {
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    // A compass turns its own parts: its legs stay on the canvas while its head goes round.
    if (aid->m_kind != JIAOJU_COMPASS && aid->m_angle != 0) {
      const Gdiplus::PointF pivot = aid->GetPivot();
      graphics.TranslateTransform(pivot.X, pivot.Y);
      graphics.RotateTransform(static_cast<Gdiplus::REAL>(aid->m_angle));
      graphics.TranslateTransform(-pivot.X, -pivot.Y);
    }
    aid->Draw(&graphics);
    graphics.ResetTransform();
  }
}

void CDrawWnd::DragAid(POINT point) {
  CJiaoJu* aid = m_dragAid;
  const RECT& start = aid->m_dragRect;
  const int startWidth = start.right - start.left;
  if (m_aidPart == JIAOJU_PART_BODY) {
    const float width = aid->m_right - aid->m_left;
    const float height = aid->m_bottom - aid->m_top;
    aid->m_left = static_cast<float>(start.left + point.x - m_pressPt.x);
    aid->m_top = static_cast<float>(start.top + point.y - m_pressPt.y);
    aid->m_right = aid->m_left + width;
    aid->m_bottom = aid->m_top + height;
    Invalidate(FALSE);
  } else if (m_aidPart == JIAOJU_PART_SIZE && aid->m_kind == JIAOJU_COMPASS) {
    aid->SetSize(static_cast<float>(startWidth + point.x - m_pressPt.x));
  } else if (m_aidPart == JIAOJU_PART_SIZE) {
    // Length and turn both follow the handle about the press-time pivot.
    const double px = start.left;
    const double py = aid->m_kind == JIAOJU_PROTRACTOR ? start.bottom : start.top;
    const double now = std::hypot(point.x - px, point.y - py);
    const double then = std::hypot(m_pressPt.x - px, m_pressPt.y - py);
    aid->SetSize(static_cast<float>(startWidth + (now - then)));
    const int pointAngle = drawobj::ClockAngle(point.x - px, py - point.y);
    const int pressAngle = drawobj::ClockAngle(m_pressPt.x - px, py - m_pressPt.y);
    aid->SetAngle(aid->m_dragAngle + pointAngle - pressAngle + (pointAngle < pressAngle ? 360 : 0));
  } else if (m_aidPart == JIAOJU_PART_DRAW) {
    const Gdiplus::PointF pivot = aid->GetPivot();
    const double u = point.x - pivot.X;
    const double w = point.y - pivot.Y;
    const double distance = std::hypot(u, w);
    if (distance == 0.0) return;
    double a = std::asin(w / distance) * 180.0 / std::numbers::pi;
    const int current = aid->m_angle;
    // Unfolded in the direction first taken, so one drag can sweep a full turn and on.
    if (aid->m_direction < 0) {
      if (u < 0)
        a = -180 - a;
      else if (w > 0)
        a -= 360;
      if (current < -357) a -= 360;
    } else if (aid->m_direction > 0) {
      if (u < 0)
        a = 180 - a;
      else if (w < 0)
        a += 360;
      if (current >= 358) a += 360;
    }
    aid->SetAngle(static_cast<int>(a));
  }
  m_lastPt = point;
}

void CDrawWnd::ReleaseAid() {
  CJiaoJu* aid = m_dragAid;
  if (m_aidPart == JIAOJU_PART_CLOSE) {
    m_aids.erase(std::find(m_aids.begin(), m_aids.end(), aid));
    delete aid;
    m_dragAid = nullptr;
    m_aidPart = 0;
    Invalidate(FALSE);
    return;
  }
  if (m_aidPart == JIAOJU_PART_DRAW) {
    m_selection.clear();
    if (aid->m_angle != 0) {
      // The circle's centre is the needle, its radius the spread.
      const int radius = static_cast<int>(aid->m_right - aid->m_left);
      const int cx = static_cast<int>(aid->m_left);
      const int cy = static_cast<int>(aid->m_bottom);
      auto* arc = new CDrawObj(DRAWKIND_ARC, m_tool ? m_tool->flash : 0,
                               CRect(cx - radius, cy - radius, cx + radius, cy + radius), this);
      arc->m_sweep = aid->m_angle;
      if (const tagDrawSettings* settings = m_tool ? m_tool->settings : nullptr) {
        ApplyPen(arc, *settings);
        arc->SetLogFont(settings->logFont);
      }
      AddObject(arc);
    }
    aid->m_angle = 0;
    aid->m_direction = 0;
    Invalidate(FALSE);
    m_aidPart = 0;
  }
  m_dragAid = nullptr;
}

// ---- the mouse ----

void CDrawWnd::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  if (!m_tool) return;
  // The current page's panes frame the pane pressed last, whichever page this canvas is on.
  if (BoardHost* host = GetBoardHost()) host->InvalidateWhiteboardPanes();
  if (m_toolKind == DRAWKIND_HANDBOARD) {
    StartHandBoardInput();
    m_tool->canvas = this;
    m_tabletArmed = 1;
    return;
  }
  m_tool->canvas = this;
  if (m_toolKind == DRAWKIND_MOUSE) PauseViewVideo(TRUE, FALSE);

  m_dragAid = nullptr;
  m_aidPart = 0;
  if (CJiaoJu* aid = JiaoJuAt(point)) {
    m_dragAid = aid;
  } else if (m_toolKind == DRAWKIND_SELECT) {
    CDrawObj* selected = m_selection.size() == 1 ? m_selection.front() : nullptr;
    m_dragHandle = selected ? selected->HitTest(point.x, point.y, TRUE) : 0;
    if (selected && m_dragHandle == 9) {
      selected->m_dragBounds = selected->GetRect(FALSE);
      m_dragMode = 3;
    } else if (selected && m_dragHandle >= 1 && m_dragHandle <= 8 && selected->IsResizable()) {
      selected->m_dragBounds = selected->GetRect(FALSE);
      for (int h = 1; h <= 9; ++h) selected->m_dragHandles[h - 1] = selected->GetHandle(h, TRUE);
      m_dragMode = 1;
    } else {
      CDrawObj* hit = ObjectAt(point);
      if (!hit) return;  // the selection stays; nothing is dragged
      hit->m_dragBounds = hit->GetRect(FALSE);
      ClearSelection();
      Select(hit);
      m_dragMode = 2;
    }
  } else {
    DeselectAll();
    const int kind = m_toolKind;
    if (IsTextKind(kind)) {
      FinishTextBox();
      DeselectAll();
      if (s_makeTextBox) {
        s_textBox = s_makeTextBox(this, CPoint(point.x + 3, point.y), kind == DRAWKIND_VTEXT);
        s_textBoxCanvas = s_textBox ? this : nullptr;
        if (s_textBox) {
          if (m_tool->settings) s_textBox->ApplyFont(m_tool->settings->logFont, m_tool->settings->color);
          s_textBox->SetBackground(m_backColor);
          s_textBox->Focus();
        }
      }
      return;
    }
    if (kind < DRAWKIND_LINE || kind > DRAWKIND_PICTURE) return;
    CDrawObj* object = StartObject(kind, point);
    // A stroke begins where the pen went down, not at the first move.
    if (kind == DRAWKIND_PEN || kind == DRAWKIND_ERASER) object->AddPoint(point);
  }
  m_pressPt = m_lastPt = point;
  SetCapture();
}

// A new object of the tool's kind at the point, with the tool's pen, selected and shown.
CDrawObj* CDrawWnd::StartObject(int kind, POINT point) {
  auto* object = new CDrawObj(kind, m_tool->flash, CRect(point.x, point.y, point.x, point.y), this);
  if (object->IsFlashStroke()) {
    const auto id = reinterpret_cast<UINT_PTR>(object);
    SetTimer(id, kFlashMs);
    m_flashTimers.push_back(id);
  }
  const tagDrawSettings* settings = m_tool->settings;
  if (kind == DRAWKIND_ERASER) {
    object->m_color = 0xFFFFFF;
    object->m_alpha = 255;
    if (settings) object->m_width = static_cast<float>(settings->width);
    m_dragHandle = 1;
    m_dragMode = 0;
  } else {
    if (settings) {
      ApplyPen(object, *settings);
      object->m_tableCols = settings->tableCols;
      object->m_tableRows = settings->tableRows;
    }
    const bool resizable = object->IsResizable() != FALSE;
    m_dragMode = resizable ? 1 : 0;
    m_dragHandle = resizable ? 1 : 0;
  }
  AddObject(object);
  return object;
}

void CDrawWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_toolKind == DRAWKIND_HANDBOARD) return;
  if (m_toolKind == DRAWKIND_MOUSE && (flags & MK_LBUTTON)) PauseViewVideo(FALSE, TRUE);
  if (GetCapture() != this) {
    if (JiaoJuAt(point)) return;
    if (m_toolKind == DRAWKIND_SELECT && m_selection.size() == 1) {
      CDrawObj* selected = m_selection.front();
      const int handle = selected->HitTest(point.x, point.y, TRUE);
      if (handle != 0) ::SetCursor(selected->GetHandleCursor(handle));
    }
    return;
  }
  if (m_dragAid) {
    DragAid(point);
    return;
  }
  // Repeated positions cost nothing: most pointers report the same spot many times.
  if (m_toolKind <= DRAWKIND_MOUSE || m_selection.size() != 1 || point == CPoint(m_lastPt)) return;
  CDrawObj* object = m_selection.front();
  if (m_dragMode == 2) {
    CRect moved(object->GetRect(FALSE));
    moved.OffsetRect(point.x - m_lastPt.x, point.y - m_lastPt.y);
    object->MoveTo(moved);
  } else if (m_dragMode == 3) {
    const POINT centre = object->GetCenter();
    object->m_angle = drawobj::ClockAngle(point.x - centre.x, centre.y - point.y);
    InvalidateObject(object);
  } else if (m_toolKind == DRAWKIND_PEN || m_toolKind == DRAWKIND_ERASER) {
    object->AddPoint(point);
  } else if (m_toolKind == DRAWKIND_WAVE) {
    const double u = point.x - m_pressPt.x;
    const double w = point.y - m_pressPt.y;
    const int length = static_cast<int>(std::hypot(u, w));
    const int midX = (m_pressPt.x + point.x) / 2;
    const int midY = (m_pressPt.y + point.y) / 2;
    object->MoveTo(CRect(midX - length / 2, midY, midX - length / 2 + length, midY));
    double degrees = w == 0.0 ? (u >= 0.0 ? 0.0 : 180.0) : 90.0 - std::atan(u / w) * 180.0 / std::numbers::pi;
    if (u < 0.0 && w != 0.0) degrees += 180.0;
    object->m_angle = static_cast<int>(degrees);
    InvalidateObject(object);
  } else if (object->IsResizable() && m_dragHandle != 0) {
    if (object->m_angle == 0)
      object->MoveHandleTo(m_dragHandle, point.x, point.y, (flags & MK_SHIFT) ? TRUE : FALSE,
                           (flags & MK_CONTROL) ? TRUE : FALSE);
    else
      ResizeRotated(object, point);
  }
  m_lastPt = point;
}

// The dragged side moves parallel to itself through the point and the opposite side stays:
// worked in the object's own upright frame, then the new centre is turned back.
void CDrawWnd::ResizeRotated(CDrawObj* object, POINT point) {
  const RECT& start = object->m_dragBounds;
  const double cx = (start.left + start.right) / 2.0;
  const double cy = (start.top + start.bottom) / 2.0;
  double x = point.x;
  double y = point.y;
  TurnAbout(cx, cy, -object->m_angle, x, y);
  double left = start.left, top = start.top, right = start.right, bottom = start.bottom;
  switch (m_dragHandle) {
    case 1: left = x, top = y; break;
    case 2: top = y; break;
    case 3: right = x, top = y; break;
    case 4: right = x; break;
    case 5: right = x, bottom = y; break;
    case 6: bottom = y; break;
    case 7: left = x, bottom = y; break;
    case 8: left = x; break;
    default: return;
  }
  double ncx = (left + right) / 2.0;
  double ncy = (top + bottom) / 2.0;
  TurnAbout(cx, cy, object->m_angle, ncx, ncy);
  const double dx = ncx - (left + right) / 2.0;
  const double dy = ncy - (top + bottom) / 2.0;
  const RECT moved{static_cast<LONG>(std::lround(left + dx)), static_cast<LONG>(std::lround(top + dy)),
                   static_cast<LONG>(std::lround(right + dx)), static_cast<LONG>(std::lround(bottom + dy))};
  object->MoveTo(moved);
}

void CDrawWnd::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  if (m_toolKind == DRAWKIND_HANDBOARD) return;
  if (GetCapture() == this) ReleaseCapture();
  if (m_dragAid) {
    ReleaseAid();
    return;
  }
  // What was just drawn stays, unselected; the select tool keeps its choice.
  if (m_toolKind != DRAWKIND_SELECT) m_selection.clear();
  if (m_hWnd) Invalidate(FALSE);
}

void CDrawWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  (void)flags;
  (void)point;
  // In practice the first click of the select tool has just selected the text.
  CDrawObj* object = GetFirstSelected();
  if (!object || !IsTextKind(object->m_kind) || !s_editText) return;
  std::string text = object->m_text;
  if (!s_editText(this, text)) return;
  object->m_text = text;
  InvalidateObject(object);
  Invalidate(FALSE);
}

void CDrawWnd::OnKeyDown(UINT nChar, UINT repeatCount, UINT flags) {
  if (nChar == kDeleteKey) {
    DeleteSelection();
    return;
  }
  CWnd::OnKeyDown(nChar, repeatCount, flags);
}

void CDrawWnd::OnTimer(UINT_PTR id) {
  const auto it = std::find(m_flashTimers.begin(), m_flashTimers.end(), id);
  if (it == m_flashTimers.end()) {
    CWnd::OnTimer(id);
    return;
  }
  m_flashTimers.erase(it);
  KillTimer(id);
  auto* object = reinterpret_cast<CDrawObj*>(id);
  if (Holds(object) && object->IsFlashStroke()) RemoveObject(object);
}

// ---- size, cursor, drops ----

void CDrawWnd::PlaceHookWindow() {
  if (!m_hook.m_hWnd) return;
  CRect area;
  GetClientRect(&area);
  ClientToScreen(&area);
  m_hook.MoveWindow(&area, TRUE);
}

void CDrawWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  PlaceHookWindow();
}

void CDrawWnd::OnWindowPosChanged(WINDOWPOS* pos) {
  CWnd::OnWindowPosChanged(pos);
  PlaceHookWindow();
}

BOOL CDrawWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT && m_cursor) {
    ::SetCursor(m_cursor);
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hitTest, message);
}

BOOL CDrawWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_TEXTBOX_CLOSE:
      if (s_textBox) {
        CanvasTextBox* box = s_textBox;
        s_textBox = nullptr;
        s_textBoxCanvas = nullptr;
        box->Destroy();
      }
      *result = 0;
      return TRUE;
    case WM_HANDBOARD_DATA:
      *result = OnHandBoardData(wParam, lParam);
      return TRUE;
    case WM_DROPFILES:
      if (m_view && m_view->m_hWnd) {
        *result = m_view->SendMessage(WM_DROPFILES, wParam, lParam);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
