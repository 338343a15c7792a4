/*
 * Shows a modal message box for the MB_ type bits, drawn with a skin when one loads and in system
 * colours otherwise. ShowSkinnedMessageBox runs the box; OnInitDialog then loads the skin,
 * measures, creates the buttons and centres the window, in that order, because the size depends on
 * the skin's font and the later steps on the size. GetDialogSize also sets m_buttonRow, which both
 * painting paths read, and DrawContent must use the format and width limit the text was measured
 * with. A button click arrives in OnCommand, which ends the box with the button's id as its
 * result.
 */
#include "skin/frame/SkinnedMessageBox.h"

#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/window/SystemMetrics.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr const char* kSkinName = "messagebox";
constexpr int kButtonBottomGap = 14;
constexpr int kButtonRightGap = 8;
constexpr int kTextIndent = 24;
constexpr int kTextIndentWithIcon = 72;
constexpr int kTextTop = 36;
constexpr int kIconTop = 30;
constexpr int kTextMargins = 48;
// Text starts 36 below the top, so 72 leaves the same space under it: text 40 high asks for 112
// and fills 36 to 76.
constexpr int kTextSpacing = 72;
constexpr LANGID kChinese = 0x0804;
// Words wrap between lines (Chinese between characters), and a word wider than a line, such as
// a long path, breaks at the line's end rather than run past the box.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT | DT_TOP;

struct Labels {
  const char* key;
  const char* chinese;  // also the default of a skin document without the key
  const char* english;
};
const Labels kLabels[] = {
    {"str_msg_ok", "确定", "OK"},
    {"str_msg_cancel", "取消", "Cancel"},
    {"str_msg_abort", "中止(&A)", "&Abort"},
    {"str_msg_retry", "重试(&R)", "&Retry"},
    {"str_msg_ignore", "忽略(&I)", "&Ignore"},
    {"str_msg_yes", "是(&Y)", "&Yes"},
    {"str_msg_no", "否(&N)", "&No"},
    {"str_msg_continue", "继续(&C)", "&Continue"},
};

const Labels& LabelsOf(const char* key) {
  for (const Labels& labels : kLabels) {
    if (std::string_view(labels.key) == key) return labels;
  }
  // A key without a row gets the OK labels, so the caller has a valid reference either way.
  return kLabels[0];
}

ZBMessageBox::ButtonLook MakeButton(const char* skin, const char* key, int id) {
  return ZBMessageBox::ButtonLook{skin, key, LabelsOf(key).chinese, id};
}

// The system icon for the MB_ICON bits of a type; null without one.
HICON MessageBoxIcon(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return LoadIcon(nullptr, IDI_ERROR);
    case MB_ICONQUESTION: return LoadIcon(nullptr, IDI_QUESTION);
    case MB_ICONWARNING: return LoadIcon(nullptr, IDI_WARNING);
    case MB_ICONINFORMATION: return LoadIcon(nullptr, IDI_INFORMATION);
    default: return nullptr;
  }
}

// Each channel darkened on its own, stopping at 0.
COLORREF Shade(COLORREF color, int amount) {
  // The subtraction is done in int, so 10 - 25 gives -15 and is raised to 0; cast to BYTE
  // unclamped, it would become a bright 241.
  auto channel = [amount](BYTE v) { return static_cast<BYTE>(std::max(0, v - amount)); };
  return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

}  // namespace

// The list runs from left to right, as OnInitDialog places it. Labels can repeat with different
// ids: "Retry" returns IDTRYAGAIN beside Continue and IDRETRY elsewhere. A type value past
// MB_CANCELTRYCONTINUE gives no buttons, and GetDialogSize then reserves no band for them.
std::vector<ZBMessageBox::ButtonLook> ZBMessageBox::ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {MakeButton("button_ok", "str_msg_ok", IDOK)};
    case MB_OKCANCEL: return {MakeButton("button_ok", "str_msg_ok", IDOK), MakeButton("button_cancel", "str_msg_cancel", IDCANCEL)};
    case MB_ABORTRETRYIGNORE:
      return {MakeButton("button_cancel", "str_msg_abort", IDABORT), MakeButton("button_ok", "str_msg_retry", IDRETRY),
              MakeButton("button_ok", "str_msg_ignore", IDIGNORE)};
    case MB_YESNOCANCEL:
      return {MakeButton("button_ok", "str_msg_yes", IDYES), MakeButton("button_cancel", "str_msg_no", IDNO),
              MakeButton("button_cancel", "str_msg_cancel", IDCANCEL)};
    case MB_YESNO: return {MakeButton("button_ok", "str_msg_yes", IDYES), MakeButton("button_cancel", "str_msg_no", IDNO)};
    case MB_RETRYCANCEL:
      return {MakeButton("button_ok", "str_msg_retry", IDRETRY), MakeButton("button_cancel", "str_msg_cancel", IDCANCEL)};
    case MB_CANCELTRYCONTINUE:
      return {MakeButton("button_cancel", "str_msg_cancel", IDCANCEL), MakeButton("button_ok", "str_msg_retry", IDTRYAGAIN),
              MakeButton("button_ok", "str_msg_continue", IDCONTINUE)};
    default: return {};
  }
}

// Null strings become empty ones. The loader is kept by pointer and used again in OnInitDialog, so
// it must outlive the box; with a null loader no skin is loaded.
ZBMessageBox::ZBMessageBox(ZBSkinLoader* loader, const char* text, const char* caption, UINT type, HWND parent)
    : m_boxLoader(loader), m_caption(caption ? caption : ""), m_message(text ? text : ""), m_type(type),
      m_parentHwnd(parent) {}

ZBMessageBox::~ZBMessageBox() {
  // The window goes while the object is still a ZBMessageBox, so messages sent during destruction
  // can still reach its overrides.
  if (m_hWnd) DestroyWindow();
}

std::string ZBMessageBox::ButtonText(const ButtonLook& look) const {
  if (m_boxLoader && m_boxLoader->IsLoaded()) return m_boxLoader->GetString(look.textKey, look.defaultText);
  // Only the exact id 0x0804 selects Chinese; another Chinese variant such as 0x0404 gets the
  // English label.
  return GetDefaultLanguageId() == kChinese ? look.defaultText : LabelsOf(look.textKey).english;
}

SIZE* ZBMessageBox::GetDialogSize(SIZE* out) {
  // The low four bits choose the buttons and the next four the icon, so a low byte above 15 has an
  // icon bit set: MB_YESNO with MB_ICONWARNING is 0x34.
  const bool iconColumn = (m_type & 0xFF) > 15;
  int textWidth = 0;
  int textHeight = 0;
  if (!m_message.empty()) {
    CWindowDC dc(this);
    CFont* oldFont = nullptr;
    // DrawNonClient draws with this same font; measuring with another would break the lines
    // elsewhere and make the height wrong.
    if (HFONT font = IsLoaded() ? m_clientFont : nullptr) oldFont = dc.SelectObject(CFont::FromHandle(font));
    CRect measured(0, 0, kMaxTextWidth, 0);
    // DT_CALCRECT draws nothing: it narrows the rectangle for short text and extends it downwards
    // for wrapped text.
    dc.DrawText(m_message, &measured, kTextFormat | DT_CALCRECT);
    textWidth = measured.Width();
    textHeight = measured.Height() + kTextSpacing;
    // The 48 is the 24 indent on both sides; with an icon, kIconColumn is added further down in
    // its place.
    if (!iconColumn) textWidth += kTextMargins;
    if (oldFont) dc.SelectObject(oldFont);
  }
  int buttonRow = 0;
  int minWidth = 0;
  m_buttonRow = FALSE;
  // The minimum widths are 8 plus 94 for each button: 102 for one, 196 for two, 290 for three.
  switch (m_type & MB_TYPEMASK) {
    case MB_OK: minWidth = 102; break;
    case MB_ABORTRETRYIGNORE:
    case MB_YESNOCANCEL:
    case MB_CANCELTRYCONTINUE: minWidth = 290; break;
    case MB_OKCANCEL:
    case MB_YESNO:
    case MB_RETRYCANCEL: minWidth = 196; break;
    default: break;
  }
  if ((m_type & MB_TYPEMASK) <= MB_CANCELTRYCONTINUE) {
    buttonRow = kButtonBand;
    m_buttonRow = TRUE;
  }
  const int width = std::max({minWidth, textWidth + (iconColumn ? kIconColumn : 0), kMinWidth});
  // Text and icon stand side by side, so the taller one decides the height, and the band is added
  // below it.
  const int height = std::max(textHeight + buttonRow, (iconColumn ? kIconHeight : 0) + buttonRow);
  return GetFrameSize(out, width, height);
}

BOOL ZBMessageBox::OnInitDialog() {
  // The box lays itself out; the frame's own initialisation does not run.
  CDialog::OnInitDialog();
  m_excludeClient = FALSE;
  if (!m_caption.empty()) {
    SetWindowText(m_caption);
    InvalidateSkin(nullptr);
  }
  const bool skinDocument = m_boxLoader && m_boxLoader->IsLoaded();
  if (skinDocument) LoadSkin(m_boxLoader, kSkinName);
  // Without its skin the box still needs a caption to show its title and to be moved.
  if (!IsLoaded()) ModifyStyle(0, WS_CAPTION | WS_SYSMENU, SWP_FRAMECHANGED);

  SIZE size;
  GetDialogSize(&size);
  const std::vector<ButtonLook> buttons = ButtonsOf(m_type);
  const int count = static_cast<int>(buttons.size());
  for (int i = 0; i < count; ++i) {
    const ButtonLook& look = buttons[static_cast<std::size_t>(i)];
    // Positions count back from the right edge: the last button ends at size.cx - 8, and the first
    // of three ends two steps further left.
    const int right = size.cx - kButtonRightGap - (count - 1 - i) * kButtonStep;
    const CRect rect(right - kButtonWidth, size.cy - kButtonBottomGap - kButtonHeight, right, size.cy - kButtonBottomGap);
    ZBButton& button = ButtonAt(i);
    if (skinDocument) button.LoadSkin(m_boxLoader, look.skin);
    button.Create(ButtonText(look).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, this, static_cast<UINT>(look.id));
  }

  if (IsLoaded()) {
    ResizeToFrame(size.cx, size.cy);
  } else {
    // Room for the system frame around a client area of the computed size: the frame is
    // measured on a window of that size first.
    constexpr UINT kFlags = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE;
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, kFlags);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // If a 300 by 200 window has a client area of 284 by 161, the frame takes 16 and 39, and the
    // window becomes 316 by 239.
    SetWindowPos(nullptr, 0, 0, size.cx + window.Width() - client.Width(), size.cy + window.Height() - client.Height(),
                 kFlags);
  }
  UpdateRegion();
  RebuildTooltips();

  CRect window;
  GetWindowRect(&window);
  CRect over;
  if (::IsWindow(m_parentHwnd)) {
    ::GetWindowRect(m_parentHwnd, &over);
  } else {
    SystemParametersInfo(SPI_GETWORKAREA, 0, &over, 0);
  }
  // This needs the final window size. Over a parent spanning 100 to 900, a box 300 wide starts at
  // 100 + (800 - 300) / 2 = 350.
  SetWindowPos(nullptr, over.left + (over.Width() - window.Width()) / 2, over.top + (over.Height() - window.Height()) / 2,
               0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
  ShowWindow(SW_SHOW);
  UpdateWindow();
  return TRUE;
}

BOOL ZBMessageBox::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // BN_CLICKED is 0, so the IDCANCEL command a dialog sends for the Escape key passes this test as
  // well.
  if (HIWORD(wParam) == BN_CLICKED && id >= IDOK && id <= IDCONTINUE) {
    EndDialog(id);
    return TRUE;
  }
  return ZBDialogFrame::OnCommand(wParam, lParam);
}

// Both looks share this: `top` is the caption height under a skin and 0 in the system frame, whose
// client area starts below its caption. A null font keeps the one already in the DC, and the
// changed DC settings are put back at the end.
void ZBMessageBox::DrawContent(CDC* dc, const RECT& area, int top, COLORREF textColor, HFONT font) {
  const HICON icon = MessageBoxIcon(m_type);
  if (icon) DrawIcon(dc->GetSafeHdc(), area.left + kTextIndent, top + kIconTop, icon);
  if (m_message.empty()) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(textColor);
  CFont* oldFont = font ? dc->SelectObject(CFont::FromHandle(font)) : nullptr;
  const int left = area.left + (icon ? kTextIndentWithIcon : kTextIndent);
  // No wider than the text was measured at, so that it breaks into the lines the box was sized for.
  CRect box(left, top + kTextTop, std::min<LONG>(area.right - kTextIndent, left + kMaxTextWidth),
            area.bottom - (m_buttonRow ? kButtonBand : 0));
  if (!box.IsRectEmpty()) dc->DrawText(m_message, &box, kTextFormat);
  if (oldFont) dc->SelectObject(oldFont);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

BOOL ZBMessageBox::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                 BOOL maximized) {
  // The frame paints first because the band and the text lie on top of its background.
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  const CRect r(*windowRect);
  if (m_buttonRow && m_backgroundKind == kColorBackground) {
    CBrush band(Shade(m_backgroundColor, kBandShade));
    // Inset by one pixel at the sides and bottom, the band leaves the window's outermost pixels as
    // the frame drew them.
    const CRect area(r.left + 1, r.bottom - kButtonBand, r.right - 1, r.bottom - 1);
    dc->FillRect(&area, &band);
  }
  const COLORREF text = m_clientColor != kNoColor ? m_clientColor : GetSysColor(COLOR_WINDOWTEXT);
  DrawContent(dc, r, m_captionHeight, text, m_clientFont);
  return TRUE;
}

void ZBMessageBox::OnPaint() {
  if (IsLoaded()) {
    ZBDialogFrame::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
  if (m_buttonRow) {
    dc.FillSolidRect(client.left, client.bottom - kButtonBand, client.Width(), kButtonBand, GetSysColor(COLOR_BTNFACE));
  }
  CFont* font = GetFont();
  DrawContent(&dc, client, 0, GetSysColor(COLOR_WINDOWTEXT), font ? static_cast<HFONT>(*font) : nullptr);
}

int ShowSkinnedMessageBox(HWND parent, const char* text, const char* caption, UINT type, ZBSkinLoader* loader) {
  ZBMessageBox box(loader, text, caption, type, parent);
  DialogTemplate boxTemplate;
  // WS_VISIBLE is left out so that OnInitDialog can size and place the box before it calls
  // ShowWindow.
  boxTemplate.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | DS_FIXEDSYS;
  boxTemplate.exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
  box.InitModalIndirect(&boxTemplate, nullptr);
  return static_cast<int>(box.DoModal());
}
