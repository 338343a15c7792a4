// The crash handler of a program: on a fatal signal it writes a minidump and a readable report
// into "<Documents>/<program>/error" and ends the process by that signal.
#pragma once

namespace crashdump {

// Installs (again) the handlers of the fatal signals. Safe to call more than once.
void InstallCrashHandler();

}  // namespace crashdump
