/*
 * Builds the minidump front to back in one descriptor while the facts are still being gathered,
 * and writes the header and stream directory last, into room reserved at offset 0. WriteMinidump
 * first fills the static tables of threads and modules, then copies each thread's context, stack
 * and code. The file offsets this yields go into the lists that follow, so data must be appended
 * before the list that points at it. The tables and scratch buffers are file-wide statics without
 * locks, so one dump runs at a time on one thread, and no helper may keep data in a shared buffer
 * across a call that refills it.
 */
#include "crashdump/MinidumpWriter.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "crashdump/MinidumpFormat.h"

namespace crashdump {
namespace {

constexpr int kMaxThreads = 256;
constexpr int kMaxModules = 512;
// Two ranges per thread, its stack and the code around its instruction pointer, so a full thread
// table still fits.
constexpr int kMaxMemory = kMaxThreads * 2;
// Must match the number of directory entries WriteMinidump fills: it sizes both the directory
// array and the room reserved at the front of the file.
constexpr int kStreams = 7;

// ---- small async-signal-safe helpers ----

// "/proc/<pid>/<leaf>" into out.
void ProcPath(char* out, std::size_t size, pid_t pid, const char* leaf) {
  // The digits come out lowest first and are put back in reverse: pid 407 is stored as 7, 0, 4 and
  // printed as "407". The do loop gives 0 one digit.
  char digits[16];
  int n = 0;
  unsigned value = static_cast<unsigned>(pid);
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  std::size_t pos = 0;
  auto put = [&](char c) {
    // Keeps one byte free for the NUL, so a path that is too long is cut and still terminated.
    if (pos + 1 < size) out[pos++] = c;
  };
  for (const char* p = "/proc/"; *p; ++p) put(*p);
  while (n) put(digits[--n]);
  put('/');
  for (const char* p = leaf; *p; ++p) put(*p);
  out[pos] = '\0';
}

// Monotonic, so a change of the wall clock during the dump does not move the deadline.
std::uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

// Reads memory of the crashed process; false where it is not mapped or may not be read.
bool ReadMemory(pid_t pid, std::uint64_t address, void* out, std::size_t size) {
  iovec local{out, size};
  iovec remote{reinterpret_cast<void*>(address), size};
  // A partial transfer counts as failure, so a true result means the whole range was filled.
  // Callers that can live with less must ask again with a smaller size.
  if (process_vm_readv(pid, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size)) return true;
  // Refused (no tracing allowed): this helper is a copy of the process made at the crash.
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

// The output file, written front to back; the header and directory go in last at offset 0.
struct Output {
  // The caller owns the descriptor; it is not closed here. It must be seekable, because pwrite
  // addresses the file by offset.
  int fd = -1;
  std::uint32_t offset = 0;
  bool ok = true;

  // Returns the offset where the data starts, which callers store as its RVA. A short write is
  // continued from where it stopped. After a failed write the offset still moves on by the full
  // size and ok stays false, which becomes the result of WriteMinidump.
  std::uint32_t Append(const void* data, std::size_t size) {
    const std::uint32_t at = offset;
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
      if (n <= 0) {
        ok = false;
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    offset += static_cast<std::uint32_t>(size);
    return at;
  }
  // Pads with zeros to a multiple of 16: at offset 116 it adds 12 bytes and the next record starts
  // at 128.
  void Align() {
    static const char zeros[16] = {};
    if (offset % 16) Append(zeros, 16 - offset % 16);
  }
};

// ---- the process's threads, memory and modules ----

struct ThreadRecord {
  pid_t tid;
  ContextAmd64 context;
  bool haveContext;
};

// A range already copied into the file: its address in the process, its length and where its bytes
// lie in the file.
struct MemoryRecord {
  std::uint64_t start;
  std::uint32_t size;
  std::uint32_t rva;
};

// One parsed line of the maps text; end is exclusive, and path is empty for an anonymous mapping.
struct Mapping {
  std::uint64_t start, end, offset;
  char perms[5];
  char path[512];
};

// The address range from a module's first mapping to the end of its last one, gaps included.
struct ModuleRecord {
  std::uint64_t base, end;
  char path[512];
};

// Static because the helper may not allocate, and large enough to strain a signal or thread stack.
// The counts tell how much of each table is valid and are reset for each dump.
ThreadRecord g_threads[kMaxThreads];
int g_threadCount = 0;
MemoryRecord g_memory[kMaxMemory];
int g_memoryCount = 0;
ModuleRecord g_modules[kMaxModules];
int g_moduleCount = 0;
char g_buffer[kMaxStackBytes];
// Shared by ForEachMapping and AppendProcFile, so a visitor of the former must not call either of
// them.
char g_fileChunk[65536];

// Converts the registers the kernel saved for the signal. They describe the point of the crash,
// whereas tracing the thread now would show it inside its handler. DS and ES are not in this
// record and stay zero.
void ContextFromUcontext(const ucontext_t& uc, ContextAmd64& c) {
  std::memset(&c, 0, sizeof c);
  const greg_t* g = uc.uc_mcontext.gregs;
  c.contextFlags = kContextAmd64Full;
  c.rax = g[REG_RAX], c.rbx = g[REG_RBX], c.rcx = g[REG_RCX], c.rdx = g[REG_RDX];
  c.rsi = g[REG_RSI], c.rdi = g[REG_RDI], c.rbp = g[REG_RBP], c.rsp = g[REG_RSP];
  c.r8 = g[REG_R8], c.r9 = g[REG_R9], c.r10 = g[REG_R10], c.r11 = g[REG_R11];
  c.r12 = g[REG_R12], c.r13 = g[REG_R13], c.r14 = g[REG_R14], c.r15 = g[REG_R15];
  c.rip = g[REG_RIP];
  c.eFlags = static_cast<std::uint32_t>(g[REG_EFL]);
  // One 64-bit slot packs the selectors in 16-bit fields, lowest first: CS, GS, FS. Note that GS
  // comes before FS.
  const std::uint64_t csgsfs = static_cast<std::uint64_t>(g[REG_CSGSFS]);
  c.segCs = static_cast<std::uint16_t>(csgsfs & 0xFFFF);
  c.segGs = static_cast<std::uint16_t>((csgsfs >> 16) & 0xFFFF);
  c.segFs = static_cast<std::uint16_t>((csgsfs >> 32) & 0xFFFF);
  c.segSs = 0x2B;  // the user data segment of x86-64 Linux
  // The floating-point state is reached through a pointer into the crashed process's memory. It
  // can be followed directly because the helper is a forked copy with the same addresses.
  if (uc.uc_mcontext.fpregs) {
    std::memcpy(c.fltSave, uc.uc_mcontext.fpregs, sizeof c.fltSave);
    c.mxCsr = uc.uc_mcontext.fpregs->mxcsr;
  }
}

// The same conversion for a thread stopped by ptrace. A null fp leaves the floating-point area and
// mxCsr zero, while the general registers are still usable.
void ContextFromPtrace(const user_regs_struct& r, const user_fpregs_struct* fp, ContextAmd64& c) {
  std::memset(&c, 0, sizeof c);
  c.contextFlags = kContextAmd64Full;
  c.rax = r.rax, c.rbx = r.rbx, c.rcx = r.rcx, c.rdx = r.rdx;
  c.rsi = r.rsi, c.rdi = r.rdi, c.rbp = r.rbp, c.rsp = r.rsp;
  c.r8 = r.r8, c.r9 = r.r9, c.r10 = r.r10, c.r11 = r.r11;
  c.r12 = r.r12, c.r13 = r.r13, c.r14 = r.r14, c.r15 = r.r15;
  c.rip = r.rip;
  c.eFlags = static_cast<std::uint32_t>(r.eflags);
  c.segCs = static_cast<std::uint16_t>(r.cs), c.segSs = static_cast<std::uint16_t>(r.ss);
  c.segDs = static_cast<std::uint16_t>(r.ds), c.segEs = static_cast<std::uint16_t>(r.es);
  c.segFs = static_cast<std::uint16_t>(r.fs), c.segGs = static_cast<std::uint16_t>(r.gs);
  if (fp) {
    std::memcpy(c.fltSave, fp, sizeof c.fltSave);
    c.mxCsr = fp->mxcsr;
  }
}

// Seizes one thread and takes its registers; the thread runs on once detached.
bool SeizeThread(pid_t tid, ContextAmd64& context) {
  // Seizing attaches without stopping the thread or sending it a SIGSTOP, so the stop has to be
  // asked for separately below.
  if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) return false;
  bool ok = false;
  if (ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) == 0) {
    int status = 0;
    // Registers can be read only once the thread has really stopped. __WALL is needed to wait for
    // threads made by clone, which a plain waitpid may pass over.
    if (waitpid(tid, &status, __WALL) == tid) {
      user_regs_struct regs{};
      user_fpregs_struct fp{};
      if (ptrace(PTRACE_GETREGS, tid, nullptr, &regs) == 0) {
        const bool haveFp = ptrace(PTRACE_GETFPREGS, tid, nullptr, &fp) == 0;
        ContextFromPtrace(regs, haveFp ? &fp : nullptr, context);
        ok = true;
      }
    }
  }
  ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
  return ok;
}

// Every thread of the process: the crashing one first, with the registers of its signal.
void CollectThreads(const CrashInfo& info, unsigned limitMs) {
  // The crashing thread must stay at index 0: WriteMinidump takes the context for the exception
  // stream from there. info.context must not be null. If the task folder cannot be opened, this
  // one record is the whole list.
  g_threadCount = 0;
  ThreadRecord& crashing = g_threads[g_threadCount++];
  crashing.tid = info.crashTid;
  ContextFromUcontext(*info.context, crashing.context);
  crashing.haveContext = true;

  char path[64];
  ProcPath(path, sizeof path, info.pid, "task");
  const int dir = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const std::uint64_t deadline = NowMs() + limitMs;
  bool refused = false;
  alignas(8) char entries[4096];
  for (;;) {
    const long n = syscall(SYS_getdents64, dir, entries, sizeof entries);
    if (n <= 0) break;
    for (long pos = 0; pos < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + pos);
      // Records vary in length, so the step to the next one is taken before the checks below,
      // which may continue.
      pos += entry->d_reclen;
      pid_t tid = 0;
      // Filters out "." and "..": only names made of digits are thread ids.
      bool number = entry->d_name[0] != '\0';
      for (const char* p = entry->d_name; *p; ++p) {
        if (*p < '0' || *p > '9') number = false;
        else tid = tid * 10 + (*p - '0');
      }
      if (!number || tid == info.crashTid || g_threadCount >= kMaxThreads) continue;
      // Once tracing is refused or the time is up, the crashing thread stands alone.
      if (refused || NowMs() > deadline) continue;
      ThreadRecord& record = g_threads[g_threadCount];
      record.tid = tid;
      record.haveContext = SeizeThread(tid, record.context);
      if (!record.haveContext) {
        // One thread whose registers cannot be had stops further attempts. The threads already
        // collected stay in the list.
        refused = true;
        continue;
      }
      // The slot is claimed only after success; a failed attempt leaves it outside the count.
      ++g_threadCount;
    }
  }
  close(dir);
}

// Parses the next line of a /proc/<pid>/maps text; false at the end.
bool ParseMapsLine(const char* line, Mapping& m) {
  // Reads lowercase hex digits and leaves p on the first other character, which the caller then
  // checks as the separator.
  auto hex = [](const char*& p) {
    std::uint64_t value = 0;
    for (;; ++p) {
      const char c = *p;
      if (c >= '0' && c <= '9') value = value * 16 + static_cast<std::uint64_t>(c - '0');
      else if (c >= 'a' && c <= 'f') value = value * 16 + static_cast<std::uint64_t>(c - 'a' + 10);
      else break;
    }
    return value;
  };
  const char* p = line;
  m.start = hex(p);
  // False means the line lacks an expected separator; ForEachMapping then skips that line and goes
  // on. As an example, "7f00-7f80 r-xp 1000 08:01 42 /lib/a.so" gives start 0x7f00, end 0x7f80,
  // offset 0x1000 and path "/lib/a.so".
  if (*p++ != '-') return false;
  m.end = hex(p);
  if (*p++ != ' ') return false;
  for (int i = 0; i < 4 && *p; ++i) m.perms[i] = *p++;
  m.perms[4] = '\0';
  if (*p++ != ' ') return false;
  m.offset = hex(p);
  // The device and the inode, each followed by blanks.
  for (int field = 0; field < 2; ++field) {
    while (*p == ' ') ++p;
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  // The path runs to the end of the line, so blanks inside it are kept. It is cut at 511
  // characters.
  std::size_t n = 0;
  while (p[n] && p[n] != '\n' && n + 1 < sizeof m.path) {
    m.path[n] = p[n];
    ++n;
  }
  m.path[n] = '\0';
  return true;
}

// Calls visit for each line of /proc/<pid>/maps.
template <typename Visit>
void ForEachMapping(pid_t pid, Visit visit) {
  char path[64];
  ProcPath(path, sizeof path, pid, "maps");
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  // A line may straddle two reads, so it is gathered here and parsed when its newline arrives.
  // Characters beyond 1023 are dropped, and the next line starts afresh.
  static char line[1024];
  std::size_t used = 0;
  for (;;) {
    const ssize_t n = read(fd, g_fileChunk, sizeof g_fileChunk);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = g_fileChunk[i];
      if (c == '\n') {
        line[used] = '\0';
        Mapping m{};
        if (ParseMapsLine(line, m)) visit(m);
        used = 0;
      } else if (used + 1 < sizeof line) {
        line[used++] = c;
      }
    }
  }
  close(fd);
}

// File-backed mappings grouped into modules: a module starts at the mapping of file offset 0
// and ends with the last mapping of the same file after it.
void CollectModules(pid_t pid) {
  g_moduleCount = 0;
  ForEachMapping(pid, [](const Mapping& m) {
    // Skips anonymous memory and names such as "[stack]". Because it returns before the comparison
    // below, an anonymous mapping between two parts of a library does not split the module.
    if (m.path[0] != '/') return;
    if (g_moduleCount > 0) {
      ModuleRecord& last = g_modules[g_moduleCount - 1];
      // For a library mapped at offsets 0, 0x1000 and 0x3000, the first mapping opens the module
      // and the other two move its end. A second mapping at offset 0 opens a new module even when
      // the path is the same.
      if (std::strcmp(last.path, m.path) == 0 && m.offset != 0) {
        last.end = m.end;
        return;
      }
    }
    // A mapped data file starting at offset 0 is listed as a module too; it gets no build id,
    // since ReadBuildId finds no ELF header in it.
    if (m.offset != 0 || g_moduleCount >= kMaxModules) return;
    ModuleRecord& module = g_modules[g_moduleCount++];
    module.base = m.start;
    module.end = m.end;
    std::memcpy(module.path, m.path, sizeof module.path);
  });
}

// The end of the mapping that holds address; 0 when none does.
std::uint64_t MappingEnd(pid_t pid, std::uint64_t address) {
  std::uint64_t end = 0;
  ForEachMapping(pid, [&](const Mapping& m) {
    if (address >= m.start && address < m.end) end = m.end;
  });
  return end;
}

// Copies [start, start + size) of the process into the file and lists it; 0 when unreadable.
std::uint32_t AddMemory(Output& out, pid_t pid, std::uint64_t start, std::uint64_t size) {
  // Cuts at the high end. For a stack, which grows downwards, that keeps the newest frames next to
  // the stack pointer.
  if (size > sizeof g_buffer) size = sizeof g_buffer;
  // Shrink from the end until a readable piece remains (a stack may end in a guard page).
  while (size > 0 && !ReadMemory(pid, start, g_buffer, size)) size = size > 4096 ? size - 4096 : 0;
  // Zero can serve as the failure value because offset 0 belongs to the header, so no memory range
  // is ever placed there.
  if (size == 0 || g_memoryCount >= kMaxMemory) return 0;
  MemoryRecord& record = g_memory[g_memoryCount++];
  record.start = start;
  record.size = static_cast<std::uint32_t>(size);
  record.rva = out.Append(g_buffer, size);
  return record.rva;
}

// The GNU build id of the module loaded at base, read from its notes in memory.
std::size_t ReadBuildId(pid_t pid, std::uint64_t base, std::uint8_t* id, std::size_t capacity) {
  Elf64_Ehdr header{};
  if (!ReadMemory(pid, base, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) return 0;
  // The bias is what must be added to an address in the ELF headers to get the address in memory.
  // A library linked at 0 has bias equal to base; a program linked at 0x400000 and loaded there
  // has bias 0.
  std::uint64_t bias = base;
  Elf64_Phdr phdrs[32];
  const int count = header.e_phnum < 32 ? header.e_phnum : 32;
  if (!ReadMemory(pid, base + header.e_phoff, phdrs, sizeof(Elf64_Phdr) * count)) return 0;
  for (int i = 0; i < count; ++i) {
    if (phdrs[i].p_type == PT_LOAD && phdrs[i].p_offset == 0) {
      bias = base - phdrs[i].p_vaddr;
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (phdrs[i].p_type != PT_NOTE) continue;
    // Only the first 4096 bytes of a note segment are searched, the size of the static buffer.
    std::uint64_t size = phdrs[i].p_memsz < 4096 ? phdrs[i].p_memsz : 4096;
    static std::uint8_t notes[4096];
    if (!ReadMemory(pid, bias + phdrs[i].p_vaddr, notes, size)) continue;
    for (std::uint64_t pos = 0; pos + sizeof(Elf64_Nhdr) <= size;) {
      Elf64_Nhdr note;
      std::memcpy(&note, notes + pos, sizeof note);
      const std::uint64_t nameAt = pos + sizeof note;
      // Name and descriptor are each padded to 4 bytes. For a build id note at position 0 the name
      // starts at 12, the descriptor at 16, and a 20-byte id ends at 36.
      const std::uint64_t descAt = nameAt + ((note.n_namesz + 3) & ~3u);
      // The lengths come from the process's memory, so a note that would run past the bytes read
      // ends the search of this segment.
      if (descAt + note.n_descsz > size) break;
      if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(notes + nameAt, "GNU", 4) == 0) {
        const std::size_t n = note.n_descsz < capacity ? note.n_descsz : capacity;
        std::memcpy(id, notes + descAt, n);
        return n;
      }
      pos = descAt + ((note.n_descsz + 3) & ~3u);
    }
  }
  return 0;
}

// A minidump string: its byte length, then UTF-16 (decoded from UTF-8) and a NUL.
std::uint32_t AppendString(Output& out, const char* text) {
  static std::uint16_t units[1024];
  std::size_t n = 0;
  // Stops while two units and the final NUL still fit, since one character may need a surrogate
  // pair. Longer text is cut.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n + 2 < 1024;) {
    std::uint32_t cp = *p++;
    // The lead byte tells how many continuation bytes follow, and the mask then removes its length
    // bits: 0xC3 has one follower and keeps 0x03, so 0xC3 0xA9 becomes 0xE9.
    int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (more) cp &= (0x3F >> more);
    while (more-- > 0 && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
    if (cp >= 0x10000) {
      // Beyond 0xFFFF UTF-16 needs two units: 0x1F600 less 0x10000 is 0xF600, giving 0xD83D and
      // 0xDE00.
      cp -= 0x10000;
      units[n++] = static_cast<std::uint16_t>(0xD800 + (cp >> 10));
      units[n++] = static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      units[n++] = static_cast<std::uint16_t>(cp);
    }
  }
  const std::uint32_t bytes = static_cast<std::uint32_t>(n * 2);
  units[n] = 0;
  out.Align();
  const std::uint32_t rva = out.Append(&bytes, sizeof bytes);
  // The stored length leaves out the NUL, but the NUL is written as well, hence two bytes more.
  out.Append(units, bytes + 2);
  return rva;
}

// A whole /proc file of the process, as a stream.
MinidumpLocation AppendProcFile(Output& out, pid_t pid, const char* leaf) {
  char path[64];
  ProcPath(path, sizeof path, pid, leaf);
  // The location is noted before reading and the size added up as data arrives, because /proc
  // files do not report their length beforehand. A file that cannot be opened gives an empty
  // stream.
  MinidumpLocation location{0, out.offset};
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return location;
  for (;;) {
    const ssize_t n = read(fd, g_fileChunk, sizeof g_fileChunk);
    if (n <= 0) break;
    out.Append(g_fileChunk, static_cast<std::size_t>(n));
    location.dataSize += static_cast<std::uint32_t>(n);
  }
  close(fd);
  return location;
}

}  // namespace

bool WriteMinidump(int fd, const CrashInfo& info, unsigned limitMs) {
  Output out;
  out.fd = fd;
  // Leaves room for the header and directory: 32 + 7 * 12 = 116 bytes, so data starts at 116.
  out.offset = sizeof(MinidumpHeader) + kStreams * sizeof(MinidumpDirectory);
  MinidumpDirectory directory[kStreams] = {};
  int streams = 0;
  g_memoryCount = 0;

  CollectThreads(info, limitMs);
  CollectModules(info.pid);

  // Per thread: its context, its stack from below the red zone, and the code around its
  // instruction pointer.
  static MinidumpThread threads[kMaxThreads];
  std::uint32_t crashContextRva = 0;
  for (int i = 0; i < g_threadCount; ++i) {
    const ThreadRecord& record = g_threads[i];
    MinidumpThread& thread = threads[i];
    std::memset(&thread, 0, sizeof thread);
    thread.threadId = static_cast<std::uint32_t>(record.tid);
    out.Align();
    thread.threadContext = {sizeof(ContextAmd64), out.Append(&record.context, sizeof record.context)};
    if (i == 0) crashContextRva = thread.threadContext.rva;
    // The x86-64 ABI lets a function use 128 bytes below its stack pointer without moving it, so
    // locals may lie there. The comparison keeps a tiny stack pointer from wrapping around.
    const std::uint64_t sp = record.context.rsp > kRedZoneBytes ? record.context.rsp - kRedZoneBytes : 0;
    // Looked up with the stack pointer itself. When it lies in no mapping, end is 0 and the thread
    // is listed without a stack.
    const std::uint64_t end = MappingEnd(info.pid, record.context.rsp);
    if (end > sp) {
      const int before = g_memoryCount;
      if (AddMemory(out, info.pid, sp, end - sp) && g_memoryCount > before) {
        // The record AddMemory just added holds the real start and size, which may be smaller than
        // what was asked for.
        const MemoryRecord& stack = g_memory[g_memoryCount - 1];
        thread.stack = {stack.start, {stack.size, stack.rva}};
      }
    }
    const std::uint64_t ip = record.context.rip;
    // Centres the range on the instruction pointer: 128 bytes before it and 128 from it onwards.
    const std::uint64_t from = ip > kCodeBytesAround / 2 ? ip - kCodeBytesAround / 2 : 0;
    (void)AddMemory(out, info.pid, from, kCodeBytesAround);
  }

  out.Align();
  {
    // A list stream is a 4-byte count followed directly by its entries, so its size is 4 plus the
    // entries. Nothing may be appended between the two writes.
    const std::uint32_t count = static_cast<std::uint32_t>(g_threadCount);
    const std::uint32_t rva = out.Append(&count, 4);
    out.Append(threads, sizeof(MinidumpThread) * count);
    directory[streams++] = {kThreadListStream, {4 + static_cast<std::uint32_t>(sizeof(MinidumpThread)) * count, rva}};
  }

  // Modules: names and build ids first, then the list.
  static MinidumpModule modules[kMaxModules];
  for (int i = 0; i < g_moduleCount; ++i) {
    MinidumpModule& module = modules[i];
    std::memset(&module, 0, sizeof module);
    module.baseOfImage = g_modules[i].base;
    module.sizeOfImage = static_cast<std::uint32_t>(g_modules[i].end - g_modules[i].base);
    module.moduleNameRva = AppendString(out, g_modules[i].path);
    // The signature, then up to 64 bytes of build id. A 20-byte id gives a record of 24 bytes;
    // without an id the location stays zero.
    std::uint8_t record[4 + 64];
    const std::uint32_t signature = kCvElfBuildIdSignature;
    std::memcpy(record, &signature, 4);
    const std::size_t idSize = ReadBuildId(info.pid, g_modules[i].base, record + 4, 64);
    if (idSize > 0) {
      out.Align();
      module.cvRecord = {static_cast<std::uint32_t>(4 + idSize), out.Append(record, 4 + idSize)};
    }
  }
  out.Align();
  {
    const std::uint32_t count = static_cast<std::uint32_t>(g_moduleCount);
    const std::uint32_t rva = out.Append(&count, 4);
    out.Append(modules, sizeof(MinidumpModule) * count);
    directory[streams++] = {kModuleListStream, {4 + static_cast<std::uint32_t>(sizeof(MinidumpModule)) * count, rva}};
  }

  out.Align();
  {
    // Written after the thread loop, which adds the ranges. The stacks are thus reachable both
    // from here and from their threads, with one copy of the bytes.
    static MinidumpMemoryDescriptor descriptors[kMaxMemory];
    for (int i = 0; i < g_memoryCount; ++i) descriptors[i] = {g_memory[i].start, {g_memory[i].size, g_memory[i].rva}};
    const std::uint32_t count = static_cast<std::uint32_t>(g_memoryCount);
    const std::uint32_t rva = out.Append(&count, 4);
    out.Append(descriptors, sizeof(MinidumpMemoryDescriptor) * count);
    directory[streams++] = {kMemoryListStream, {4 + static_cast<std::uint32_t>(sizeof(MinidumpMemoryDescriptor)) * count, rva}};
  }

  {
    MinidumpExceptionStream exception{};
    exception.threadId = static_cast<std::uint32_t>(info.crashTid);
    exception.exceptionRecord.exceptionCode = static_cast<std::uint32_t>(info.signal);
    exception.exceptionRecord.exceptionFlags = static_cast<std::uint32_t>(info.code);
    exception.exceptionRecord.exceptionAddress = info.faultAddress;
    // Points at the context already written for the first thread instead of storing it twice.
    exception.threadContext = {sizeof(ContextAmd64), crashContextRva};
    out.Align();
    directory[streams++] = {kExceptionStream, {sizeof exception, out.Append(&exception, sizeof exception)}};
  }

  {
    MinidumpSystemInfo system{};
    system.processorArchitecture = kProcessorArchitectureAmd64;
    // The processors this process may run on: a plain system call, unlike sysconf.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int processors = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
    // The field has 8 bits, so larger counts are held at 255; 0 stands for a failed query.
    system.numberOfProcessors = static_cast<std::uint8_t>(processors > 255 ? 255 : processors);
    system.platformId = kPlatformLinux;
    utsname name{};
    char version[512] = "Linux";
    if (uname(&name) == 0) {
      std::size_t pos = 0;
      const char* parts[] = {name.sysname, " ", name.release, " ", name.version, " ", name.machine};
      // Joins system name, release, version and machine with blanks, cut to fit the buffer. If
      // uname fails, the text stays "Linux".
      for (const char* part : parts) {
        for (const char* p = part; *p && pos + 1 < sizeof version; ++p) version[pos++] = *p;
      }
      version[pos] = '\0';
    }
    system.csdVersionRva = AppendString(out, version);
    out.Align();
    directory[streams++] = {kSystemInfoStream, {sizeof system, out.Append(&system, sizeof system)}};
  }

  directory[streams++] = {kLinuxMapsStream, AppendProcFile(out, info.pid, "maps")};
  directory[streams++] = {kLinuxProcStatusStream, AppendProcFile(out, info.pid, "status")};

  MinidumpHeader header{};
  header.signature = kMinidumpSignature;
  header.version = kMinidumpVersion;
  header.numberOfStreams = static_cast<std::uint32_t>(streams);
  header.streamDirectoryRva = sizeof header;
  header.timeDateStamp = static_cast<std::uint32_t>(time(nullptr));
  // Going back to the start must be the last step: the end position is lost here, and a later
  // Append would overwrite the first data. Header and directory exactly fill the 116 bytes
  // reserved. A dump broken off earlier therefore has no signature at its front.
  out.offset = 0;
  out.Append(&header, sizeof header);
  out.Append(directory, sizeof(MinidumpDirectory) * kStreams);
  return out.ok;
}

}  // namespace crashdump
