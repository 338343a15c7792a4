// Drag and drop with the class library's OLE vocabulary, over the desktop's drag and drop
// (XDND on X11), so that drops from file managers arrive and our drags reach them.
//   COleDropTarget   registered on a window; its hooks answer as the pointer enters, moves,
//                    leaves and drops, with a DROPEFFECT and the key state (MK_*).
//   COleDataObject   the data over a target: which formats it holds, and their bytes.
//   COleDataSource   data cached by format, dragged with DoDragDrop.
// Formats travel as: CF_HDROP a DROPFILES block <-> "text/uri-list" (file: URIs,
// percent-encoded; an entry that is no file: URI comes through as its URI text, for the
// target to refuse); CF_UNICODETEXT a block of UTF-16LE text with its zero <-> "text/plain";
// a registered format its bytes <-> its private MIME type (as on the clipboard).
// Thread: the UI thread.
#pragma once

#include <map>
#include <memory>

#include "platform/base/Geometry.h"
#include "platform/ui/window/Handles.h"

class CWnd;

using DROPEFFECT = DWORD;
using CLIPFORMAT = UINT;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000u;
constexpr DWORD MK_ALT = 0x0020;  // the key state of drag and drop only

namespace platform::ui::detail {
struct DropData;
}

class COleDataObject {
 public:
  COleDataObject();
  ~COleDataObject();
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // A new block the caller owns (GlobalFree); null when the format is not there.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;

 private:
  friend class COleDropTarget;
  friend struct platform::ui::detail::DropData;
  const void* m_data = nullptr;  // the toolkit's data of the drag over the target now
};

class COleDataSource {
 public:
  COleDataSource() = default;
  ~COleDataSource();  // frees the cached blocks
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  // Takes the block (it is freed with the source); a second block of a format replaces it.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
  void Empty();
  // Runs the desktop's drag loop until the button is released (it takes the release) and
  // returns the effect the target chose; DROPEFFECT_NONE when dropped nowhere, cancelled,
  // or when nothing is cached.
  DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT startRect = nullptr);

 private:
  std::map<CLIPFORMAT, HGLOBAL> m_blocks;
};

class COleDropTarget {
 public:
  COleDropTarget();
  virtual ~COleDropTarget();  // revokes
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  // Makes the window accept drops through these hooks; FALSE for a window that is gone or a
  // second registration.
  BOOL Register(CWnd* window);
  void Revoke();

  // Points are in the window's client coordinates.
  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* window);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);
  // (DROPEFFECT)-1 (the default) hands the drop to OnDrop with the last effect of OnDragOver.
  virtual DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
