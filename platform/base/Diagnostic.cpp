#include "platform/base/Diagnostic.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {
namespace {

std::atomic<DiagnosticSink> s_sink{nullptr};

}  // namespace

void SetDiagnosticSink(DiagnosticSink sink) { s_sink = sink; }

void Diagnose(DiagnosticLevel level, const char* format, ...) {
  const DiagnosticSink sink = s_sink;
  if (!sink || !format) return;
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(size));
  }
  va_end(args);
  sink(level, text);
}

}  // namespace platform
