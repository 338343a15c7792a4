// The skinned dialog: a dialog whose whole window (caption, border, background and caption
// buttons) is drawn from a frame skin of class "ZBFrame". It owns what the skin does not:
// hit testing, caption buttons, tool tips, the window region, layered transparency, an
// auto-close timer and owner drawing of list and combo boxes. Every dialog of the program
// derives from it; without a loaded skin it behaves as a plain dialog.
//
// A click released on a user anchor (id 7 or more) sends WM_NOTIFY to the dialog itself with
// idFrom = the dialog's control id and code = the anchor id.
// Thread: the UI thread.
#pragma once

#include <string_view>

#include "platform/ui/dialog/Dialog.h"
#include "skin/frame/ZBFrameWindow.h"

class ZBSkinLoader;

class ZBDialogFrame : public ZBFrameWindow<CDialog> {
 public:
  // Item heights of owner-drawn list and combo boxes.
  static constexpr UINT kItemHeight = 20;

  // No skin: a plain dialog until LoadSkin.
  ZBDialogFrame();
  // A dialog of a registered template with the skin of that name.
  ZBDialogFrame(ZBSkinLoader* loader, std::string_view skinName, UINT templateId, CWnd* parent = nullptr);
  ~ZBDialogFrame() override;

  // Loads the skin; an existing window takes its texts from the skin and repaints.
  BOOL LoadSkin(ZBSkinLoader* loader, std::string_view skinName) override;
  BOOL OnInitDialog() override;
  // Sizes the window for a frame of cx x cy; a window without a system caption grows by the
  // skin's caption, and its controls move down below it.
  void ResizeToFrame(int cx, int cy);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnNcActivate(BOOL active) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item) override;
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item) override;

 private:
  void DrawListItem(LPDRAWITEMSTRUCT item);
};
