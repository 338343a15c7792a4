// The crash handler end to end: a program that crashes leaves a dump that lldb reads and a
// report that names the exception and the frames; and the naming of signals on its own.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "crashdump/report/CrashReport.h"
#include "platform/base/Utf.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Folders.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using platform::sys::ChildProcess;
using namespace testing_support;

namespace {

// Starts velmar_crash_victim as a real process, lets its signal end it and then checks what the
// handler left in the error folder. The process tests go through Crash first and open the files
// only once it has returned the expected code. The report is decoded by ReadReport and searched as
// text, while the dump is judged by what lldb prints from it. The last test starts no process and
// hands made-up signal data straight to NameException.
constexpr DWORD kCrashLimitMs = 60000;

fs::path ErrorFolder() { return platform::sys::DocumentsFolder() / "velmar_crash_victim" / "error"; }

// The report is UTF-16 with the low byte first, so two bytes make one unit: 41 00 becomes 0x0041,
// "A". The division drops an odd last byte.
std::string ReadReport(const fs::path& file) {
  const std::string bytes = ReadFileBytes(file);
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    // Without the casts to unsigned char, a byte from 0x80 up could be negative, and its sign bits
    // would spoil the other half of the unit.
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return platform::Utf16ToUtf8(units);
}

// Runs the victim in the mode; its exit code (128 + the signal that ended it).
int Crash(const std::string& mode) {
  auto victim = ChildProcess::Start({(BinDir() / "velmar_crash_victim").string(), mode},
                                    {platform::sys::ChildOutput::Pipe, platform::sys::ChildInput::Null, {}});
  // EXPECT, as gtest's ASSERT needs a function that returns void; the -1 below then matches no
  // code a test expects.
  EXPECT_TRUE(victim) << victim.error().text;
  if (!victim) return -1;
  std::string output;
  // The pipe is emptied before the wait, because a victim that filled it would block in its write
  // and not end.
  while (victim->ReadOutput(output, kCrashLimitMs) == ChildProcess::ReadStatus::Data) {
  }
  EXPECT_EQ(victim->Wait(kCrashLimitMs), WAIT_OBJECT_0) << output;
  return victim->ExitCode().value_or(-1);
}

// The lines of the report's stack part.
int StackFrames(const std::string& report) {
  const std::size_t start = report.find("Stack Dump:");
  if (start == std::string::npos) return 0;
  int lines = 0;
  // Counts line ends up to the end of the report, so text after the stack would count too. A
  // title, a column header and 16 frames give 18, and 18 - 2 is 16.
  for (std::size_t at = report.find("\r\n", start); at != std::string::npos; at = report.find("\r\n", at + 2)) ++lines;
  return lines - 2;  // the title's and the column header's line ends
}

TEST(CrashHandler, ACrashLeavesADumpThatLldbReadsAndAReport) {
  // SIGSEGV is 11 on Linux, so the code wanted here is 139.
  ASSERT_EQ(Crash("segv"), 128 + SIGSEGV) << "the process did not end by its signal";
  const fs::path dump = ErrorFolder() / "velmar_crash_victim_crash.dmp";
  const fs::path log = ErrorFolder() / "velmar_crash_victim_crash.log";
  ASSERT_TRUE(fs::exists(dump));
  ASSERT_TRUE(fs::exists(log));

  const std::string report = ReadReport(log);
  EXPECT_NE(report.find("Exception Type: 0xC0000005 ACCESS_VIOLATION"), std::string::npos) << report;
  EXPECT_NE(report.find("   Exception: ACCESS_VIOLATION"), std::string::npos) << report;
  EXPECT_NE(report.find(" CrashInNamedFunction+"), std::string::npos) << report;
  EXPECT_NE(report.find("velmar_crash_victim"), std::string::npos) << "module list: " << report;

  // With --batch lldb quits after its commands, which lets the read loop below come to an end.
  auto lldb = ChildProcess::Start({"lldb", "--batch", "-c", dump.string(), "-o", "thread backtrace all"},
                                  {platform::sys::ChildOutput::Pipe, platform::sys::ChildInput::Null, {}});
  ASSERT_TRUE(lldb) << lldb.error().text;
  std::string output;
  while (lldb->ReadOutput(output, kCrashLimitMs) == ChildProcess::ReadStatus::Data) {
  }
  ASSERT_EQ(lldb->Wait(kCrashLimitMs), WAIT_OBJECT_0);
  EXPECT_NE(output.find("CrashInNamedFunction"), std::string::npos) << output;
  EXPECT_NE(output.find("SIGSEGV"), std::string::npos) << output;
  // lldb numbers threads from 1, so #5 shows up only if the dump holds the main thread and all
  // four workers.
  EXPECT_NE(output.find("thread #5"), std::string::npos) << "the four other threads: " << output;
  EXPECT_NE(output.find("WaitingWorker"), std::string::npos) << output;
}

TEST(CrashHandler, ADeepStackShowsSixteenFramesAndASecondCrashOverwrites) {
  ASSERT_EQ(Crash("segv"), 128 + SIGSEGV);
  // RecurseThenCrash is entered 41 times (depth 40 down to 0), well past the 16 frames wanted
  // below. The "segv" run never calls it, so its name in the report proves that the second crash
  // replaced the first one's file.
  ASSERT_EQ(Crash("recurse"), 128 + SIGSEGV);
  const std::string report = ReadReport(ErrorFolder() / "velmar_crash_victim_crash.log");
  EXPECT_EQ(StackFrames(report), 16) << report;
  EXPECT_NE(report.find("RecurseThenCrash+"), std::string::npos) << report;
}

TEST(CrashReport, SignalsAreNamedByTheirCause) {
  struct Case {
    const char* name;
    int signal, code;
    std::uint64_t fault, sp;
    bool mapped;
    std::uint32_t wantCode;
    const char* wantName;
  };
  // In the stack guard row the fault lies 8 bytes below the stack pointer (0x7ffe0000 -
  // 0x7ffdfff8), and that nearness sets it apart from the null pointer row, which has the same
  // signal and code. Rows such as kill and abort want the signal's own number and name back.
  const Case kCases[] = {
      {"null pointer", SIGSEGV, SEGV_MAPERR, 0, 0x7ffe0000, false, 0xC0000005, "ACCESS_VIOLATION"},
      {"write to read-only memory", SIGSEGV, SEGV_ACCERR, 0x400000, 0x7ffe0000, true, 0xC0000005, "ACCESS_VIOLATION"},
      {"stack guard", SIGSEGV, SEGV_MAPERR, 0x7ffdfff8, 0x7ffe0000, false, 0xC00000FD, "STACK_OVERFLOW"},
      {"sent by kill", SIGSEGV, SI_USER, 0, 0x7ffe0000, false, SIGSEGV, "SIGSEGV"},
      {"integer division", SIGFPE, FPE_INTDIV, 0, 0, false, 0xC0000094, "INT_DIVIDE_BY_ZERO"},
      {"integer overflow", SIGFPE, FPE_INTOVF, 0, 0, false, 0xC0000095, "INT_OVERFLOW"},
      {"float division", SIGFPE, FPE_FLTDIV, 0, 0, false, 0xC000008E, "FLT_DIVIDE_BY_ZERO"},
      {"float invalid", SIGFPE, FPE_FLTINV, 0, 0, false, 0xC0000090, "FLT_INVALID_OPERATION"},
      {"float underflow", SIGFPE, FPE_FLTUND, 0, 0, false, 0xC0000093, "FLT_UNDERFLOW"},
      {"illegal opcode", SIGILL, ILL_ILLOPC, 0, 0, false, 0xC000001D, "ILLEGAL_INSTRUCTION"},
      {"privileged opcode", SIGILL, ILL_PRVOPC, 0, 0, false, 0xC0000096, "PRIV_INSTRUCTION"},
      {"misaligned", SIGBUS, BUS_ADRALN, 0, 0, false, 0x80000002, "DATATYPE_MISALIGNMENT"},
      {"other bus error", SIGBUS, BUS_ADRERR, 0, 0, false, SIGBUS, "SIGBUS"},
      {"breakpoint", SIGTRAP, TRAP_BRKPT, 0, 0, false, 0x80000003, "BREAKPOINT"},
      {"single step", SIGTRAP, TRAP_TRACE, 0, 0, false, 0x80000004, "SINGLE_STEP"},
      {"abort", SIGABRT, SI_TKILL, 0, 0, false, SIGABRT, "SIGABRT"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const crashdump::ExceptionName name = crashdump::NameException(c.signal, c.code, c.fault, c.sp, c.mapped);
    EXPECT_EQ(name.code, c.wantCode);
    EXPECT_EQ(name.name, c.wantName);
  }
}

}  // namespace
