#include "board/camera/WeiKeParaTip.h"

#include <algorithm>
#include <cstdio>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "core/Log.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/BufferedPaint.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr int kBarWidth = 650;
constexpr int kSliderLeft = 422;  // in the bar, after the last button
constexpr int kSliderWidth = 140;
constexpr COLORREF kDefaultBack = 0x222222;
constexpr const char* kProgress = "slider1_1";
constexpr const char* kThumb = "thumb_1";

}  // namespace

CWeiKeParaTip::CWeiKeParaTip() : m_slider(nullptr, nullptr) {}

CWeiKeParaTip::~CWeiKeParaTip() {
  if (m_hWnd) DestroyWindow();
}

BOOL CWeiKeParaTip::Create(const RECT& rect, CWnd* parent, UINT id, ZBSkinLoader* skin) {
  m_pSkin = skin;
  const char* cls = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, cls, "CWeiKeParaTip", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

int CWeiKeParaTip::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Without a skin (windows made for tests of their neighbours) the strip stays plain.
  if (!m_pSkin) return 0;
  if (!m_toolBar.LoadSkin(m_pSkin, "toolbar_weikepara") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
    return -1;
  }
  if (!m_slider.LoadSkin(m_pSkin, "slider2") ||
      !m_slider.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(482, 8, 582, 22), this, kSliderId)) {
    return -1;
  }
  m_slider.SetRange(0, 100, kProgress);
  m_slider.SetPos(50);
  m_slider.ShowThumb(0, kThumb, kProgress);
  m_slider.SetThumbPos(50, kThumb, kProgress);
  return 0;
}

void CWeiKeParaTip::OnDestroy() {
  StopMoving();
  CWnd::OnDestroy();
}

void CWeiKeParaTip::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (!m_toolBar.m_hWnd || client.IsRectEmpty()) return;
  const CRect bar(client.left + client.Width() / 2 - kBarWidth / 2, client.top + 1,
                  client.left + client.Width() / 2 + kBarWidth / 2, client.bottom - 1);
  m_toolBar.MoveWindow(&bar, TRUE);
  m_toolBar.ShowWindow(SW_SHOW);
  if (!m_slider.m_hWnd) return;
  CRect slider;
  m_slider.GetWindowRect(&slider);
  const int height = slider.Height();
  slider = CRect(CPoint(bar.left + kSliderLeft, bar.top + (bar.Height() - height) / 2), CSize(kSliderWidth, height));
  m_slider.MoveWindow(&slider, TRUE);
  // The slider is a sibling: the bar leaves a hole where it lies, so that it shows through.
  CRgn barRegion;
  barRegion.CreateRectRgn(0, 0, bar.Width(), bar.Height());
  CRgn hole;
  hole.CreateRectRgn(slider.left - bar.left, slider.top - bar.top, slider.right - bar.left,
                     slider.bottom - bar.top - 1);
  barRegion.CombineRgn(&barRegion, &hole, RGN_DIFF);
  m_toolBar.SetWindowRgn(static_cast<HRGN>(barRegion.Detach()), TRUE);
}

void CWeiKeParaTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  COLORREF back = kNoColor;
  if (!m_pSkin || !m_pSkin->GetColor("bottom_isack", back) || back == kNoColor) back = kDefaultBack;
  CBufferedDC buffer(dc, client);
  if (!buffer.IsReady()) return;
  buffer.GetDC().FillSolidRect(&client, back);
  if (m_toolBar.m_hWnd && m_toolBar.IsWindowVisible()) {
    CRect bar;
    m_toolBar.GetWindowRect(&bar);
    ScreenToClient(&bar);
    dc.ExcludeClipRect(&bar);
  }
  buffer.Present();
}

// ---- zoom ----

float CWeiKeParaTip::ScaleFromPosition(int s) {
  if (s < 50) return 0.25f + s * 0.75f / 50;
  if (s > 50) return 1.0f + (s - 50) * 3.0f / 50;
  return 1.0f;
}

int CWeiKeParaTip::PositionFromScale(float scale) {
  double position = 50;
  if (scale < 1) position = (scale - 0.25) * 50 / 0.75;
  if (scale > 1) position = (scale - 1) * 50 / 3 + 50;
  return std::clamp(static_cast<int>(position), 0, 100);
}

void CWeiKeParaTip::SetSliderFromScale(float scale) {
  const int position = PositionFromScale(scale);
  if (m_slider.m_hWnd) {
    m_slider.SetPos(position);
    m_slider.SetThumbPos(position, kThumb, kProgress);
  }
  if (m_toolBar.m_hWnd) {
    char text[80];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(scale * 100));
    m_toolBar.SetItemText(kZoomText, text);
    m_toolBar.Invalidate(FALSE);
  }
}

void CWeiKeParaTip::SetScaleFromPosition(int position) {
  if (Picture()) Picture()->SetScale(ScaleFromPosition(position), FALSE);
}

void CWeiKeParaTip::ZoomStep(int delta) {
  const int position = (m_slider.m_hWnd ? m_slider.GetPos() : -1) + delta;
  LogInfo(delta < 0 ? "主界面  ：微课仪：缩小 %d" : "主界面  ：微课仪：放大 %d", position);
  // The slider follows through SetSliderFromScale once the picture has taken the scale.
  SetScaleFromPosition(position);
}

// ---- buttons ----

void CWeiKeParaTip::ToggleMirror(bool upDown) {
  CCameraPicture* picture = Picture();
  if (!picture || !picture->IsLive()) return;
  if (upDown) {
    picture->SetMirrorUpDown(!picture->GetMirrorUpDown());
  } else {
    picture->SetMirrorLeftRight(!picture->GetMirrorLeftRight());
  }
}

void CWeiKeParaTip::OnToolBarItem(int item) {
  switch (item) {
    case kTurnLeft:
      LogInfo("主界面  ：微课仪：左旋90度");
      if (Picture()) Picture()->Rotate90(-90);
      break;
    case kTurnRight:
      LogInfo("主界面  ：微课仪：右旋90度");
      if (Picture()) Picture()->Rotate90(90);
      break;
    case kFitHeight:
      LogInfo("主界面  ：微课仪：高度适应屏幕");
      if (Picture()) Picture()->FitHeight();
      break;
    case kFitWidth:
      LogInfo("主界面  ：微课仪：宽度适合屏幕");
      if (Picture()) Picture()->FitWidth();
      break;
    case kSourceSize:
      LogInfo("主界面  ：微课仪：原始大小");
      if (Picture()) Picture()->ShowOriginalSize();
      break;
    case kMirror:
      LogInfo("主界面  ：微课仪：左右镜像");
      ToggleMirror(false);
      break;
    case kMirrorUpDown:
      LogInfo("主界面  ：微课仪：上下镜像");
      ToggleMirror(true);
      break;
    case kZoomOut:
      ZoomStep(-2);
      break;
    case kZoomIn:
      ZoomStep(2);
      break;
    default:  // the move buttons act while held (PreTranslateMessage)
      break;
  }
}

BOOL CWeiKeParaTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return CWnd::OnNotify(wParam, lParam, result);
  if (header->idFrom == kToolBarId) {
    OnToolBarItem(static_cast<int>(header->code));
    return TRUE;
  }
  if (header->idFrom == kSliderId) {
    const auto* notify = reinterpret_cast<const ZBProgressNotify*>(lParam);
    if (header->code == ZBProgressNotify::kClick) {
      LogInfo("主界面  ：微课仪：点击滑块缩放 %d", notify->pos);
      SetScaleFromPosition(notify->pos);
    } else if (header->code == ZBProgressNotify::kThumbDrag) {
      LogInfo("主界面  ：微课仪：拖动滑块缩放 %d", notify->pos);
      SetScaleFromPosition(notify->pos);
    }
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

// ---- moving while a button is held ----

CCameraPicture* CWeiKeParaTip::Picture() const {
  if (m_pPicture) return m_pPicture;
  BoardHost* host = GetBoardHost();
  return host ? &host->GetLivePicture() : nullptr;
}

bool CWeiKeParaTip::MoveRects(CRect& render, CRect& main) const {
  CCameraPicture* picture = Picture();
  if (!picture) return false;
  picture->GetRenderRect(&render);
  if (render.IsRectEmpty()) return false;
  CWnd* top = GetTopLevelParent();
  if (!top) return false;
  top->GetClientRect(&main);
  return true;
}

BOOL CWeiKeParaTip::CanMoveLivePicture(int side) const {
  CRect r, c;
  if (!MoveRects(r, c)) return FALSE;
  switch (side) {
    case kSideLeft: return r.right - kMoveStep >= 0;
    case kSideUp: return r.bottom - kMoveStep >= 0;
    case kSideRight: return c.right >= r.left + kMoveStep;
    case kSideDown: return c.bottom >= r.top + kMoveStep;
    default: return FALSE;
  }
}

void CWeiKeParaTip::MoveLeft() {
  if (!CanMoveLivePicture(kSideLeft)) return;
  LogInfo("主界面  ：微课仪：左移");
  Picture()->Pan(kMoveStep, 0);
}

void CWeiKeParaTip::MoveRight() {
  if (!CanMoveLivePicture(kSideRight)) return;
  LogInfo("主界面  ：微课仪：右移");
  Picture()->Pan(-kMoveStep, 0);
}

void CWeiKeParaTip::MoveUp() {
  if (!CanMoveLivePicture(kSideUp)) return;
  LogInfo("主界面  ：微课仪：上移");
  Picture()->Pan(0, kMoveStep);
}

void CWeiKeParaTip::MoveDown() {
  if (!CanMoveLivePicture(kSideDown)) return;
  LogInfo("主界面  ：微课仪：下移");
  Picture()->Pan(0, -kMoveStep);
}

void CWeiKeParaTip::StopMoving() {
  m_repeat.fill(FALSE);
  if (m_hWnd) KillTimer(kMoveTimer);
}

BOOL CWeiKeParaTip::PreTranslateMessage(MSG* msg) {
  // A quick second press arrives as a double-click; it holds the button all the same.
  if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) && m_toolBar.m_hWnd) {
    POINT cursor;
    GetCursorPos(&cursor);
    // Flags in the order right, left, up, down, as the items' directions.
    constexpr int kItems[4] = {kRight, kLeft, kUp, kDown};
    for (int i = 0; i < 4; ++i) {
      CRect item;
      m_toolBar.GetItemRect(kItems[i], &item);
      m_toolBar.ClientToScreen(&item);
      if (item.PtInRect(cursor)) {
        m_repeat[i] = TRUE;
        SetTimer(kMoveTimer, kMoveMs);
      }
    }
  } else if (msg->message == WM_LBUTTONUP) {
    StopMoving();
  }
  return CWnd::PreTranslateMessage(msg);
}

void CWeiKeParaTip::OnTimer(UINT_PTR id) {
  if (id == kMoveTimer) {
    if (m_repeat[1]) MoveLeft();
    if (m_repeat[0]) MoveRight();
    if (m_repeat[2]) MoveUp();
    if (m_repeat[3]) MoveDown();
  }
  CWnd::OnTimer(id);
}
