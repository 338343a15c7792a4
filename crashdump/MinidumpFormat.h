// The minidump file format as the crash handler writes it and the reporter reads it: the
// layout debuggers read (lldb among them) for a 64-bit x86 Linux process. Little-endian,
// packed, offsets ("RVA") from the start of the file.
#pragma once

#include <cstdint>

namespace crashdump {

#pragma pack(push, 4)

inline constexpr std::uint32_t kMinidumpSignature = 0x504D444D;  // "MDMP"
inline constexpr std::uint32_t kMinidumpVersion = 0xA793;

enum MinidumpStream : std::uint32_t {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  kLinuxProcStatusStream = 0x47670003,
  kLinuxMapsStream = 0x47670009,
};

struct MinidumpLocation {
  std::uint32_t dataSize;
  std::uint32_t rva;
};

struct MinidumpHeader {
  std::uint32_t signature;
  std::uint32_t version;
  std::uint32_t numberOfStreams;
  std::uint32_t streamDirectoryRva;
  std::uint32_t checkSum;
  std::uint32_t timeDateStamp;
  std::uint64_t flags;
};
static_assert(sizeof(MinidumpHeader) == 32);

struct MinidumpDirectory {
  std::uint32_t streamType;
  MinidumpLocation location;
};
static_assert(sizeof(MinidumpDirectory) == 12);

struct MinidumpMemoryDescriptor {
  std::uint64_t startOfMemoryRange;
  MinidumpLocation memory;
};
static_assert(sizeof(MinidumpMemoryDescriptor) == 16);

struct MinidumpThread {
  std::uint32_t threadId;
  std::uint32_t suspendCount;
  std::uint32_t priorityClass;
  std::uint32_t priority;
  std::uint64_t teb;
  MinidumpMemoryDescriptor stack;
  MinidumpLocation threadContext;
};
static_assert(sizeof(MinidumpThread) == 48);

struct MinidumpFixedFileInfo {
  std::uint32_t values[13];
};

struct MinidumpModule {
  std::uint64_t baseOfImage;
  std::uint32_t sizeOfImage;
  std::uint32_t checkSum;
  std::uint32_t timeDateStamp;
  std::uint32_t moduleNameRva;
  MinidumpFixedFileInfo versionInfo;
  MinidumpLocation cvRecord;
  MinidumpLocation miscRecord;
  std::uint64_t reserved0;
  std::uint64_t reserved1;
};
static_assert(sizeof(MinidumpModule) == 108);

// The code-view record of a module: its GNU build id.
inline constexpr std::uint32_t kCvElfBuildIdSignature = 0x4C457042;  // "BpEL"

struct MinidumpException {
  std::uint32_t exceptionCode;   // the signal number
  std::uint32_t exceptionFlags;  // the signal's si_code
  std::uint64_t exceptionRecord;
  std::uint64_t exceptionAddress;  // the fault address
  std::uint32_t numberParameters;
  std::uint32_t unusedAlignment;
  std::uint64_t exceptionInformation[15];
};

struct MinidumpExceptionStream {
  std::uint32_t threadId;
  std::uint32_t alignment;
  MinidumpException exceptionRecord;
  MinidumpLocation threadContext;
};
static_assert(sizeof(MinidumpExceptionStream) == 168);

inline constexpr std::uint16_t kProcessorArchitectureAmd64 = 9;
inline constexpr std::uint32_t kPlatformLinux = 0x8201;

struct MinidumpSystemInfo {
  std::uint16_t processorArchitecture;
  std::uint16_t processorLevel;
  std::uint16_t processorRevision;
  std::uint8_t numberOfProcessors;
  std::uint8_t productType;
  std::uint32_t majorVersion;
  std::uint32_t minorVersion;
  std::uint32_t buildNumber;
  std::uint32_t platformId;
  std::uint32_t csdVersionRva;
  std::uint16_t suiteMask;
  std::uint16_t reserved2;
  std::uint32_t cpu[6];
};
static_assert(sizeof(MinidumpSystemInfo) == 56);

#pragma pack(pop)

// The 64-bit x86 thread context (1232 bytes).
inline constexpr std::uint32_t kContextAmd64 = 0x00100000;
inline constexpr std::uint32_t kContextAmd64Full = kContextAmd64 | 0x1 | 0x2 | 0x4 | 0x8;  // control, integer, segments, float

struct alignas(16) ContextAmd64 {
  std::uint64_t p1Home, p2Home, p3Home, p4Home, p5Home, p6Home;
  std::uint32_t contextFlags;
  std::uint32_t mxCsr;
  std::uint16_t segCs, segDs, segEs, segFs, segGs, segSs;
  std::uint32_t eFlags;
  std::uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
  std::uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
  std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  std::uint64_t rip;
  std::uint8_t fltSave[512];  // the FXSAVE area
  std::uint8_t vectorRegister[26 * 16];
  std::uint64_t vectorControl;
  std::uint64_t debugControl;
  std::uint64_t lastBranchToRip, lastBranchFromRip, lastExceptionToRip, lastExceptionFromRip;
};
static_assert(sizeof(ContextAmd64) == 1232);

// Bytes of code kept around each thread's instruction pointer, and stack kept per thread.
inline constexpr std::uint64_t kCodeBytesAround = 256;
inline constexpr std::uint64_t kMaxStackBytes = 256 * 1024;
inline constexpr std::uint64_t kRedZoneBytes = 128;

}  // namespace crashdump
