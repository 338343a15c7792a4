// The left pane of the main window: from top to bottom the banner ("Video list" with the
// button that opens simple editing), the recorded videos of the save folder's "Video" folder
// newest first, and the attribute panel of the selected video. It wires the list to the
// panel, shows the attributes of a new recording as soon as the recorder reports it, and
// starts simple editing.
// Thread: the UI thread.
#pragma once

#include <mutex>
#include <string>

#include "core/threads/WorkerThreadHolder.h"
#include "library/VideoAttriWnd.h"
#include "library/lists/ListCtrlLocalFile.h"
#include "skin/controls/ZBToolBar.h"

class CVideoEditWnd;

inline constexpr UINT WM_RECORD_STATE = 0x19B3;        // posted by the recorder's owner, 0, 0
inline constexpr UINT WM_LEFTWND_REMOVEPATH = 0xBD0;   // lParam: a NUL-terminated path

class CLeftWnd : public CWnd {
 public:
  static constexpr UINT kBannerId = 10001;
  static constexpr UINT kListId = 10002;
  static constexpr UINT kAttriId = 99;
  static constexpr int kBannerEditItem = 8;

  CLeftWnd();
  ~CLeftWnd() override;

  BOOL Create(CWnd* parent, UINT id);

  // FALSE while the list walks its folders (or a caller said so with SetListLoaded).
  BOOL IsListLoaded();
  void SetListLoaded(BOOL loaded) {
    std::lock_guard lock(m_loadedLock);
    m_listLoaded = loaded;
  }
  // The newest recording; the bottom bar sets it after adding the file to the list and
  // before it posts WM_RECORD_STATE.
  void SetLastRecordFile(const std::string& path) { m_lastRecordFile = path; }
  const std::string& GetLastRecordFile() const { return m_lastRecordFile; }
  // Opens the simple-edit page with the list's folders; refused with "str_VideoListLoad"
  // while the list walks its folders, since waiting would freeze the window for the walk.
  void OnNormalEdit();
  // "<list folder>|<save folder>/Output", or the list's folder alone when it is that folder.
  std::string EditFolderText() const;

  CListCtrlLocalFile& GetList() { return m_list; }
  CVideoAttriWnd& GetAttributePanel() { return m_attri; }
  ZBToolBar& GetBanner() { return m_banner; }
  // The gate's deleting flag (WM_FILELIST_DELETESTATE).
  BOOL IsDeleting() const { return m_gate.m_stop.load(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // The editing pages with the simple-edit page in front; null when refused.
  CVideoEditWnd* OpenSimpleEdit();
  void OnSelectionChanged();
  void OnDeleteState(WPARAM state);

  ZBToolBar m_banner;
  CListCtrlLocalFile m_list;
  CVideoAttriWnd m_attri;
  WorkerThreadHolder m_gate;  // runs no thread: its gate and stop flag guard deleting
  std::string m_lastRecordFile;
  std::mutex m_loadedLock;
  BOOL m_listLoaded = TRUE;  // guarded by m_loadedLock
};
