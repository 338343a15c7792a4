// The skin the advanced editor draws with: images, colours, fonts and texts by name. The
// program installs its loaded skin; without one the editor draws without icons and texts.
// Thread: the UI thread.
#pragma once

#include <string>
#include <string_view>

class ZBSkinLoader;

void SetEditorSkin(ZBSkinLoader* skin);
ZBSkinLoader* GetEditorSkin();
// The skin text of a key; empty without a skin or text.
std::string EditorSkinText(std::string_view key);
