#include "media/src/effects/BandWorkers.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/base/Thread.h"
#include "platform/sys/SystemFacts.h"

namespace tramino {

struct CBandWorkers::Job {
  const std::function<void(int)>* band = nullptr;
  int bands = 0;
  int helpers = 0;               // worker threads that may still join in
  std::atomic<int> next{0};      // the next band to take
  std::atomic<int> done{0};      // bands that have returned
  std::mutex lock;
  std::condition_variable finished;
};

CBandWorkers& CBandWorkers::Engine() {
  static CBandWorkers pool(std::clamp(platform::sys::CpuCount(), 1, 8));
  return pool;
}

CBandWorkers::CBandWorkers(int threads) : m_threads(std::max(1, threads)) {}

void CBandWorkers::StartWorkers() {
  std::lock_guard<std::mutex> hold(m_lock);
  for (int i = 1; i < m_threads; ++i) {
    m_workers.push_back(platform::StartThread("fx-band-" + std::to_string(i), [this](std::stop_token stop) { Work(stop); }));
  }
}

bool CBandWorkers::TakeBands(Job& job) {
  bool last = false;
  for (int b = job.next.fetch_add(1); b < job.bands; b = job.next.fetch_add(1)) {
    (*job.band)(b);
    last = job.done.fetch_add(1) + 1 == job.bands;
  }
  return last;
}

void CBandWorkers::Run(int bands, const std::function<void(int)>& band, int threads) {
  if (bands <= 0) return;
  const int helpers = std::min({threads > 0 ? threads - 1 : m_threads - 1, m_threads - 1, bands - 1});
  if (helpers <= 0) {
    for (int b = 0; b < bands; ++b) band(b);
    return;
  }
  std::call_once(m_started, [this] { StartWorkers(); });
  auto job = std::make_shared<Job>();
  job->band = &band;
  job->bands = bands;
  job->helpers = helpers;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_jobs.push_back(job);
  }
  m_wake.notify_all();
  TakeBands(*job);
  {
    std::lock_guard<std::mutex> hold(m_lock);
    std::erase(m_jobs, job);
  }
  // Every band is taken; helpers may still be working on theirs.
  std::unique_lock<std::mutex> wait(job->lock);
  job->finished.wait(wait, [&] { return job->done.load() == job->bands; });
}

void CBandWorkers::Work(std::stop_token stop) {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> hold(m_lock);
      const bool ready = m_wake.wait(hold, stop, [&] {
        return std::any_of(m_jobs.begin(), m_jobs.end(), [](const std::shared_ptr<Job>& j) { return j->helpers > 0; });
      });
      if (!ready) return;
      for (const std::shared_ptr<Job>& j : m_jobs) {
        if (j->helpers > 0) {
          --j->helpers;
          job = j;
          break;
        }
      }
    }
    if (TakeBands(*job)) {
      std::lock_guard<std::mutex> hold(job->lock);
      job->finished.notify_all();
    }
  }
}

}  // namespace tramino
