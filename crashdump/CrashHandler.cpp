#include "crashdump/CrashHandler.h"

namespace crashdump {

void InstallCrashHandler() {}

}  // namespace crashdump
