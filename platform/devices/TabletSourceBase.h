// What both tablet sources share: the callbacks, which the reader thread calls while the
// registering thread may replace them. Thread: any.
#pragma once

#include <mutex>

#include "platform/devices/TabletSource.h"

namespace platform::devices {

class TabletSourceBase : public TabletSource {
 public:
  int RegisterDataCallBack(TabletDataCallback callback) override;
  void UnregisterDataCallBack(int handle) override;
  int RegisterDevNotifyCallBack(TabletNotifyCallback callback) override;
  void UnregisterDevNotifyCallBack(int handle) override;

 protected:
  void EmitData(const TabletEvent& event);
  void EmitNotify(bool arrived);

 private:
  // Held while a callback runs, so an unregistered callback is never called afterwards.
  std::recursive_mutex m_lock;
  // Guarded by m_lock:
  TabletDataCallback m_data;
  TabletNotifyCallback m_notify;
  int m_dataHandle = 0;
  int m_notifyHandle = 0;
  int m_nextHandle = 1;
};

}  // namespace platform::devices
