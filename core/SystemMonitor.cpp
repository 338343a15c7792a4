/*
 * Samples the processor load on a thread of its own and hands changed values to AppServices. Each
 * reading is compared with the one before it, turned into a percentage and passed through the
 * tracker, which decides whether to post it. Posted loads also drive the disk check, whose return
 * value says how many of them to let pass before measuring again. Tracker and disk check are
 * locals of the thread's function, so their state needs no lock.
 */
#include "core/SystemMonitor.h"

#include "core/Log.h"
#include "core/StartupWarnings.h"
#include "platform/base/Thread.h"
#include "platform/sys/FileSystem.h"

namespace {

constexpr int kHighLoad = 95;
constexpr int kOverloadSamples = 10;
constexpr double kLowSpaceGb = 2.0;
constexpr double kPlentySpaceGb = 20.0;
constexpr int kRecheckLow = 10;
constexpr int kRecheckNormal = 60;
constexpr int kRecheckPlenty = 3600;
constexpr double kBytesPerGb = 1024.0 * 1024.0 * 1024.0;

}  // namespace

CpuLoadTracker::Outcome CpuLoadTracker::OnLoad(int load) {
  Outcome outcome;
  // Returning before the count is touched means a repeated high load neither extends the run nor
  // ends it: 96, 96, 97 counts two.
  if (load == m_lastPosted || load >= 100) return outcome;
  if (load > kHighLoad) {
    // Equality reports a run once: the eleventh high sample stays silent, and a posted load of 95
    // or less starts the count afresh.
    outcome.overloaded = ++m_highSamples == kOverloadSamples;
  } else {
    m_highSamples = 0;
  }
  m_lastPosted = load;
  outcome.post = load;
  return outcome;
}

DiskSpaceCheck::DiskSpaceCheck(AppServices& app, FreeSpace freeSpace)
    : m_app(app), m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace(platform::sys::FreeDiskSpace)) {}

int DiskSpaceCheck::Run(const std::filesystem::path& saveFolder) {
  if (const Result<std::uint64_t> bytes = m_freeSpace(saveFolder)) {
    m_lastGb = static_cast<double>(*bytes) / kBytesPerGb;
  } else {
    LogInfo("主程序  ：磁盘空间查询失败 %s", bytes.error().text.c_str());
  }
  if (!m_lastGb) return kRecheckNormal;
  if (*m_lastGb < kLowSpaceGb) {
    AddStartupWarning(m_app, kWarningDiskInsufficient);
    return kRecheckLow;
  }
  return *m_lastGb > kPlentySpaceGb ? kRecheckPlenty : kRecheckNormal;
}

SystemMonitor::SystemMonitor(AppServices& app, Options options) : m_app(app), m_options(std::move(options)) {
  if (!m_options.cpuTimes) m_options.cpuTimes = ReadCpuTimes;
}

SystemMonitor::~SystemMonitor() { Stop(); }

void SystemMonitor::Start() {
  if (m_thread.joinable()) return;
  m_thread = platform::StartThread("sys-monitor", [this](std::stop_token stop) { Run(stop); });
}

void SystemMonitor::Stop() {
  if (!m_thread.joinable()) return;
  m_thread.request_stop();  // wakes the sample wait
  m_thread.join();
}

void SystemMonitor::Run(std::stop_token stop) {
  const auto saveFolder = [this] { return m_options.saveFolder ? m_options.saveFolder() : std::filesystem::path(); };
  std::optional<CpuTimes> previous = m_options.cpuTimes();
  CpuLoadTracker tracker;
  DiskSpaceCheck disk(m_app, m_options.freeSpace);
  int recheckAfter = disk.Run(saveFolder());
  int postedSinceCheck = 0;

  std::unique_lock lock(m_lock);
  for (;;) {
    // The predicate is constantly false, so a spurious wake-up goes back to waiting; the time-out
    // or a stop request ends the wait.
    m_wake.wait_for(lock, stop, std::chrono::milliseconds(m_options.sampleMs), [] { return false; });
    if (stop.stop_requested()) return;

    const std::optional<CpuTimes> now = m_options.cpuTimes();
    std::optional<int> load;
    if (previous && now) load = CpuLoadBetween(*previous, *now);
    // A failed reading keeps the older baseline, so the next load covers the longer span.
    if (now) previous = now;
    if (!load) continue;

    const CpuLoadTracker::Outcome outcome = tracker.OnLoad(*load);
    if (outcome.overloaded) Log(kLogWarning, "主程序  ：CPU占用过高");
    if (!outcome.post) continue;
    m_app.PostCpuUsage(*outcome.post);
    if (++postedSinceCheck == recheckAfter) {
      recheckAfter = disk.Run(saveFolder());
      postedSinceCheck = 0;
    }
  }
}
