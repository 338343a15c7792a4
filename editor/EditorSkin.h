// The skin the advanced editor draws with: images, colours, fonts and texts by name, and what
// the editor's dialogs make from it alike. The program installs its loaded skin; without one
// the editor draws without icons and texts. Thread: the UI thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/window/Handles.h"

class CWnd;
class ZBButton;
class ZBSkinLoader;

void SetEditorSkin(ZBSkinLoader* skin);
ZBSkinLoader* GetEditorSkin();
// Counts SetEditorSkin calls, so that pictures drawn with an earlier skin know they are old.
int EditorSkinGeneration();
// The skin text of a key; empty without a skin or text.
std::string EditorSkinText(std::string_view key);
// The skin font of a name; null without a skin or font.
HFONT EditorSkinFont(std::string_view name);
// Registers, once, the template of an editor dialog drawn wholly by its skin and its own
// controls: a pop-up with a modal frame and a client area of width × height. Answers `id`.
UINT RegisterEditorDialogTemplate(UINT id, int width, int height);
// The OK and Cancel buttons of an editor dialog, with the skin's "button_ok" and
// "button_cancel" looks and the texts of the keys (the fallbacks without a skin), at
// rectangles of the dialog's client area.
void CreateEditorDialogButtons(CWnd* dialog, ZBButton& ok, const char* okKey, const char* okFallback,
                               const RECT& okRect, ZBButton& cancel, const RECT& cancelRect);
