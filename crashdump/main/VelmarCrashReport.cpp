// VelmarCrashReport <dump> <report>: writes the readable report of a crash from the minidump
// the crash handler wrote; started by the handler's helper in place of itself.
#include <cstdio>

#include "crashdump/report/CrashReport.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: VelmarCrashReport <dump> <report>\n");
    return 2;
  }
  Result<std::string> report = crashdump::BuildCrashReport(argv[1]);
  if (!report) {
    std::fprintf(stderr, "VelmarCrashReport: %s\n", report.error().text.c_str());
    return 1;
  }
  return crashdump::WriteReportFile(argv[2], *report) ? 0 : 1;
}
