#include "editor/EditorSkin.h"

#include "skin/ZBSkinLoader.h"

namespace {
ZBSkinLoader* s_skin = nullptr;
}

void SetEditorSkin(ZBSkinLoader* skin) { s_skin = skin; }

ZBSkinLoader* GetEditorSkin() { return s_skin; }

std::string EditorSkinText(std::string_view key) { return s_skin ? s_skin->GetString(key) : std::string(); }
