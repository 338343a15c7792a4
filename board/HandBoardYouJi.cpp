#include "board/HandBoardYouJi.h"

#include <iterator>

#include "board/DrawWnd.h"
#include "core/Log.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/window/Wnd.h"

namespace {

// The main frame's key command: wParam the key state, lParam the command code.
constexpr UINT kKeyCommand = 0x2AA2;
// Physical key n arrives as command 1000 + n.
constexpr int kPhysicalKeyBase = 1000;

CHandBoard* g_handBoard = nullptr;

}  // namespace

CHandBoard* GetHandBoard() { return g_handBoard; }
void SetHandBoard(CHandBoard* board) { g_handBoard = board; }

CHandBoardBinding::CHandBoardBinding() {
  m_mapRect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

CHandBoardBinding::~CHandBoardBinding() {
  // The reader thread must stop before the binding it calls goes.
  if (m_source) {
    UnregisterData();
    if (m_notifyHandle) m_source->UnregisterDevNotifyCallBack(m_notifyHandle);
    m_source->Clean();
  }
}

BOOL CHandBoardBinding::LoadSource() {
  m_source = platform::devices::MakeTabletSource();
  if (!m_source->Initialize()) {
    m_source.reset();
    return FALSE;
  }
  m_notifyHandle = m_source->RegisterDevNotifyCallBack([this](bool arrived) { OnNotify(arrived); });
  return TRUE;
}

void CHandBoardBinding::RegisterData() {
  platform::devices::TabletDeviceInfo info;
  m_source->GetDeviceInfo(&info);
  m_maxX = info.maxX;
  m_maxY = info.maxY;
  m_maxPressure = info.maxPressure;
  m_dataHandle = m_source->RegisterDataCallBack([this](const platform::devices::TabletEvent& e) { OnData(e); });
}

void CHandBoardBinding::UnregisterData() {
  const int handle = m_dataHandle.exchange(0);
  if (handle) m_source->UnregisterDataCallBack(handle);
}

void CHandBoardBinding::ChangeMode(int mode) {
  m_mode = mode;
  if (m_source) m_source->ChangeDeviceMode(mode);
}

BOOL CHandBoardBinding::Open() {
  if (m_opened) return TRUE;
  if (!m_source && !LoadSource()) return FALSE;
  if (ChecksStatusOnOpen() && m_source->GetDeviceStatus() != 0) return FALSE;
  if (m_source->OpenDevice() != 0) return FALSE;
  if (!m_keyWindow) {
    if (CWnd* frame = AfxGetMainWnd()) m_keyWindow = frame->GetSafeHwnd();
  }
  RegisterData();
  ChangeMode(platform::devices::TabletSource::kModePointer);
  m_opened = TRUE;
  LogInfo("手写板  ：已打开");
  return TRUE;
}

void CHandBoardBinding::Close() {
  if (!m_source) return;
  if (ClosesDeviceFirst()) {
    m_source->CloseDevice();
    m_source->Clean();
    UnregisterData();
    if (m_notifyHandle) m_source->UnregisterDevNotifyCallBack(m_notifyHandle);
    m_notifyHandle = 0;
  } else {
    UnregisterData();
    if (m_notifyHandle) m_source->UnregisterDevNotifyCallBack(m_notifyHandle);
    m_notifyHandle = 0;
    m_source->CloseDevice();
    m_source->Clean();
  }
  m_source.reset();
  m_opened = FALSE;
}

void CHandBoardBinding::SetTarget(HWND target) {
  if (m_opened && (target != m_target || !m_target)) ChangeMode(platform::devices::TabletSource::kModeTakePen);
  m_target = target;
  m_forwarding = TRUE;
}

void CHandBoardBinding::ClearTarget() {
  m_forwarding = FALSE;
  if (m_opened) ChangeMode(platform::devices::TabletSource::kModePointer);
  m_target = nullptr;
}

void CHandBoardBinding::MapPoint(HandBoardSample* sample) {
  CRect area(m_mapRect);
  if (area.IsRectEmpty()) {
    area = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    m_mapRect = area;
  }
  const std::uint32_t maxX = m_maxX;
  const std::uint32_t maxY = m_maxY;
  if (maxX == 0 || maxY == 0) return;
  sample->x = static_cast<int32_t>(static_cast<float>(area.Width()) / static_cast<float>(maxX) * sample->x);
  sample->y = static_cast<int32_t>(static_cast<float>(area.Height()) / static_cast<float>(maxY) * sample->y);
}

void CHandBoardBinding::OnData(const platform::devices::TabletEvent& event) {
  if (!m_opened) return;
  if (event.type == platform::devices::TabletEvent::kSample) {
    const HWND target = m_target;
    if (!m_forwarding || !target) return;
    const std::uint32_t maxPressure = m_maxPressure;
    if (m_maxX == 0 || m_maxY == 0 || maxPressure == 0) {
      // A tablet without ranges cannot be mapped; saying so once is enough.
      if (!m_toldZeroRange.exchange(true)) Log(kLogError, "手写板  ：设备量程为零，丢弃数据");
      return;
    }
    auto* sample = new HandBoardSample;  // owned by the receiver once posted
    sample->x = event.x;
    sample->y = event.y;
    sample->pressure = static_cast<int32_t>(static_cast<float>(event.pressure) / static_cast<float>(maxPressure) * 10.0f);
    if (!::PostMessage(target, WM_HANDBOARD_DATA, kHandBoardSampleTag, reinterpret_cast<LPARAM>(sample))) {
      delete sample;  // the canvas is gone
    }
    return;
  }
  const HWND keys = m_keyWindow;
  const int state = event.keyState ? 1 : 0;
  if (event.physicalKey > 0) {
    if (keys) ::PostMessage(keys, kKeyCommand, static_cast<WPARAM>(state), kPhysicalKeyBase + event.physicalKey);
  }
  if (event.virtualKey > 0) {
    const int command = VirtualKeyCommand(event.virtualKey);
    if (keys && command > 0) ::PostMessage(keys, kKeyCommand, static_cast<WPARAM>(state), command);
  }
}

void CHandBoardBinding::OnNotify(bool arrived) {
  if (!m_source) return;
  if (!arrived) {
    UnregisterData();
    m_source->CloseDevice();
    m_opened = FALSE;
    return;
  }
  if (ClosesDeviceFirst()) m_source->CloseDevice();
  if (m_source->OpenDevice() != 0) return;
  RegisterData();
  ChangeMode(platform::devices::TabletSource::kModePointer);
  m_opened = TRUE;
  m_target = nullptr;
}

namespace YouJi {

int CHandBoardYouJi::VirtualKeyCommand(int v) const {
  // Virtual key v (1 to 34) to the main frame's key command; -1: the key does nothing.
  static constexpr int kCommands[] = {0,  20, 21, 6,  22, 23, 24, 25, 26, 27, 28, 7,  8,  -1, -1, -1, 5, 3,
                                      13, 14, 2,  16, -1, -1, -1, 4,  19, 18, 9,  10, 11, 12, 17, 5,  25};
  return v > 0 && v < static_cast<int>(std::size(kCommands)) ? kCommands[v] : -1;
}

}  // namespace YouJi
