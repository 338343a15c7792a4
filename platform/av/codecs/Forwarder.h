// What the forwarders of AvcodecForwarders.cpp and AvformatForwarders.cpp share. Thread: any.
#pragma once

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

#include "platform/av/codecs/CodecLibraries.h"

namespace platform::av {

// What a forwarder whose function cannot be found returns for an int result: an error as the
// library's own functions report one, which every caller handles.
inline constexpr int kCodecFunctionMissing = AVERROR(ENOSYS);

}  // namespace platform::av

// Declares `real`, the library's own function of that name, looked up on the first call (the
// first callers of all threads wait for one lookup) and null when it cannot be had. Naming the
// function itself keeps its name and type from being mistyped.
#define VELMAR_REAL_FUNCTION(library, function)                                  \
  static const auto real = reinterpret_cast<decltype(&function)>(                \
      ::platform::av::FindCodecFunction(::platform::av::CodecLibrary::library, #function))
