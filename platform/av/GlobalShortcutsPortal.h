// The desktop's GlobalShortcuts portal (org.freedesktop.portal.GlobalShortcuts on the session
// bus): binds the program's keys with the desktop, which then reports them whichever window has
// the focus. On a Wayland desktop it is the only way to hear keys pressed in other programs.
// The conversation runs on a thread of its own, so that a desktop that asks the user about the
// keys holds up nobody. Thread: Open, Bind and the destructor on one owner thread; the
// callbacks come on the portal's thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::av {

struct GlobalShortcut {
  std::string id;
  std::string description;
  std::string trigger;  // the desktop's shortcut form: "CTRL+F9", "F7"
};

class GlobalShortcutsPortal {
 public:
  using Activated = std::function<void(const std::string& id)>;
  using Bound = std::function<void(bool ok, const std::string& why)>;

  // Connected when the session bus has a portal that offers GlobalShortcuts (it says its
  // version); nullptr otherwise, with why. Asks nothing of the user.
  static std::unique_ptr<GlobalShortcutsPortal> Open(Activated activated, std::string* why);
  ~GlobalShortcutsPortal();  // closes the portal's session: the desktop forgets the binding
  GlobalShortcutsPortal(const GlobalShortcutsPortal&) = delete;
  GlobalShortcutsPortal& operator=(const GlobalShortcutsPortal&) = delete;

  // Binds these shortcuts in the program's session (made on the first bind). The desktop may
  // ask the user first; done hears whether it bound them, or why not (refused, cancelled, no
  // answer).
  void Bind(std::vector<GlobalShortcut> shortcuts, Bound done);

 private:
  struct Impl;
  explicit GlobalShortcutsPortal(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::av
