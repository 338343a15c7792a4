// The dialog in which the teacher sets the prefix of recording file names (NAME_FMT): a
// recording is named prefix + "_" + four digits + extension. Every prefix stored here joins
// the prefix history that the bottom bar's name-format menu lists.
// Thread: the UI thread.
#pragma once

#include <string>
#include <string_view>

#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class CDlgAttri : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 315;
  static constexpr int IDC_EDIT_PREFIX = 1000;
  // The preview of what follows the prefix, right of the edit box (client coordinates).
  static constexpr RECT kPreviewRect{200, 56, 300, 88};

  // The prefix a teacher typed, blanks trimmed, checked: the empty text when it may be
  // stored, otherwise the message to show.
  static std::string CheckPrefix(std::string_view typed, std::string* trimmed = nullptr);

  // Skinned from the host's skin when one is loaded; no parent window.
  CDlgAttri();
  ~CDlgAttri() override;

  BOOL OnInitDialog() override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;

 protected:
  void OnOK() override;

 private:
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};
