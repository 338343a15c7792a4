#include "mainwnd/CenterPane.h"

#include <algorithm>

#include "board/camera/CameraPicture.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/gdi/DC.h"
#include "skin/DrawRoutines.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr int kBottomGap = 72;     // below the side panels: the bottom bar and its gap
constexpr int kTipStripTop = 116;  // the tips' strip starts this far above the pane's bottom
constexpr int kAreaBottom = 122;   // the centre area ends this far above the pane's bottom

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

int ParseResolutionIndex(const std::string& stored) {
  const std::string text = Trimmed(stored);
  if (text.empty()) return 3;
  // Like the C library's atoi: the leading number, 0 for none.
  std::size_t i = 0;
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') negative = text[i++] == '-';
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000) value = value * 10 + (text[i++] - '0');
  return static_cast<int>(negative ? -value : value);
}

ContentSize ContentSizeForIndex(int index) {
  switch (index) {
    case 0:
      return {720, 480, 0};
    case 1:
      return {1280, 720, 0};
    case 2:
      return {1920, 1280, 0};
    case 4:
      return {0, 0, 1};
    default:
      return {0, 0, 0};
  }
}

CCenterPane::~CCenterPane() {
  if (m_hWnd) DestroyWindow();
}

BOOL CCenterPane::Create(CWnd* frame, ZBSkinLoader* skin) {
  m_skin = skin;
  return CreateEx(0, nullptr, "center", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                  CRect(0, 0, 0, 0), frame, kId);
}

int CCenterPane::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // A child that fails leaves the pane without it and those after it; the frame still comes.
  m_rightWnd.m_center = &m_centerWnd;
  m_rightWnd.m_skin = m_skin;
  m_rightWnd.m_paraTip = &m_bottomWnd.m_videoParaTip;
  if (m_leftWnd.Create(this, kLeftId) && m_rightWnd.Create(this, kRightId) && m_centerWnd.Create(this, kCenterId, m_skin) &&
      m_bottomWnd.Create(this, kBottomId, m_skin)) {
    RecalcLayout();
  }
  return 0;
}

void CCenterPane::OnDestroy() {
  if (m_sizingSeeker.m_hWnd) m_sizingSeeker.Reset();
  CWnd::OnDestroy();
}

void CCenterPane::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  RecalcLayout();
}

void CCenterPane::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  COLORREF back = kNoColor;
  if (!m_skin || !m_skin->GetColor("main_back", back) || back == kNoColor) return;
  FillClientBuffered(&dc, client, back);
}

CRect& CCenterPane::CustomCaptureRect() {
  MainWndHost* host = GetMainWndHost();
  CMainFrame* frame = host ? host->GetMainFrame() : nullptr;
  return frame ? frame->m_rcCustomCapture : m_ownCustomRect;
}

void CCenterPane::RecalcLayout() {
  CRect R;
  GetClientRect(&R);
  if (R.IsRectEmpty()) return;
  R.top += kTopMargin;
  const BOOL panels = m_panelsVisible != 0;
  auto place = [panels](CWnd& wnd, int x, int y, int w, int h) {
    if (!wnd.m_hWnd) return;
    if (panels) {
      wnd.MoveWindow(x, y, w, h, TRUE);
      wnd.ShowWindow(SW_SHOW);
    } else {
      wnd.ShowWindow(SW_HIDE);
    }
  };
  place(m_leftWnd, R.left, R.top, kPanelWidth, R.bottom - kBottomGap - R.top);
  place(m_rightWnd, R.right - kPanelWidth, R.top, kPanelWidth, R.bottom - kBottomGap - R.top);
  place(m_bottomWnd, R.left, R.bottom - CBottomWnd::kHeight, R.right - R.left, CBottomWnd::kHeight);

  if (!m_centerWnd.m_hWnd) return;
  m_centerArea = CRect(R.left + kAreaInset, R.top, R.right - kAreaInset, R.bottom - kTipStripTop);
  m_centerWnd.PlaceTips(CRect(R.left + kAreaInset, R.bottom - kTipStripTop, R.right - kAreaInset, R.bottom - kBottomGap),
                        panels);
  m_centerArea.bottom = R.bottom - kAreaBottom;

  m_customRegionActive = 0;
  const ContentSize content = ContentSizeForIndex(ParseResolutionIndex(GetSqliteDb().GetConfig(kCfgQingxiIndex)));
  const int areaW = m_centerArea.Width(), areaH = m_centerArea.Height();
  int w = content.width == 0 ? areaW : content.width;
  int h = content.height == 0 ? areaH : content.height;
  // Two pixels for the centre window's frame.
  w = std::min(w + 2, areaW);
  h = std::min(h + 2, areaH);
  if (panels) {
    const int top = (m_centerArea.top + m_centerArea.bottom) / 2 - h / 2;
    const int left = (m_centerArea.left + m_centerArea.right) / 2 - w / 2;
    m_centerWnd.MoveWindow(left, top, w, h, TRUE);
  } else {
    m_centerWnd.MoveWindow(R.left, R.top, R.right - R.left, R.bottom - R.top, TRUE);
  }

  if (content.customRegion) {
    m_customRegionActive = 1;
    PlaceRegionFrame();
  }
  m_centerWnd.RefreshView();
}

void CCenterPane::PlaceRegionFrame() {
  CRect Rc;
  m_centerWnd.GetWindowRect(&Rc);
  if (!m_bottomWnd.m_videoParaTip.m_bAdjustingRegion) {
    if (m_sizingSeeker.m_hWnd) m_sizingSeeker.Reset();
    return;
  }
  CRect D = Rc;
  ScreenToClient(&D);
  MainWndHost* host = GetMainWndHost();
  int newWidth = host ? host->GetCameraPicture().m_rcRender.Width() : 0;
  if (newWidth <= 0) newWidth = kDefaultRenderWidth;
  D.left = D.left + (D.Width() / 2 - newWidth / 2);
  D.right = D.left + newWidth;
  D.OffsetRect(0, Rc.top - kTopMargin);
  CRect& custom = CustomCaptureRect();
  if (custom.Width() == 0 || custom.Height() <= 0) {
    custom = D;
  } else {
    D = custom;
  }
  if (!m_sizingSeeker.m_hWnd) {
    CRect stored;
    if (!LoadWeikeRecordRect(stored)) stored = D;
    if (!m_sizingSeeker.Create(this, stored, 1)) return;
  }
  m_sizingSeeker.m_bScreenBounded = FALSE;
  m_sizingSeeker.m_rcBounds = Rc;
  m_sizingSeeker.ShowWindow(SW_SHOW);
  SetActiveWindow();
}

void CCenterPane::SetPanelsVisible(BOOL show) {
  m_panelsVisible = show ? 1 : 0;
  RecalcLayout();
  MainWndHost* host = GetMainWndHost();
  const int mode = host ? host->GetModeState().workMode : kModeCamera;
  if (!show && mode == kModeCamera && host) host->GetCameraPicture().FitWidth();
  m_centerWnd.SwitchMode(mode);
}

void CCenterPane::ResetRegionFrame() {
  if (m_sizingSeeker.m_hWnd) m_sizingSeeker.Reset();
}

void CCenterPane::ConfirmCustomRegion(BOOL bAsk) {
  MainWndHost* host = GetMainWndHost();
  if (host && host->IsMessageBoxOpen()) return;
  if (!m_sizingSeeker.m_hWnd || !m_sizingSeeker.IsWindowVisible()) return;
  if (bAsk && host &&
      host->ShowBox(MB_YESNO | MB_ICONQUESTION, host->GetSkinText("str_msg_custom_adjustrgn")) != IDYES) {
    return;
  }
  m_bottomWnd.m_videoParaTip.m_bAdjustingRegion = FALSE;
  ResetRegionFrame();
}
