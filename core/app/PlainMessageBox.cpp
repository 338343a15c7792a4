/*
 * Shows a modal message box drawn by its own window class and returns the id of the chosen button.
 * The type flags select the buttons and the default one; the window is then sized to its text,
 * shown, and kept alive by a loop that pumps messages. Mouse, keyboard and close handlers do no
 * more than set m_result, and a value other than 0 ends that loop. Painting and hit testing share
 * one function for the button positions, so they agree.
 */
#include "core/app/PlainMessageBox.h"

#include <algorithm>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/SystemMetrics.h"
#include "platform/ui/UiRuntime.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/Wnd.h"

namespace {

struct Button {
  const char* text;
  int id;
};

constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 28;
// The button width plus a gap of 8.
constexpr int kButtonStep = 94;
constexpr int kButtonBand = 56;
constexpr int kMargin = 24;
constexpr int kMinWidth = 240;
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kBand = RGB(240, 240, 240);
constexpr COLORREF kText = RGB(34, 34, 34);
constexpr COLORREF kButtonBorder = RGB(0, 161, 233);

// The order is the order on screen from left to right, and the default button is an index into it.
std::vector<Button> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {{"OK", IDOK}};
    case MB_OKCANCEL: return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"Abort", IDABORT}, {"Retry", IDRETRY}, {"Ignore", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Yes", IDYES}, {"No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO: return {{"Yes", IDYES}, {"No", IDNO}};
    case MB_RETRYCANCEL: return {{"Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    case MB_CANCELTRYCONTINUE: return {{"Cancel", IDCANCEL}, {"Try Again", IDTRYAGAIN}, {"Continue", IDCONTINUE}};
    default: return {{"OK", IDOK}};
  }
}

class CPlainMessageBox : public CWnd {
 public:
  CPlainMessageBox(std::string text, UINT type) : m_text(std::move(text)), m_buttons(ButtonsOf(type)) {
    // The size is in tenths of a point, so 100 means 10 points.
    m_font.CreatePointFont(100, "微软雅黑");
    const int byType = static_cast<int>((type & MB_DEFMASK) >> 8);
    // A default beyond the last button falls back to the last: MB_DEFBUTTON3 gives index 2, which
    // becomes 1 in a box with two buttons.
    m_default = std::min<int>(byType, static_cast<int>(m_buttons.size()) - 1);
  }

  int Run(HWND owner, const std::string& caption, UINT type) {
    const DWORD exStyle = (type & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
    if (!CreateEx(exStyle | WS_EX_DLGMODALFRAME, nullptr, caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                  CRect(0, 0, kMinWidth, 160), CWnd::FromHandle(owner), 0)) {
      // Tells a box that could not be created from an answer, since button ids are positive.
      return -1;
    }
    // Placed while still hidden, so the box does not appear at its provisional size and then jump.
    Place(owner);
    // An owner that was already disabled, for example by another modal window, must stay so
    // afterwards; it is enabled again only if this call disabled it.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
    SetFocus();
    // The box is modal: the program's messages keep running while it waits for an answer.
    while (m_result == 0 && ::IsWindow(m_hWnd)) {
      platform::ui::ProcessPendingMessages();
      // Keeps the loop from spinning at full load, and is skipped once an answer is there.
      if (m_result == 0) Sleep(10);
    }
    // Enabled before the box is destroyed, because a disabled owner could not take the activation
    // back.
    if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
    if (::IsWindow(m_hWnd)) DestroyWindow();
    if (owner && ::IsWindow(owner)) ::SetForegroundWindow(owner);
    // With no answer the window was destroyed from elsewhere, which counts as closing it; for Yes
    // and No alone the result is then 0.
    return m_result != 0 ? m_result : CloseAnswer();
  }

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBack);
    dc.FillSolidRect(client.left, client.bottom - kButtonBand, client.Width(), kButtonBand, kBand);
    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    CRect text(kMargin, kMargin, client.right - kMargin, client.bottom - kButtonBand);
    // DT_NOPREFIX draws an ampersand in the message as it is instead of underlining the next
    // character.
    dc.DrawText(m_text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
      CRect button = ButtonRect(i);
      dc.FillSolidRect(&button, kBack);
      const COLORREF border = static_cast<int>(i) == m_default ? kButtonBorder : RGB(173, 173, 173);
      dc.Draw3dRect(&button, border, border);
      dc.DrawText(m_buttons[i].text, &button, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The font must not stay selected in the device context, because m_font outlives this paint
    // and is used again.
    dc.SelectObject(oldFont);
  }

  // OnPaint fills the whole client area, so erasing first would only add flicker.
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

  void OnLButtonUp(UINT, CPoint point) override {
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
      if (ButtonRect(i).PtInRect(point)) m_result = m_buttons[i].id;
    }
  }

  void OnKeyDown(UINT key, UINT, UINT) override {
    if (key == VK_RETURN) m_result = m_buttons[m_default].id;
    // When CloseAnswer gives 0 the loop in Run goes on waiting, so Escape has no effect on a Yes
    // and No box.
    if (key == VK_ESCAPE) m_result = CloseAnswer();
  }

  // A box without a way to cancel (Yes and No alone) can only be answered.
  void OnClose() override { m_result = CloseAnswer(); }

 private:
  int CloseAnswer() const {
    for (const Button& button : m_buttons) {
      if (button.id == IDCANCEL) return IDCANCEL;
    }
    // A lone OK button is also the answer to closing the box; 0 means that closing is no answer.
    return m_buttons.size() == 1 ? m_buttons.front().id : 0;
  }

  CRect ButtonRect(std::size_t index) const {
    CRect client;
    GetClientRect(&client);
    // Counted from the right edge, so the last button stays in place whatever their number. In a
    // client 240 wide with two buttons, the last spans 146 to 232 and the first 52 to 138.
    const int fromRight = static_cast<int>(m_buttons.size() - 1 - index);
    const int right = client.right - 8 - fromRight * kButtonStep;
    const int top = client.bottom - kButtonBand + (kButtonBand - kButtonHeight) / 2;
    return CRect(right - kButtonWidth, top, right, top + kButtonHeight);
  }

  // Sized to the text and centred over the owner, or over the screen without one.
  void Place(HWND owner) {
    CClientDC dc(this);
    // Measured in the font that OnPaint uses; another font would give a width that does not fit
    // the drawn text.
    CFont* oldFont = dc.SelectObject(&m_font);
    const CSize text = dc.GetTextExtent(m_text);
    dc.SelectObject(oldFont);
    // Three buttons need 3 * 94 + 8 = 290, more than the minimum width of 240.
    const int buttons = static_cast<int>(m_buttons.size()) * kButtonStep + 8;
    const int clientWidth = std::max({kMinWidth, text.cx + 2 * kMargin, buttons});
    const int clientHeight = text.cy + 2 * kMargin + kButtonBand;
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    // SetWindowPos takes outer sizes, so the frame and caption, the difference between window and
    // client, are added.
    const int width = clientWidth + window.Width() - client.Width();
    const int height = clientHeight + window.Height() - client.Height();
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (owner && ::IsWindow(owner)) ::GetWindowRect(owner, &area);
    SetWindowPos(nullptr, area.left + (area.Width() - width) / 2, area.top + (area.Height() - height) / 2, width,
                 height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  std::string m_text;
  std::vector<Button> m_buttons;
  CFont m_font;
  int m_default = 0;
  int m_result = 0;
};

}  // namespace

int ShowPlainMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  ASSERT_UI_THREAD();
  CPlainMessageBox box(text, type);
  return box.Run(owner, caption, type);
}
