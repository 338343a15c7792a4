#include "record/DlgAttri.h"

#include "core/MediaFileNames.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/controls/Edit.h"
#include "skin/frame/DialogOutline.h"
#include "record/RecordWndHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr const char* kDefaultPrefix = "QM";

// The content below the skin's caption; the buttons are made by the dialog, as skinned
// buttons, at the places the template keeps free for them.
UINT RegisterPrefixTemplate() {
  if (!FindDialogTemplate(CDlgAttri::IDD)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 320, 112};
    DialogItemTemplate edit;
    edit.className = "Edit";
    edit.id = CDlgAttri::IDC_EDIT_PREFIX;
    edit.rect = {20, 24, 196, 48};
    edit.style = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    t.items.push_back(edit);
    RegisterDialogTemplate(CDlgAttri::IDD, std::move(t));
  }
  return CDlgAttri::IDD;
}

constexpr RECT kOkRect{128, 68, 214, 96};
constexpr RECT kCancelRect{222, 68, 308, 96};

std::string Trimmed(std::string_view text) {
  const char* blanks = " \t\r\n\f\v";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string_view::npos) return {};
  return std::string(text.substr(begin, text.find_last_not_of(blanks) - begin + 1));
}

}  // namespace

std::string CDlgAttri::CheckPrefix(std::string_view typed, std::string* trimmed) {
  std::string text = Trimmed(typed);
  std::string message = CheckFileName(text);
  if (trimmed) *trimmed = std::move(text);
  return message;
}

CDlgAttri::CDlgAttri() : ZBDialogFrame(RecordSkin(), "child_domodal", RegisterPrefixTemplate(), nullptr) {}

CDlgAttri::~CDlgAttri() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgAttri::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  std::string prefix = GetSqliteDb().GetConfigValue("TOTAL", "NAME_FMT");
  if (prefix.empty()) prefix = kDefaultPrefix;

  ZBSkinLoader* skin = RecordSkin();
  if (skin && skin->IsLoaded()) {
    m_btnOk.LoadSkin(skin, "button_ok");
    m_btnCancel.LoadSkin(skin, "button_cancel");
  }
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  CRect ok(kOkRect);
  CRect cancel(kCancelRect);
  ok.OffsetRect(0, top);
  cancel.OffsetRect(0, top);
  const std::string okText = RecordSkinText("str_msg_ok");
  const std::string cancelText = RecordSkinText("str_msg_cancel");
  m_btnOk.Create(okText.empty() ? "OK" : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, ok, this, IDOK);
  m_btnCancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, cancel,
                     this, IDCANCEL);

  SetWindowText(RecordSkinText("str_name_format"));
  InvalidateSkin(nullptr);

  if (CWnd* edit = GetDlgItem(IDC_EDIT_PREFIX)) {
    edit->SetWindowText(prefix);
    edit->SendMessage(EM_SETSEL, 0, static_cast<LPARAM>(-1));
    edit->SendMessage(EM_SCROLLCARET);
    edit->SetFocus();
  }
  CenterWindow();
  return FALSE;
}

void CDlgAttri::OnOK() {
  std::string text;
  const std::string message = CheckPrefix(GetDlgItemText(IDC_EDIT_PREFIX), &text);
  if (!message.empty()) {
    if (RecordWndHost* host = GetRecordWndHost()) host->ShowError(message);
    return;
  }
  GetSqliteDb().SetConfigValue("TOTAL", "NAME_FMT", text, TRUE, FALSE);
  ZBDialogFrame::OnOK();
}

BOOL CDlgAttri::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                              BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  DrawDialogOutline(dc, CRect(*windowRect), m_captionHeight, m_backgroundColor);
  CRect preview(kPreviewRect);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_clientColor != kNoColor ? m_clientColor : RGB(0, 0, 0));
  CFont* oldFont = m_clientFont ? dc->SelectObject(CFont::FromHandle(m_clientFont)) : nullptr;
  dc->DrawText("_0000.jpg", &preview, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (oldFont) dc->SelectObject(oldFont);
  return TRUE;
}
