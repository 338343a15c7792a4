// Measurements of the computer for the log, the start-up warnings and the load display:
// processor, memory, processor times and the recordings in the video folder. Read from the
// kernel's /proc and /sys files; each reader has a parser of the file's text beside it.
// Any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// Processor times since boot in the Windows sense: kernel time includes idle time.
struct CpuTimes {
  ULONGLONG idle = 0;
  ULONGLONG kernel = 0;
  ULONGLONG user = 0;
};

// From the "cpu" line of /proc/stat.
std::optional<CpuTimes> ParseCpuTimes(std::string_view procStat);
std::optional<CpuTimes> ReadCpuTimes();
// The busy share in percent (0..100) between two readings: (kernel + user - idle) * 100 /
// (kernel + user) of the differences. Nothing when no time passed between them.
std::optional<int> CpuLoadBetween(const CpuTimes& before, const CpuTimes& after);

// Fills what it can read and leaves the rest as it was: the processor's model name, its type
// text ("AMD X8664 Processor" on 64-bit x86, as Windows names it), the number of processors
// and the nominal clock in MHz (the highest clock the kernel reports, else the current one).
void GetCpuInfo(std::string& name, std::string& type, int& count, int& mhz);
// The model name and current clock of the first processor in /proc/cpuinfo text.
void ParseCpuInfo(std::string_view cpuInfo, std::string& name, int& mhz);

// Total physical memory and the total virtual address space of this process, in GB (2^30
// bytes). Values that cannot be read stay as they were.
void GetMemoryInfo(double& physicalGb, double& virtualGb);
// MemTotal of /proc/meminfo text, in bytes.
std::optional<ULONGLONG> ParseMemTotal(std::string_view memInfo);
// The "Max address space" limit of /proc/<pid>/limits text in bytes; nothing when unlimited.
std::optional<ULONGLONG> ParseAddressSpaceLimit(std::string_view limits);

// Files in "<savePath>/Video" that are neither folders nor hidden and whose extension (with
// its dot) `isVideoExtension` accepts. A missing folder gives 0.
int CountRecordedVideos(const std::filesystem::path& savePath,
                        const std::function<bool(std::string_view extension)>& isVideoExtension);
