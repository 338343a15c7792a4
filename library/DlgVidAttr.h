// The modal attribute dialog of a video card: the name and the four stored texts of that
// card's video, saved together on OK after the author and subject texts are checked. A save
// stops at the first step that fails, with the dialog still open and the earlier steps kept.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

#include "library/VideoCardInfo.h"
#include "skin/controls/CPJEdit.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class CDlgVidAttr : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 328;
  // Told after the file was renamed, so that the left pane's list follows (old, new path).
  using RenamedHook = std::function<void(const std::string&, const std::string&)>;

  CDlgVidAttr(CWnd* parent, VIDEO_CARD_INFO& card, RenamedHook onRenamed = {});
  ~CDlgVidAttr() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;
  // Space: author -> subject -> keyword -> description (stays), anything else -> author.
  void FocusNextField();

  enum Field { kName, kAuthor, kSubject, kKeyword, kDescription, kFieldCount };
  CPJEdit* GetEdit(Field field) const { return m_fields[field].edit; }
  const ATTRI_FIELD& GetField(Field field) const { return m_fields[field]; }

 protected:
  void OnOK() override;

 private:
  void LayoutFields();
  void LoadAttributes();
  void Refuse(const std::string& message, Field focus);

  VIDEO_CARD_INFO& m_card;
  RenamedHook m_onRenamed;
  ATTRI_FIELD m_fields[kFieldCount];
  std::string m_loaded[kFieldCount];  // the stored texts as the dialog found them
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};
