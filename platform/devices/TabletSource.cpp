#include "platform/devices/TabletSource.h"

#include "platform/base/FakeTablet.h"
#include "platform/devices/TabletSimulator.h"
#include "platform/devices/TabletXInput.h"

namespace platform::devices {

std::unique_ptr<TabletSource> MakeTabletSource() {
  if (const std::optional<FakeTabletEntry> fake = FakeTabletFromEnvironment()) {
    return std::make_unique<TabletSimulator>(fake->script);
  }
  return std::make_unique<TabletXInput>();
}

}  // namespace platform::devices
