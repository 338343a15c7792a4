// CDownloadFile: fetches one file from an https: address (libcurl, certificates verified) or
// copies it from a file: address, into a temporary file beside the target (the target's name
// followed by ".df!") that replaces the target only once the transfer is complete. It reports
// start, total, progress and speed as WM_DL_* messages, and stops between blocks when the
// process-wide cancel flag is set. http: and every other scheme are refused: an update must
// not travel where anyone on the way can change it.
//
// Thread: one download on one worker thread; the messages go to the UI thread by PostMessage.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/base/WinTypes.h"

// The message number is in the low 16 bits of a packed value, the download id in the high 16.
inline constexpr UINT WM_DL_START = 0x401;     // wParam 0, lParam the download id
inline constexpr UINT WM_DL_TOTAL = 0x410;     // lParam the source's length, 0 when not told
inline constexpr UINT WM_DL_RESUMED = 0x420;   // lParam bytes already there (file copies only)
inline constexpr UINT WM_DL_PROGRESS = 0x430;  // lParam bytes received in this run
inline constexpr UINT WM_DL_SPEED = 0x440;     // lParam the average speed in KB/s
inline constexpr UINT WM_DL_DONE = 0x466;      // wParam the result, lParam a heap std::string*
                                               // with the local path that the receiver deletes

enum DownloadResult { kDownloadFailed = 0, kDownloadComplete = 1, kDownloadCancelled = 2 };

// Set to 1 by the download dialog; every CDownloadFile clears it when it is made.
extern std::atomic<int> g_downloadCancel;

// Why a download failed, for the caller's message.
enum class DownloadFailure { None, BadUrl, InsecureScheme, Network, HttpStatus, TooLarge, LocalFile, Move };

class CDownloadFile {
 public:
  CDownloadFile();
  virtual ~CDownloadFile() = default;

  // Fetches url into localPath: kDownloadComplete, kDownloadFailed or kDownloadCancelled.
  int Download(const std::string& url, const std::filesystem::path& localPath);

  BOOL m_reload = TRUE;      // ask every cache on the way for a fresh copy
  int m_timeoutMs = 10000;   // connecting, and the time a stalled transfer is given
  WORD m_downloadId = 0;     // drawn at random when 0
  HWND m_notifyWindow = nullptr;
  // Also told every message; for a caller without a window (the tests, the benchmark).
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> m_observer;
  // Certificates to trust in place of the system's; empty: the system's.
  std::string m_caFile;
  // A source longer than this fails (0: no limit).
  std::uint64_t m_maxBytes = 0;

  // Kept from the last response.
  std::string m_responseHeaders;
  long m_status = 0;
  float m_speed = 0;
  DownloadFailure m_failure = DownloadFailure::None;

  const std::filesystem::path& TempPath() const { return m_tempPath; }

 protected:
  int DownloadHttp();
  int CopyLocalFile();
  void PostProgress(UINT packedMessage, LPARAM lParam);

 private:
  friend struct CurlTransfer;
  // The shared block loop's step: writes one block, reports it; false on a write failure.
  bool TakeBlock(std::FILE* file, const char* data, std::size_t size);

  std::string m_url;
  std::filesystem::path m_localPath;
  std::filesystem::path m_tempPath;
  std::uint64_t m_received = 0;
  std::int64_t m_startSeconds = 0;
};

// What DownloadThreadProc runs.
struct DownloadJob {
  std::string url;
  std::filesystem::path localPath;
  HWND window = nullptr;
  int result = kDownloadFailed;
  BOOL freeAfter = FALSE;  // the procedure deletes the job
  std::string caFile;
  std::uint64_t maxBytes = 0;
};

// Runs one download: a random download id, the job's window told, WM_DL_DONE posted to it at
// the end. Returns 0.
UINT DownloadThreadProc(DownloadJob* job);
