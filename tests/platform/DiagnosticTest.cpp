#include "platform/base/Diagnostic.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using platform::DiagnosticLevel;

std::vector<std::pair<DiagnosticLevel, std::string>> s_lines;

void Take(DiagnosticLevel level, std::string_view line) { s_lines.emplace_back(level, std::string(line)); }

// Before a log takes them the layer's reports are dropped: standard error stays the crash
// handler's alone.
TEST(Diagnostic, ReportsGoToTheInstalledSinkAndNowhereElse) {
  platform::SetDiagnosticSink(nullptr);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  platform::Diagnose(DiagnosticLevel::Warning, "usb-monitor: %s", "dropped");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  platform::SetDiagnosticSink(&Take);
  testing::internal::CaptureStderr();
  platform::Diagnose(DiagnosticLevel::Error, "hot key %d: grab failed with X error %d", 3, 10);
  platform::Diagnose(DiagnosticLevel::Info, "%s", "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  platform::SetDiagnosticSink(nullptr);
  platform::Diagnose(DiagnosticLevel::Warning, "after");
  const std::vector<std::pair<DiagnosticLevel, std::string>> want = {
      {DiagnosticLevel::Error, "hot key 3: grab failed with X error 10"},
      {DiagnosticLevel::Info, ""},
  };
  EXPECT_EQ(s_lines, want);
}

}  // namespace
