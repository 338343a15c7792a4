#include "platform/ui/WindowClass.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "platform/ui/Cursor.h"
#include "platform/ui/GdiConstants.h"
#include "platform/ui/WinStyles.h"
#include "platform/ui/impl/SystemClasses.h"

namespace {

struct ClassEntry {
  std::string name;
  WNDCLASS values;
};

std::string Folded(const char* name) {
  std::string key(name ? name : "");
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
  return key;
}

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
