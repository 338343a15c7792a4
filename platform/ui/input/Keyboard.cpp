// Keyboard input: toolkit keys to virtual-key messages, committed input-method text to
// WM_CHAR, and the key state table.
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <array>
#include <atomic>

#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/impl/CaretState.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/InputState.h"
#include "platform/ui/impl/WndInternals.h"

namespace platform::ui::detail {
namespace {

constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;

std::array<std::atomic<std::uint8_t>, 256>& KeyTable() {
  static std::array<std::atomic<std::uint8_t>, 256> table{};
  return table;
}

int ShiftedDigit(int key) {
  switch (key) {
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    default: return 0;
  }
}

int KeypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Enter: return VK_RETURN;
    default: return 0;
  }
}

int VirtualKeyFor(const QKeyEvent* event) {
  const int key = event->key();
  if ((event->modifiers() & Qt::KeypadModifier)) {
    if (const int vk = KeypadKey(key)) return vk;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  if (const int digit = ShiftedDigit(key)) return digit;
  switch (key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_VolumeDown: return VK_VOLUME_DOWN;
    case Qt::Key_VolumeUp: return VK_VOLUME_UP;
    case Qt::Key_VolumeMute: return VK_VOLUME_MUTE;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause: return VK_MEDIA_PLAY_PAUSE;
    case Qt::Key_MediaNext: return VK_MEDIA_NEXT_TRACK;
    case Qt::Key_MediaPrevious: return VK_MEDIA_PREV_TRACK;
    case Qt::Key_MediaStop: return VK_MEDIA_STOP;
    default: return 0;
  }
}

bool IsExtended(int vk, const QKeyEvent* event) {
  switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_NUMLOCK:
    case VK_DIVIDE:
    case VK_SNAPSHOT: return true;
    case VK_RETURN: return (event->modifiers() & Qt::KeypadModifier) != 0;
    default: return false;
  }
}

// Left and right modifier keys by the X11 key codes of a PC keyboard.
int SideKey(int vk, quint32 nativeCode) {
  switch (vk) {
    case VK_SHIFT: return nativeCode == 62 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return nativeCode == 105 ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return nativeCode == 108 ? VK_RMENU : VK_LMENU;
    default: return 0;
  }
}

}  // namespace

void SetKeyDown(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  auto& k = KeyTable()[static_cast<std::size_t>(vk)];
  std::uint8_t value = k;
  if (down && !(value & kDown)) value ^= kToggled;
  value = static_cast<std::uint8_t>(down ? (value | kDown) : (value & ~kDown));
  k = value;
}

bool IsKeyDown(int vk) { return vk > 0 && vk < 256 && (KeyTable()[static_cast<std::size_t>(vk)] & kDown); }

void SyncModifierKeys(Qt::KeyboardModifiers modifiers) {
  SetKeyDown(VK_SHIFT, modifiers & Qt::ShiftModifier);
  SetKeyDown(VK_CONTROL, modifiers & Qt::ControlModifier);
  SetKeyDown(VK_MENU, modifiers & Qt::AltModifier);
}

namespace {

bool g_keyTranslated = false;  // UI thread only

// Each character goes as one message, a character beyond U+FFFF whole (not as two halves).
void DeliverCharacters(HWND target, const QString& text, UINT message, LPARAM lParam) {
  for (char32_t c : text.toUcs4()) {
    if (!StateOf(target)) return;
    DeliverInput(target, message, static_cast<WPARAM>(c), lParam);
  }
}

}  // namespace

void WidgetKey(HWND hwnd, QKeyEvent* event) {
  const bool down = event->type() == QEvent::KeyPress;
  // The window system repeats a held key as release-press pairs; Windows sends only
  // further key-downs.
  if (!down && event->isAutoRepeat()) return;
  HWND target = FocusWindow();
  if (!target) target = hwnd;
  if (!AcceptsInput(target)) return;
  const int vk = VirtualKeyFor(event);
  const bool wasDown = IsKeyDown(vk);
  if (vk) {
    SetKeyDown(vk, down);
    SetKeyDown(SideKey(vk, event->nativeScanCode()), down);
  }
  SyncModifierKeys(event->modifiers());
  if (vk) SetKeyDown(vk, down);

  const bool alt = (event->modifiers() & Qt::AltModifier) || (vk == VK_MENU && down);
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  const bool system = (alt && !control) || vk == VK_F10;
  const quint32 native = event->nativeScanCode();
  const DWORD scan = native > 8 ? (native - 8) & 0xFF : 0;
  DWORD keyData = 1 | (scan << 16);
  if (IsExtended(vk, event)) keyData |= 1u << 24;
  if (alt) keyData |= 1u << 29;
  if (!down || wasDown || event->isAutoRepeat()) keyData |= 1u << 30;
  if (!down) keyData |= 1u << 31;
  const auto lParam = static_cast<LPARAM>(keyData);
  if (vk) {
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // A key that PreTranslateMessage took is not translated into characters either, unless
    // the taker translated it.
    g_keyTranslated = false;
    if (DeliverInput(target, message, static_cast<WPARAM>(vk), lParam) && down && !g_keyTranslated) return;
  }
  if (!down || vk == VK_DELETE) return;
  DeliverCharacters(target, event->text(), system ? WM_SYSCHAR : WM_CHAR, lParam);
}

void WidgetInputMethod(HWND hwnd, QInputMethodEvent* event) {
  HWND target = FocusWindow();
  if (!target) target = hwnd;
  if (!AcceptsInput(target)) return;
  // The composition shows at the caret until it is committed; committed text (Chinese
  // typed through an input method) arrives as characters.
  int cursor = event->preeditString().size();
  for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
    if (attribute.type == QInputMethodEvent::Cursor) cursor = attribute.start;
  }
  const bool composing = event->preeditString() != PreeditOf(target);
  SetPreedit(target, event->preeditString(), cursor);
  // A control that fits its size to its text hears of the composition as it changes.
  if (composing) ::SendMessage(target, WM_IME_COMPOSITION, 0, 0);
  if (StateOf(target)) DeliverCharacters(target, event->commitString(), WM_CHAR, 1);
  event->accept();
}

QVariant WidgetInputMethodQuery(HWND hwnd, Qt::InputMethodQuery query) {
  const WndState* state = StateOf(hwnd);
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
      // The candidate window opens under the caret, or at the bottom left of the client area
      // of a window without one.
      const QRect caret = CaretRectInWindow(hwnd);
      if (!caret.isEmpty()) return caret;
      return state ? QRect(state->client.left(), state->client.bottom() - 16, 1, 16) : QRect();
    }
    case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
    default: return QVariant();
  }
}

void WidgetCloseRequested(HWND hwnd) { SendToWindow(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); }

void MarkKeyTranslated() { g_keyTranslated = true; }

}  // namespace platform::ui::detail

SHORT GetKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  const std::uint8_t value = platform::ui::detail::KeyTable()[static_cast<std::size_t>(virtualKey)];
  return static_cast<SHORT>(((value & 0x80) ? 0x8000 : 0) | (value & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) { return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000); }
