// The attribute panel at the foot of the left pane: name, format, size and date of the video
// selected in the list (or the one just recorded) and its four stored texts. Each text is
// saved the moment its edit loses the focus; a changed name renames the file at once.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/Wnd.h"
#include "skin/controls/CPJEdit.h"

class CVideoAttriWnd : public CWnd {
 public:
  static constexpr UINT kId = 99;
  static constexpr UINT kNameEditId = 10005;
  static constexpr UINT kAuthorEditId = 10001;
  static constexpr UINT kSubjectEditId = 10002;
  static constexpr UINT kKeywordEditId = 10003;
  static constexpr UINT kDescriptionEditId = 10004;

  // Told after a rename of the shown file, so that the list follows (old path, new path).
  using RenamedHook = std::function<void(const std::string&, const std::string&)>;

  CVideoAttriWnd();
  ~CVideoAttriWnd() override;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id = kId);
  void SetRenamedHook(RenamedHook hook) { m_onRenamed = std::move(hook); }

  // A video of the list: the name is what comes before the last ".", the format what follows.
  void ShowFile(const std::string& path);
  // The video just recorded: the name is split at its first "." instead.
  void ShowRecordedFile(const std::string& path);

  const std::string& GetShownPath() const { return m_path; }
  // Tab: author -> subject -> keyword -> description (stays), anything else -> author.
  void FocusNextField();

  BOOL PreTranslateMessage(MSG* msg) override;

  enum Field { kName, kFormat, kSize, kDate, kAuthor, kSubject, kKeyword, kDesLabel, kDescription, kFieldCount };
  const ATTRI_FIELD& GetField(Field field) const { return m_fields[field]; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonDown(UINT flags, CPoint point) override;

 private:
  void ShowSplit(const std::string& path, bool splitAtFirstDot);
  void LayoutFields();
  BOOL DrawPanel(CDC* dc);
  void RepaintUpdateRegion();
  void OnEditFocus(UINT id);
  void OnEditDone(UINT id);
  void RenameShownFile();
  ATTRI_FIELD* FieldOfEdit(UINT id);
  // The four text fields that the pointer and a click reach.
  Field TextFieldAt(CPoint point) const;

  ATTRI_FIELD m_fields[kFieldCount];
  std::string m_path;
  CFont* m_boldFont = nullptr;  // owned by the font cache
  CRgn m_updateRegion;          // the client area without the edits
  RenamedHook m_onRenamed;
};
