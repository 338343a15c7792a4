// The left panel with the list of recorded videos. The list comes with the media library;
// this panel keeps what the main window asks of it: whether the list has finished loading
// (read under the list's scan lock) and the newest recording. Thread: the UI thread, except
// that the loaded flag may be set by the list's scanning thread.
#pragma once

#include <mutex>
#include <string>

#include "skin/SolidWnd.h"

class CLeftWnd : public CSolidWnd {
 public:
  CLeftWnd() : CSolidWnd(RGB(34, 34, 34)) {}
  BOOL Create(CWnd* parent, UINT id);

  BOOL IsListLoaded() const {
    std::lock_guard lock(m_scanLock);
    return m_listLoaded;
  }
  void SetListLoaded(BOOL loaded) {
    std::lock_guard lock(m_scanLock);
    m_listLoaded = loaded;
  }
  void SetLastRecordFile(const std::string& path) { m_lastRecordFile = path; }
  const std::string& GetLastRecordFile() const { return m_lastRecordFile; }
  void OnNormalEdit() { ++m_normalEdits; }

  int m_normalEdits = 0;

 private:
  mutable std::mutex m_scanLock;
  BOOL m_listLoaded = TRUE;  // guarded by m_scanLock
  std::string m_lastRecordFile;
};
