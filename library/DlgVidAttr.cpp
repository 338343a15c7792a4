#include "library/DlgVidAttr.h"

#include <algorithm>

#include "core/DialogTemplateIds.h"
#include "core/MediaFileNames.h"
#include "core/db/SqliteDb.h"
#include "library/AttriFields.h"
#include "library/FileListHost.h"
#include "library/FileNameParts.h"
#include "library/LibraryHost.h"
#include "library/MediaTexts.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "skin/frame/DialogOutline.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr UINT kEditIds[CDlgVidAttr::kFieldCount] = {10005, 10001, 10002, 10003, 10004};
constexpr const char* kColumns[CDlgVidAttr::kFieldCount] = {nullptr, "AUTHOR", "SUBJECT", "KEYWORD", "DESCRIPTION"};

// 291 x 260 dialog units with OK and Cancel at the foot; the dialog makes its edits itself.
UINT RegisterVidAttrTemplate() {
  constexpr UINT kTemplate = DialogTemplateId(kTemplatesOfVideoAttributes, CDlgVidAttr::IDD);
  if (!FindDialogTemplate(kTemplate)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 291, 260};
    RegisterDialogTemplate(kTemplate, MapDialogTemplate(std::move(t)));
  }
  return kTemplate;
}

ZBSkinLoader* HostSkin() { return GetFileListHost().GetSkin(); }

// The extension with its "." ("" when the name has none).
std::string ExtensionOf(const std::string& path) {
  const std::string name = FileNameOfPath(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

}  // namespace

CDlgVidAttr::CDlgVidAttr(CWnd* parent, VIDEO_CARD_INFO& card, RenamedHook onRenamed)
    : ZBDialogFrame(HostSkin(), "child_login_dlg", RegisterVidAttrTemplate(), parent),
      m_card(card),
      m_onRenamed(std::move(onRenamed)) {}

CDlgVidAttr::~CDlgVidAttr() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgVidAttr::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(LibraryText("str_attribute"));
  ZBSkinLoader* skin = HostSkin();
  if (skin && skin->IsLoaded()) {
    m_btnOk.LoadSkin(skin, "button_ok");
    m_btnCancel.LoadSkin(skin, "button_cancel");
  }
  // The template's button places (62,222 and 171,222, 65 x 21 units) in pixels.
  const SIZE units = DialogBaseUnits({}, 0);
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  CRect ok(MapDialogUnits({62, 222, 62 + 65, 222 + 21}, units));
  CRect cancel(MapDialogUnits({171, 222, 171 + 65, 222 + 21}, units));
  ok.OffsetRect(0, top);
  cancel.OffsetRect(0, top);
  const std::string okText = LibraryText("str_msg_ok");
  const std::string cancelText = LibraryText("str_msg_cancel");
  m_btnOk.Create(okText.empty() ? "OK" : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, ok, this, IDOK);
  m_btnCancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, cancel,
                     this, IDCANCEL);

  const char* kLabels[kFieldCount] = {"str_name", "str_author", "str_subject", "str_keyword", "str_des"};
  const char* kCues[kFieldCount] = {nullptr, "str_author", "str_subject", "str_keyword", "str_desinput"};
  for (int i = 0; i < kFieldCount; ++i) {
    m_fields[i].label = LibraryText(kLabels[i]) + ":";
    const std::string cue = kCues[i] ? LibraryText(kCues[i]) : std::string();
    auto* edit = new CPJEdit(this, nullptr, cue.c_str());
    m_fields[i].edit = edit;  // the field owns it from here
    edit->m_nMaxLength = i == kDescription ? 50 : 20;
    edit->m_nDecimals = 1;
    const DWORD style = i == kDescription ? ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL : ES_AUTOHSCROLL;
    edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, CRect(0, 0, 0, 0), this, kEditIds[i]);
    if (i == kDescription) edit->LimitText(50);
  }
  LayoutFields();
  LoadAttributes();
  InvalidateSkin(nullptr);
  CenterWindow();
  return TRUE;
}

void CDlgVidAttr::LayoutFields() {
  CRect client;
  GetClientRect(&client);
  const int c = IsLoaded() ? m_captionHeight : 0;
  const int L = client.left;
  const int R = client.right;
  // The edits start 60 px in, or further when a label (drawn from 10 px) needs the room.
  int column = 60;
  {
    CClientDC dc(this);
    for (const ATTRI_FIELD& field : m_fields) column = std::max(column, 10 + field.LabelWidth(&dc) + 8);
  }
  for (int i = 0; i < kFieldCount; ++i) {
    const int top = c + 14 + 38 * i;
    const int bottom = i == kDescription ? client.bottom - 100 : top + 28;
    m_fields[i].rect = CRect(L + column, top, R - 20, bottom);
    if (m_fields[i].edit && m_fields[i].edit->m_hWnd) {
      const CRect editRect(L + column + 4, top + 7, R - 22, bottom - 7);
      m_fields[i].edit->MoveWindow(&editRect, TRUE);
    }
  }
}

void CDlgVidAttr::LoadAttributes() {
  const std::string name = m_card.Name;
  const std::size_t dot = name.rfind('.');
  m_fields[kName].edit->SetWindowText(dot == std::string::npos ? name : name.substr(0, dot));
  CSqliteDb& db = GetSqliteDb();
  for (int i = kAuthor; i < kFieldCount; ++i) {
    m_loaded[i] = db.GetFileAttribute(m_card.Path, kColumns[i]);
    m_fields[i].edit->SetWindowText(m_loaded[i]);
  }
}

BOOL CDlgVidAttr::PreTranslateMessage(MSG* msg) {
  // Space moves between the texts here (they take no blanks); Tab keeps the dialog's order.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    FocusNextField();
    return TRUE;
  }
  return ZBDialogFrame::PreTranslateMessage(msg);
}

void CDlgVidAttr::FocusNextField() {
  FocusNextAttriField(GetFocus(), m_fields[kAuthor], m_fields[kSubject], m_fields[kKeyword], m_fields[kDescription]);
}

void CDlgVidAttr::Refuse(const std::string& message, Field focus) {
  LibraryShowError(message);
  if (m_fields[focus].edit) m_fields[focus].edit->SetFocus();
}

void CDlgVidAttr::OnOK() {
  const std::string name = TrimSpaces(m_fields[kName].edit->GetWindowText());
  std::string message = CheckFileName(name);
  if (!message.empty()) return Refuse(message, kName);
  const std::string newPath = GetParentFolder(m_card.Path) + "/" + name + ExtensionOf(m_card.Path);
  if (newPath != m_card.Path) {
    std::string error;
    // The rename carries the stored attributes to the new path itself.
    if (!RenameMediaFile(m_card.Path, newPath, error)) return Refuse(error, kName);
    const std::string oldPath = m_card.Path;
    m_card.Path = newPath;
    m_card.Name = FileNameOfPath(newPath);
    if (m_onRenamed) m_onRenamed(oldPath, newPath);
  }

  CSqliteDb& db = GetSqliteDb();
  std::string* const kCardTexts[kFieldCount] = {nullptr, &m_card.Author, &m_card.Subject, &m_card.Keyword,
                                                &m_card.Description};
  for (int i = kAuthor; i < kFieldCount; ++i) {
    const std::string text = m_fields[i].edit->GetWindowText();
    if (i == kAuthor) message = CheckAuthorText(text);
    if (i == kSubject) message = CheckSubjectText(text);
    if (!message.empty()) return Refuse(message, static_cast<Field>(i));
    if (text == m_loaded[i]) continue;
    db.SetFileAttribute(m_card.Path, kColumns[i], text);
    *kCardTexts[i] = text;
    m_loaded[i] = text;
  }
  ZBDialogFrame::OnOK();
}

BOOL CDlgVidAttr::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  DrawDialogOutline(dc, CRect(*windowRect), m_captionHeight, m_backgroundColor);
  for (const ATTRI_FIELD& field : m_fields) field.Draw(dc, 10);
  return TRUE;
}
