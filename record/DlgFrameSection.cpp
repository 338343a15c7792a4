#include "record/DlgFrameSection.h"

#include <cstdio>
#include <utility>

#include "core/DialogTemplateIds.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdiplus/GdiplusRegion.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinApp.h"
#include "record/RecordController.h"
#include "record/RecordWndHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// OK and Cancel for Enter and Esc; the picture covers them, they stay hidden.
UINT RegisterOverlayTemplate() {
  return RegisterHiddenButtonsTemplate(DialogTemplateId(kTemplatesOfRegionPicker, CDlgFrameSection::IDD), WS_POPUP);
}

void Order(RECT& r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

}  // namespace

CDlgFrameSection::CDlgFrameSection(CWnd* parent)
    : ZBDialogFrame(RecordSkin(), "child_frame_section_dlg", RegisterOverlayTemplate(), parent), m_mode(1) {}

CDlgFrameSection::CDlgFrameSection(int mode) : CDlgFrameSection(static_cast<CWnd*>(nullptr)) { m_mode = mode; }

CDlgFrameSection::~CDlgFrameSection() {
  if (m_hWnd) DestroyWindow();
  if (m_hSnapshot) DeleteObject(m_hSnapshot);
}

BOOL CDlgFrameSection::CreateSplash(CWnd* owner) {
  m_mode = 0;
  return Create(RegisterOverlayTemplate(), owner);
}

BOOL CDlgFrameSection::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  for (int id : {IDOK, IDCANCEL}) {
    if (CWnd* button = GetDlgItem(id)) button->ShowWindow(SW_HIDE);
  }
  // Taken before the window shows, so the picture holds what lies under it.
  TakeSnapshot();
  SetWindowPos(&wndTopMost, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), SWP_NOACTIVATE);
  Invalidate();
  return TRUE;
}

void CDlgFrameSection::TakeSnapshot() {
  if (m_hSnapshot) return;
  const int w = GetSystemMetrics(SM_CXSCREEN);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  // The screen DC reads the screen, layered windows included.
  const HDC screen = ::GetDC(nullptr);
  CDC* source = CDC::FromHandle(screen);
  CDC memory;
  memory.CreateCompatibleDC(source);
  CBitmap picture;
  picture.CreateCompatibleBitmap(source, w, h);
  CBitmap* old = memory.SelectObject(&picture);
  memory.BitBlt(0, 0, w, h, source, 0, 0, SRCCOPY | CAPTUREBLT);
  memory.SelectObject(old);
  m_hSnapshot = static_cast<HBITMAP>(picture.Detach());
  ::ReleaseDC(nullptr, screen);
}

RECT CDlgFrameSection::GetSelection() {
  Order(m_rcSelection);
  return m_rcSelection;
}

std::string CDlgFrameSection::SizeLabel() const {
  char text[48];
  std::snprintf(text, sizeof text, "%d X %d", m_rcSelection.right - m_rcSelection.left,
                m_rcSelection.bottom - m_rcSelection.top);
  return text;
}

BOOL CDlgFrameSection::IsEnginePaused() { return GetRecordController().GetState() == CRecordApp::kPaused; }

void CDlgFrameSection::SetPendingRegion(const RECT& region) { GetRecordController().SetPendingRegion(region); }

void CDlgFrameSection::Accept() {
  if (IsEnginePaused()) SetPendingRegion(m_rcSelection);
  m_nResult = 1;
}

void CDlgFrameSection::StretchTo(CPoint point) {
  m_rcSelection.right = point.x;
  m_rcSelection.bottom = point.y;
  Order(m_rcSelection);
}

CPoint CDlgFrameSection::ToScreen(CPoint client) const {
  ClientToScreen(&client);
  return client;
}

void CDlgFrameSection::OnLButtonDown(UINT flags, CPoint point) {
  ZBDialogFrame::OnLButtonDown(flags, point);
  const CPoint screen = ToScreen(point);
  m_bDragging = TRUE;
  m_rcSelection = RECT{screen.x, screen.y, screen.x, screen.y};
  m_cursor = screen;
}

void CDlgFrameSection::OnMouseMove(UINT flags, CPoint point) {
  ZBDialogFrame::OnMouseMove(flags, point);
  if (!m_bDragging) return;
  m_cursor = ToScreen(point);
  StretchTo(m_cursor);
  Invalidate(FALSE);
}

void CDlgFrameSection::OnLButtonUp(UINT flags, CPoint point) {
  ZBDialogFrame::OnLButtonUp(flags, point);
  if (m_bDragging) {
    StretchTo(ToScreen(point));
    const RECT& r = m_rcSelection;
    if (r.right - r.left >= kMinSide || r.bottom - r.top >= kMinSide) {
      Accept();
    } else {
      m_nResult = 0;
    }
    Invalidate(FALSE);
    PostMessage(WM_CLOSE);
  }
  m_bDragging = FALSE;
}

void CDlgFrameSection::OnLButtonDblClk(UINT, CPoint) {
  Accept();
  PostMessage(WM_CLOSE);
}

void CDlgFrameSection::OnRButtonUp(UINT, CPoint) {
  m_nResult = 0;
  PostMessage(WM_CLOSE);
}

BOOL CDlgFrameSection::PreTranslateMessage(MSG* msg) {
  // Esc keeps the preset or last drawn rectangle.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) Accept();
  return ZBDialogFrame::PreTranslateMessage(msg);
}

void CDlgFrameSection::OnNcLButtonDown(UINT hit, CPoint point) {
  if (hit == HTCAPTION) return;  // the overlay stays where it is
  ZBDialogFrame::OnNcLButtonDown(hit, point);
}

BOOL CDlgFrameSection::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_mode != 1) return ZBDialogFrame::OnSetCursor(wnd, hitTest, message);
  ::SetCursor(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_REGION_ARROW)));
  return TRUE;
}

void CDlgFrameSection::OnCancel() {
  if (m_mode == 0 && m_hWnd) {
    DestroyWindow();
    return;
  }
  ZBDialogFrame::OnCancel();
}

void CDlgFrameSection::OnDestroy() {
  if (m_onGone) m_onGone(this);
  ZBDialogFrame::OnDestroy();
}

void CDlgFrameSection::PostNcDestroy() {
  if (m_mode == 0 && m_deleteWhenGone) delete this;  // made with new by whoever shows the splash
}

BOOL CDlgFrameSection::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                     BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  CRect window;
  GetWindowRect(&window);
  DrawPicture(dc, window.TopLeft());
  return TRUE;
}

void CDlgFrameSection::OnPaint() {
  if (IsLoaded()) {
    ZBDialogFrame::OnPaint();
    return;
  }
  CPaintDC dc(this);
  DrawPicture(&dc, ToScreen(CPoint(0, 0)));
}

void CDlgFrameSection::DrawPicture(CDC* dc, CPoint origin) {
  if (!m_hSnapshot) return;
  CDC memory;
  memory.CreateCompatibleDC(dc);
  CBitmap* picture = CBitmap::FromHandle(m_hSnapshot);
  BITMAP info{};
  picture->GetBitmap(&info);
  CBitmap* old = memory.SelectObject(picture);
  dc->BitBlt(-origin.x, -origin.y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
  if (m_mode != 1) return;

  using namespace Gdiplus;
  Graphics g(dc->m_hDC);
  CRect s(m_rcSelection);
  s.OffsetRect(-origin.x, -origin.y);
  const RectF selection(static_cast<REAL>(s.left), static_cast<REAL>(s.top), static_cast<REAL>(s.Width()),
                        static_cast<REAL>(s.Height()));
  // Everything outside the selection is dimmed, the selection stays clear.
  Region dimmed(RectF(static_cast<REAL>(-origin.x), static_cast<REAL>(-origin.y), static_cast<REAL>(info.bmWidth),
                      static_cast<REAL>(info.bmHeight)));
  dimmed.Xor(selection);
  const SolidBrush grey(Color(100, 180, 180, 180));
  FillRegion(g, &grey, &dimmed);
  const Pen red(Color(255, 255, 0, 0), 3.0f);
  g.DrawRectangle(&red, selection);

  CRect window;
  GetWindowRect(&window);
  const REAL cx = static_cast<REAL>(window.CenterPoint().x - origin.x);
  const REAL cy = static_cast<REAL>(window.CenterPoint().y - origin.y);
  const Font hints("Arial", 20.0f, FontStyleRegular, UnitPoint);
  const SolidBrush redText(Color(255, 255, 0, 0));
  g.DrawString(RecordSkinText("str_msg_right_button_exit"), &hints, PointF(cx - 100, cy - 10), &redText);
  g.DrawString(RecordSkinText("str_msg_reset_region"), &hints, PointF(cx - 110, cy + 25), &redText);
  if (m_bDragging) {
    const std::string label = SizeLabel();
    const Font small("Arial", 10.0f, FontStyleRegular, UnitPoint);
    const SolidBrush white(Color(255, 255, 255, 255));
    g.DrawString(label, &small,
                 PointF(static_cast<REAL>(m_cursor.x - origin.x - 8 * static_cast<int>(label.size())),
                        static_cast<REAL>(m_cursor.y - origin.y + 20)),
                 &white);
  }
}
