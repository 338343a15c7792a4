// Lines of the platform layer for the program's log. The layer lies below the log, so the log
// installs itself here when it starts; until then, and in a program without a log, the lines
// are dropped: nothing of the layer goes to standard error.
//
// Thread: any. The sink is called on the thread that reports, and must be safe for that.
#pragma once

#include <string_view>

namespace platform {

enum class DiagnosticLevel { Warning, Error, Info };

using DiagnosticSink = void (*)(DiagnosticLevel level, std::string_view line);

// Null drops the lines again.
void SetDiagnosticSink(DiagnosticSink sink);

// printf-style; the format text belongs to the program, never to input.
void Diagnose(DiagnosticLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace platform
