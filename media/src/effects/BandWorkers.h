// A small pool of engine worker threads that share out the bands of one job, for picture
// operations too slow for one core. One pool serves the whole engine: as many threads as the
// computer has processors, at most 8, the calling thread counted as one of them. Thread: any;
// jobs from several players at once queue up and are worked on in the order they came.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tramino {

class CBandWorkers {
 public:
  // The engine's pool; its threads start with the first job that needs them.
  static CBandWorkers& Engine();

  explicit CBandWorkers(int threads);
  // Stops the workers (their stop tokens wake them) and joins them.
  ~CBandWorkers() = default;
  CBandWorkers(const CBandWorkers&) = delete;
  CBandWorkers& operator=(const CBandWorkers&) = delete;

  // Threads a job can run on at once, the caller included.
  int Threads() const { return m_threads; }
  // Calls band(0) .. band(bands - 1), each once, on up to `threads` threads (the caller's among
  // them; 0: all of the pool's), and returns when all have returned. A band must not throw.
  void Run(int bands, const std::function<void(int)>& band, int threads = 0);

 private:
  struct Job;

  void StartWorkers();
  void Work(std::stop_token stop);
  // Runs bands of job until none is left to take; true when this call finished the job's last.
  static bool TakeBands(Job& job);

  const int m_threads;
  std::once_flag m_started;
  std::mutex m_lock;
  std::condition_variable_any m_wake;
  // Guarded by m_lock:
  std::deque<std::shared_ptr<Job>> m_jobs;  // jobs with bands left for helpers to take
  std::vector<std::jthread> m_workers;      // last: they stop and join before the rest goes
};

}  // namespace tramino
