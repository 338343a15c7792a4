// Reads back the minidumps that MinidumpWriter writes: threads with their contexts, modules,
// memory, the exception and the memory map. Thread: one owner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "crashdump/MinidumpFormat.h"
#include "platform/base/Result.h"

namespace crashdump {

struct DumpThread {
  std::uint32_t id = 0;
  ContextAmd64 context{};
};

struct DumpModule {
  std::uint64_t base = 0;
  std::uint64_t size = 0;
  std::string path;
};

class MinidumpReader {
 public:
  static Result<MinidumpReader> Open(const std::filesystem::path& file);

  const std::vector<DumpThread>& Threads() const { return m_threads; }
  const std::vector<DumpModule>& Modules() const { return m_modules; }
  const MinidumpExceptionStream& Exception() const { return m_exception; }
  std::uint32_t Time() const { return m_time; }
  const std::string& Maps() const { return m_maps; }
  // The thread the exception happened on; null when the dump names none.
  const DumpThread* CrashingThread() const;
  // The module holding the address; null when none does.
  const DumpModule* ModuleAt(std::uint64_t address) const;
  // Reads size bytes at the address from the memory kept in the dump.
  bool Read(std::uint64_t address, void* out, std::size_t size) const;
  // Whether the process had anything mapped at the address.
  bool IsMapped(std::uint64_t address) const;

 private:
  struct Memory {
    std::uint64_t start;
    std::uint32_t size;
    std::uint32_t rva;
  };
  bool Parse();
  std::string StringAt(std::uint32_t rva) const;
  template <typename T>
  bool ReadAt(std::uint32_t rva, T& out) const;

  std::string m_bytes;
  std::vector<DumpThread> m_threads;
  std::vector<DumpModule> m_modules;
  std::vector<Memory> m_memory;
  MinidumpExceptionStream m_exception{};
  std::uint32_t m_time = 0;
  std::string m_maps;
};

}  // namespace crashdump
