#include "platform/ui/window/WindowClass.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/AsciiCase.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WindowRegistry.h"
#include "platform/ui/impl/WndState.h"

namespace {

struct ClassEntry {
  std::string name;
  WNDCLASS values;
};

std::string Folded(const char* name) { return AsciiLower(name ? name : ""); }

HBRUSH SysColorIndex(int index) {
  return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
}

class ClassRegistry {
 public:
  static ClassRegistry& Instance() {
    static ClassRegistry registry;
    return registry;
  }

  ATOM Add(const WNDCLASS& wc) {
    std::lock_guard guard(m_lock);
    const std::string key = Folded(wc.lpszClassName);
    if (key.empty() || m_classes.count(key)) return 0;
    ClassEntry& entry = m_classes[key];
    entry.name = wc.lpszClassName;
    entry.values = wc;
    entry.values.lpszClassName = entry.name.c_str();
    entry.values.lpszMenuName = nullptr;
    return static_cast<ATOM>(0xC000 + m_classes.size());
  }

  bool Remove(const char* name) {
    std::lock_guard guard(m_lock);
    return m_classes.erase(Folded(name)) > 0;
  }

  // Changes the registered values of a class; false for an unknown class.
  template <typename Change>
  bool Update(const std::string& name, Change change) {
    EnsureSystemClasses();
    std::lock_guard guard(m_lock);
    auto it = m_classes.find(Folded(name.c_str()));
    if (it == m_classes.end()) return false;
    change(it->second.values);
    return true;
  }

  bool Find(const char* name, WNDCLASS* out) {
    EnsureSystemClasses();
    std::lock_guard guard(m_lock);
    auto it = m_classes.find(Folded(name));
    if (it == m_classes.end()) return false;
    if (out) *out = it->second.values;
    return true;
  }

 private:
  void EnsureSystemClasses() {
    std::call_once(m_systemOnce, [this] {
      const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
      WNDCLASS wc;
      wc.style = CS_DBLCLKS;
      wc.hCursor = arrow;
      wc.lpszClassName = "AfxWnd";
      Add(wc);
      wc.style = CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW;
      wc.lpfnWndProc = &platform::ui::detail::ButtonWindowProc;
      wc.lpszClassName = "Button";
      Add(wc);
      wc.style = CS_DBLCLKS | CS_PARENTDC;
      wc.lpfnWndProc = &platform::ui::detail::StaticWindowProc;
      wc.lpszClassName = "Static";
      Add(wc);
      wc.lpfnWndProc = &platform::ui::detail::ProgressWindowProc;
      wc.lpszClassName = "msctls_progress32";
      Add(wc);
      wc.lpfnWndProc = &platform::ui::detail::ListBoxWindowProc;
      wc.lpszClassName = "ListBox";
      Add(wc);
      wc.lpfnWndProc = &platform::ui::detail::ComboBoxWindowProc;
      wc.lpszClassName = "ComboBox";
      Add(wc);
      wc.lpfnWndProc = &platform::ui::detail::EditWindowProc;
      wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
      wc.lpszClassName = "Edit";
      Add(wc);
      wc.lpfnWndProc = &platform::ui::detail::RichEditWindowProc;
      wc.lpszClassName = "RICHEDIT50W";
      Add(wc);
      wc.hCursor = arrow;
      wc.lpfnWndProc = nullptr;
      wc.style = CS_DBLCLKS | CS_SAVEBITS;
      wc.hbrBackground = SysColorIndex(COLOR_BTNFACE);
      wc.lpszClassName = "#32770";
      Add(wc);
      wc.lpfnWndProc = &platform::ui::detail::ToolTipWindowProc;
      wc.hbrBackground = nullptr;
      wc.lpszClassName = "tooltips_class32";
      Add(wc);
    });
  }

  std::once_flag m_systemOnce;
  std::mutex m_lock;
  std::map<std::string, ClassEntry> m_classes;  // guarded by m_lock; nodes stay put
};

}  // namespace

ATOM RegisterClass(const WNDCLASS* wc) {
  if (!wc || !wc->lpszClassName) return 0;
  WNDCLASS probe;
  if (ClassRegistry::Instance().Find(wc->lpszClassName, &probe)) return 0;
  return ClassRegistry::Instance().Add(*wc);
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
  return ClassRegistry::Instance().Remove(className) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, const char* className, WNDCLASS* out) {
  return ClassRegistry::Instance().Find(className, out) ? TRUE : FALSE;
}

BOOL AfxRegisterClass(WNDCLASS* wc) {
  if (!wc) return FALSE;
  WNDCLASS existing;
  if (GetClassInfo(nullptr, wc->lpszClassName, &existing)) return TRUE;
  return RegisterClass(wc) != 0 ? TRUE : FALSE;
}

const char* AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
  char name[96];
  std::snprintf(name, sizeof(name), "Afx:%x:%p:%p:%p", style, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  WNDCLASS wc;
  if (!GetClassInfo(nullptr, name, &wc)) {
    wc = WNDCLASS{};
    wc.style = style;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name;
    RegisterClass(&wc);
    GetClassInfo(nullptr, name, &wc);
  }
  return wc.lpszClassName;
}

namespace {

using platform::ui::detail::StateOf;
using platform::ui::detail::WindowRegistry;

// The one value of the class behind `index`, or null for an index not kept.
ULONG_PTR* ClassField(WNDCLASS& values, int index) {
  static_assert(sizeof(HCURSOR) == sizeof(ULONG_PTR) && sizeof(HBRUSH) == sizeof(ULONG_PTR));
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR*>(&values.hCursor);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR*>(&values.hbrBackground);
    default: return nullptr;
  }
}

}  // namespace

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) {
  platform::ui::detail::WndState* state = StateOf(hwnd);
  if (!state) return 0;
  if (index == GCL_STYLE) return state->cls.style;
  ULONG_PTR* field = ClassField(state->cls, index);
  return field ? *field : 0;
}

ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value) {
  platform::ui::detail::WndState* state = StateOf(hwnd);
  if (!state) return 0;
  const ULONG_PTR previous = GetClassLongPtr(hwnd, index);
  auto apply = [&](WNDCLASS& values) {
    if (index == GCL_STYLE) {
      values.style = static_cast<UINT>(value);
    } else if (ULONG_PTR* field = ClassField(values, index)) {
      *field = static_cast<ULONG_PTR>(value);
    }
  };
  const std::string className = state->className;
  ClassRegistry::Instance().Update(className, apply);
  // Every window keeps a copy of its class's values; the class is one, so all follow.
  const std::string key = Folded(className.c_str());
  for (HWND other : WindowRegistry::Instance().All()) {
    platform::ui::detail::WndState* otherState = StateOf(other);
    if (otherState && Folded(otherState->className.c_str()) == key) apply(otherState->cls);
  }
  return previous;
}
