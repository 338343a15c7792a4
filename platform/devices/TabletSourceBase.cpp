#include "platform/devices/TabletSourceBase.h"

namespace platform::devices {

int TabletSourceBase::RegisterDataCallBack(TabletDataCallback callback) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_data = std::move(callback);
  m_dataHandle = m_nextHandle++;
  return m_dataHandle;
}

void TabletSourceBase::UnregisterDataCallBack(int handle) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (handle != m_dataHandle) return;
  m_data = nullptr;
  m_dataHandle = 0;
}

int TabletSourceBase::RegisterDevNotifyCallBack(TabletNotifyCallback callback) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_notify = std::move(callback);
  m_notifyHandle = m_nextHandle++;
  return m_notifyHandle;
}

void TabletSourceBase::UnregisterDevNotifyCallBack(int handle) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (handle != m_notifyHandle) return;
  m_notify = nullptr;
  m_notifyHandle = 0;
}

void TabletSourceBase::EmitData(const TabletEvent& event) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_data) m_data(event);
}

void TabletSourceBase::EmitNotify(bool arrived) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_notify) m_notify(arrived);
}

}  // namespace platform::devices
