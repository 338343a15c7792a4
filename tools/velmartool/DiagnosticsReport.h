// The environment report: every probe's answer as a line, in a fixed order, sections divided
// by a line of 47 "=", every line ending in "\r\n" (the text box takes it as one break).
// Thread: the caller's; the probes decide how long it takes.
#pragma once

#include <string>

#include "tools/velmartool/DiagnosticsProbes.h"
#include "tools/velmartool/ToolTexts.h"

inline constexpr const char* kReportSeparator = "===============================================\r\n";

std::string BuildDiagnosticsReport(DiagnosticsProbes& probes, ToolLanguage language);
