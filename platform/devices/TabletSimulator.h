// The simulated pen tablet: plays a script file (a FIFO works) on its own thread, see
// TabletSource.h for its lines. Pen samples flow while the tablet is open and in mode 2, keys
// while it is open. Thread: the creating thread; callbacks on the player thread.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/devices/TabletSourceBase.h"

namespace platform::devices {

class TabletSimulator : public TabletSourceBase {
 public:
  explicit TabletSimulator(std::string script);
  ~TabletSimulator() override;

  bool Initialize() override;
  void Clean() override;
  int GetDeviceStatus() override;
  int OpenDevice() override;
  void CloseDevice() override;
  void GetDeviceInfo(TabletDeviceInfo* info) override;
  void ChangeDeviceMode(int mode) override;

  int Mode() const { return m_mode; }

 private:
  void Play(std::stop_token stop);
  void PlayLine(const std::string& line);

  std::string m_script;
  std::jthread m_player;
  std::atomic<bool> m_present{true};
  std::atomic<bool> m_open{false};
  std::atomic<int> m_mode{kModePointer};
  std::atomic<std::uint32_t> m_maxX{0};
  std::atomic<std::uint32_t> m_maxY{0};
  std::atomic<std::uint32_t> m_maxPressure{0};
};

}  // namespace platform::devices
