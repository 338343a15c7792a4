#include "board/DlgPolygonParam.h"

#include "board/BoardHost.h"
#include "platform/ui/dialog/DataExchange.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/controls/Edit.h"

namespace {

UINT RegisterPolygonTemplate() {
  if (FindDialogTemplate(CDlgPolygonParam::IDD)) return CDlgPolygonParam::IDD;
  DialogTemplate t;
  t.style = WS_POPUP | WS_BORDER | DS_MODALFRAME;
  t.rect = {0, 0, 134, 62};
  t.fontFace = "MS Shell Dlg";
  t.fontSize = 8;
  auto item = [&](const char* className, int id, RECT rect, DWORD style, const char* text) {
    DialogItemTemplate i;
    i.className = className;
    i.id = id;
    i.rect = rect;
    i.style = WS_VISIBLE | style;
    i.text = text;
    t.items.push_back(i);
  };
  item("Static", CDlgPolygonParam::IDC_LABEL_SIDES, {10, 12, 36, 22}, 0, "边数：");
  item("Edit", CDlgPolygonParam::IDC_EDIT_SIDES, {38, 10, 72, 22}, WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL,
       "");
  item("Static", CDlgPolygonParam::IDC_LABEL_RANGE, {78, 12, 126, 22}, 0, "3~100区间");
  item("Button", IDOK, {42, 36, 92, 52}, WS_TABSTOP | BS_DEFPUSHBUTTON, "OK");
  RegisterDialogTemplate(CDlgPolygonParam::IDD, MapDialogTemplate(std::move(t)));
  return CDlgPolygonParam::IDD;
}

}  // namespace

CDlgPolygonParam::CDlgPolygonParam(CWnd* parent) : CDialog(RegisterPolygonTemplate(), parent) {}

BOOL CDlgPolygonParam::OnInitDialog() {
  CDialog::OnInitDialog();
  m_openedWith = m_sides;
  UpdateData(FALSE);
  CenterWindow(CWnd::GetDesktopWindow());
  return TRUE;
}

void CDlgPolygonParam::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, IDC_EDIT_SIDES, m_sides); }

void CDlgPolygonParam::OnOK() {
  // A refused text keeps the last count, which is then tested like any other.
  UpdateData(TRUE);
  if (m_sides < kMinSides || m_sides > kMaxSides) {
    if (BoardHost* host = GetBoardHost()) host->ShowSkinBox(MB_ICONWARNING | MB_TOPMOST, "str_polygon");
    return;
  }
  EndDialog(IDOK);
}

void CDlgPolygonParam::OnCancel() {
  m_sides = m_openedWith;
  EndDialog(IDCANCEL);
}

INT_PTR AskPolygonSides(CWnd* parent, int& sides) {
  CDlgPolygonParam dialog(parent);
  dialog.m_sides = sides;
  const INT_PTR result = dialog.DoModal();
  sides = dialog.m_sides;
  return result;
}
