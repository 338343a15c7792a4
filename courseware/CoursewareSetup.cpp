#include "courseware/CoursewareSetup.h"

#include <algorithm>
#include <atomic>

#include "core/Log.h"
#include "core/MediaFileKey.h"
#include "platform/base/Thread.h"
#include "platform/office/DocumentSniffer.h"
#include "platform/office/OfficeConverter.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;
namespace office = platform::office;

struct CoursewareSetup::Job {
  int id = 0;
  std::atomic<bool> finished = false;
  std::jthread thread;
};

CoursewareSetup& CoursewareSetup::Get() {
  static CoursewareSetup setup;
  return setup;
}

CoursewareSetup::~CoursewareSetup() { Shutdown(); }

void CoursewareSetup::Shutdown() {
  CancelAllConversions();
  JoinConversions();
  std::jthread profile;
  {
    std::lock_guard guard(m_lock);
    profile = std::move(m_profileThread);
  }
  if (profile.joinable()) {
    profile.request_stop();
    profile.join();
  }
}

std::optional<office::OfficeInstall> CoursewareSetup::Install() {
  std::lock_guard guard(m_lock);
  if (!m_installKnown) {
    m_install = office::FindOfficeInstall();
    m_installKnown = true;
  }
  return m_install;
}

void CoursewareSetup::SetInstall(std::optional<office::OfficeInstall> install) {
  std::lock_guard guard(m_lock);
  m_install = std::move(install);
  m_installKnown = true;
}

bool CoursewareSetup::HasComponent(office::OfficeComponent component) {
  const auto install = Install();
  return install && office::HasComponent(*install, component);
}

fs::path CoursewareSetup::CacheFolder() {
  std::lock_guard guard(m_lock);
  if (m_cache.empty()) m_cache = platform::sys::DocumentsFolder() / ".VMWK" / "courseware";
  return m_cache;
}

fs::path CoursewareSetup::ProfileFolder() {
  std::lock_guard guard(m_lock);
  if (m_profile.empty()) m_profile = platform::sys::DocumentsFolder() / ".VMWK" / "office-profile";
  return m_profile;
}

void CoursewareSetup::SetFolders(const fs::path& cache, const fs::path& profile) {
  std::lock_guard guard(m_lock);
  m_cache = cache;
  m_profile = profile;
}

void CoursewareSetup::PrepareProfileInBackground() {
  const auto install = Install();
  const fs::path profile = ProfileFolder();
  std::lock_guard guard(m_lock);
  if (!install || m_profileThread.joinable() || office::IsProfilePrepared(profile)) return;
  m_profileThread = platform::StartThread("office-profile", platform::ThreadPriority::Background,
                                          [install = *install, profile](std::stop_token stop) {
    // Asked here once, so that the first open finds the version known.
    LogInfo("主程序  ：LibreOffice  %s", office::OfficeVersion(install).c_str());
    auto prepared = office::PrepareProfile(profile, install, stop);
    if (!prepared && !stop.stop_requested())
      Log(kLogError, "课件：准备LibreOffice配置失败：%s", prepared.error().text.c_str());
  });
}

fs::path CoursewareSetup::CachedPdfFor(const fs::path& document) {
  const std::string key = MakeFileKey(document);
  if (key.empty()) return {};
  return CacheFolder() / (key + ".pdf");
}

void CoursewareSetup::TrimCache(std::uint64_t limit, const fs::path& keep) {
  struct Entry {
    fs::path path;
    fs::file_time_type time;
    std::uint64_t size;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(CacheFolder(), ec)) {
    if (item.path().extension() != ".pdf" || !item.is_regular_file(ec)) continue;
    const auto size = item.file_size(ec);
    if (ec) continue;
    entries.push_back({item.path(), item.last_write_time(ec), size});
    total += size;
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const Entry& entry : entries) {
    if (total <= limit) break;
    if (entry.path == keep) continue;
    if (fs::remove(entry.path, ec)) total -= entry.size;
  }
}

int CoursewareSetup::StartConversion(const fs::path& document, const fs::path& destination, ConvertDone done) {
  const auto install = Install();
  const fs::path profile = ProfileFolder();
  std::lock_guard guard(m_lock);
  std::erase_if(m_jobs, [](const std::shared_ptr<Job>& job) { return job->finished.load(); });
  auto job = std::make_shared<Job>();
  job->id = m_nextId++;
  job->thread = platform::StartThread("office-convert", [job = job.get(), install, profile, document, destination,
                                                         done = std::move(done)](std::stop_token stop) {
    int code = office::kConvertNoProgram;
    // Content that will be refused needs no LibreOffice at all, not even a profile.
    const office::ContentFit fit = office::SniffContent(document);
    if (fit != office::ContentFit::Fits) {
      code = fit == office::ContentFit::Refused ? office::kConvertRefused : office::kConvertUnreadable;
    } else if (install) {
      if (auto prepared = office::PrepareProfile(profile, *install, stop); !prepared)
        Log(kLogError, "课件：准备LibreOffice配置失败：%s", prepared.error().text.c_str());
      office::ConvertRequest request;
      request.source = document;
      request.destination = destination;
      request.install = *install;
      request.profile = profile;
      const auto converted = office::ConvertToPdf(request, stop);
      code = converted ? 0 : converted.error().code;
      if (!converted) Log(kLogError, "课件：转换失败：%s，%s", document.string().c_str(), converted.error().text.c_str());
    }
    // A job that was asked to stop has nobody waiting for it any more (its view is gone or
    // replaced, or the program is ending).
    if (!stop.stop_requested()) done(code);
    job->finished = true;
  });
  m_jobs.push_back(job);
  return job->id;
}

void CoursewareSetup::CancelConversion(int id) {
  std::lock_guard guard(m_lock);
  for (auto& job : m_jobs) {
    if (job->id == id) job->thread.request_stop();
  }
}

int CoursewareSetup::CancelAllConversions() {
  std::lock_guard guard(m_lock);
  int count = 0;
  for (auto& job : m_jobs) {
    if (!job->finished && job->thread.request_stop()) ++count;
  }
  return count;
}

bool CoursewareSetup::IsConverting() {
  std::lock_guard guard(m_lock);
  return std::any_of(m_jobs.begin(), m_jobs.end(), [](const auto& job) { return !job->finished.load(); });
}

void CoursewareSetup::JoinConversions() {
  std::vector<std::shared_ptr<Job>> jobs;
  {
    std::lock_guard guard(m_lock);
    jobs.swap(m_jobs);
  }
  for (auto& job : jobs) {
    if (job->thread.joinable()) job->thread.join();
  }
}
