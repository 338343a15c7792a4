#include "crashdump/report/CrashReport.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <signal.h>
#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "crashdump/report/MinidumpReader.h"
#include "platform/base/Utf.h"

namespace crashdump {
namespace {

// Each piece of the report is cut at 259 characters, as the report always was.
constexpr std::size_t kPieceChars = 259;

void AppendPiece(std::string& report, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendPiece(std::string& report, const char* format, ...) {
  char piece[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  std::u16string units = platform::Utf8ToUtf16(piece);
  if (units.size() > kPieceChars) units.resize(kPieceChars);
  report += platform::Utf16ToUtf8(units);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "UNKNOWN";
  }
}

std::string Demangled(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

struct Frame {
  std::uint64_t pc = 0;
  std::uint64_t sp = 0;
};

// ---- the unwinder over the dump ----

struct UnwindState {
  const MinidumpReader* dump;
  const DumpThread* thread;
  std::vector<Frame>* frames;
};

pid_t NextThread(Dwfl*, void* dwflArg, void** threadArg) {
  if (*threadArg) return 0;
  auto* state = static_cast<UnwindState*>(dwflArg);
  *threadArg = state;
  return static_cast<pid_t>(state->thread->id);
}

bool MemoryRead(Dwfl*, Dwarf_Addr address, Dwarf_Word* result, void* dwflArg) {
  return static_cast<UnwindState*>(dwflArg)->dump->Read(address, result, sizeof *result);
}

bool SetInitialRegisters(Dwfl_Thread* thread, void* threadArg) {
  const ContextAmd64& c = static_cast<UnwindState*>(threadArg)->thread->context;
  // The DWARF register numbers of x86-64: rax rdx rcx rbx rsi rdi rbp rsp r8..r15 rip.
  const Dwarf_Word registers[17] = {c.rax, c.rdx, c.rcx, c.rbx, c.rsi, c.rdi, c.rbp, c.rsp, c.r8,
                                    c.r9,  c.r10, c.r11, c.r12, c.r13, c.r14, c.r15, c.rip};
  return dwfl_thread_state_registers(thread, 0, 17, registers);
}

int OnFrame(Dwfl_Frame* frame, void* arg) {
  auto* state = static_cast<UnwindState*>(arg);
  Dwarf_Addr pc = 0;
  bool activation = false;
  if (!dwfl_frame_pc(frame, &pc, &activation)) return DWARF_CB_ABORT;
  Frame out;
  out.pc = pc;
  Dwarf_Word sp = 0;
  if (dwfl_frame_reg(frame, 7, &sp) == 0) out.sp = sp;
  state->frames->push_back(out);
  return state->frames->size() >= kMaxReportFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

// Frames by the frame-pointer chain, where the call-frame information fails.
std::vector<Frame> WalkFramePointers(const MinidumpReader& dump, const ContextAmd64& context) {
  std::vector<Frame> frames{{context.rip, context.rsp}};
  std::uint64_t fp = context.rbp;
  while (frames.size() < kMaxReportFrames && fp != 0) {
    std::uint64_t next = 0, ret = 0;
    if (!dump.Read(fp, &next, 8) || !dump.Read(fp + 8, &ret, 8) || ret == 0 || next <= fp) break;
    frames.push_back({ret, fp + 16});
    fp = next;
  }
  return frames;
}

class Symbols {
 public:
  explicit Symbols(const MinidumpReader& dump) {
    static char* debuginfoPath = nullptr;
    static const Dwfl_Callbacks callbacks = {
        dwfl_build_id_find_elf, dwfl_standard_find_debuginfo, dwfl_offline_section_address, &debuginfoPath};
    m_dwfl = dwfl_begin(&callbacks);
    if (!m_dwfl) return;
    dwfl_report_begin(m_dwfl);
    for (const DumpModule& module : dump.Modules()) {
      dwfl_report_elf(m_dwfl, module.path.c_str(), module.path.c_str(), -1, module.base, false);
    }
    dwfl_report_end(m_dwfl, nullptr, nullptr);
  }
  ~Symbols() {
    if (m_dwfl) dwfl_end(m_dwfl);
  }
  Symbols(const Symbols&) = delete;
  Symbols& operator=(const Symbols&) = delete;

  std::vector<Frame> Unwind(const MinidumpReader& dump, const DumpThread& thread) {
    std::vector<Frame> frames;
    if (!m_dwfl) return frames;
    UnwindState state{&dump, &thread, &frames};
    static const Dwfl_Thread_Callbacks callbacks = {NextThread, nullptr, MemoryRead, SetInitialRegisters, nullptr, nullptr};
    if (!dwfl_attach_state(m_dwfl, nullptr, static_cast<pid_t>(thread.id), &callbacks, &state)) return frames;
    dwfl_getthread_frames(m_dwfl, static_cast<pid_t>(thread.id), OnFrame, &state);
    return frames;
  }

  // "name+offset" of the code address; empty when no symbol holds it.
  std::string Name(std::uint64_t address) {
    if (!m_dwfl) return {};
    Dwfl_Module* module = dwfl_addrmodule(m_dwfl, address);
    if (!module) return {};
    GElf_Off offset = 0;
    GElf_Sym symbol;
    const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
    if (!name) return {};
    char text[64];
    std::snprintf(text, sizeof text, "+%lX", static_cast<unsigned long>(offset));
    return Demangled(name) + text;
  }

  // The 1-based load segment of the module's file that holds the address, and the offset in
  // it; {0, 0} outside every one.
  std::pair<unsigned, std::uint64_t> Segment(std::uint64_t address) {
    if (!m_dwfl) return {0, 0};
    Dwfl_Module* module = dwfl_addrmodule(m_dwfl, address);
    GElf_Addr bias = 0;
    Elf* elf = module ? dwfl_module_getelf(module, &bias) : nullptr;
    std::size_t count = 0;
    if (!elf || elf_getphdrnum(elf, &count) != 0) return {0, 0};
    unsigned number = 0;
    for (std::size_t i = 0; i < count; ++i) {
      GElf_Phdr header;
      if (!gelf_getphdr(elf, static_cast<int>(i), &header) || header.p_type != PT_LOAD) continue;
      ++number;
      const std::uint64_t at = address - bias;
      if (at >= header.p_vaddr && at < header.p_vaddr + header.p_memsz) return {number, at - header.p_vaddr};
    }
    return {0, 0};
  }

 private:
  Dwfl* m_dwfl = nullptr;
};

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ExceptionName NameException(int signal, int code, std::uint64_t faultAddress, std::uint64_t stackPointer,
                            bool faultAddressMapped) {
  // A code of 0 or less: the signal was sent by a process, not raised by a fault.
  if (code > 0) {
    switch (signal) {
      case SIGSEGV: {
        // A fault just below the stack pointer, where nothing is mapped: the stack ran out.
        const bool nearStack = faultAddress + 65536 >= stackPointer && faultAddress <= stackPointer + 65536;
        if (nearStack && !faultAddressMapped) return {0xC00000FD, "STACK_OVERFLOW"};
        return {0xC0000005, "ACCESS_VIOLATION"};
      }
      case SIGFPE:
        switch (code) {
          case FPE_INTDIV: return {0xC0000094, "INT_DIVIDE_BY_ZERO"};
          case FPE_INTOVF: return {0xC0000095, "INT_OVERFLOW"};
          case FPE_FLTDIV: return {0xC000008E, "FLT_DIVIDE_BY_ZERO"};
          case FPE_FLTOVF: return {0xC0000091, "FLT_OVERFLOW"};
          case FPE_FLTUND: return {0xC0000093, "FLT_UNDERFLOW"};
          case FPE_FLTRES: return {0xC000008F, "FLT_INEXACT_RESULT"};
          case FPE_FLTINV: return {0xC0000090, "FLT_INVALID_OPERATION"};
          case FPE_FLTSUB: return {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"};
          default: break;
        }
        break;
      case SIGILL:
        if (code == ILL_PRVOPC || code == ILL_PRVREG) return {0xC0000096, "PRIV_INSTRUCTION"};
        return {0xC000001D, "ILLEGAL_INSTRUCTION"};
      case SIGBUS:
        if (code == BUS_ADRALN) return {0x80000002, "DATATYPE_MISALIGNMENT"};
        break;
      case SIGTRAP:
        if (code == TRAP_BRKPT) return {0x80000003, "BREAKPOINT"};
        if (code == TRAP_TRACE) return {0x80000004, "SINGLE_STEP"};
        break;
      default: break;
    }
  }
  return {static_cast<std::uint32_t>(signal), SignalName(signal)};
}

Result<std::string> BuildCrashReport(const std::filesystem::path& dumpFile) {
  Result<MinidumpReader> opened = MinidumpReader::Open(dumpFile);
  if (!opened) return Unexpected{opened.error()};
  const MinidumpReader& dump = *opened;
  const DumpThread* thread = dump.CrashingThread();
  if (!thread) return MakeError(13, "the dump holds no thread");
  const ContextAmd64& c = thread->context;
  const MinidumpException& exception = dump.Exception().exceptionRecord;
  const std::uint64_t fault = exception.exceptionAddress;
  const ExceptionName name = NameException(static_cast<int>(exception.exceptionCode),
                                           static_cast<int>(exception.exceptionFlags), fault, c.rsp, dump.IsMapped(fault));
  Symbols symbols(dump);

  std::string report;
  AppendPiece(report,
              "\r\n******************************************************\r\n   Exception: %s       \r\n"
              "******************************************************\r\n",
              name.name.c_str());
  AppendPiece(report, "Exception Type: 0x%08X %s\r\n", name.code, name.name.c_str());
  const time_t when = dump.Time();
  tm local{};
  localtime_r(&when, &local);
  AppendPiece(report, "Exception Time: %02d/%02d/%04d %02d:%02d:%02d\r\n", local.tm_mon + 1, local.tm_mday,
              local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  // The address of the exception is where the code was when it happened.
  const auto [segment, offset] = symbols.Segment(c.rip);
  const DumpModule* module = dump.ModuleAt(c.rip);
  AppendPiece(report, "Address:        %016lX %02X:%08lX\r\nModule:         %s\r\n", static_cast<unsigned long>(c.rip),
              segment, static_cast<unsigned long>(offset), module ? module->path.c_str() : "");
  AppendPiece(report, "Production ver: %s\r\n", "N/A");

  AppendPiece(report, "\r\nRegister Dump:\r\n");
  const std::pair<const char*, std::uint64_t> registers[] = {
      {"RAX", c.rax}, {"RBX", c.rbx}, {"RCX", c.rcx}, {"RDX", c.rdx}, {"RSI", c.rsi}, {"RDI", c.rdi},
      {"R8", c.r8},   {"R9", c.r9},   {"R10", c.r10}, {"R11", c.r11}, {"R12", c.r12}, {"R13", c.r13},
      {"R14", c.r14}, {"R15", c.r15}};
  for (const auto& [label, value] : registers) {
    AppendPiece(report, "  %-4s    %016lX\r\n", (std::string(label) + ":").c_str(), static_cast<unsigned long>(value));
  }
  AppendPiece(report, "  CS:RIP: %04X:%016lX\r\n", c.segCs, static_cast<unsigned long>(c.rip));
  AppendPiece(report, "  SS:RSP: %04X:%016lX\r\n", c.segSs, static_cast<unsigned long>(c.rsp));
  AppendPiece(report, "  SS:RBP: %04X:%016lX\r\n", c.segSs, static_cast<unsigned long>(c.rbp));
  AppendPiece(report, "  DS:%04X  ES:%04X  FS:%04X  GS:%04X\r\n", c.segDs, c.segEs, c.segFs, c.segGs);
  AppendPiece(report, "  Flags:%08X\r\n", c.eFlags);

  AppendPiece(report, "\r\nBytes at CS:RIP:\r\n  ");
  for (int i = 0; i < 16; ++i) {
    std::uint8_t byte = 0;
    if (dump.Read(c.rip + static_cast<std::uint64_t>(i), &byte, 1)) {
      AppendPiece(report, "%02X ", byte);
    } else {
      AppendPiece(report, "?? ");
    }
  }
  AppendPiece(report, "\r\n");

  AppendPiece(report, "\r\nModule list:\r\n");
  for (const DumpModule& each : dump.Modules()) {
    AppendPiece(report, "  %016lX %s\r\n", static_cast<unsigned long>(each.base), BaseName(each.path).c_str());
  }

  AppendPiece(report, "\r\nStack Dump:\r\n");
  AppendPiece(report, "  Address           Frame             Parm1              Param2             Param3             Param4\r\n");
  std::vector<Frame> frames = symbols.Unwind(dump, *thread);
  if (frames.size() < 2) frames = WalkFramePointers(dump, c);
  if (frames.size() > kMaxReportFrames) frames.resize(kMaxReportFrames);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Frame& frame = frames[i];
    AppendPiece(report, "  %016lX  %016lX", static_cast<unsigned long>(frame.pc), static_cast<unsigned long>(frame.sp));
    std::uint64_t params[4] = {};
    for (int p = 0; p < 4; ++p) dump.Read(frame.sp + 8 * static_cast<std::uint64_t>(p), &params[p], 8);
    AppendPiece(report, " 0x%016lX 0x%016lX 0x%016lX 0x%016lX", static_cast<unsigned long>(params[0]),
                static_cast<unsigned long>(params[1]), static_cast<unsigned long>(params[2]),
                static_cast<unsigned long>(params[3]));
    // A return address points behind its call: the call itself is one byte before.
    const std::uint64_t lookup = i == 0 ? frame.pc : frame.pc - 1;
    const std::string symbol = symbols.Name(lookup);
    if (!symbol.empty()) {
      AppendPiece(report, " %s", symbol.c_str());
    } else {
      const auto [where, at] = symbols.Segment(lookup);
      const DumpModule* owner = dump.ModuleAt(lookup);
      AppendPiece(report, " %04X:%08lX  %s", where, static_cast<unsigned long>(at), owner ? owner->path.c_str() : "");
    }
    AppendPiece(report, "\r\n");
  }
  return report;
}

bool WriteReportFile(const std::filesystem::path& file, const std::string& text) {
  const std::u16string units = platform::Utf8ToUtf16(text);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (const char16_t unit : units) {
    const char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    out.write(bytes, 2);
  }
  return static_cast<bool>(out.flush());
}

}  // namespace crashdump
