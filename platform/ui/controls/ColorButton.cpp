#include "platform/ui/controls/ColorButton.h"

#include <QColor>
#include <QColorDialog>

#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/WindowClass.h"
#include "platform/ui/impl/WndState.h"
#include "platform/ui/impl/WndWidget.h"
#include "platform/ui/impl/ModalLoop.h"

namespace {

constexpr char kPaletteClass[] = "VelmarColorPalette";
constexpr int kCell = 18;
constexpr int kGap = 3;
constexpr int kOtherRow = 24;

// The office palette most teachers know: greys, then saturated and pastel hues.
const std::vector<COLORREF> kDefaultPalette = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};

}  // namespace

// The palette pop-up: cells in rows of the button's column count, and the "More colours…"
// row. It holds the mouse while open, so a click anywhere else closes it.
class ColorPalettePopup : public CWnd {
 public:
  explicit ColorPalettePopup(CMFCColorButton* button) : m_button(button) {}

  BOOL Open() {
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kPaletteClass;
    if (!AfxRegisterClass(&wc)) return FALSE;
    CRect under;
    m_button->GetWindowRect(&under);
    const SIZE size = Size();
    // Below the button, or above it when the screen ends first.
    int y = under.bottom;
    if (y + size.cy > GetSystemMetrics(SM_CYSCREEN)) y = under.top - size.cy;
    const int x = std::min<int>(under.left, GetSystemMetrics(SM_CXSCREEN) - size.cx);
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPaletteClass, "", WS_POPUP | WS_BORDER,
                  CRect(x, y, x + size.cx, y + size.cy), m_button, 0)) {
      return FALSE;
    }
    ShowWindow(SW_SHOW);
    SetCapture();
    return TRUE;
  }

  // Cell index under a client point; -1 the other row; -2 nothing.
  int HitTest(CPoint p) const {
    const int columns = m_button->m_columns;
    const int rows = Rows();
    const int col = (p.x - kGap) / (kCell + kGap);
    const int row = (p.y - kGap) / (kCell + kGap);
    if (p.x >= kGap && p.y >= kGap && col < columns && row < rows) {
      const int index = row * columns + col;
      if (index < static_cast<int>(m_button->m_palette.size())) return index;
    }
    if (HasOther() && p.y >= kGap + rows * (kCell + kGap) && p.y < Size().cy) return -1;
    return -2;
  }

  CRect CellRect(int index) const {
    const int columns = m_button->m_columns;
    const int x = kGap + (index % columns) * (kCell + kGap);
    const int y = kGap + (index / columns) * (kCell + kGap);
    return CRect(x, y, x + kCell, y + kCell);
  }

  CRect OtherRect() const {
    const int top = kGap + Rows() * (kCell + kGap);
    return CRect(kGap, top, Size().cx - kGap - 2, top + kOtherRow - kGap);
  }

 protected:
  void OnPaint() override {
    PAINTSTRUCT ps;
    CDC* dc = BeginPaint(&ps);
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    for (std::size_t i = 0; i < m_button->m_palette.size(); ++i) {
      CRect cell = CellRect(static_cast<int>(i));
      const bool chosen = m_button->m_palette[i] == m_button->m_color;
      dc->FillSolidRect(&cell, chosen ? RGB(0, 0, 0) : RGB(128, 128, 128));
      cell.DeflateRect(1, 1);
      dc->FillSolidRect(&cell, m_button->m_palette[i]);
    }
    if (HasOther()) {
      CRect other = OtherRect();
      dc->Draw3dRect(&other, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
      dc->SetBkMode(TRANSPARENT);
      dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
      dc->DrawText(m_button->m_otherLabel, &other, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    EndPaint(&ps);
  }

  void OnLButtonDown(UINT, CPoint) override { m_pressed = true; }

  void OnLButtonUp(UINT, CPoint point) override {
    // The release of the click that opened the palette is not a choice.
    if (!m_pressed) return;
    m_pressed = false;
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
      Close();
      return;
    }
    const int hit = HitTest(point);
    if (hit == -2) return;
    CMFCColorButton* button = m_button;
    if (hit >= 0) {
      const COLORREF color = button->m_palette[static_cast<std::size_t>(hit)];
      Close();
      button->PickColor(color);
      return;
    }
    Close();
    COLORREF color = button->m_color;
    const auto& choose = CMFCColorButton::s_chooseColor ? CMFCColorButton::s_chooseColor : ChooseColorDialog;
    if (choose(button, &color)) button->PickColor(color);
  }

  void OnKeyDown(UINT key, UINT repeat, UINT flags) override {
    if (key == VK_ESCAPE) {
      Close();
      return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
  }

  void OnCaptureChanged(CWnd* wnd) override {
    // Another window took the mouse (a menu, a dialog): the palette has lost its moment.
    if (wnd != this && m_hWnd && !m_closing) Close();
  }

  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void PostNcDestroy() override { delete this; }

 private:
  int Rows() const {
    const int count = static_cast<int>(m_button->m_palette.size());
    return (count + m_button->m_columns - 1) / m_button->m_columns;
  }
  bool HasOther() const { return !m_button->m_otherLabel.empty(); }
  SIZE Size() const {
    const int width = std::max(kGap + m_button->m_columns * (kCell + kGap), HasOther() ? 120 : 0) + 2;
    const int height = kGap + Rows() * (kCell + kGap) + (HasOther() ? kOtherRow : 0) + 2;
    return SIZE{width, height};
  }
  void Close() {
    m_closing = true;
    m_button->m_popup = nullptr;
    if (GetCapture() == this) ReleaseCapture();
    DestroyWindow();
  }

  CMFCColorButton* m_button;
  bool m_closing = false;
  bool m_pressed = false;
};

std::function<BOOL(CWnd* owner, COLORREF* color)> CMFCColorButton::s_chooseColor;

CMFCColorButton::CMFCColorButton() : m_palette(kDefaultPalette) {}

CMFCColorButton::~CMFCColorButton() { ShowPalette(FALSE); }

BOOL CMFCColorButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CButton::Create(caption, (style & ~0x0FUL) | BS_OWNERDRAW, rect, parent, id);
}

void CMFCColorButton::SetColor(COLORREF color, BOOL redraw) {
  m_color = color;
  if (redraw && m_hWnd) Invalidate(FALSE);
}

void CMFCColorButton::SetColumnsNumber(int columns) { m_columns = std::max(columns, 1); }

void CMFCColorButton::SetPalette(std::vector<COLORREF> colors) {
  if (!colors.empty()) m_palette = std::move(colors);
}

void CMFCColorButton::EnableOtherButton(const std::string& label, BOOL enable) {
  m_otherLabel = enable ? label : std::string();
}

CWnd* CMFCColorButton::GetPaletteWnd() const { return m_popup; }

void CMFCColorButton::ShowPalette(BOOL show) {
  if (!show) {
    if (m_popup) {
      CWnd* popup = m_popup;
      m_popup = nullptr;
      popup->DestroyWindow();
    }
    return;
  }
  if (m_popup || !m_hWnd) return;
  auto* popup = new ColorPalettePopup(this);  // owned by its window from Open on
  m_popup = popup;
  if (!popup->Open()) {
    m_popup = nullptr;
    delete popup;
  }
}

void CMFCColorButton::PickColor(COLORREF color) {
  SetColor(color, TRUE);
  if (CWnd* parent = GetParent()) {
    parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
  }
}

void CMFCColorButton::DrawItem(LPDRAWITEMSTRUCT item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect r(item->rcItem);
  const bool pressed = (item->itemState & ODS_SELECTED) != 0 || m_popup != nullptr;
  dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
  dc->Draw3dRect(&r, GetSysColor(pressed ? COLOR_3DSHADOW : COLOR_3DHILIGHT),
                 GetSysColor(pressed ? COLOR_3DHILIGHT : COLOR_3DSHADOW));
  // The swatch, and a small arrow saying a palette opens.
  CRect swatch(r.left + 4, r.top + 4, r.right - 14, r.bottom - 4);
  if (!swatch.IsRectEmpty()) {
    dc->FillSolidRect(&swatch, RGB(64, 64, 64));
    swatch.DeflateRect(1, 1);
    dc->FillSolidRect(&swatch, m_color);
  }
  const int ax = r.right - 11;
  const int ay = r.top + r.Height() / 2 - 1;
  for (int i = 0; i < 3; ++i) dc->FillSolidRect(ax + i, ay + i, 7 - 2 * i, 1, RGB(0, 0, 0));
}

void CMFCColorButton::OnLButtonDown(UINT, CPoint) {
  // No press of the base: the parent hears of a pick, not of the click that opened it.
  ShowPalette(m_popup ? FALSE : TRUE);
  Invalidate(FALSE);
}

void CMFCColorButton::OnDestroy() {
  ShowPalette(FALSE);
  CButton::OnDestroy();
}

BOOL ChooseColorDialog(CWnd* owner, COLORREF* color) {
  ASSERT_UI_THREAD();
  QWidget* parent = nullptr;
  const HWND hwnd = owner ? owner->GetSafeHwnd() : nullptr;
  if (platform::ui::detail::WndState* state = platform::ui::detail::StateOf(hwnd)) parent = state->widget.data();
  const bool disable = hwnd && ::IsWindowEnabled(hwnd);
  if (disable) ::EnableWindow(hwnd, FALSE);
  const QColor start(GetRValue(*color), GetGValue(*color), GetBValue(*color));
  QColor picked;
  {
    platform::ui::detail::ModalSection counted;
    picked = QColorDialog::getColor(start, parent, QString(), QColorDialog::DontUseNativeDialog);
  }
  if (disable) ::EnableWindow(hwnd, TRUE);
  if (!picked.isValid()) return FALSE;
  *color = RGB(picked.red(), picked.green(), picked.blue());
  return TRUE;
}
