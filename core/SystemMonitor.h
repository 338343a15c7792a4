// The main program's watch over the computer while it runs: once a second the processor load
// for the bottom bar's display, a log line when the load stays above 95% for ten changed
// samples, and the free space of the drive that recordings are saved to, with the disk warning
// below 2 GB.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "core/AppServices.h"
#include "core/SystemProbes.h"
#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"

// What one load sample does. Thread: one owner.
class CpuLoadTracker {
 public:
  struct Outcome {
    std::optional<int> post;     // the load to post, when it is posted
    bool overloaded = false;     // the tenth changed high sample in a row: log it
  };
  // Loads equal to the last posted one or of 100 and more are neither posted nor counted.
  Outcome OnLoad(int load);

 private:
  int m_lastPosted = 0;
  int m_highSamples = 0;
};

// Measures the save folder's free space and raises the disk warning. Thread: one owner.
class DiskSpaceCheck {
 public:
  using FreeSpace = std::function<Result<std::uint64_t>(const std::filesystem::path&)>;
  DiskSpaceCheck(AppServices& app, FreeSpace freeSpace);

  // Measures, warns below 2 GB, and returns how many posted samples later to measure again:
  // 10 while space is short, 3600 above 20 GB, else 60. A failed measurement keeps the last
  // figure; without one nothing is known, so nothing is warned.
  int Run(const std::filesystem::path& saveFolder);

 private:
  AppServices& m_app;
  FreeSpace m_freeSpace;
  std::optional<double> m_lastGb;
};

// The monitor thread. Thread: Start and Stop on the owner's thread; the samples are taken on
// the monitor's own thread ("sys-monitor"), which calls AppServices from there.
class SystemMonitor {
 public:
  struct Options {
    std::function<std::filesystem::path()> saveFolder;  // the value of SAVE_PATH when asked
    DiskSpaceCheck::FreeSpace freeSpace;                // empty: the system's figure
    std::function<std::optional<CpuTimes>()> cpuTimes;  // empty: ReadCpuTimes
    DWORD sampleMs = 1000;
  };

  SystemMonitor(AppServices& app, Options options);
  ~SystemMonitor();  // stops
  SystemMonitor(const SystemMonitor&) = delete;
  SystemMonitor& operator=(const SystemMonitor&) = delete;

  void Start();
  void Stop();

 private:
  void Run(std::stop_token stop);

  AppServices& m_app;
  Options m_options;
  // Only the monitor thread waits here; a stop request wakes it.
  std::mutex m_lock;
  std::condition_variable_any m_wake;
  std::jthread m_thread;
};
