#include "record/RecordController.h"

void CRecordController::PrepareRecorder() {
  std::lock_guard lock(m_engineLock);
  // A recording in progress keeps its engine; the settings apply from the next one.
  if (m_engine && m_engine->IsRecordingOrPaused()) return;
  // Both engines share this base until the OBS and FFmpeg engines arrive; it records nothing.
  m_engine = std::make_unique<CRecordApp>();
}

BOOL CRecordController::IsRecordingOrPaused() const {
  std::lock_guard lock(m_engineLock);
  return m_engine && m_engine->IsRecordingOrPaused() ? TRUE : FALSE;
}

void CRecordController::OnEngineTimingEvent(int event) {
  std::lock_guard lock(m_engineLock);
  if (m_engine) m_engine->OnTimingEvent(event);
}

BOOL CRecordController::HasEngine() const {
  std::lock_guard lock(m_engineLock);
  return m_engine ? TRUE : FALSE;
}

CRecordController& GetRecordController() {
  static CRecordController controller;
  return controller;
}
