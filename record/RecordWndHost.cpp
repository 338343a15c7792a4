#include "record/RecordWndHost.h"

#include <utility>

#include "platform/ui/dialog/DialogTemplate.h"

namespace {
RecordWndHost* g_host = nullptr;
}  // namespace

RecordWndHost* GetRecordWndHost() { return g_host; }
void SetRecordWndHost(RecordWndHost* host) { g_host = host; }

std::string RecordSkinText(const std::string& key) { return g_host ? g_host->GetSkinText(key) : std::string(); }

ZBSkinLoader* RecordSkin() { return g_host ? g_host->GetSkinLoader() : nullptr; }

UINT RegisterHiddenButtonsTemplate(UINT idd, DWORD style) {
  if (!FindDialogTemplate(idd)) {
    DialogTemplate t;
    t.style = style;
    t.rect = {0, 0, 200, 100};
    for (int id : {IDOK, IDCANCEL}) {
      DialogItemTemplate button;
      button.className = "Button";
      button.id = id;
      button.rect = {id == IDOK ? 300 : 400, 300, id == IDOK ? 380 : 480, 328};
      button.style = BS_OWNERDRAW;
      t.items.push_back(button);
    }
    RegisterDialogTemplate(idd, std::move(t));
  }
  return idd;
}
