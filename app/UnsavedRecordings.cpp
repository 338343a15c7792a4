#include "app/UnsavedRecordings.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <system_error>
#include <vector>

#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "platform/sys/FileSystem.h"
#include "record/RecordFolders.h"

namespace fs = std::filesystem;

namespace {

struct Segment {
  fs::path file;
  std::string newName;
};

bool IsRecordingSegment(const fs::path& file, const platform::sys::FileFacts& facts) {
  return facts.kind == platform::sys::EntryKind::File && !facts.hidden &&
         IsListVideoExt(file.extension().string()) != FALSE;
}

// The first recovered name of the file's second that neither lies in the video folder nor
// was given to an earlier file of this run.
std::string FreeRecoveredName(const fs::path& videoFolder, const SYSTEMTIME& time, const std::string& extension,
                              std::set<std::string>& taken) {
  for (int copy = 1;; ++copy) {
    std::string name = RecoveredFileName(time, extension, copy);
    std::error_code ec;
    if (taken.count(name) || fs::exists(fs::symlink_status(videoFolder / name, ec))) continue;
    taken.insert(name);
    return name;
  }
}

}  // namespace

std::string RecoveredFileName(const SYSTEMTIME& localTime, std::string_view extension, int copy) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d：%02d：%02d：", localTime.wYear, localTime.wMonth,
                localTime.wDay, localTime.wHour, localTime.wMinute, localTime.wSecond);
  std::string name = stamp;
  if (copy > 1) name += "(" + std::to_string(copy) + ")";
  name += extension;
  return name;
}

BOOL RepairUnsavedRecordingsIn(const fs::path& videoFolder, const fs::path& workFolder) {
  LogInfo("主程序  ：上次录制时，微课软件异常退出,尝试修复未保存的视频文件...");
  if (videoFolder.empty() || workFolder.empty()) return FALSE;

  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(workFolder, ec);
  if (ec) return FALSE;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
  // Names in order, as the system lists a folder on Windows: the copy numbers follow it.
  std::sort(files.begin(), files.end());

  std::vector<Segment> segments;
  std::set<std::string> taken;
  for (const fs::path& file : files) {
    const auto facts = platform::sys::GetFileFacts(file, platform::sys::Links::DontFollow);
    if (!facts || !IsRecordingSegment(file, *facts)) continue;
    const SYSTEMTIME written = ToSystemTime(facts->lastWrite, TimeZone::Local);
    segments.push_back({file, FreeRecoveredName(videoFolder, written, file.extension().string(), taken)});
  }

  for (const Segment& segment : segments) {
    const fs::path target = videoFolder / segment.newName;
    // Renaming onto a file would replace it; one that appeared meanwhile keeps its place.
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    fs::rename(segment.file, target, ec);
  }

  LogInfo(segments.empty() ? "主程序  ：没有未及时保存的文件" : "主程序  ：录制文件修复成功");
  return TRUE;
}

BOOL RepairUnsavedRecordings() { return RepairUnsavedRecordingsIn(GetVideoFolder(), GetRecorderWorkFolder()); }
