#include "board/camera/LumbrixWnd.h"

#include <system_error>

#include "board/BoardHost.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/ShellOpen.h"
#include "courseware/WBOfficeWnd.h"
#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/GdiplusGraphics.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/dnd/DropFiles.h"
#include "skin/BufferedPaint.h"
#include "skin/FontCache.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

constexpr UINT_PTR kCameraWatchTimer = 1;
constexpr UINT kCameraWatchMs = 100;
constexpr UINT_PTR kReadyTimer = 2;
constexpr UINT kReadyMs = 10000;
constexpr DWORD kStartupGraceMs = 500;
constexpr COLORREF kLiveBackground = 0x313131;
constexpr COLORREF kHintColour = 0xEDA300;
constexpr std::uintmax_t kMinVideoBytes = 65536;
const char* const kCameraTool = "VelmarCam";

// Process-wide, as the camera is opened once per program run.
bool s_cameraOpened = false;
DWORD s_firstDetection = 0;

}  // namespace

tagDrawSettings* CLumbrixWnd::s_sharedSettings = nullptr;

CLumbrixWnd::CLumbrixWnd(CWnd* editor) : m_pEditor(editor), m_hCursor(LoadCursor(nullptr, IDC_ARROW)) {
  m_toolRecord.owner = this;
  if (editor) m_bInteractive = FALSE;
}

CLumbrixWnd::~CLumbrixWnd() {
  // The pictures go before the window they draw in.
  m_picture.Close(FALSE);
  if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
  if (m_hWnd) DestroyWindow();
  ReleasePaper();
}

BOOL CLumbrixWnd::Create(CWnd* parent, UINT id, DWORD style) {
  // A class of its own: the pictures change its class cursor, which no other kind of window
  // may follow.
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.hCursor = m_hCursor;
  wc.lpszClassName = "CLumbrixWnd";
  if (!AfxRegisterClass(&wc)) return FALSE;
  return CWnd::Create("CLumbrixWnd", "CLumbrixWnd", style, CRect(0, 0, 0, 0), parent, id);
}

CCameraPicture* CLumbrixWnd::LivePicture() const {
  BoardHost* host = GetBoardHost();
  return host ? &host->GetLivePicture() : nullptr;
}

int CLumbrixWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (m_bInteractive) {
    if (!m_canvas.CreateOverlay(this, TRUE, m_bMainView, 0, 0, 0, 0)) return -1;
    if (!m_bMainView) {
      m_canvas.m_view = this;
      DragAcceptFiles(m_canvas.m_hWnd, TRUE);
    }
    m_toolRecord.canvas = &m_canvas;
  }
  ModifyStyle(0, WS_CLIPCHILDREN);
  SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(m_hCursor));
  ApplySharedSettings();
  if (m_bMainView) {
    SetTimer(kCameraWatchTimer, kCameraWatchMs);
  } else {
    DragAcceptFiles(m_hWnd, TRUE);
  }
  return 0;
}

void CLumbrixWnd::OnDestroy() {
  m_bDestroyed = TRUE;
  if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
  CWnd::OnDestroy();
}

void CLumbrixWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect window;
  GetWindowRect(&window);
  if (window.IsRectEmpty()) return;
  if (m_canvas.m_hWnd) m_canvas.MoveWindow(&window, TRUE);
  if (CCameraPicture* live = LivePicture()) live->Relayout(this);
  m_picture.Relayout(this);
  if (m_pOfficeWnd && m_pOfficeWnd->m_hWnd) {
    m_pOfficeWnd->RecalcLayout();
    m_pOfficeWnd->Invalidate(TRUE);
  }
}

void CLumbrixWnd::PlaceCanvas() {
  if (!m_canvas.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  ClientToScreen(&client);
  CRect current;
  m_canvas.GetWindowRect(&current);
  if (!(CRect(current) == client)) m_canvas.MoveWindow(&client, FALSE);
  ShowCanvas(IsWindowVisible());
}

void CLumbrixWnd::ShowView(int nCmdShow) {
  ShowWindow(nCmdShow);
  if (!m_canvas.m_hWnd) return;
  if (nCmdShow != SW_HIDE) {
    PlaceCanvas();
    ShowCanvas(TRUE);
    ApplyTool(FALSE);
  } else {
    ShowCanvas(FALSE);
    ShowHookWindow(FALSE);
  }
}

void CLumbrixWnd::ShowCanvas(BOOL show) {
  if (!m_canvas.m_hWnd) return;
  m_canvas.ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}

void CLumbrixWnd::ShowHookWindow(BOOL show) {
  if (!m_canvas.m_hook.m_hWnd) return;
  if (show) {
    m_canvas.UpdateHookWindow();
  } else {
    m_canvas.m_hook.ShowWindow(SW_HIDE);
  }
}

void CLumbrixWnd::ApplyTool(BOOL redraw) {
  if (!m_canvas.m_hWnd) return;
  if (m_bMainView) {
    m_canvas.SetTool(&m_toolRecord, redraw);
  } else {
    m_canvas.UpdateHookWindow();
  }
}

void CLumbrixWnd::ApplySharedSettings() {
  if (!m_bInteractive) return;
  m_toolRecord.settings = s_sharedSettings;
  if (m_bMainView) {
    m_canvas.SetTool(&m_toolRecord, FALSE);
  } else {
    m_canvas.m_tool = &m_toolRecord;
    m_canvas.UpdateHookWindow();
  }
  if (m_canvas.m_hWnd) m_canvas.Invalidate(FALSE);
}

void CLumbrixWnd::ForwardToCanvas(UINT message, UINT flags, int screenX, int screenY) {
  if (!m_canvas.m_hWnd) return;
  CPoint point(screenX, screenY);
  m_canvas.ScreenToClient(&point);
  switch (message) {
    case WM_LBUTTONDOWN:
      m_canvas.OnLButtonDown(flags, point);
      break;
    case WM_LBUTTONUP:
      m_canvas.OnLButtonUp(flags, point);
      break;
    default:
      m_canvas.OnMouseMove(flags, point);
      break;
  }
}

void CLumbrixWnd::OnPaint() {
  if (!IsWindowVisible()) {
    CPaintDC dc(this);
    return;
  }
  // Drawn whole into memory first: the picture entries move under the mouse without flicker.
  PaintBuffered(*this, [this](CDC& dc, const CRect&) { DrawView(&dc); });
}

void CLumbrixWnd::DrawView(CDC* dc) {
  CRect area;
  GetClientRect(&area);
  if (!m_bInteractive) {
    dc->FillSolidRect(&area, RGB(0, 0, 0));
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    m_picture.DrawPictures(&graphics);
    m_picture.DrawSoundStill(&graphics, area);
    return;
  }
  if (!m_bMainView) {
    DrawPaper(dc, area);
    {
      Gdiplus::Graphics graphics(dc->GetSafeHdc());
      m_picture.DrawPictures(&graphics);
      m_picture.DrawSoundStill(&graphics, area);
    }
    BoardHost* host = GetBoardHost();
    // A pane draws with its page's tool: the pane pressed last is that tool's canvas.
    if (host && m_canvas.m_tool && m_canvas.m_tool->canvas == &m_canvas && host->IsActivePaneFramed(&m_canvas)) {
      CPen pen(PS_SOLID, 2, RGB(0, 0, 255));
      CPen* oldPen = dc->SelectObject(&pen);
      dc->MoveTo(area.left, area.top);
      dc->LineTo(area.right - 1, area.top);
      dc->LineTo(area.right - 1, area.bottom - 1);
      dc->LineTo(area.left, area.bottom - 1);
      dc->LineTo(area.left, area.top);
      dc->SelectObject(oldPen);
    }
    return;
  }
  CCameraPicture* live = LivePicture();
  if (live && live->IsLiveIn(this)) {
    dc->FillSolidRect(&area, kLiveBackground);
    if (!m_bReady) Invalidate(FALSE);
    m_bReady = 1;
    return;
  }
  if (m_picture.HasSoundStill() && m_picture.IsLiveIn(this)) {
    dc->FillSolidRect(&area, kLiveBackground);
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    m_picture.DrawSoundStill(&graphics, area);
    return;
  }
  DrawPlaceholder(dc, area);
}

void CLumbrixWnd::DrawPaper(CDC* dc, const CRect& area) {
  // Blank paper is one fill, as cheap as the copy.
  if (m_canvas.m_pattern == 0) {
    ReleasePaper();
    m_canvas.DrawRuledBackground(dc, &area);
    return;
  }
  const PaperKey key{area.right, area.bottom, m_canvas.m_backColor, m_canvas.m_pattern};
  if (!m_paperBitmap.GetSafeHandle() || !(key == m_paperKey)) {
    ReleasePaper();
    // A fresh context at the pane's own coordinates, as the paint's buffer is: the copy has
    // exactly the pixels the pattern would have drawn there.
    if (key.right <= 0 || key.bottom <= 0 || !m_paperDc.CreateCompatibleDC(dc) ||
        !m_paperBitmap.CreateCompatibleBitmap(dc, key.right, key.bottom)) {
      ReleasePaper();
      m_canvas.DrawRuledBackground(dc, &area);
      return;
    }
    m_paperOld = m_paperDc.SelectObject(&m_paperBitmap);
    m_canvas.DrawRuledBackground(&m_paperDc, &area);
    m_paperKey = key;
  }
  dc->BitBlt(area.left, area.top, area.Width(), area.Height(), &m_paperDc, area.left, area.top, SRCCOPY);
}

void CLumbrixWnd::ReleasePaper() {
  if (m_paperOld) m_paperDc.SelectObject(m_paperOld);
  m_paperOld = nullptr;
  m_paperBitmap.DeleteObject();
  if (m_paperDc.GetSafeHdc()) m_paperDc.DeleteDC();
  m_paperKey = PaperKey{};
}

void CLumbrixWnd::DrawPlaceholder(CDC* dc, const CRect& area) {
  dc->FillSolidRect(&area, RGB(255, 255, 255));
  BoardHost* host = GetBoardHost();
  ZBSkinLoader* skin = host ? host->GetBoardSkin() : nullptr;
  _ZB_IMAGEEX* image = nullptr;
  if (skin && skin->GetImage("img_velmar", image) && image && image->image) {
    const CRect source(image->source);
    const int x = (area.left + area.right - source.Width()) / 2;
    const int y = (area.top + area.bottom) / 2 - source.Height() - 30;
    image->image->DrawPart(dc->GetSafeHdc(), x, y, source.Width(), source.Height(), source.left, source.top,
                           image->minMask, image->maxMask);
  }
  const char* key = !m_bCameraFound ? "str_msg_nolinkcamera"
                    : !m_bReady     ? "str_msg_loading_weikeyi"
                                    : "str_msg_selweikeyi";
  const std::string text = host ? host->GetSkinText(key) : key;
  static CFont* s_font = nullptr;  // made once and kept, as the cache keeps it
  if (!s_font) {
    const std::string face = host ? host->GetSkinText("font_default") : std::string();
    s_font = GetFontCache()->GetFont(FontDesc(face, -20, 700, 0, 0, 0, 0, 0, 0, 134));
  }
  CFont* oldFont = s_font ? dc->SelectObject(s_font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kHintColour);
  CRect textArea(area);
  dc->DrawText(text, &textArea,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS |
                   DT_WORD_ELLIPSIS);
  if (oldFont) dc->SelectObject(oldFont);
}

void CLumbrixWnd::OnTimer(UINT_PTR id) {
  if (id == kCameraWatchTimer) return CameraWatch();
  if (id == kReadyTimer) {
    KillTimer(kReadyTimer);
    if (!m_bReady) {
      m_bReady = 1;
      Invalidate(FALSE);
    }
    return;
  }
  CWnd::OnTimer(id);
}

void CLumbrixWnd::CameraWatch() {
  BoardHost* host = GetBoardHost();
  if (!host) return;
  if (!host->IsDocumentCameraPresent()) {
    KillTimer(kCameraWatchTimer);
    m_bCameraFound = FALSE;
    Invalidate(FALSE);
    Log(kLogError, "主程序：未检测到微课仪摄像头");
    AskStartCameraTool();
    return;
  }
  m_bCameraFound = TRUE;
  if (s_firstDetection == 0) s_firstDetection = GetTickCount() | 1;
  if (host->IsMainWindowStarting() && GetTickCount() - s_firstDetection < kStartupGraceMs) return;
  if (s_cameraOpened || !IsWindowVisible()) return;
  s_cameraOpened = true;
  KillTimer(kCameraWatchTimer);
  SetTimer(kReadyTimer, kReadyMs);
  host->OpenMainCamera();
}

void AskStartCameraTool() {
  BoardHost* host = GetBoardHost();
  const std::filesystem::path tool = platform::sys::ProgramFolder() / kCameraTool;
  // The tool is not part of every installation: without it the question would lead nowhere.
  if (!host || !IsRegularFile(tool)) return;
  if (host->ShowSkinBox(MB_YESNO | MB_ICONQUESTION, "str_no_camera") != IDYES) return;
  ShellOpen(tool.string(), "open");
}

void CLumbrixWnd::OnLButtonDown(UINT flags, CPoint point) {
  CWnd::OnLButtonDown(flags, point);
  if (!m_bInteractive) return;
  CPoint screen(point);
  ClientToScreen(&screen);
  if (!m_bMainView && m_canvas.m_hWnd) ForwardToCanvas(WM_LBUTTONDOWN, flags, screen.x, screen.y);
  m_picture.OnLButtonDown(flags, this, point.x, point.y, screen.x, screen.y);
  if (CCameraPicture* live = LivePicture()) live->OnLButtonDown(flags, this, point.x, point.y, screen.x, screen.y);
}

void CLumbrixWnd::OnLButtonUp(UINT flags, CPoint point) {
  CWnd::OnLButtonUp(flags, point);
  if (!m_bInteractive) return;
  SetFocus();
  CPoint screen(point);
  ClientToScreen(&screen);
  m_picture.OnLButtonUp(flags, this, point.x, point.y, screen.x, screen.y);
  if (CCameraPicture* live = LivePicture()) live->OnLButtonUp(flags, this, point.x, point.y, screen.x, screen.y);
}

void CLumbrixWnd::OnMouseMove(UINT flags, CPoint point) {
  if (!m_bInteractive) return;
  CPoint screen(point);
  ClientToScreen(&screen);
  if (CCameraPicture* live = LivePicture()) live->OnMouseMove(flags, this, point.x, point.y, screen.x, screen.y);
  m_picture.OnMouseMove(flags, this, point.x, point.y, screen.x, screen.y);
}

BOOL CLumbrixWnd::OnMouseWheel(UINT flags, short delta, CPoint point) {
  const BOOL handled = CWnd::OnMouseWheel(flags, delta, point);
  if (!m_bInteractive) return handled;
  OnWheelMessage(delta);
  return TRUE;
}

void CLumbrixWnd::OnWheelMessage(short delta) {
  if (CCameraPicture* live = LivePicture()) live->OnMouseWheel(delta, this);
  m_picture.OnMouseWheel(delta, this);
}

BOOL CLumbrixWnd::PreTranslateMessage(MSG* msg) {
  // The wheel zooms the live picture wherever the focus is; a wheel aimed at this view
  // itself reaches OnMouseWheel instead.
  if (msg->message == WM_MOUSEWHEEL && msg->hwnd != m_hWnd) {
    CCameraPicture* live = LivePicture();
    if (live && live->IsLiveIn(this)) OnWheelMessage(static_cast<short>(HIWORD(msg->wParam)));
  }
  return CWnd::PreTranslateMessage(msg);
}

BOOL CLumbrixWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_PLAYER_TASK:
      OnPlayerTask(static_cast<int>(wParam));
      *result = 0;
      return TRUE;
    case WM_PLAYER_VSIZE:
      OnPlayerVSize();
      *result = 0;
      return TRUE;
    case WM_SET_CLASS_CURSOR: {
      const auto cursor = static_cast<LONG_PTR>(wParam);
      if (m_canvas.m_hWnd) SetClassLongPtr(m_canvas.m_hWnd, GCLP_HCURSOR, cursor);
      SetClassLongPtr(m_hWnd, GCLP_HCURSOR, cursor);
      *result = 0;
      return TRUE;
    }
    case WM_DROPFILES: {
      auto drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::string> paths;
      const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        std::string path(DragQueryFile(drop, i, nullptr, 0) + 1, '\0');
        path.resize(DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size())));
        paths.push_back(std::move(path));
      }
      DragFinish(drop);
      HandleDroppedFiles(paths);
      *result = 0;
      return TRUE;
    }
    default:
      return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
}

void CLumbrixWnd::OnPlayerTask(int result) {
  // The engine thread only posted; the live state ends here, on the thread that owns it.
  if (CCameraPicture* live = LivePicture(); live && live->GetOwner() == this) live->OnTaskEnded();
  if (m_picture.GetOwner() == this) m_picture.OnTaskEnded();
  if (!m_bInteractive) return;
  BoardHost* host = GetBoardHost();
  if (m_picture.m_bReopenPending) {
    m_picture.m_bReopenPending = FALSE;
  } else if (host) {
    host->RefillCameraLists();
  }
  if (result == kTaskCameraUnplugged) {
    Log(kLogError, "主程序  ：主摄像头退出(掉线啦!) ");
  } else {
    Log(kLogError, "主程序  ：主摄像头退出 (%d)", result);
  }
  if (host) host->ClearMainCameraName();
  Invalidate(FALSE);
}

void CLumbrixWnd::OnPlayerVSize() {
  // The engine reports the size of the picture as it shows it, turned. Only the view's own
  // picture, which is never turned, takes it as its source size; the live camera keeps the
  // size it was opened with, or a turned camera would be turned once more at its next layout.
  if (m_picture.GetOwner() == this) m_picture.OnVideoSizeChanged();
}

void CLumbrixWnd::HandleDroppedFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // Only the first file of a drop counts, with its whole path.
  const std::string& path = paths.front();
  if (!m_bInteractive) {
    if (m_pEditor && m_pEditor->m_hWnd) {
      m_pEditor->SendMessage(WM_EDITOR_ADD_MATERIAL, reinterpret_cast<WPARAM>(path.c_str()), 0);
    }
    return;
  }
  BoardHost* host = GetBoardHost();
  if (!IsRegularFile(path)) {
    LogInfo("drop: not a file, nothing opened: %s", path.c_str());
    return;
  }
  if (IsDocumentFile(path) && host && host->IsDocumentOpenOnWhiteboard(path)) {
    host->ShowSkinBox(MB_ICONERROR, "str_office_has_opened");
  } else {
    OpenFile(path);
  }
  if (host) {
    CCameraPicture* live = LivePicture();
    host->AfterDropOnView(live && live->GetOwner() == this);
  }
}

void CLumbrixWnd::OpenFile(const std::string& path) {
  if (IsVideoFile(path) && GetFileSize32(path) > kMinVideoBytes) {
    m_picture.m_bReopenPending = TRUE;
    m_picture.OpenVideo(path, this, TRUE);
    m_picture.Pause(TRUE, TRUE, -1);
  } else if (IsPictureFile(path)) {
    m_picture.OpenPicture(path, this);
  } else if (IsAudioFile(path)) {
    m_picture.OpenAudio(path, this);
  } else if (IsDocumentFile(path)) {
    m_picture.OpenDocument(path, this);
  }
  m_bHasContent = TRUE;
}
