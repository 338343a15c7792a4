#include "board/camera/HeadWnd.h"

#include <algorithm>

#include "board/BoardHost.h"
#include "board/camera/Snapshot.h"
#include "core/Log.h"
#include "media/Tramino.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/FontCache.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr UINT kCountMs = 1000;
constexpr COLORREF kBackColor = 0x313131;
constexpr COLORREF kTextColor = 0xF3A100;
constexpr const char* kClassName = "CHeadWnd";

// The one "%d" of a skin text replaced by the number; the text is never used as a format.
std::string WithNumber(const std::string& text, int number) {
  std::string out = text;
  if (const std::size_t at = out.find("%d"); at != std::string::npos) out.replace(at, 2, std::to_string(number));
  return out;
}

}  // namespace

std::atomic<int> CHeadWnd::s_livePlayers{0};

int CHeadWnd::LivePlayers() { return s_livePlayers.load(); }

CHeadWnd::~CHeadWnd() {
  if (m_hWnd) DestroyWindow();
  EndStartThread();
}

BOOL CHeadWnd::CreatePopup(CWnd* owner, ZBSkinLoader* skin) {
  m_pOwner = owner;
  m_pSkin = skin;
  WNDCLASS existing;
  if (!GetClassInfo(nullptr, kClassName, &existing)) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    if (!AfxRegisterClass(&wc)) return FALSE;
  }
  return CreateEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                  owner, 0);
}

int CHeadWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  if (!m_wndVideo.Create("", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this,
                         kVideoId)) {
    return -1;
  }
  m_bLive = FALSE;
  LayoutChild();
  OnSetClassCursor(nullptr);
  PostMessage(WM_SET_CLASS_CURSOR, reinterpret_cast<WPARAM>(LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(318))));
  m_rcWindow = RECT{};
  m_nScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  m_nScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  return 0;
}

void CHeadWnd::OnDestroy() {
  m_bDestroyed = TRUE;
  KillTimer(kCountTimer);
  StopCamera();
  // A start still running finishes (it stops early between steps); what it made is freed.
  EndStartThread();
  m_bStarting = FALSE;
  CWnd::OnDestroy();
}

LRESULT CHeadWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PLAYER_TASK:
      OnPlayerTask(static_cast<int>(wParam));
      return 0;
    case WM_HEAD_STARTED:
      OnCameraStarted(static_cast<BOOL>(wParam));
      return 0;
    case WM_SET_CLASS_CURSOR:
      OnSetClassCursor(reinterpret_cast<HCURSOR>(wParam));
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

std::string CHeadWnd::GetSkinText(const char* key) const { return m_pSkin ? m_pSkin->GetString(key) : std::string(); }

// ---- the camera ----

BOOL CHeadWnd::StartCamera(const std::string& name) {
  // Without its window nobody would hear that the camera started.
  if (!m_hWnd) return FALSE;
  if (m_bStarting) {
    m_dwStartTick = GetTickCount();
    return TRUE;
  }
  m_bStarting = TRUE;
  m_strMessage.clear();
  m_dwStartTick = GetTickCount();
  SetTimer(kCountTimer, kCountMs);
  if (m_bLive) StopCamera();
  EndStartThread();
  FreePlayer(m_hPlayer, m_pClip);
  m_nRotation = 0;
  m_strSource = "Camera:" + name + ":640x480";

  StartRequest request;
  request.source = m_strSource;
  request.window = m_hWnd;
  request.video = m_wndVideo.m_hWnd;
  request.lightness = m_nLightness;
  request.contrast = m_nContrast;
  request.saturation = m_nSaturation;
  m_slot = StartSlot{};
  ++m_starts;
  m_startThread = platform::StartThread("head-start", [request, slot = &m_slot](std::stop_token stop) {
    OpenCamera(request, *slot, stop);
  });
  Invalidate(FALSE);
  return TRUE;
}

void CHeadWnd::OpenCamera(const StartRequest& request, StartSlot& slot, std::stop_token stop) {
  auto report = [&](BOOL ok) {
    if (!ok) FreePlayer(slot.player, slot.clip);
    ::PostMessage(request.window, WM_HEAD_STARTED, ok, 0);
  };
  void* player = nullptr;
  if (Tramino_GetNewInstance(TRAMINO_PLAYER, &player) != 0 || !player) {
    Log(kLogError, "主程序  ：人像初始化失败");
    report(FALSE);
    return;
  }
  slot.player = player;
  ++s_livePlayers;
  if (Tramino_SetVPlayWnd(player, request.video) != 0 ||
      Tramino_RegTaskJsCB(player, &CHeadWnd::PlayerTaskCallback, request.window, 0) != 0) {
    Log(kLogError, "主程序  ：人像初始化失败");
    report(FALSE);
    return;
  }
  if (stop.stop_requested()) return report(FALSE);
  Tramino_DelAllClip(player);
  const int added = Tramino_AddVFile(player, request.source.c_str(), 3, 50, &slot.clip, 1, 1, 0);
  if (added != 0) {
    Log(kLogError, "主程序  ：人像参数设置失败(%s) %d", request.source.c_str(), added);
    report(FALSE);
    return;
  }
  if (Tramino_GetVSize(player, slot.clip, &slot.width, &slot.height) != 0) {
    Log(kLogError, "主程序  ：人像获取分辨率失败");
    report(FALSE);
    return;
  }
  if (stop.stop_requested()) return report(FALSE);
  if (Tramino_Run(player, slot.clip, 1, 0, 0, 1) != 0) {
    Log(kLogError, "主程序  ：人像启动失败");
    report(FALSE);
    return;
  }
  Tramino_SetVEffect(player, 0);
  Tramino_SetVLightness(player, std::clamp(request.lightness, -100, 100));
  Tramino_SetVSaturation(player, std::clamp(request.saturation, -100, 100));
  Tramino_SetVContrast(player, std::clamp(request.contrast, -100, 100));
  report(TRUE);
}

void CHeadWnd::FreePlayer(void*& player, CClip*& clip) {
  if (!player) {
    clip = nullptr;
    return;
  }
  Tramino_Stop(player, 0);
  if (clip) Tramino_DelVClip(player, &clip);
  Tramino_FreeInstance(&player);
  player = nullptr;
  --s_livePlayers;
  clip = nullptr;
}

void CHeadWnd::EndStartThread() {
  if (!m_startThread.joinable()) return;
  m_startThread.request_stop();
  m_startThread.join();
  // Taken by OnCameraStarted when the window lived to hear of it; otherwise nobody will.
  FreePlayer(m_slot.player, m_slot.clip);
}

void CHeadWnd::OnCameraStarted(BOOL ok) {
  KillTimer(kCountTimer);
  m_bStarting = FALSE;
  if (m_startThread.joinable()) m_startThread.join();
  if (ok && m_slot.player) {
    m_hPlayer = m_slot.player;
    m_pClip = m_slot.clip;
    m_nVideoWidth = m_slot.width;
    m_nVideoHeight = m_slot.height;
    m_slot = StartSlot{};
    LogInfo("主程序  ：人像摄像头预览成功");
    if (IsWindowVisible()) UpdatePlacement(m_bFullView);
    m_bLive = TRUE;
    if (!m_bDestroyed) LayoutChild();
    return;
  }
  FreePlayer(m_slot.player, m_slot.clip);
  m_strMessage = GetSkinText("str_msg_play_failed");
  Log(kLogError, "主程序  ：人像摄像头预览失败");
  Invalidate(FALSE);
}

BOOL CHeadWnd::StopCamera() {
  if (m_bLive) {
    m_bLive = FALSE;
    if (!m_bDestroyed && m_wndVideo.m_hWnd) m_wndVideo.SetWindowPos(nullptr, -1, -1, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
    FreePlayer(m_hPlayer, m_pClip);
    if (m_hWnd && !m_bDestroyed) Invalidate(FALSE);
  }
  // A camera that was unplugged left its player behind, no longer live.
  FreePlayer(m_hPlayer, m_pClip);
  return TRUE;
}

void CHeadWnd::ResumePreview() {
  if (m_hPlayer && m_bLive) Tramino_Pause(m_hPlayer, 0);
}

int CHeadWnd::PlayerTaskCallback(void* /*handle*/, int result, void* user, int extra) {
  ::PostMessage(static_cast<HWND>(user), WM_PLAYER_TASK, static_cast<WPARAM>(result), extra);
  return 0;
}

void CHeadWnd::OnPlayerTask(int result) {
  if (result == kTaskCameraUnplugged) {
    Log(kLogError, "主程序  ：副摄像头退出(掉线啦!) ");
  } else {
    Log(kLogError, "主程序  ：副摄像头退出 (%d)", result);
  }
  m_bLive = FALSE;
  if (!m_bDestroyed) LayoutChild();
  ShowWindow(SW_HIDE);
  if (BoardHost* host = GetBoardHost()) host->RefillCameraLists();
}

void CHeadWnd::Rotate90() {
  if (!m_bLive) return;
  m_nRotation += 90;
  if (m_nRotation < 0) m_nRotation += 360;
  m_nRotation %= 360;
  if (m_bFullView) {
    LayoutChild();
  } else {
    SaveMargins();
    UpdatePlacement(FALSE);
  }
  Tramino_SetVRotateAngle(m_hPlayer, m_nRotation, 0);
}

void CHeadWnd::SetLightness(int value) {
  m_nLightness = std::clamp(value, -100, 100);
  if (m_bLive && m_hPlayer) Tramino_SetVLightness(m_hPlayer, m_nLightness);
}

void CHeadWnd::SetContrast(int value) {
  m_nContrast = std::clamp(value, -100, 100);
  if (m_bLive && m_hPlayer) Tramino_SetVContrast(m_hPlayer, m_nContrast);
}

void CHeadWnd::SetSaturation(int value) {
  m_nSaturation = std::clamp(value, -100, 100);
  if (m_bLive && m_hPlayer) Tramino_SetVSaturation(m_hPlayer, m_nSaturation);
}

void CHeadWnd::ApplyVideoEffects() {
  if (!m_hPlayer) return;
  Tramino_SetVEffect(m_hPlayer, 0);
  Tramino_SetVLightness(m_hPlayer, m_nLightness);
  Tramino_SetVSaturation(m_hPlayer, m_nSaturation);
  Tramino_SetVContrast(m_hPlayer, m_nContrast);
}

// ---- painting ----

void CHeadWnd::OnTimer(UINT_PTR id) {
  if (id == kCountTimer) Invalidate(FALSE);
  CWnd::OnTimer(id);
}

void CHeadWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (m_wndVideo.m_hWnd) {
    LayoutChild();
  } else {
    Invalidate(FALSE);
  }
}

void CHeadWnd::DrawContent(CDC& dc, const CRect& client) {
  dc.FillSolidRect(&client, kBackColor);
  std::string text = m_strMessage;
  if (m_bStarting) {
    const int seconds = static_cast<int>((GetTickCount() - m_dwStartTick) / 1000);
    text = WithNumber(GetSkinText("str_msg_starting"), seconds);
  }
  if (text.empty()) return;
  if (!m_pFont) {
    FontDesc desc(GetSkinText("font_default"), -14, FW_NORMAL);
    desc.charSet = GB2312_CHARSET;
    m_pFont = GetFontCache()->GetFont(desc);
  }
  CFont* old = m_pFont ? dc.SelectObject(m_pFont) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kTextColor);
  CRect box = client;
  dc.DrawText(text, &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS);
  if (old) dc.SelectObject(old);
}

void CHeadWnd::OnPaint() {
  PaintBuffered(*this, [this](CDC& dc, const CRect& client) { DrawContent(dc, client); });
}

HBRUSH CHeadWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  // Until its first picture the video child is the window's own dark grey, not a light label.
  if (wnd == &m_wndVideo) {
    if (!m_backBrush.GetSafeHandle()) m_backBrush.CreateSolidBrush(kBackColor);
    dc->SetBkColor(kBackColor);
    return static_cast<HBRUSH>(m_backBrush.GetSafeHandle());
  }
  return CWnd::OnCtlColor(dc, wnd, ctlColor);
}

BOOL CHeadWnd::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (dc && !client.IsRectEmpty()) DrawContent(*dc, client);
  return TRUE;
}

void CHeadWnd::OnSetClassCursor(HCURSOR cursor) {
  m_hCurCursor = cursor;
  if (m_hWnd) SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

BOOL CHeadWnd::CaptureSnapshot(const std::string& source, std::string& path) {
  return ::CaptureSnapshot({m_hPlayer, m_bLive != FALSE, m_wndVideo.m_hWnd}, source, path);
}
