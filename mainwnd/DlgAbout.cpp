#include "mainwnd/DlgAbout.h"

#include "core/ShellOpen.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/WinMessages.h"
#include "skin/DrawRoutines.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

constexpr COLORREF kLineColor = 0xAD7B0A;
constexpr COLORREF kOutlineColor = 0xE9A100;
constexpr int kTitleShift = 10;
// The anchor "net", the first of the skin's own anchors.
constexpr int kWebLinkAnchor = _ZB_ANCHOR::kFirstUserId;
constexpr COLORREF kDefaultText = RGB(254, 254, 254);

UINT RegisterAboutTemplate() {
  if (!FindDialogTemplate(CDlgAbout::IDD)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 300, 149};
    RegisterDialogTemplate(CDlgAbout::IDD, MapDialogTemplate(std::move(t)));
  }
  return CDlgAbout::IDD;
}

ZBSkinLoader* HostSkin() {
  MainWndHost* host = GetMainWndHost();
  CMainFrame* frame = host ? host->GetMainFrame() : nullptr;
  return frame ? frame->GetLoader() : nullptr;
}

std::string Text(const std::string& key) {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetSkinText(key) : std::string();
}

bool IsWebAddress(const std::string& text) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string head(scheme);
    if (text.size() > head.size() && text.compare(0, head.size(), head) == 0) return true;
  }
  return false;
}

}  // namespace

CDlgAbout::CDlgAbout()
    : ZBDialogFrame(HostSkin(), "dlg_about", RegisterAboutTemplate(), nullptr),
      m_openAddress([](const std::string& address) { ShellOpen(address, ""); }) {}

CDlgAbout::~CDlgAbout() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgAbout::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(Text("str_aboutus"));
  InvalidateSkin(nullptr);
  m_welcome = Text("str_about_welcome") + kProgramVersion;
  m_notice = Text("str_about_copyright");
  m_webLabel = Text("str_about_net");
  m_telephone = Text("str_about_tel");
  CenterWindow();
  return TRUE;
}

std::string CDlgAbout::GetWebAddress() const {
  const _ZB_ANCHOR* anchor = GetAnchor(kWebLinkAnchor);
  return anchor && IsWebAddress(anchor->text) ? anchor->text : std::string();
}

BOOL CDlgAbout::DrawBackground(CDC* dc, const RECT* rect) {
  const CRect r(*rect);
  const int caption = GetCaptionHeight();
  const COLORREF back = GetBackgroundColor();
  if (back != kNoColor) dc->FillSolidRect(&r, back);
  DrawLine(dc, kLineColor, r.left + 1, r.top + 1, r.right - 1, r.top + 1);
  DrawLine(dc, kLineColor, r.left + 1, r.top + caption + 4, r.right - 1, r.top + caption + 4);
  DrawLine(dc, kLineColor, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2);
  DrawLine(dc, kLineColor, r.left + 1, r.top + 1, r.left + 1, r.bottom - 1);
  DrawLine(dc, kLineColor, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1);
  DrawFramedRect(dc, kOutlineColor, 1, r.left, r.top, r.right, r.bottom);
  DrawLine(dc, kOutlineColor, r.left + 2, r.top + caption + 3, r.right - 2, r.top + caption + 3);

  CFont* oldFont = GetTitleFont() ? dc->SelectObject(CFont::FromHandle(GetTitleFont())) : nullptr;
  const COLORREF oldColor = dc->SetTextColor(GetTitleColor() != kNoColor ? GetTitleColor() : kDefaultText);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  constexpr UINT kLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  for (const auto& [text, box] : {std::pair{&m_welcome, kWelcomeRect}, std::pair{&m_notice, kNoticeRect},
                                  std::pair{&m_telephone, kTelephoneRect}}) {
    CRect line(box);
    line.OffsetRect(r.left, r.top);
    dc->DrawText(*text, &line, kLine);
  }
  // The label ends where it ends; the anchor with the address stands right of it, and the
  // label stands on the anchor's line, so the two read as one.
  CRect label(r.left + kWebLabelOrigin.x, r.top + kWebLabelOrigin.y, r.left + kWebLabelOrigin.x,
              r.top + kWebLabelBottom);
  dc->DrawText(m_webLabel, &label, DT_CALCRECT | DT_SINGLELINE);
  label.top = r.top + kWebLabelOrigin.y;
  label.bottom = r.top + kWebLabelBottom;
  if (const _ZB_ANCHOR* link = GetAnchor(kWebLinkAnchor)) {
    label.top = r.top + link->rect.top;
    label.bottom = r.top + link->rect.bottom;
  }
  dc->DrawText(m_webLabel, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  if (oldFont) dc->SelectObject(oldFont);
  return TRUE;
}

BOOL CDlgAbout::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL /*active*/,
                              BOOL maximized) {
  if (!DrawBackground(dc, windowRect)) return FALSE;
  if (!DrawCaptionAnchors(dc, windowRect, maximized)) return FALSE;
  if (title.empty()) return TRUE;
  CRect titleRect(GetCaptionRect());
  titleRect.OffsetRect(windowRect->left + kTitleShift, windowRect->top);
  const CRect& buttons = GetCaptionButtonArea();
  if (buttons.right > buttons.left && buttons.left > titleRect.left) titleRect.right = buttons.left;
  CFont* oldFont = GetTitleFont() ? dc->SelectObject(CFont::FromHandle(GetTitleFont())) : nullptr;
  const COLORREF oldColor = dc->SetTextColor(GetTitleColor() != kNoColor ? GetTitleColor() : kDefaultText);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(title, &titleRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  if (oldFont) dc->SelectObject(oldFont);
  return TRUE;
}

BOOL CDlgAbout::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && static_cast<int>(header->code) == kWebLinkAnchor) {
    OnWebLink();
    return TRUE;
  }
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

void CDlgAbout::OnWebLink() {
  const std::string address = GetWebAddress();
  if (address.empty() || !m_openAddress) return;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // A browser that does not start leaves nothing to tell the teacher: the address is shown.
  m_openAddress(address);
  SetCursor(previous);
}
