// The bindings of the two pen-tablet models the program knows: USB vendor 28BD (namespace
// YouJi, the "libSignEx" family) and vendor 2FEB (namespace HuiKe, the "libSign" family). Both
// sit on the tablet source of the platform layer and differ where the vendors' libraries do:
// HuiKe checks the device status before opening, closes the device before it lets go of the
// callbacks and reopens a returning tablet from closed; YouJi turns virtual keys into key
// commands through its table. Thread: the UI thread; the source's reader thread only reads
// the flags and posts.
#pragma once

#include <atomic>
#include <memory>

#include "board/HandBoard.h"
#include "platform/base/Geometry.h"
#include "platform/devices/TabletSource.h"

class CHandBoardBinding : public CHandBoard {
 public:
  CHandBoardBinding();
  ~CHandBoardBinding() override;

  BOOL Open() override;
  void Close() override;
  void SetTarget(HWND target) override;
  void MapPoint(HandBoardSample* sample) override;
  void ClearTarget() override;

  // The window that hears the keys; the main frame's at Open unless set.
  void SetKeyWindow(HWND window) { m_keyWindow = window; }
  BOOL IsOpened() const { return m_opened; }
  int Mode() const { return m_mode; }
  // The screen area the tablet covers; empty means the primary screen.
  RECT m_mapRect{};

 protected:
  // What the two vendors' libraries do differently.
  virtual BOOL ChecksStatusOnOpen() const = 0;
  virtual BOOL ClosesDeviceFirst() const = 0;
  // The key command of virtual key v; 0 or less posts nothing.
  virtual int VirtualKeyCommand(int v) const = 0;

 private:
  BOOL LoadSource();
  void RegisterData();
  void UnregisterData();
  void ChangeMode(int mode);
  void OnData(const platform::devices::TabletEvent& event);
  void OnNotify(bool arrived);

  std::unique_ptr<platform::devices::TabletSource> m_source;
  int m_notifyHandle = 0;
  // Shared with the reader thread, which follows the tablet's removal and arrival.
  std::atomic<int> m_dataHandle{0};
  std::atomic<int> m_mode{0};
  std::atomic<BOOL> m_opened{FALSE};
  std::atomic<BOOL> m_forwarding{FALSE};
  std::atomic<HWND> m_target{nullptr};
  std::atomic<HWND> m_keyWindow{nullptr};
  std::atomic<std::uint32_t> m_maxX{0};
  std::atomic<std::uint32_t> m_maxY{0};
  std::atomic<std::uint32_t> m_maxPressure{0};
  std::atomic<bool> m_toldZeroRange{false};
};

namespace YouJi {
class CHandBoardYouJi : public CHandBoardBinding {
 protected:
  BOOL ChecksStatusOnOpen() const override { return FALSE; }
  BOOL ClosesDeviceFirst() const override { return FALSE; }
  int VirtualKeyCommand(int v) const override;
};
}  // namespace YouJi

namespace HuiKe {
class CHandBoardYouJi : public CHandBoardBinding {
 protected:
  BOOL ChecksStatusOnOpen() const override { return TRUE; }
  BOOL ClosesDeviceFirst() const override { return TRUE; }
  int VirtualKeyCommand(int v) const override { return v; }
};
}  // namespace HuiKe
