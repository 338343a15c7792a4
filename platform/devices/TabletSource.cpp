#include "platform/devices/TabletSource.h"

#include "platform/base/FakeTablet.h"
#include "platform/devices/TabletSimulator.h"
#include "platform/devices/TabletXInput.h"

namespace platform::devices {

std::optional<TabletEvent> PadButtonEvent(std::uint32_t button, bool down) {
  if (button == 0 || (button >= 4 && button <= 7)) return std::nullopt;
  TabletEvent event;
  event.type = TabletEvent::kKey;
  event.virtualKey = static_cast<std::uint16_t>(button <= 3 ? button : button - 4);
  event.keyState = down ? 1 : 0;
  return event;
}

bool IsPadDeviceName(const std::string& name) {
  // The last word, in any case: drivers name the pad "<tablet> Pad" or "<tablet> Pad pad".
  const std::size_t space = name.find_last_of(' ');
  if (space == std::string::npos) return false;
  const std::string last = name.substr(space + 1);
  return last.size() == 3 && (last[0] == 'P' || last[0] == 'p') && last[1] == 'a' && last[2] == 'd';
}

std::unique_ptr<TabletSource> MakeTabletSource() {
  if (const std::optional<FakeTabletEntry> fake = FakeTabletFromEnvironment()) {
    return std::make_unique<TabletSimulator>(fake->script);
  }
  return std::make_unique<TabletXInput>();
}

}  // namespace platform::devices
