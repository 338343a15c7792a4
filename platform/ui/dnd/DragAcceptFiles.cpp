// Files dropped from the desktop, delivered the old way: a window that accepts files gets
// WM_DROPFILES with the list as an HDROP. Built on the window's OLE drop target.
#include <map>
#include <memory>

#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "platform/ui/dnd/OleDragDrop.h"

namespace {

class FileDropTarget final : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint) override { return Effect(data); }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override { return Effect(data); }
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, CPoint) override {
    HGLOBAL block = data->GetGlobalData(CF_HDROP);
    if (!block) return FALSE;
    if (ReadDropFiles(block).empty()) {
      GlobalFree(block);
      return FALSE;
    }
    // The window owns the block from here and frees it with DragFinish.
    window->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
    return TRUE;
  }

 private:
  static DROPEFFECT Effect(COleDataObject* data) {
    return data->IsDataAvailable(CF_HDROP) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
};

// UI thread only. Targets of windows that are gone are dropped at the next call.
std::map<HWND, std::unique_ptr<FileDropTarget>>& Targets() {
  static std::map<HWND, std::unique_ptr<FileDropTarget>> s_targets;
  return s_targets;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  auto& targets = Targets();
  std::erase_if(targets, [](const auto& entry) { return !IsWindow(entry.first); });
  CWnd* window = CWnd::FromHandle(hwnd);
  if (!window) return;
  targets.erase(hwnd);
  if (!accept) {
    window->ModifyStyleEx(WS_EX_ACCEPTFILES, 0);
    return;
  }
  auto target = std::make_unique<FileDropTarget>();
  if (!target->Register(window)) return;
  targets.emplace(hwnd, std::move(target));
  window->ModifyStyleEx(0, WS_EX_ACCEPTFILES);
}
