/*
 * Turns the text of kernel files into figures about processor, memory and load, and counts
 * recordings on disk. The Parse functions work on text alone, while the functions that read files
 * pass them whole contents. Processor load takes two readings: each gives running totals since
 * boot, and the difference between them gives the percentage. Values that cannot be read come back
 * as nothing or leave the caller's variable as it was.
 */
#include "core/SystemProbes.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "platform/sys/FileSystem.h"
#include "platform/sys/SystemFacts.h"
#include "platform/sys/TextFile.h"

namespace fs = std::filesystem;

namespace {

constexpr double kBytesPerGb = 1024.0 * 1024.0 * 1024.0;

// The value after the colon of the first line that starts with `key`; nothing when absent.
std::optional<std::string_view> FieldValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    // The clamp covers a last line without a newline; the text shrinks on each pass, so the loop
    // ends.
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.substr(0, key.size()) != key) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // With key "model", the line "model name : X" leaves " name " here and is passed over; blanks
    // and tabs used as padding are accepted.
    const std::string_view head = line.substr(key.size(), colon - key.size());
    if (head.find_first_not_of(" \t") != std::string_view::npos) continue;  // a longer key
    std::string_view value = line.substr(colon + 1);
    const std::size_t begin = value.find_first_not_of(" \t");
    // A field that is present but blank gives empty text, which differs from the nullopt of an
    // absent field.
    if (begin == std::string_view::npos) return std::string_view();
    value.remove_prefix(begin);
    // If nothing but a carriage return is left, the search gives npos, and adding 1 wraps to 0 for
    // empty text.
    return value.substr(0, value.find_last_not_of(" \t\r") + 1);
  }
  return std::nullopt;
}

// The process's share of the address space as the architecture gives it to user programs.
constexpr ULONGLONG ArchitectureAddressSpace() {
#if defined(__x86_64__)
  return 1ULL << 47;
#elif defined(__aarch64__)
  return 1ULL << 48;
#else
  return sizeof(void*) == 8 ? 1ULL << 47 : 1ULL << 31;
#endif
}

constexpr const char* ProcessorTypeText() {
#if defined(__x86_64__)
  return "AMD X8664 Processor";
#elif defined(__i386__)
  return "Intel Pentium Processor";
#else
  return "";
#endif
}

}  // namespace

std::optional<CpuTimes> ParseCpuTimes(std::string_view procStat) {
  // The blank in the prefix tells the total line from the lines of single processors such as
  // "cpu0".
  if (procStat.substr(0, 4) != "cpu ") return std::nullopt;
  std::istringstream line(std::string(procStat.substr(4, procStat.find('\n') - 4)));
  // user nice system idle iowait irq softirq steal; guest time is counted in user already.
  ULONGLONG v[8] = {};
  for (ULONGLONG& field : v) {
    if (!(line >> field)) return std::nullopt;
  }
  CpuTimes times;
  times.idle = v[3] + v[4];
  times.user = v[0] + v[1];
  // Idle is added in because CpuLoadBetween takes kernel plus user as the whole. The fields 100 0
  // 50 800 20 5 5 0 give idle 820, user 100 and kernel 880, a total of 980.
  times.kernel = v[2] + v[5] + v[6] + v[7] + times.idle;
  return times;
}

std::optional<CpuTimes> ReadCpuTimes() { return ParseCpuTimes(platform::sys::ReadWholeFile("/proc/stat")); }

std::optional<int> CpuLoadBetween(const CpuTimes& before, const CpuTimes& after) {
  const ULONGLONG idle = after.idle - before.idle;
  const ULONGLONG total = (after.kernel - before.kernel) + (after.user - before.user);
  // The second test keeps total - idle from wrapping below zero. With idle up by 150, kernel by
  // 170 and user by 30, the total is 200 and the load (200 - 150) * 100 / 200 = 25.
  if (total == 0 || idle > total) return std::nullopt;
  return static_cast<int>((total - idle) * 100 / total);
}

void ParseCpuInfo(std::string_view cpuInfo, std::string& name, int& mhz) {
  if (const auto model = FieldValue(cpuInfo, "model name"); model && !model->empty()) name = std::string(*model);
  if (const auto clock = FieldValue(cpuInfo, "cpu MHz")) {
    double value = 0;
    std::istringstream in{std::string(*clock)};
    // Rounds to the nearest, so 2399.998 gives 2400 and not 2399.
    if (in >> value && value > 0) mhz = static_cast<int>(std::lround(value));
  }
}

void GetCpuInfo(std::string& name, std::string& type, int& count, int& mhz) {
  // Runs first so that its current clock is the fallback, which the highest clock below replaces
  // when it can be read.
  ParseCpuInfo(platform::sys::ReadWholeFile("/proc/cpuinfo"), name, mhz);
  // The current clock drops while the computer idles; the highest one is what Windows reports.
  const std::string maxKhz = platform::sys::ReadWholeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  long khz = 0;
  // from_chars stops at the newline that ends the file's text; 3600000 kHz becomes 3600 MHz.
  if (std::from_chars(maxKhz.data(), maxKhz.data() + maxKhz.size(), khz).ec == std::errc() && khz > 0)
    mhz = static_cast<int>(khz / 1000);
  count = platform::sys::CpuCount();
  type = ProcessorTypeText();
}

std::optional<ULONGLONG> ParseMemTotal(std::string_view memInfo) {
  const auto value = FieldValue(memInfo, "MemTotal");
  ULONGLONG kb = 0;
  // from_chars does not skip leading blanks, which FieldValue has removed, and it stops before the
  // unit: "16384000 kB" gives 16384000.
  if (!value || std::from_chars(value->data(), value->data() + value->size(), kb).ec != std::errc()) return std::nullopt;
  return kb * 1024;
}

std::optional<ULONGLONG> ParseAddressSpaceLimit(std::string_view limits) {
  const std::size_t at = limits.find("Max address space");
  if (at == std::string_view::npos) return std::nullopt;
  // 17 is the length of "Max address space"; the first word after it is the soft limit.
  std::istringstream line(std::string(limits.substr(at + 17, limits.find('\n', at) - at - 17)));
  std::string soft;
  ULONGLONG bytes = 0;
  // The word "unlimited" starts with no digit, so it fails here and gives nothing.
  if (!(line >> soft) || std::from_chars(soft.data(), soft.data() + soft.size(), bytes).ec != std::errc())
    return std::nullopt;
  return bytes;
}

void GetMemoryInfo(double& physicalGb, double& virtualGb) {
  if (const auto total = ParseMemTotal(platform::sys::ReadWholeFile("/proc/meminfo"))) physicalGb = static_cast<double>(*total) / kBytesPerGb;
  const ULONGLONG space = ParseAddressSpaceLimit(platform::sys::ReadWholeFile("/proc/self/limits")).value_or(ArchitectureAddressSpace());
  // A limit above what the architecture offers is capped; 2^47 bytes come out as 131072 GB.
  virtualGb = static_cast<double>(std::min(space, ArchitectureAddressSpace())) / kBytesPerGb;
}

int CountRecordedVideos(const fs::path& savePath, const std::function<bool(std::string_view)>& isVideoExtension) {
  std::error_code ec;
  int count = 0;
  // The error_code forms do not throw for file system errors: a folder that cannot be opened skips
  // the loop, and a failure midway ends it with the count so far.
  for (fs::directory_iterator it(savePath / "Video", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& entry = it->path();
    if (platform::sys::IsHiddenName(entry)) continue;
    const auto facts = platform::sys::GetFileFacts(entry);
    if (!facts || facts->kind == platform::sys::EntryKind::Folder) continue;
    if (isVideoExtension && isVideoExtension(entry.extension().string())) ++count;
  }
  return count;
}
