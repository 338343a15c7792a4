#include "platform/ui/input/HotKey.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/av/GlobalShortcutsPortal.h"
#include "platform/av/ScreenCastPortal.h"
#include "platform/base/Diagnostic.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/impl/Dispatch.h"
#include "platform/ui/impl/Runtime.h"

namespace {

constexpr std::uint16_t kShiftMask = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kLockMask = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t kControlMask = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kAltMask = XCB_MOD_MASK_1;
constexpr std::uint16_t kSuperMask = XCB_MOD_MASK_4;
constexpr std::uint16_t kModifierMasks = kShiftMask | kControlMask | kAltMask | kSuperMask;
constexpr UINT kModifierFlags = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
constexpr xcb_keysym_t kNumLockSym = 0xff7f;
constexpr std::uint8_t kBadAccess = 10;

struct HotKey {
  HWND hwnd = nullptr;
  int id = 0;
  UINT modifiers = 0;  // MOD_* without MOD_NOREPEAT
  UINT virtualKey = 0;
  xcb_keycode_t keycode = 0;  // 0 while not grabbed
  std::string description;    // for the desktop's list of shortcuts
};

// The X keysym of the keys a hot key may use; 0 for any other.
xcb_keysym_t KeySymOf(UINT vk) {
  if (vk >= VK_F1 && vk <= VK_F24) return 0xffbe + (vk - VK_F1);
  if (vk >= 'A' && vk <= 'Z') return 'a' + (vk - 'A');
  if (vk >= '0' && vk <= '9') return vk;
  switch (vk) {
    case VK_LEFT: return 0xff51;
    case VK_UP: return 0xff52;
    case VK_RIGHT: return 0xff53;
    case VK_DOWN: return 0xff54;
    case VK_ESCAPE: return 0xff1b;
    case VK_DELETE: return 0xffff;
    case VK_SPACE: return 0x20;
    case VK_RETURN: return 0xff0d;
    case VK_TAB: return 0xff09;
    case VK_HOME: return 0xff50;
    case VK_END: return 0xff57;
    case VK_PRIOR: return 0xff55;
    case VK_NEXT: return 0xff56;
    case VK_INSERT: return 0xff63;
    default: return 0;
  }
}

// The key in the desktop's shortcut form ("CTRL+F9"): modifiers, then the key's symbol name.
std::string TriggerOf(UINT modifiers, UINT vk) {
  std::string trigger;
  if (modifiers & MOD_CONTROL) trigger += "CTRL+";
  if (modifiers & MOD_ALT) trigger += "ALT+";
  if (modifiers & MOD_SHIFT) trigger += "SHIFT+";
  if (modifiers & MOD_WIN) trigger += "LOGO+";
  if (vk >= VK_F1 && vk <= VK_F24) return trigger + "F" + std::to_string(vk - VK_F1 + 1);
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return trigger + static_cast<char>(vk >= 'A' ? vk - 'A' + 'a' : vk);
  switch (vk) {
    case VK_LEFT: return trigger + "Left";
    case VK_UP: return trigger + "Up";
    case VK_RIGHT: return trigger + "Right";
    case VK_DOWN: return trigger + "Down";
    case VK_ESCAPE: return trigger + "Escape";
    case VK_DELETE: return trigger + "Delete";
    case VK_SPACE: return trigger + "space";
    case VK_RETURN: return trigger + "Return";
    case VK_TAB: return trigger + "Tab";
    case VK_HOME: return trigger + "Home";
    case VK_END: return trigger + "End";
    case VK_PRIOR: return trigger + "Prior";
    case VK_NEXT: return trigger + "Next";
    case VK_INSERT: return trigger + "Insert";
    default: return trigger;
  }
}

std::uint16_t XModifiersOf(UINT modifiers) {
  std::uint16_t mask = 0;
  if (modifiers & MOD_SHIFT) mask |= kShiftMask;
  if (modifiers & MOD_CONTROL) mask |= kControlMask;
  if (modifiers & MOD_ALT) mask |= kAltMask;
  if (modifiers & MOD_WIN) mask |= kSuperMask;
  return mask;
}

class HotKeys;
HotKeys* g_hotKeys = nullptr;

// Runs on the UI thread once the event loop gets to it.
void OnUiThread(std::function<void()> work) {
  if (QCoreApplication* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// The registered keys and, on X11, their grabs; on a Wayland desktop whose portal offers global
// shortcuts, their binding there (the desktop's X server would hand a grabbed key only to its own
// programs). Lives from the first registration until the runtime stops.
class HotKeys : public QAbstractNativeEventFilter {
 public:
  HotKeys() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
      if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) m_conn = x11->connection();
    }
    if (m_conn) {
      m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
      m_symbols = xcb_key_symbols_alloc(m_conn);
      m_numLock = FindNumLockMask();
      QCoreApplication::instance()->installNativeEventFilter(this);
    }
    m_route = m_conn ? platform::ui::HotKeyRoute::XGrab : platform::ui::HotKeyRoute::Recorded;
    if (platform::av::IsWaylandSession()) {
      std::string why;
      m_portal = platform::av::GlobalShortcutsPortal::Open(
          [](const std::string& id) { OnUiThread([id] { if (g_hotKeys) g_hotKeys->Activated(id); }); }, &why);
      if (m_portal) {
        m_route = platform::ui::HotKeyRoute::DesktopShortcuts;
        platform::Diagnose(platform::DiagnosticLevel::Info, "hot keys: bound through the desktop's GlobalShortcuts portal");
      } else {
        platform::Diagnose(platform::DiagnosticLevel::Warning,
                           "hot keys: no GlobalShortcuts portal (%s); on this Wayland desktop they reach the program only while it has the focus",
                           why.c_str());
      }
    }
  }

  ~HotKeys() override {
    m_portal.reset();  // no more keys from the desktop
    if (!m_conn) return;
    for (HotKey& key : m_keys) Ungrab(key);
    Sync();
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_key_symbols_free(m_symbols);
  }

  BOOL Register(HWND hwnd, int id, UINT modifiers, UINT vk, std::string description) {
    modifiers &= kModifierFlags;
    Unregister(hwnd, id);
    for (const HotKey& key : m_keys) {
      if (key.modifiers == modifiers && key.virtualKey == vk) return FALSE;
    }
    HotKey key{hwnd, id, modifiers, vk, 0, std::move(description)};
    if (KeySymOf(vk) == 0) return FALSE;
    if (m_route == platform::ui::HotKeyRoute::DesktopShortcuts) {
      ScheduleBind();
    } else if (m_conn && !Grab(key)) {
      return FALSE;
    }
    m_keys.push_back(key);
    return TRUE;
  }

  platform::ui::HotKeyRoute Route() const { return m_route; }

  void WatchRefusal(std::function<void(const std::string&)> watcher) { m_refusalWatchers.push_back(std::move(watcher)); }

  // The desktop reported a bound shortcut: its id is the key's id with its window.
  void Activated(const std::string& shortcut) {
    for (const HotKey& key : m_keys) {
      if (ShortcutId(key) == shortcut) {
        ::PostMessage(key.hwnd, WM_HOTKEY, key.id, MAKELPARAM(key.modifiers, key.virtualKey));
        return;
      }
    }
  }

  BOOL Unregister(HWND hwnd, int id) {
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
      if (it->hwnd == hwnd && it->id == id) {
        Ungrab(*it);
        Sync();
        m_keys.erase(it);
        if (m_route == platform::ui::HotKeyRoute::DesktopShortcuts) ScheduleBind();
        return TRUE;
      }
    }
    return FALSE;
  }

  void WindowGone(HWND hwnd) {
    bool released = false;
    for (auto it = m_keys.begin(); it != m_keys.end();) {
      if (it->hwnd == hwnd) {
        Ungrab(*it);
        it = m_keys.erase(it);
        released = true;
      } else {
        ++it;
      }
    }
    if (released) Sync();
    if (released && m_route == platform::ui::HotKeyRoute::DesktopShortcuts) ScheduleBind();
  }

  BOOL Post(UINT modifiers, UINT vk) const {
    modifiers &= kModifierFlags;
    for (const HotKey& key : m_keys) {
      if (key.modifiers == modifiers && key.virtualKey == vk) {
        return ::PostMessage(key.hwnd, WM_HOTKEY, key.id, MAKELPARAM(modifiers, vk));
      }
    }
    return FALSE;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const std::uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_MAPPING_NOTIFY) {
      // The keyboard changed its keys: every grab moves to the key that now bears its symbol.
      xcb_refresh_keyboard_mapping(m_symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(event));
      for (HotKey& key : m_keys) Ungrab(key);
      m_numLock = FindNumLockMask();
      for (HotKey& key : m_keys) {
        if (!Grab(key)) platform::Diagnose(platform::DiagnosticLevel::Warning, "hot key %d: no longer available after a keyboard change", key.id);
      }
      return false;
    }
    if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->event != m_root) return false;
    const std::uint16_t state = press->state & kModifierMasks;
    for (const HotKey& key : m_keys) {
      if (key.keycode != press->detail || XModifiersOf(key.modifiers) != state) continue;
      if (kind == XCB_KEY_PRESS) {
        platform::ui::detail::PostMessageAt(key.hwnd, WM_HOTKEY, key.id, MAKELPARAM(key.modifiers, key.virtualKey),
                                            platform::ui::detail::TickOfEventTime(press->time));
      }
      return true;
    }
    return false;
  }

 private:
  // Shortcut ids name the key's id; with several windows holding keys, the id alone could repeat.
  static std::string ShortcutId(const HotKey& key) { return std::to_string(key.id); }

  // Keys registered one after the other are bound in one go: a desktop may ask the user about
  // every bind.
  void ScheduleBind() {
    if (m_bindScheduled) return;
    m_bindScheduled = true;
    OnUiThread([] {
      if (g_hotKeys) g_hotKeys->BindNow();
    });
  }

  void BindNow() {
    m_bindScheduled = false;
    if (m_route != platform::ui::HotKeyRoute::DesktopShortcuts || !m_portal || m_keys.empty()) return;
    std::vector<platform::av::GlobalShortcut> shortcuts;
    for (const HotKey& key : m_keys) {
      const std::string trigger = TriggerOf(key.modifiers, key.virtualKey);
      shortcuts.push_back({ShortcutId(key), key.description.empty() ? trigger : key.description, trigger});
    }
    m_portal->Bind(std::move(shortcuts), [](bool ok, const std::string& why) {
      if (ok) {
        platform::Diagnose(platform::DiagnosticLevel::Info, "hot keys: the desktop bound them");
        return;
      }
      OnUiThread([why] {
        if (g_hotKeys) g_hotKeys->Refused(why);
      });
    });
  }

  // The desktop would not bind the keys: they are grabbed as on any X server, and so reach the
  // program while it has the focus.
  void Refused(const std::string& why) {
    if (m_route != platform::ui::HotKeyRoute::DesktopShortcuts) return;
    platform::Diagnose(platform::DiagnosticLevel::Warning,
                       "hot keys: the desktop did not bind them (%s); they reach the program only while it has the focus",
                       why.c_str());
    m_portal.reset();
    m_route = m_conn ? platform::ui::HotKeyRoute::XGrab : platform::ui::HotKeyRoute::Recorded;
    for (HotKey& key : m_keys) {
      if (m_conn && !Grab(key)) platform::Diagnose(platform::DiagnosticLevel::Warning, "hot key %d: held by another program", key.id);
    }
    const auto watchers = m_refusalWatchers;
    for (const auto& watcher : watchers) watcher(why);
  }

  std::array<std::uint16_t, 4> LockVariants() const {
    return {0, kLockMask, m_numLock, static_cast<std::uint16_t>(m_numLock | kLockMask)};
  }

  xcb_keycode_t KeycodeOf(UINT vk) const {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, KeySymOf(vk));
    if (!codes) return 0;
    const xcb_keycode_t first = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
    std::free(codes);  // allocated by xcb-keysyms
    return first;
  }

  // A checked grab of every lock variant, so that another client's grab (BadAccess) is seen
  // here and not as a stray error in the toolkit's queue.
  bool Grab(HotKey& key) {
    const xcb_keycode_t keycode = KeycodeOf(key.virtualKey);
    if (keycode == 0) return false;
    const std::uint16_t mods = XModifiersOf(key.modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    std::array<std::uint16_t, 4> variants = LockVariants();
    const std::size_t count = m_numLock ? 4 : 2;
    for (std::size_t i = 0; i < count; ++i) {
      cookies.push_back(xcb_grab_key_checked(m_conn, 1, m_root, mods | variants[i], keycode, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC));
    }
    bool ok = true;
    for (xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(m_conn, cookie)) {
        if (error->error_code != kBadAccess) {
          platform::Diagnose(platform::DiagnosticLevel::Error, "hot key %d: grab failed with X error %d", key.id, error->error_code);
        }
        ok = false;
        std::free(error);  // allocated by xcb
      }
    }
    key.keycode = keycode;
    if (!ok) {
      // Release the variants that did succeed; the others stay with the client that holds them.
      Ungrab(key);
      Sync();
    }
    return ok;
  }

  void Ungrab(HotKey& key) {
    if (!m_conn || key.keycode == 0) return;
    const std::uint16_t mods = XModifiersOf(key.modifiers);
    std::array<std::uint16_t, 4> variants = LockVariants();
    const std::size_t count = m_numLock ? 4 : 2;
    for (std::size_t i = 0; i < count; ++i) xcb_ungrab_key(m_conn, key.keycode, m_root, mods | variants[i]);
    key.keycode = 0;
  }

  // Waits until the server has handled every request sent so far, so that a key given back is
  // free for other clients when the call returns.
  void Sync() const {
    if (m_conn) std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));  // allocated by xcb
  }

  std::uint16_t FindNumLockMask() const {
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(m_symbols, kNumLockSym);
    if (!numLock) return 0;
    std::uint16_t mask = 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(m_conn, xcb_get_modifier_mapping(m_conn), nullptr);
    if (reply) {
      const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
      const int perModifier = reply->keycodes_per_modifier;
      for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
          const xcb_keycode_t code = codes[modifier * perModifier + i];
          for (xcb_keycode_t* n = numLock; code && *n != XCB_NO_SYMBOL; ++n) {
            if (*n == code) mask = static_cast<std::uint16_t>(1u << modifier);
          }
        }
      }
      std::free(reply);  // allocated by xcb
    }
    std::free(numLock);  // allocated by xcb-keysyms
    return mask;
  }

  xcb_connection_t* m_conn = nullptr;
  xcb_window_t m_root = 0;
  xcb_key_symbols_t* m_symbols = nullptr;
  std::uint16_t m_numLock = 0;
  std::vector<HotKey> m_keys;
  platform::ui::HotKeyRoute m_route = platform::ui::HotKeyRoute::Recorded;
  std::unique_ptr<platform::av::GlobalShortcutsPortal> m_portal;
  bool m_bindScheduled = false;
  std::vector<std::function<void(const std::string&)>> m_refusalWatchers;
};

HotKeys& Instance() {
  if (!g_hotKeys) {
    g_hotKeys = new HotKeys();  // deleted when the runtime stops
    platform::ui::detail::AtRuntimeStop([] {
      delete g_hotKeys;
      g_hotKeys = nullptr;
    });
  }
  return *g_hotKeys;
}

}  // namespace

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey) {
  return platform::ui::RegisterHotKeyDescribed(hwnd, id, modifiers, virtualKey, {});
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  ASSERT_UI_THREAD();
  return g_hotKeys ? g_hotKeys->Unregister(hwnd, id) : FALSE;
}

namespace platform::ui {

BOOL InjectHotKey(UINT modifiers, UINT virtualKey) { return g_hotKeys ? g_hotKeys->Post(modifiers, virtualKey) : FALSE; }

BOOL RegisterHotKeyDescribed(HWND hwnd, int id, UINT modifiers, UINT virtualKey, const std::string& description) {
  ASSERT_UI_THREAD();
  if (!::IsWindow(hwnd)) return FALSE;
  return Instance().Register(hwnd, id, modifiers, virtualKey, description);
}

HotKeyRoute GetHotKeyRoute() {
  ASSERT_UI_THREAD();
  return Instance().Route();
}

void WatchHotKeyRefusal(std::function<void(const std::string& why)> watcher) {
  ASSERT_UI_THREAD();
  Instance().WatchRefusal(std::move(watcher));
}

}  // namespace platform::ui

namespace platform::ui::detail {

void HotKeysWindowGone(HWND hwnd) {
  if (g_hotKeys) g_hotKeys->WindowGone(hwnd);
}

}  // namespace platform::ui::detail
