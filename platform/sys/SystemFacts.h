// Facts about the computer and the system for the log and for decisions the callers make on
// Windows versions. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

// The suite asks for Windows 10 to pick defaults tuned for it; never true here.
constexpr bool IsWindows10() { return false; }

// "Linux 6.1.0-18-amd64 x86_64": kernel name, release and machine.
std::string KernelDescription();
// The distribution's PRETTY_NAME ("Debian GNU/Linux 12 (bookworm)"); empty when unknown.
std::string DistributionName();
// The unquoted value of key in the text of an os-release file; empty when absent.
std::string OsReleaseValue(std::string_view fileText, std::string_view key);

// Processors of the computer that are online (at least 1), as Windows counts them.
int CpuCount();

}  // namespace platform::sys
