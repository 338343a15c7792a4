// The desktop's ScreenCast portal (org.freedesktop.portal.ScreenCast on the session bus): asks
// for one monitor with the cursor drawn into the picture and hands back the PipeWire remote and
// node that carry it. On a Wayland desktop this is the only way to see other programs' windows.
// The desktop's permission is kept by the portal's restore token ("until revoked"): the token
// store, which the program installs, keeps it between recordings and runs, so the teacher is
// asked once. Thread: one owner thread at a time; the token store may be called from any.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/Result.h"

namespace platform::av {

// Where the portal's restore token is kept (the program's settings). Both may be empty: the
// desktop then asks at every recording.
struct ScreenCastTokenStore {
  std::function<std::string()> load;
  std::function<void(const std::string&)> save;
};
void SetScreenCastTokenStore(ScreenCastTokenStore store);

// XDG_SESSION_TYPE=wayland or WAYLAND_DISPLAY set.
bool IsWaylandSession();

class ScreenCastPortal {
 public:
  // Error codes of Open.
  static constexpr int kMissing = 1;   // no session bus, no portal, or a portal without ScreenCast
  static constexpr int kRefused = 2;   // the desktop (or the teacher) said no
  static constexpr int kFailed = 3;    // the portal answered something unusable

  // Whether the session bus has a portal that offers ScreenCast; asks nothing of the teacher.
  static bool Offered();
  // Runs the conversation up to the PipeWire remote; may show the desktop's question.
  static Result<std::unique_ptr<ScreenCastPortal>> Open();
  ~ScreenCastPortal();  // closes the portal's session, which ends the stream
  ScreenCastPortal(const ScreenCastPortal&) = delete;
  ScreenCastPortal& operator=(const ScreenCastPortal&) = delete;

  // The PipeWire remote; the caller takes it over (once).
  int TakeRemote();
  std::uint32_t Node() const { return m_node; }
  // The monitor's size as the portal gave it; 0 when it did not say.
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Whether a kept permission was offered to the portal (and the teacher was not asked).
  bool UsedRestoreToken() const { return m_usedToken; }

 private:
  struct Impl;
  ScreenCastPortal();

  std::unique_ptr<Impl> m_impl;
  int m_remote = -1;
  std::uint32_t m_node = 0;
  int m_width = 0;
  int m_height = 0;
  bool m_usedToken = false;
};

}  // namespace platform::av
