// The readable crash report, built from a minidump that the crash handler wrote: the exception
// with its Windows-style code and name, the faulting address with its module and load segment,
// the registers, the code bytes at the instruction pointer, the modules and up to 16 frames of
// the crashing thread's stack, unwound with the modules' call-frame information (frame
// pointers where that fails).
//
// Thread: any; one call at a time (the unwinder is not shared).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/Result.h"

namespace crashdump {

inline constexpr int kMaxReportFrames = 16;

struct ExceptionName {
  std::uint32_t code;  // a Windows exception code, or the signal number when none fits
  std::string name;
};

// The name of a signal with its si_code and fault address; stackPointer tells a fault on the
// stack guard (a stack overflow) from other access violations.
ExceptionName NameException(int signal, int code, std::uint64_t faultAddress, std::uint64_t stackPointer,
                            bool faultAddressMapped);

// The report text (UTF-8) of the dump.
Result<std::string> BuildCrashReport(const std::filesystem::path& dump);

// Writes the text as UTF-16LE without a byte-order mark, replacing the file.
bool WriteReportFile(const std::filesystem::path& file, const std::string& text);

}  // namespace crashdump
