#include "updater/DownloadFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <system_error>

#include <curl/curl.h>

#include "platform/base/AsciiCase.h"
#include "core/Log.h"
#include "platform/base/Tick.h"
#include "platform/ui/window/Wnd.h"

std::atomic<int> g_downloadCancel{0};

namespace {

constexpr const char* kAccept = "Accept: */*";
constexpr const char* kUserAgent = "User-Agent:  Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)";
constexpr std::size_t kBlockSize = 4095;
constexpr int kMaxRedirects = 5;
constexpr DWORD kMoveRetryMs = 2000;

std::int64_t NowSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

struct CurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

void InitCurl() {
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)done;
}

}  // namespace

// The state one curl transfer's callbacks share.
struct CurlTransfer {
  CDownloadFile* self = nullptr;
  CURL* curl = nullptr;
  std::FILE* file = nullptr;
  bool totalPosted = false;
  bool cancelled = false;
  bool badStatus = false;
  bool tooLarge = false;

  void PostTotal() {
    if (totalPosted) return;
    totalPosted = true;
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    self->PostProgress(MAKELONG(WM_DL_TOTAL, self->m_downloadId), static_cast<LPARAM>(length > 0 ? length : 0));
  }

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    const std::string_view line(data, size * count);
    // Each response of a redirect chain starts again with its status line.
    if (line.starts_with("HTTP/")) t->self->m_responseHeaders.clear();
    t->self->m_responseHeaders.append(line);
    return size * count;
  }

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<CurlTransfer*>(user);
    const std::size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      t->badStatus = true;
      return 0;
    }
    t->PostTotal();
    for (std::size_t done = 0; done < bytes; done += kBlockSize) {
      if (g_downloadCancel.load() != 0) {
        t->cancelled = true;
        return 0;
      }
      const std::size_t block = std::min(kBlockSize, bytes - done);
      if (t->self->m_maxBytes != 0 && t->self->m_received + block > t->self->m_maxBytes) {
        t->tooLarge = true;
        return 0;
      }
      if (!t->self->TakeBlock(t->file, data + done, block)) return 0;
    }
    return bytes;
  }
};

CDownloadFile::CDownloadFile() { g_downloadCancel = 0; }

void CDownloadFile::PostProgress(UINT packedMessage, LPARAM lParam) {
  const UINT message = LOWORD(packedMessage);
  const WPARAM wParam = HIWORD(packedMessage);
  if (m_notifyWindow != nullptr) ::PostMessage(m_notifyWindow, message, wParam, lParam);
  if (m_observer) m_observer(message, wParam, lParam);
}

bool CDownloadFile::TakeBlock(std::FILE* file, const char* data, std::size_t size) {
  if (std::fwrite(data, 1, size, file) != size) {
    m_failure = DownloadFailure::LocalFile;
    return false;
  }
  m_received += size;
  PostProgress(MAKELONG(WM_DL_PROGRESS, m_downloadId), static_cast<LPARAM>(m_received));
  float speed = static_cast<float>(m_received) / 1024.0f;
  const std::int64_t elapsed = NowSeconds() - m_startSeconds;
  if (elapsed > 0) speed /= static_cast<float>(elapsed);
  m_speed = speed;
  PostProgress(MAKELONG(WM_DL_SPEED, m_downloadId), static_cast<LPARAM>(speed));
  return true;
}

int CDownloadFile::Download(const std::string& url, const std::filesystem::path& localPath) {
  m_failure = DownloadFailure::None;
  m_received = 0;
  const bool https = StartsWithNoCase(url, "https://");
  const bool file = StartsWithNoCase(url, "file:/");
  if (StartsWithNoCase(url, "http://")) {
    m_failure = DownloadFailure::InsecureScheme;
    return kDownloadFailed;
  }
  if ((!https && !file) || localPath.empty()) {
    m_failure = DownloadFailure::BadUrl;
    return kDownloadFailed;
  }
  m_url = url;
  m_localPath = localPath;
  m_tempPath = localPath;
  m_tempPath += ".df!";
  if (m_downloadId == 0) {
    std::random_device random;
    m_downloadId = static_cast<WORD>(1 + random() % 0xFFFF);
  }
  PostProgress(WM_DL_START, m_downloadId);
  const int result = https ? DownloadHttp() : CopyLocalFile();
  m_downloadId = 0;
  if (result != kDownloadComplete) return result;
  // Replacing the target is one rename; a target held by another program gets one more try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::error_code ec;
    std::filesystem::rename(m_tempPath, m_localPath, ec);
    if (!ec) return kDownloadComplete;
    LogInfo("download: cannot move %s: %s", m_tempPath.c_str(), ec.message().c_str());
    if (attempt == 0) Sleep(kMoveRetryMs);
  }
  m_failure = DownloadFailure::Move;
  return kDownloadFailed;
}

int CDownloadFile::DownloadHttp() {
  File file(std::fopen(m_tempPath.c_str(), "wb"));
  if (!file) {
    m_failure = DownloadFailure::LocalFile;
    return kDownloadFailed;
  }
  InitCurl();
  std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
  if (!curl) {
    m_failure = DownloadFailure::Network;
    return kDownloadFailed;
  }
  std::unique_ptr<curl_slist, SlistFree> headers;
  const auto addHeader = [&](const char* h) { headers.reset(curl_slist_append(headers.release(), h)); };
  addHeader(kAccept);
  addHeader(kUserAgent);
  if (m_reload) {
    addHeader("Pragma: no-cache");
    addHeader("Cache-Control: no-cache");
  }
  CurlTransfer transfer;
  transfer.self = this;
  transfer.curl = curl.get();
  transfer.file = file.get();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, m_url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!m_caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, m_caFile.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeoutMs));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, m_timeoutMs / 1000)));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 64L * 1024);
  if (m_maxBytes != 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxBytes));
  m_startSeconds = NowSeconds();
  const CURLcode code = curl_easy_perform(c);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &m_status);
  if (code == CURLE_OK && m_status == 200) transfer.PostTotal();  // an empty body
  const bool flushed = std::fflush(file.get()) == 0;
  file.reset();
  if (transfer.cancelled) return kDownloadCancelled;
  if (code != CURLE_OK || m_status != 200 || !flushed) {
    if (m_failure == DownloadFailure::None)
      m_failure = transfer.badStatus || (code == CURLE_OK && m_status != 200) ? DownloadFailure::HttpStatus
                  : transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED    ? DownloadFailure::TooLarge
                  : flushed                                                  ? DownloadFailure::Network
                                                                             : DownloadFailure::LocalFile;
    LogInfo("download: %s: %s (status %ld)", m_url.c_str(), curl_easy_strerror(code), m_status);
    return kDownloadFailed;
  }
  return kDownloadComplete;
}

int CDownloadFile::CopyLocalFile() {
  // "file:///folder/name": the path keeps its leading slash.
  std::string source = m_url;
  while (!source.empty() && (source.back() == ' ' || source.back() == '\t')) source.pop_back();
  source = source.substr(7);
  File in(std::fopen(source.c_str(), "rb"));
  File out(std::fopen(m_tempPath.c_str(), "ab+"));
  if (!in || !out) {
    m_failure = DownloadFailure::LocalFile;
    return kDownloadFailed;
  }
  std::fseek(in.get(), 0, SEEK_END);
  const long length = std::ftell(in.get());
  std::fseek(out.get(), 0, SEEK_END);
  long present = std::ftell(out.get());
  if (present > length) {
    // A stale piece longer than the source cannot be the start of it.
    out.reset(std::fopen(m_tempPath.c_str(), "wb+"));
    if (!out) {
      m_failure = DownloadFailure::LocalFile;
      return kDownloadFailed;
    }
    present = 0;
  }
  if (m_maxBytes != 0 && static_cast<std::uint64_t>(length) > m_maxBytes) {
    m_failure = DownloadFailure::TooLarge;
    return kDownloadFailed;
  }
  if (present > 0) PostProgress(MAKELONG(WM_DL_RESUMED, m_downloadId), present);
  std::fseek(in.get(), present, SEEK_SET);
  PostProgress(MAKELONG(WM_DL_TOTAL, m_downloadId), length);
  m_startSeconds = NowSeconds();
  char block[kBlockSize];
  for (;;) {
    if (g_downloadCancel.load() != 0) return kDownloadCancelled;
    const std::size_t got = std::fread(block, 1, sizeof block, in.get());
    if (got == 0) break;
    if (!TakeBlock(out.get(), block, got)) return kDownloadFailed;
  }
  if (std::ferror(in.get()) || std::fflush(out.get()) != 0) {
    m_failure = DownloadFailure::LocalFile;
    return kDownloadFailed;
  }
  return kDownloadComplete;
}

UINT DownloadThreadProc(DownloadJob* job) {
  CDownloadFile download;
  std::random_device random;
  download.m_downloadId = static_cast<WORD>(1 + random() % 0xFFFF);
  download.m_notifyWindow = job->window;
  download.m_caFile = job->caFile;
  download.m_maxBytes = job->maxBytes;
  job->result = download.Download(job->url, job->localPath);
  if (job->window != nullptr) {
    // The receiver owns the path from here.
    auto* path = new std::string(job->localPath.string());
    if (!::PostMessage(job->window, WM_DL_DONE, static_cast<WPARAM>(job->result), reinterpret_cast<LPARAM>(path)))
      delete path;
  }
  if (job->freeAfter) delete job;  // the job was handed over on the heap
  return 0;
}
