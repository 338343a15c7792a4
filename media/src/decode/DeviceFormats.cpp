#include "media/src/decode/DeviceFormats.h"

#include <mutex>
#include <string>

extern "C" {
#include <libavdevice/version_major.h>
}

#include "media/src/EngineLog.h"
#include "platform/sys/DynamicLibrary.h"

namespace tramino {

bool RegisterDeviceFormats() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    // The same major version as the headers built against: its soname.
    const std::string name = "libavdevice.so." + std::to_string(LIBAVDEVICE_VERSION_MAJOR);
    // The demuxer library keeps pointers to the formats: the library is never unloaded.
    const auto library = platform::sys::DynamicLibrary::Open(name, platform::sys::DynamicLibrary::Lifetime::Process);
    if (!library) {
      LogLine(kLogError, "device formats: %s", library.error().text.c_str());
      return;
    }
    using RegisterAll = void (*)();
    const auto registerAll = reinterpret_cast<RegisterAll>(library->Symbol("avdevice_register_all"));
    if (!registerAll) {
      LogLine(kLogError, "device formats: %s has no avdevice_register_all", name.c_str());
      return;
    }
    registerAll();
    registered = true;
  });
  return registered;
}

}  // namespace tramino
