// Dialog templates: the declarative description a dialog window and its controls are made
// from (control class, id, rectangle, style, text), written in code and registered under the
// template number that dialog classes are constructed with. Rectangles are pixels of the
// dialog's client area. Thread: templates are registered and looked up on the UI thread.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/window/WinStyles.h"

// One control of a dialog.
struct DialogItemTemplate {
  std::string className;  // "Button", or any registered window class
  int id = 0;
  RECT rect{};
  DWORD style = 0;  // WS_CHILD is added
  DWORD exStyle = 0;
  std::string text;
};

struct DialogTemplate {
  DWORD style = 0;  // WS_ and DS_ bits
  DWORD exStyle = 0;
  RECT rect{};  // position and size of the window; empty for a window sized by its class
  std::string title;
  // The font the dialog and its controls use; no face keeps the layer's default font.
  std::string fontFace;
  int fontSize = 0;  // pixels
  std::vector<DialogItemTemplate> items;
};

// Makes a template known under a number; a later registration of the number replaces it.
void RegisterDialogTemplate(UINT templateId, DialogTemplate dialogTemplate);
// The template of a number, or null.
const DialogTemplate* FindDialogTemplate(UINT templateId);

// The dialog base units of a font (its face and pixel size; no face: the layer's default
// font): the average width of the letters A-Z and a-z, and the font's height. A dialog unit
// is a quarter of the first across and an eighth of the second down.
SIZE DialogBaseUnits(const std::string& fontFace, int fontSize);

// The rectangle given in dialog units of the font, in pixels.
RECT MapDialogUnits(const RECT& units, SIZE baseUnits);

// A template written in dialog units (as resource scripts are) with every rectangle turned
// into pixels of the template's font; the window's rectangle gives its client area and grows
// by the frame of its style.
DialogTemplate MapDialogTemplate(DialogTemplate dialogTemplate);
