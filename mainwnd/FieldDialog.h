// The small skinned dialog of the annotation tools with labelled fields, 200 px wide: the
// table size dialog (two number fields) and the text change dialog (one text field). It
// makes its OK and Cancel buttons and its fields' edits, lays them out under the caption
// and paints the frame lines and the fields. Space is swallowed (the table's columns field
// passes the focus to the rows field with it). Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "skin/controls/CPJEdit.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class CFieldDialog : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 328;

  struct FieldDef {
    UINT editId;
    const char* labelKey;
    std::string text;
    int decimals;  // -1: any text; else digits after the point
  };

  // Skinned from `skin`, else from the main frame's loader.
  CFieldDialog(CWnd* parent, const char* titleKey, std::vector<FieldDef> fields, ZBSkinLoader* skin);
  ~CFieldDialog() override;

  BOOL OnInitDialog() override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;
  BOOL PreTranslateMessage(MSG* msg) override;

  std::string GetFieldText(int index) const;
  CPJEdit* GetEdit(int index) const { return m_fields[index].edit; }
  std::size_t FieldCount() const { return m_defs.size(); }

 protected:
  // Space in this edit: TRUE when the dialog did something with it.
  virtual BOOL OnSpace(CWnd* focus) { (void)focus; return FALSE; }

 private:
  void Layout();
  std::string Text(const char* key) const;

  std::string m_titleKey;
  std::vector<FieldDef> m_defs;
  ZBSkinLoader* m_skin = nullptr;
  ATTRI_FIELD m_fields[2];
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};

// Rows and columns of the table tool; empty, non-numeric, zero and negative entries become 4.
class CDlgTableSet : public CFieldDialog {
 public:
  static constexpr UINT IDC_ROWS = 10005;
  static constexpr UINT IDC_COLS = 10001;

  CDlgTableSet(CWnd* parent, int rows, int cols, ZBSkinLoader* skin = nullptr);
  // "12.5" counts as 12; what gives no number above 0 counts as 4.
  static int TableCount(const std::string& text);

  int m_rows;
  int m_cols;

 protected:
  void OnOK() override;
  BOOL OnSpace(CWnd* focus) override;
};

// The words of a text annotation. Any characters can be typed, spaces too; 20 characters
// limit typing only, a longer text is shown and kept whole.
class CDlgTextChange : public CFieldDialog {
 public:
  static constexpr UINT IDC_TEXT = 10005;
  static constexpr int kTypingLimit = 20;

  explicit CDlgTextChange(CWnd* parent, ZBSkinLoader* skin = nullptr);
  BOOL OnInitDialog() override;
  std::string GetText() const { return m_text; }

  std::string m_text;

 protected:
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* msg) override;
};
