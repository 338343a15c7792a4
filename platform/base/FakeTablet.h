// The simulated pen tablet of VELMAR_FAKE_TABLET, for tests and for trying the program
// without a tablet: "<vid>:<pid>=<file>", for example VELMAR_FAKE_TABLET="28BD:0905=/tmp/pen".
// The USB identity (hex) is listed among the USB devices present; the file (a FIFO works) is
// played by the tablet source. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/FakeCameras.h"

namespace platform {

inline constexpr const char* kFakeTabletVariable = "VELMAR_FAKE_TABLET";

struct FakeTabletEntry {
  UsbId usbId;
  std::string script;
};

std::optional<FakeTabletEntry> ParseFakeTablet(std::string_view text);
// The fake of the variable as it is now; nothing when it is not set or malformed.
std::optional<FakeTabletEntry> FakeTabletFromEnvironment();

}  // namespace platform
