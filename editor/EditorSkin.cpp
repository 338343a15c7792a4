#include "editor/EditorSkin.h"

#include <utility>

#include "editor/compose/Material.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "skin/controls/ZBButton.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {
ZBSkinLoader* s_skin = nullptr;
int s_generation = 0;
}

void SetEditorSkin(ZBSkinLoader* skin) {
  s_skin = skin;
  SetMaterialTexts(&EditorSkinText);
  ++s_generation;
}

int EditorSkinGeneration() { return s_generation; }

ZBSkinLoader* GetEditorSkin() { return s_skin; }

std::string EditorSkinText(std::string_view key) { return s_skin ? s_skin->GetString(key) : std::string(); }

HFONT EditorSkinFont(std::string_view name) {
  HFONT font = nullptr;
  if (s_skin && s_skin->IsLoaded()) s_skin->GetFont(name, font);
  return font;
}

UINT RegisterEditorDialogTemplate(UINT id, int width, int height) {
  if (!FindDialogTemplate(id)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, width, height};
    RegisterDialogTemplate(id, std::move(t));
  }
  return id;
}

void CreateEditorDialogButtons(CWnd* dialog, ZBButton& ok, const char* okKey, const char* okFallback,
                               const RECT& okRect, ZBButton& cancel, const RECT& cancelRect) {
  if (s_skin && s_skin->IsLoaded()) {
    ok.LoadSkin(s_skin, "button_ok");
    cancel.LoadSkin(s_skin, "button_cancel");
  }
  const std::string okText = EditorSkinText(okKey);
  const std::string cancelText = EditorSkinText("str_msg_cancel");
  ok.Create(okText.empty() ? okFallback : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, okRect, dialog, IDOK);
  cancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, cancelRect,
                dialog, IDCANCEL);
}
