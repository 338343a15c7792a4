#include "crashdump/report/MinidumpReader.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/Utf.h"

namespace crashdump {

template <typename T>
bool MinidumpReader::ReadAt(std::uint32_t rva, T& out) const {
  if (static_cast<std::uint64_t>(rva) + sizeof(T) > m_bytes.size()) return false;
  std::memcpy(&out, m_bytes.data() + rva, sizeof(T));
  return true;
}

Result<MinidumpReader> MinidumpReader::Open(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return MakeError(2, "cannot open " + file.string());
  MinidumpReader reader;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  reader.m_bytes = bytes.str();
  if (!reader.Parse()) return MakeError(13, "not a minidump: " + file.string());
  return reader;
}

std::string MinidumpReader::StringAt(std::uint32_t rva) const {
  std::uint32_t length = 0;
  if (!ReadAt(rva, length) || static_cast<std::uint64_t>(rva) + 4 + length > m_bytes.size()) return {};
  std::u16string units(length / 2, u'\0');
  std::memcpy(units.data(), m_bytes.data() + rva + 4, units.size() * 2);
  return platform::Utf16ToUtf8(units);
}

bool MinidumpReader::Parse() {
  MinidumpHeader header{};
  if (!ReadAt(0, header) || header.signature != kMinidumpSignature) return false;
  m_time = header.timeDateStamp;
  for (std::uint32_t i = 0; i < header.numberOfStreams; ++i) {
    MinidumpDirectory entry{};
    if (!ReadAt(header.streamDirectoryRva + i * sizeof(MinidumpDirectory), entry)) return false;
    const std::uint32_t rva = entry.location.rva;
    std::uint32_t count = 0;
    switch (entry.streamType) {
      case kThreadListStream:
        ReadAt(rva, count);
        for (std::uint32_t t = 0; t < count; ++t) {
          MinidumpThread thread{};
          if (!ReadAt(rva + 4 + t * sizeof thread, thread)) break;
          DumpThread out;
          out.id = thread.threadId;
          ReadAt(thread.threadContext.rva, out.context);
          m_threads.push_back(out);
        }
        break;
      case kModuleListStream:
        ReadAt(rva, count);
        for (std::uint32_t m = 0; m < count; ++m) {
          MinidumpModule module{};
          if (!ReadAt(rva + 4 + m * sizeof module, module)) break;
          m_modules.push_back({module.baseOfImage, module.sizeOfImage, StringAt(module.moduleNameRva)});
        }
        break;
      case kMemoryListStream:
        ReadAt(rva, count);
        for (std::uint32_t m = 0; m < count; ++m) {
          MinidumpMemoryDescriptor memory{};
          if (!ReadAt(rva + 4 + m * sizeof memory, memory)) break;
          m_memory.push_back({memory.startOfMemoryRange, memory.memory.dataSize, memory.memory.rva});
        }
        break;
      case kExceptionStream: ReadAt(rva, m_exception); break;
      case kLinuxMapsStream:
        if (static_cast<std::uint64_t>(rva) + entry.location.dataSize <= m_bytes.size())
          m_maps = m_bytes.substr(rva, entry.location.dataSize);
        break;
      default: break;
    }
  }
  return true;
}

const DumpThread* MinidumpReader::CrashingThread() const {
  for (const DumpThread& thread : m_threads) {
    if (thread.id == m_exception.threadId) return &thread;
  }
  return m_threads.empty() ? nullptr : &m_threads.front();
}

const DumpModule* MinidumpReader::ModuleAt(std::uint64_t address) const {
  for (const DumpModule& module : m_modules) {
    if (address >= module.base && address < module.base + module.size) return &module;
  }
  return nullptr;
}

bool MinidumpReader::Read(std::uint64_t address, void* out, std::size_t size) const {
  for (const Memory& memory : m_memory) {
    if (address >= memory.start && address + size <= memory.start + memory.size &&
        memory.rva + (address - memory.start) + size <= m_bytes.size()) {
      std::memcpy(out, m_bytes.data() + memory.rva + (address - memory.start), size);
      return true;
    }
  }
  return false;
}

bool MinidumpReader::IsMapped(std::uint64_t address) const {
  std::istringstream lines(m_maps);
  for (std::string line; std::getline(lines, line);) {
    std::uint64_t start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2 && address >= start && address < end) return true;
  }
  return false;
}

}  // namespace crashdump
