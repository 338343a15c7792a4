/*
 * Draws the upload page and runs the two modal dialogs that lead from it to a web address. A click
 * on a skin toolbar arrives as a notification with the bar's id in idFrom and the item's number in
 * code, and the OnNotify of the window that holds the bar turns it into a call. From the page the
 * path goes to CDlgLogin, then either to the site stored in the configuration or to CDlgUrl for a
 * typed address. Both ways end in OpenWebAddress, which checks the scheme before the shell gets
 * the text.
 */
#include "library/UpVideoWnd.h"

#include <algorithm>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/ShellOpen.h"
#include "core/db/SqliteDb.h"
#include "skin/BufferedPaint.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/VideoEditWnd.h"
#include "platform/base/AsciiCase.h"
#include "platform/sys/Folders.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

ZBSkinLoader* HostSkin() { return GetFileListHost().GetSkin(); }

// The width of "toolbar_login_style".
constexpr int kToolBarWidth = 450;

// Called inside the constructors' initializer lists, so the template exists before the base class
// constructor runs with its id. An id that is already registered keeps its first template, and the
// units passed on later calls are ignored.
UINT RegisterTemplate(UINT id, RECT units) {
  if (!FindDialogTemplate(id)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = units;
    RegisterDialogTemplate(id, MapDialogTemplate(std::move(t)));
  }
  return id;
}

void ShowBox(const char* key) {
  FileListHost& host = GetFileListHost();
  host.ShowMessageBox(host.GetSkinText(key), MB_OK | MB_ICONWARNING);
}

}  // namespace

bool IsWebAddress(const std::string& text) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string_view prefix(scheme);
    if (text.size() > prefix.size() && EqualsIgnoringAsciiCase(std::string_view(text).substr(0, prefix.size()), prefix)) {
      return true;
    }
  }
  return false;
}

bool OpenWebAddress(const std::string& text) {
  if (!IsWebAddress(text)) {
    ShowBox("str_msg_url_invalid");
    return false;
  }
  // The wait cursor covers the call into the shell, and the previous one is put back whether or
  // not the start succeeded.
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  const bool started = ShellOpenIn(text, "", platform::sys::ProgramFolder());
  SetCursor(old);
  return started;
}

// ---- upload dialog ----

CDlgLogin::CDlgLogin(CWnd* parent) : ZBDialogFrame(HostSkin(), "child_login_dlg", RegisterTemplate(IDD, {0, 0, 300, 180}), parent) {}

// The window goes while m_toolBar still exists, since members are destroyed only after this body
// has run.
CDlgLogin::~CDlgLogin() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgLogin::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(LibraryText("str_title_login"));
  ZBSkinLoader* skin = HostSkin();
  // Without a skin, or when the toolbar style does not load, the dialog still opens but has no
  // choices in it.
  if (skin && m_toolBar.LoadSkin(skin, "toolbar_login_style")) {
    CRect client;
    GetClientRect(&client);
    // WS_CAPTION is made of two style bits, so the test compares with the whole mask. A loaded
    // skin frame without the native caption needs the top m_captionHeight pixels of the client
    // area kept free.
    client.top += IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
    // The two choices stand in the middle of the dialog, whatever its size in pixels.
    const int width = std::min(static_cast<int>(client.Width()), kToolBarWidth);
    // With a client width of 600 the bar is 450 wide and runs from 75 to 525. With 300 it shrinks
    // to 300 and the offset is 0. The right edge is derived from the new left one, so this line
    // has to come first.
    client.left += (client.Width() - width) / 2;
    client.right = client.left + width;
    m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, this, kToolBarId);
  }
  CenterWindow();
  return TRUE;
}

void CDlgLogin::OnUploadSite() {
  // Read on each click. An empty setting gets its own message here, because OpenWebAddress would
  // report it as an invalid address.
  const std::string site = GetSqliteDb().GetConfig(kCfgUploadSiteUrl);
  if (site.empty()) {
    ShowBox("str_msg_no_upload_site");
    return;
  }
  OpenWebAddress(site);
}

void CDlgLogin::OnCustomAddress() {
  CDlgUrl dialog(this);
  dialog.DoModal();
}

BOOL CDlgLogin::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Each notification of the bar ends here with TRUE, also one whose code is neither of the two
  // items.
  if (header && header->idFrom == kToolBarId) {
    if (header->code == static_cast<UINT>(kItemSite)) OnUploadSite();
    if (header->code == static_cast<UINT>(kItemCustom)) OnCustomAddress();
    return TRUE;
  }
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

// ---- custom address ----

CDlgUrl::CDlgUrl(CWnd* parent) : ZBDialogFrame(HostSkin(), "child_domodal", RegisterTemplate(IDD, {0, 0, 211, 88}), parent) {}

CDlgUrl::~CDlgUrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgUrl::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  std::string address = GetSqliteDb().GetConfig(kCfgSecUrlSelf);
  // OnOK stores an emptied box as well, so clearing the address brings this default back the next
  // time the dialog opens.
  if (address.empty()) address = kDefaultSecUrlSelf;
  ZBSkinLoader* skin = HostSkin();
  if (skin && skin->IsLoaded()) {
    m_btnOk.LoadSkin(skin, "button_ok");
    m_btnCancel.LoadSkin(skin, "button_cancel");
  }
  SetWindowText(LibraryText("str_title_url"));
  const SIZE units = DialogBaseUnits({}, 0);
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  // Converts dialog units to pixels first and only then moves the rectangle below the skin
  // caption, because `top` is already in pixels.
  auto place = [&](RECT r) {
    CRect rect(MapDialogUnits(r, units));
    rect.OffsetRect(0, top);
    return rect;
  };
  const std::string okText = LibraryText("str_msg_ok");
  const std::string cancelText = LibraryText("str_msg_cancel");
  // The fixed English words stand in when the library has no text for the key, so the buttons are
  // never blank.
  m_btnOk.Create(okText.empty() ? "OK" : okText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                 place({26, 55, 26 + 65, 55 + 21}), this, IDOK);
  m_btnCancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                     place({119, 55, 119 + 65, 55 + 21}), this, IDCANCEL);
  m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, place({13, 18, 13 + 184, 18 + 14}),
                this, kEditId);
  m_edit.SetWindowText(address);
  // The whole address is selected, so typing replaces it.
  m_edit.SetSel(0, -1);
  m_edit.SetFocus();
  CenterWindow();
  // FALSE tells the dialog manager that the focus was set here; with TRUE it would move the focus
  // to a control of its own choice.
  return FALSE;
}

void CDlgUrl::OnOK() {
  // Kept as typed, also when it is refused, so the teacher can mend it next time.
  const std::string text = m_edit.GetWindowText();
  GetSqliteDb().SetConfig(kCfgSecUrlSelf, text);
  // An empty box closes the dialog without a message. A refused address gets its box from
  // OpenWebAddress, and then the dialog closes too.
  if (!text.empty()) OpenWebAddress(text);
  EndDialog(IDOK);
}

// ---- page ----

BOOL CUpVideoWnd::Create(CWnd* parent, UINT id) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS);
  return CreateEx(0, windowClass, "CUpVideoWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 0, 0), parent, id);
}

int CUpVideoWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  ZBSkinLoader* skin = HostSkin();
  // A missing skin is no reason to return -1, which would cancel the window. The bars then keep a
  // null m_hWnd, and OnSize tests for that.
  if (!skin) return 0;
  if (m_left.LoadSkin(skin, "toolbar_up_login_top_left")) {
    m_left.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kLeftBarId);
  }
  if (m_right.LoadSkin(skin, "toolbar_up_login_top_right")) {
    m_right.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kRightBarId);
  }
  return 0;
}

void CUpVideoWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  // The page is created with an empty rectangle, so there may be nothing to lay out yet.
  if (client.IsRectEmpty()) return;
  // Both bars cover y 6 to 48, the same height as the band OnPaint draws between them. At a width
  // of 1000 the bars take 0 to 100 and 900 to 1000, and the band the 800 pixels between. Change
  // these numbers together with those in OnPaint.
  if (m_left.m_hWnd) m_left.MoveWindow(client.left, client.top + 6, 100, 42, TRUE);
  if (m_right.m_hWnd) m_right.MoveWindow(client.right - 100, client.top + 6, 100, 42, TRUE);
}

void CUpVideoWnd::OnPaint() {
  PaintBuffered(*this, [](CDC& memory, const CRect& client) {
    memory.FillSolidRect(&client, LibraryColor("main_back", RGB(0, 0, 0)));
    const CRect band(client.left + 100, client.top + 6, client.right - 100, client.top + 48);
    memory.FillSolidRect(&band, LibraryColor("bottom_isack", RGB(34, 34, 34)));
    HFONT font = nullptr;
    if (ZBSkinLoader* skin = HostSkin()) skin->GetFont("font_songti16_bold", font);
    // When the skin has no such font, the title is drawn with the font already in the memory DC
    // and there is nothing to restore.
    HGDIOBJ oldFont = font ? memory.SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
    memory.SetBkMode(TRANSPARENT);
    memory.SetTextColor(RGB(255, 255, 255));
    CRect title(client.left + 100, client.top + 16, client.right - 100, client.top + 48);
    memory.DrawText(LibraryText("str_up_vid"), &title, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (oldFont) memory.SelectObject(oldFont);
  });
}

void CUpVideoWnd::OnBack() {
  if (m_pPages) m_pPages->ShowPage(CVideoEditWnd::kSimplePage);
}

void CUpVideoWnd::OnUpload() {
  CDlgLogin dialog(this);
  dialog.DoModal();
}

BOOL CUpVideoWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The two bars send the same code, so only idFrom tells the back button from the upload button.
  if (header && header->code == 7 && header->idFrom == kLeftBarId) {
    OnBack();
    return TRUE;
  }
  if (header && header->code == 7 && header->idFrom == kRightBarId) {
    OnUpload();
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

// DoModal returns only when the dialog has closed, so the shortcuts stay suspended for exactly
// that time. CUpVideoWnd::OnUpload opens the same dialog without suspending them.
void RunUploadDialog(CWnd* parent) {
  FileListHost& host = GetFileListHost();
  host.SetMainShortcutsSuspended(true);
  CDlgLogin dialog(parent);
  dialog.DoModal();
  host.SetMainShortcutsSuspended(false);
}
