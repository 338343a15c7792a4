#include "mainwnd/FieldDialog.h"

#include <algorithm>
#include <cstdlib>

#include "core/DialogTemplateIds.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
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

constexpr int kWidth = 200;
constexpr int kFieldMaxLength = 20;

UINT RegisterFieldTemplate() {
  constexpr UINT kTemplate = DialogTemplateId(kTemplatesOfFieldDialogs, CFieldDialog::IDD);
  if (!FindDialogTemplate(kTemplate)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 291, 260};
    RegisterDialogTemplate(kTemplate, MapDialogTemplate(std::move(t)));
  }
  return kTemplate;
}

ZBSkinLoader* HostSkin(ZBSkinLoader* given) {
  if (given) return given;
  MainWndHost* host = GetMainWndHost();
  CMainFrame* frame = host ? host->GetMainFrame() : nullptr;
  return frame ? frame->GetLoader() : nullptr;
}


}  // namespace

CFieldDialog::CFieldDialog(CWnd* parent, const char* titleKey, std::vector<FieldDef> fields, ZBSkinLoader* skin)
    : ZBDialogFrame(HostSkin(skin), "child_login_dlg", RegisterFieldTemplate(), parent),
      m_titleKey(titleKey),
      m_defs(std::move(fields)),
      m_skin(HostSkin(skin)) {}

std::string CFieldDialog::Text(const char* key) const {
  if (m_skin) return m_skin->GetString(key);
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetSkinText(key) : std::string();
}

CFieldDialog::~CFieldDialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFieldDialog::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(Text(m_titleKey.c_str()));
  ZBSkinLoader* skin = m_skin;
  if (skin && skin->IsLoaded()) {
    m_btnOk.LoadSkin(skin, "button_ok");
    m_btnCancel.LoadSkin(skin, "button_cancel");
  }
  const std::string okText = Text("str_msg_ok");
  const std::string cancelText = Text("str_msg_cancel");
  const CRect button(0, 0, 70, 26);
  if (!m_btnOk.Create(okText.empty() ? "OK" : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, button, this, IDOK) ||
      !m_btnCancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                          button, this, IDCANCEL)) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  for (std::size_t i = 0; i < m_defs.size() && i < 2; ++i) {
    const FieldDef& def = m_defs[i];
    m_fields[i].label = Text(def.labelKey) + ":";
    auto* edit = new CPJEdit(this);
    m_fields[i].edit = edit;  // the field owns it from here
    edit->m_nMaxLength = kFieldMaxLength;
    edit->m_nDecimals = def.decimals;
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL,
                      CRect(0, 0, 0, 0), this, def.editId)) {
      EndDialog(IDCANCEL);
      return FALSE;
    }
    edit->LimitText(kFieldMaxLength);
    edit->SetWindowText(def.text);
  }
  const int caption = IsLoaded() ? m_captionHeight : 0;
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, kWidth, caption + 166, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  InvalidateSkin(nullptr);
  CenterWindow();
  return TRUE;
}

void CFieldDialog::Layout() {
  CRect client;
  GetClientRect(&client);
  const int c = IsLoaded() ? m_captionHeight : 0;
  // The edits start 60 px in, or further when a label (drawn from 10 px) needs the room.
  int column = 60;
  {
    CClientDC dc(this);
    for (std::size_t i = 0; i < m_defs.size() && i < 2; ++i) column = std::max(column, 10 + m_fields[i].LabelWidth(&dc) + 8);
  }
  for (std::size_t i = 0; i < m_defs.size() && i < 2; ++i) {
    const int top = c + 14 + 38 * static_cast<int>(i);
    m_fields[i].rect = CRect(client.left + column, top, client.right - 20, top + 28);
    if (m_fields[i].edit && m_fields[i].edit->m_hWnd)
      m_fields[i].edit->MoveWindow(client.left + column + 4, top + 7, client.Width() - column - 26, 14, TRUE);
  }
  // OK and Cancel side by side, centred, their foot 20 px above the bottom.
  CRect ok;
  m_btnOk.GetWindowRect(&ok);
  const int y = client.bottom - 20 - ok.Height();
  const int gap = 10;
  const int left = client.left + (client.Width() - 2 * ok.Width() - gap) / 2;
  m_btnOk.MoveWindow(left, y, ok.Width(), ok.Height(), TRUE);
  m_btnCancel.MoveWindow(left + ok.Width() + gap, y, ok.Width(), ok.Height(), TRUE);
}

std::string CFieldDialog::GetFieldText(int index) const {
  const CPJEdit* edit = m_fields[index].edit;
  return edit && edit->m_hWnd ? edit->GetWindowText() : std::string();
}

BOOL CFieldDialog::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) {
    OnSpace(CWnd::GetFocus());
    return TRUE;
  }
  return ZBDialogFrame::PreTranslateMessage(msg);
}

BOOL CFieldDialog::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                 BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  DrawDialogOutline(dc, CRect(*windowRect), m_captionHeight, m_backgroundColor);
  for (std::size_t i = 0; i < m_defs.size() && i < 2; ++i) m_fields[i].Draw(dc, 10);
  return TRUE;
}

// ---- table size ----

CDlgTableSet::CDlgTableSet(CWnd* parent, int rows, int cols, ZBSkinLoader* skin)
    : CFieldDialog(parent, "str_table_set",
                   {{IDC_ROWS, "str_table_row", std::to_string(rows), 1},
                    {IDC_COLS, "str_table_col", std::to_string(cols), 1}},
                   skin),
      m_rows(rows),
      m_cols(cols) {}

int CDlgTableSet::TableCount(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  const std::string trimmed = begin == std::string::npos ? std::string() : text.substr(begin);
  const int n = std::atoi(trimmed.empty() ? "4" : trimmed.c_str());
  return n <= 0 ? 4 : n;
}

void CDlgTableSet::OnOK() {
  m_rows = TableCount(GetFieldText(0));
  m_cols = TableCount(GetFieldText(1));
  EndDialog(IDOK);
}

BOOL CDlgTableSet::OnSpace(CWnd* focus) {
  CPJEdit* cols = GetEdit(1);
  CPJEdit* rows = GetEdit(0);
  if (!focus || !cols || focus->m_hWnd != cols->m_hWnd || !rows) return FALSE;
  rows->SetFocus();
  rows->SetSel(0, -1);
  return TRUE;
}

// ---- text change ----

CDlgTextChange::CDlgTextChange(CWnd* parent, ZBSkinLoader* skin)
    : CFieldDialog(parent, "str_text_set", {{IDC_TEXT, "str_text_title", "", -1}}, skin) {}

BOOL CDlgTextChange::OnInitDialog() {
  if (!CFieldDialog::OnInitDialog()) return FALSE;
  // The limit holds typing back; a longer text that is already there stays whole.
  if (CPJEdit* edit = GetEdit(0)) {
    edit->m_nMaxLength = -1;
    edit->LimitText(0);
    edit->SetWindowText(m_text);
    const int length = static_cast<int>(edit->GetWindowTextLength());
    edit->LimitText(std::max(kTypingLimit, length));
  }
  return TRUE;
}

void CDlgTextChange::OnOK() {
  m_text = GetFieldText(0);
  EndDialog(IDOK);
}

BOOL CDlgTextChange::PreTranslateMessage(MSG* msg) {
  // The words of a text take spaces like any other character.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE) return ZBDialogFrame::PreTranslateMessage(msg);
  return CFieldDialog::PreTranslateMessage(msg);
}
