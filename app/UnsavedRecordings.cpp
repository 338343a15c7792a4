#include "app/UnsavedRecordings.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "platform/sys/FileSystem.h"
#include "record/RecordFolders.h"

namespace fs = std::filesystem;

namespace {

bool IsRecordingSegment(const fs::path& file, const platform::sys::FileFacts& facts) {
  return facts.kind == platform::sys::EntryKind::File && !facts.hidden &&
         IsListVideoExt(file.extension().string()) != FALSE;
}

}  // namespace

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

  std::vector<fs::path> segments;
  for (const fs::path& file : files) {
    const auto facts = platform::sys::GetFileFacts(file, platform::sys::Links::DontFollow);
    if (facts && IsRecordingSegment(file, *facts)) segments.push_back(file);
  }
  MoveUnderRecoveredNames(videoFolder, segments);

  LogInfo(segments.empty() ? "主程序  ：没有未及时保存的文件" : "主程序  ：录制文件修复成功");
  return TRUE;
}

BOOL RepairUnsavedRecordings() { return RepairUnsavedRecordingsIn(GetVideoFolder(), GetRecorderWorkFolder()); }
