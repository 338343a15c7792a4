#include "mainwnd/BottomWnd.h"

#include <algorithm>
#include <cstdio>

#include "core/AppServices.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "core/StartupWarnings.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainWndHost.h"
#include "mainwnd/SettingsMenu.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WindowClass.h"
#include "record/RecordController.h"
#include "skin/DrawRoutines.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// Carries a warning posted from another thread: wParam the type, lParam a heap string that the
// bar takes over.
constexpr UINT kMsgPostedWarning = WM_APP + 0x101;

// The bar's colour when the skin has none.
constexpr COLORREF kDefaultBackground = 0x9D6636;
constexpr int kModeBarOffset = 80;
constexpr int kModeBarWidth = 420;
constexpr int kMidBarWidth = 160;
constexpr int kMidBarHeight = 60;
constexpr int kCpuBarWidth = 85;
constexpr int kCpuBarRightGap = 90;
constexpr int kWarnBarWidth = 220;
constexpr int kTickerRightMargin = 4;
// Below these bar widths the gauge and the ticker would crowd the mode buttons.
constexpr int kCpuMinWidth = 1200;
constexpr int kWarnMinWidth = 1290;
// The pop-ups stand this far above their button, and are this high.
constexpr int kTipGap = 6;
constexpr int kTipRise = 50;
constexpr int kTipSideCut = 2;
// The ticker counter starts again past this many steps.
constexpr int kTickerCounterLimit = 10000;

// Desktop attempts refused while the list loads; process-wide, UI thread only.
int s_desktopRefusals = 0;

struct WarningClick {
  int type;
  const char* messageKey;
  UINT buttons;
};
// What a click on each warning explains. The device manager of the several-cards warning has
// no counterpart here, so that one only informs.
constexpr WarningClick kWarningClicks[] = {
    // No program can switch a desktop's compositing on for it: the text says how.
    {1, "str_msg_theme_warning_opt", MB_OK},
    {2, "str_msg_ppt_open_slow_opt", MB_OK},
    {3, "str_msg_no_microphone_opt", MB_OK},
    {4, "str_msg_no_speaker_opt", MB_OK},
    {5, "str_msg_disk_insufficient_opt", MB_YESNO},
    {6, "str_msg_Computer_too_low_opt", MB_OK},
    {7, "str_msg_mic_volume_too_low_opt", MB_YESNO},
    {8, "str_msg_video_list_too_many_opt", MB_YESNO},
    {9, "str_msg_more_adapter_opt", MB_OK},
};

}  // namespace

CBottomWnd::CBottomWnd() : m_tickCount([] { return GetTickCount(); }) {}

CBottomWnd::~CBottomWnd() {
  // The contents go before the frame that holds them, while both objects still exist.
  if (m_hWnd) DestroyWindow();
}

BOOL CBottomWnd::Create(CWnd* parent, UINT id, ZBSkinLoader* skin) {
  m_skin = skin;
  return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "CBottomWnd",
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, CRect(0, 0, 0, 0), parent,
                  id);
}

int CBottomWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Whatever cannot be made is missing from the bar, and so is everything after it; the bar
  // itself still comes.
  struct Bar {
    ZBToolBar* bar;
    const char* skin;
    UINT id;
  };
  const Bar bars[] = {{&m_toolBarLeft, "toolbar_bottom_left", kLeftToolBarId},
                      {&m_toolBarMid, "toolbar_bottom_mid", kMidToolBarId},
                      {&m_toolBarRight, "toolbar_bottom_right", kRightToolBarId},
                      {&m_toolBarWarn, "toolbar_bottom_warn", kWarnToolBarId},
                      {&m_toolBarCpu, "toolbar_bottom_cpu", kCpuToolBarId}};
  for (const Bar& b : bars) {
    if (!m_skin || !b.bar->LoadSkin(m_skin, b.skin) ||
        !b.bar->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, b.id)) {
      return 0;
    }
  }

  m_wndTip.m_pOwner = this;
  if (!m_wndTip.Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, 0, CRect(0, 0, 0, 0), this)) return 0;
  const CRect videoRect(0, 0, 1100, 40), recordRect(0, 0, 770, 40), voiceRect(0, 0, 880, 40);
  if (!m_videoParaTip.Create(&videoRect, &m_wndTip, kVideoTipId)) return 0;
  m_wndTip.AddTip(&m_videoParaTip);
  m_recordParaTip.m_pVideoTip = &m_videoParaTip;
  if (!m_recordParaTip.Create(&recordRect, &m_wndTip, kRecordTipId)) return 0;
  m_wndTip.AddTip(&m_recordParaTip);
  if (!m_voiceParaTip.Create(&voiceRect, &m_wndTip, kVoiceTipId)) return 0;
  m_wndTip.AddTip(&m_voiceParaTip);

  m_toolBarMid.AddRadioGroup(kItemStart, kItemStop);
  m_toolBarMid.SelectInGroup(kItemStart);
  m_toolBarMid.ShowItem(kItemStart, TRUE);
  for (int item : {kItemStop, kItemPause, kItemResume}) m_toolBarMid.ShowItem(item, FALSE);

  m_toolBarRight.AddRadioGroup(kItemCamera, kItemCourseware);
  SelectModeItem(kItemCamera);

  SetWarning(-1, "");
  m_toolBarCpu.SetItemText(kItemTicker, "");
  SetTimer(kTickerTimer, kTickerMs);
  return 0;
}

void CBottomWnd::OnDestroy() {
  KillTimer(kTickerTimer);
  // The frame is a window of its own, owned by the main window: it goes with the bar.
  if (m_wndTip.m_hWnd) m_wndTip.DestroyWindow();
  CWnd::OnDestroy();
}

void CBottomWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect r;
  GetClientRect(&r);
  if (r.IsRectEmpty()) return;
  const int w = r.Width();
  const int h = r.Height();
  if (m_toolBarLeft.m_hWnd) m_toolBarLeft.MoveWindow(r.left, r.top, w / 2 - kModeBarOffset, h, TRUE);
  if (m_toolBarMid.m_hWnd) {
    m_toolBarMid.MoveWindow(r.left + w / 2 - kModeBarOffset, r.top + h / 2 - kMidBarHeight / 2, kMidBarWidth,
                            kMidBarHeight, TRUE);
  }
  int modesEnd = r.right;
  if (m_toolBarRight.m_hWnd) {
    const int left = r.left + w / 2 + kModeBarOffset;
    m_toolBarRight.MoveWindow(left, r.top, kModeBarWidth, h, TRUE);
    modesEnd = left + kModeBarWidth;
  }
  if (m_toolBarCpu.m_hWnd) {
    if (w > kCpuMinWidth) {
      m_toolBarCpu.MoveWindow(r.right - kCpuBarRightGap, r.top, kCpuBarWidth, h, TRUE);
      m_toolBarCpu.ShowWindow(SW_SHOW);
    } else {
      m_toolBarCpu.ShowWindow(SW_HIDE);
    }
  }
  if (m_toolBarWarn.m_hWnd) {
    if (w > kWarnMinWidth) {
      const int x = std::max(static_cast<int>(r.right) - kWarnBarWidth, modesEnd);
      const int width = r.right - kCpuBarRightGap - x;
      m_toolBarWarn.MoveWindow(x, r.top, width, h, TRUE);
      // A warning longer than the bar ends in an ellipsis inside it, not under the processor
      // gauge; a click on it shows it whole.
      if (_ZB_ANCHOR* ticker = m_toolBarWarn.GetAnchor(kItemTicker)) {
        ticker->rect.right = std::max<LONG>(ticker->rect.left, width - kTickerRightMargin);
      }
      m_toolBarWarn.ShowWindow(SW_SHOW);
    } else {
      m_toolBarWarn.ShowWindow(SW_HIDE);
    }
  }
}

BOOL CBottomWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CBottomWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  COLORREF back = kDefaultBackground;
  if (m_skin) m_skin->GetColor("bottom_isack", back);
  FillClientBuffered(&dc, client, back);
}

// ---- warnings ----

void CBottomWnd::SetWarning(int type, const std::string& text) {
  if (!platform::ui::IsUiThread()) {
    (void)PostWarning(m_hWnd, type, text);
    return;
  }
  {
    std::lock_guard lock(m_warningLock);
    auto found = std::find_if(m_warnings.begin(), m_warnings.end(), [type](const Warning& w) { return w.type == type; });
    if (found != m_warnings.end()) {
      found->text = text;
      return;
    }
    if (type != -1) {
      m_warnings.push_back({type, text});
      return;
    }
  }
  SetTickerText(text);
}

BOOL CBottomWnd::PostWarning(HWND bottomBar, int type, const std::string& text) {
  auto carried = std::make_unique<std::string>(text);
  if (!::PostMessage(bottomBar, kMsgPostedWarning, static_cast<WPARAM>(type),
                     reinterpret_cast<LPARAM>(carried.get()))) {
    return FALSE;
  }
  carried.release();  // the bar's window procedure deletes it
  return TRUE;
}

void CBottomWnd::RemoveWarning(int type) {
  ASSERT_UI_THREAD();
  {
    std::lock_guard lock(m_warningLock);
    auto found = std::find_if(m_warnings.begin(), m_warnings.end(), [type](const Warning& w) { return w.type == type; });
    if (found == m_warnings.end()) return;
    m_warnings.erase(found);
  }
  m_tickerType = 0;
  SetTickerText("");
}

std::vector<CBottomWnd::Warning> CBottomWnd::GetWarnings() const {
  std::lock_guard lock(m_warningLock);
  return m_warnings;
}

std::string CBottomWnd::GetTickerText() const {
  const _ZB_ANCHOR* item = m_toolBarWarn.m_hWnd ? m_toolBarWarn.GetAnchor(kItemTicker) : nullptr;
  return item ? item->text : std::string();
}

void CBottomWnd::SetTickerText(const std::string& text) {
  if (!m_toolBarWarn.m_hWnd) return;
  m_toolBarWarn.SetItemText(kItemTicker, text.c_str());
  // An empty ticker shows nothing, not even the warning sign.
  m_toolBarWarn.ShowItem(kItemTicker, text.empty() ? FALSE : TRUE);
  m_toolBarWarn.InvalidateSkin(nullptr);
}

void CBottomWnd::OnTickerTimer() {
  Warning shown;
  {
    std::lock_guard lock(m_warningLock);
    if (m_warnings.empty()) return;
    shown = m_warnings[static_cast<size_t>(m_tickerCounter) % m_warnings.size()];
  }
  m_tickerType = shown.type;
  SetTickerText(shown.text);
  if (++m_tickerCounter > kTickerCounterLimit) m_tickerCounter = 0;
}

void CBottomWnd::OnTimer(UINT_PTR id) {
  if (id == kTickerTimer) OnTickerTimer();
  CWnd::OnTimer(id);
}

void CBottomWnd::OnWarningClick() {
  const int type = m_tickerType;
  if (type == 0) return;
  MainWndHost* host = GetMainWndHost();
  const auto* click = std::find_if(std::begin(kWarningClicks), std::end(kWarningClicks),
                                   [type](const WarningClick& c) { return c.type == type; });
  if (host && click != std::end(kWarningClicks)) {
    const UINT icon = click->buttons == MB_YESNO ? MB_ICONQUESTION : MB_ICONINFORMATION;
    const int answer = host->ShowBox(click->buttons | icon, host->GetSkinText(click->messageKey));
    if (click->buttons == MB_YESNO && answer == IDYES) {
      switch (type) {
        case kWarningDiskInsufficient:
        case kWarningTooManyVideos:
          SendMessage(WM_COMMAND, ID_SETTINGS_SAVE_PATH_OTHER, 0);
          break;
        case kWarningMicVolumeTooLow: {
          CRecordController& controller = GetRecordController();
          controller.m_storedMicVolume = kRaisedMicVolume;
          // One above the stored value, so the next recording applies the volume again.
          controller.m_micVolume = kRaisedMicVolume + 1;
          GetSqliteDb().SetConfig(kCfgRecordVolume, std::to_string(kRaisedMicVolume));
          break;
        }
        default:
          break;
      }
    }
  }
  RemoveWarning(type);
}

// ---- processor load ----

std::string CBottomWnd::FormatCpuText(int percent) {
  const char* pad = percent < 10 ? "  " : (percent < 100 ? " " : "");
  char text[80];
  std::snprintf(text, sizeof text, "CPU:%s%d%%", pad, percent);
  return text;
}

std::string CBottomWnd::GetCpuText() const {
  const _ZB_ANCHOR* item = m_toolBarCpu.m_hWnd ? m_toolBarCpu.GetAnchor(kItemTicker) : nullptr;
  return item ? item->text : std::string();
}

void CBottomWnd::OnCpuClick() { OpenSystemMonitor(); }

// ---- messages ----

LRESULT CBottomWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CPU_USAGE:
      m_cpuUsage = static_cast<int>(wParam);
      if (m_toolBarCpu.m_hWnd) {
        m_toolBarCpu.SetItemText(kItemTicker, FormatCpuText(m_cpuUsage).c_str());
        m_toolBarCpu.InvalidateSkin(nullptr);
      }
      return 0;
    case kMsgPostedWarning: {
      const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      if (text) SetWarning(static_cast<int>(wParam), *text);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CBottomWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (RunSettingsCommand(this, id)) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CBottomWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return CWnd::OnNotify(wParam, lParam, result);
  const auto bar = static_cast<UINT>(wParam);
  const int item = static_cast<int>(header->code);
  bool handled = true;
  if (bar == kLeftToolBarId && item == kItemSettings) {
    OnSettingsButton();
  } else if (bar == kLeftToolBarId && item == kItemVideoTip) {
    OnVideoTip();
  } else if (bar == kLeftToolBarId && item == kItemRecordTip) {
    OnRecordTip();
  } else if (bar == kLeftToolBarId && item == kItemVoiceTip) {
    OnVoiceTip();
  } else if (bar == kMidToolBarId && item == kItemStart) {
    OnRecordStart();
  } else if (bar == kMidToolBarId && item == kItemPause) {
    OnRecordPause();
  } else if (bar == kMidToolBarId && item == kItemResume) {
    OnRecordResume();
  } else if (bar == kMidToolBarId && item == kItemStop) {
    OnRecordStop();
  } else if (bar == kRightToolBarId && item == kItemCamera) {
    OnModeCamera();
  } else if (bar == kRightToolBarId && item == kItemWhiteboard) {
    OnModeWhiteboard();
  } else if (bar == kRightToolBarId && item == kItemCourseware) {
    OnModeCourseware();
  } else if (bar == kRightToolBarId && item == kItemDesktop) {
    OnModeDesktop();
  } else if (bar == kWarnToolBarId && item == kItemTicker) {
    OnWarningClick();
  } else if (bar == kCpuToolBarId && item == kItemTicker) {
    OnCpuClick();
  } else {
    handled = false;
  }
  if (!handled) return CWnd::OnNotify(wParam, lParam, result);
  if (result) *result = 0;
  return TRUE;
}

// ---- parameter pop-ups and the settings menu ----

void CBottomWnd::OnSettingsButton() {
  CRect item;
  m_toolBarLeft.GetItemRect(kItemSettings, &item);
  m_toolBarLeft.ClientToScreen(&item);
  ShowSettingsMenu(this, CPoint(item.left, item.top));
}

void CBottomWnd::OnVideoTip() { ShowParaTip(kItemVideoTip, "主界面  ：视频设置"); }

void CBottomWnd::OnRecordTip() { ShowParaTip(kItemRecordTip, "主界面  ：录制设置"); }

void CBottomWnd::OnVoiceTip() { ShowParaTip(kItemVoiceTip, "主界面  ：音频设置"); }

void CBottomWnd::ShowParaTip(int item, const char* logLine) {
  LogInfo("%s", logLine);
  if (!m_toolBarLeft.m_hWnd) return;
  CRect button;
  m_toolBarLeft.GetItemRect(item, &button);
  m_toolBarLeft.ClientToScreen(&button);
  CRect bounds;
  GetClientRect(&bounds);
  ClientToScreen(&bounds);
  bounds.DeflateRect(kTipSideCut, 0);
  bounds.bottom = button.top - kTipGap;
  bounds.top = button.top - kTipRise;
  m_wndTip.ShowTip(button.left + button.Width() / 2, kLeftToolBarId + static_cast<UINT>(item), &bounds);
}

// ---- modes ----

void CBottomWnd::ResetDesktopRefusals() { s_desktopRefusals = 0; }

void CBottomWnd::SelectModeItem(int item) {
  m_selectedModeItem = item;
  if (m_toolBarRight.m_hWnd) m_toolBarRight.SelectInGroup(item);
}

void CBottomWnd::OnModeCamera() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  WorkModeState& modes = host->GetModeState();
  if (modes.workMode == kModeCamera) return;
  LogInfo("主界面  ：微课仪模式");
  modes.lastMainWindowMode = kModeCamera;
  pane->m_centerWnd.SwitchMode(kModeCamera);
  SelectModeItem(kItemCamera);
  host->RaiseRecordStateWindow();
}

void CBottomWnd::OnModeWhiteboard() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  WorkModeState& modes = host->GetModeState();
  if (modes.workMode == kModeWhiteboard) return;
  LogInfo("主界面  ：白板模式");
  modes.lastMainWindowMode = kModeWhiteboard;
  host->SetWorkMode(kModeWhiteboard, FALSE);
  CCenterWnd& centre = pane->m_centerWnd;
  centre.HideAllButWhiteboard();
  centre.ShowWhiteboard(SW_SHOWNORMAL);
  if (CWBContainer* page = centre.m_baiBanWnd.GetCurrentPage()) page->ApplyTool(TRUE);
  SelectModeItem(kItemWhiteboard);
  host->RaiseRecordStateWindow();
}

void CBottomWnd::OnModeCourseware() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  WorkModeState& modes = host->GetModeState();
  if (modes.workMode == kModeCourseware) return;
  LogInfo("主界面  ：课件模式");
  modes.lastMainWindowMode = kModeCourseware;
  host->SetWorkMode(kModeCourseware, FALSE);
  pane->m_centerWnd.ShowCourseware();
  SelectModeItem(kItemCourseware);
  host->RaiseRecordStateWindow();
  pane->m_centerWnd.m_officeContainer.ArmRefitTimer();
}

void CBottomWnd::OnModeDesktop() {
  auto* pane = dynamic_cast<CCenterPane*>(GetParent());
  MainWndHost* host = GetMainWndHost();
  if (!pane || !host || host->GetModeState().switchPending) return;
  pane->ConfirmCustomRegion(FALSE);
  if (!pane->m_leftWnd.IsListLoaded()) {
    if (++s_desktopRefusals <= kDesktopRefusals) {
      host->ShowBox(MB_TOPMOST | MB_ICONERROR, host->GetSkinText("str_VideoListLoad"));
      return;
    }
    s_desktopRefusals = 0;
  }
  LogInfo("主界面  ：桌面模式");
  host->GetModeState().mainViewActive = TRUE;
  CHeadWnd& head = pane->m_centerWnd.m_headWnd;
  head.m_bPendingShift = TRUE;
  head.m_bDocked = TRUE;
  head.SaveMargins();
  if (pane->m_sizingSeeker.m_hWnd && pane->m_sizingSeeker.IsWindowVisible()) pane->m_sizingSeeker.ShowWindow(SW_HIDE);
  host->SwitchDesktopMode();
}

void CBottomWnd::SelectMode(int mode) {
  switch (mode) {
    case kModeCamera:
      OnModeCamera();
      break;
    case kModeWhiteboard:
      OnModeWhiteboard();
      break;
    case kModeCourseware:
      OnModeCourseware();
      break;
    default:
      break;
  }
}
