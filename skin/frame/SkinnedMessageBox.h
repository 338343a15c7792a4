// The program's message box: the parent, text, caption and MB_ type flags of MessageBoxW
// and the skin loader, shown as a modal dialog drawn with the skin "messagebox" whose
// buttons are skinned buttons labelled from the skin's strings. Without a skin document (or
// when the skin "messagebox" does not load) the same box opens with the system's caption and
// plain buttons, so the caller always gets a button id.
// Thread: the UI thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class ZBSkinLoader;

// Runs the box modally and returns the id of the command that ended it: IDOK 1, IDCANCEL 2,
// IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6, IDNO 7, IDTRYAGAIN 10, IDCONTINUE 11 (Enter
// gives IDOK and Esc or the caption's close button IDCANCEL, whatever the type); -1 when
// the window cannot be made. Text and caption are UTF-8; line breaks start new lines, and a
// line longer than the box's widest text wraps.
int ShowSkinnedMessageBox(HWND parent, const char* text, const char* caption, UINT type, ZBSkinLoader* loader);

class ZBMessageBox : public ZBDialogFrame {
 public:
  // Geometry of the box: buttons, the band under them and where text and icon go.
  static constexpr int kButtonWidth = 86;
  static constexpr int kButtonHeight = 28;
  static constexpr int kButtonStep = 94;
  static constexpr int kButtonBand = 56;
  static constexpr int kIconColumn = 96;
  static constexpr int kIconHeight = 108;
  static constexpr int kMinWidth = 180;
  // A longer text wraps at this width and the box grows in height instead, as a system message
  // box does, so a long message does not stretch it across the screen.
  static constexpr int kMaxTextWidth = 480;
  // The button band is this much darker than the background in each colour channel.
  static constexpr int kBandShade = 0x14;

  // One button of a type: its skin, the string key and default text of its label, its id.
  struct ButtonLook {
    const char* skin;
    const char* textKey;
    const char* defaultText;
    int id;
  };
  // The buttons of a type (its low four bits), left to right.
  static std::vector<ButtonLook> ButtonsOf(UINT type);

  ZBMessageBox(ZBSkinLoader* loader, const char* text, const char* caption, UINT type, HWND parent);
  ~ZBMessageBox() override;

  BOOL OnInitDialog() override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;
  // The window size for the text, icon and buttons of the type; also lays the frame out.
  SIZE* GetDialogSize(SIZE* out);

  // The label a button gets: the skin's string, else the default text (in the language of
  // the system when there is no skin document).
  std::string ButtonText(const ButtonLook& look) const;
  ZBButton& ButtonAt(int index) { return m_buttons[static_cast<std::size_t>(index)]; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;

 private:
  // Icon and text below `top` inside `area`.
  void DrawContent(CDC* dc, const RECT& area, int top, COLORREF textColor, HFONT font);

  ZBSkinLoader* m_boxLoader = nullptr;
  std::string m_caption;
  std::string m_message;
  UINT m_type = 0;
  HWND m_parentHwnd = nullptr;
  BOOL m_buttonRow = FALSE;
  std::array<ZBButton, 3> m_buttons;
};
