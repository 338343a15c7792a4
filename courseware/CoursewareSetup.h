// Where the courseware finds LibreOffice, its private profile and the cache of converted
// documents, and the conversions that run. One per process.
// Thread: the settings on the UI thread (tests set them first); the rest from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/office/OfficeInstall.h"

class CoursewareSetup {
 public:
  static constexpr std::uint64_t kCacheLimitBytes = 1ull << 30;

  static CoursewareSetup& Get();
  ~CoursewareSetup();

  // The LibreOffice in use: found on first use unless set (tests point it at a stand-in, or
  // at nothing to play a computer without it).
  std::optional<platform::office::OfficeInstall> Install();
  void SetInstall(std::optional<platform::office::OfficeInstall> install);
  bool HasComponent(platform::office::OfficeComponent component);

  // "<Documents>/.VMWK/courseware" and the private profile beside it, unless set.
  std::filesystem::path CacheFolder();
  std::filesystem::path ProfileFolder();
  void SetFolders(const std::filesystem::path& cache, const std::filesystem::path& profile);

  // Prepares the private profile in the background, once (courseware mode's first entry).
  void PrepareProfileInBackground();

  // The finished PDF of a document: "<cache>/<key>.pdf", key after the file's path, time and size.
  std::filesystem::path CachedPdfFor(const std::filesystem::path& document);
  // Removes the oldest PDFs until the cache holds at most `limit` bytes; `keep` stays.
  void TrimCache(std::uint64_t limit, const std::filesystem::path& keep);

  // Starts converting `document` into `destination` on a thread of its own. `done` runs on
  // that thread with the result (0 or a platform::office::ConvertCode), unless the job was
  // cancelled. Returns the job's id.
  using ConvertDone = std::function<void(int code)>;
  int StartConversion(const std::filesystem::path& document, const std::filesystem::path& destination,
                      ConvertDone done);
  // Asks one job, or all, to stop; their soffice groups end within the grace time.
  void CancelConversion(int id);
  int CancelAllConversions();
  bool IsConverting();
  // Waits for every job to end (tests and the program's exit).
  void JoinConversions();
  // Stops every job and the profile's preparation and waits for them: the threads must not
  // outlive the program's windows and log.
  void Shutdown();

 private:
  CoursewareSetup() = default;
  struct Job;

  std::mutex m_lock;
  // Guarded by m_lock:
  bool m_installKnown = false;
  std::optional<platform::office::OfficeInstall> m_install;
  std::filesystem::path m_cache;
  std::filesystem::path m_profile;
  std::vector<std::shared_ptr<Job>> m_jobs;
  int m_nextId = 1;
  std::jthread m_profileThread;
};
