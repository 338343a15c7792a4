#include "record/SegmentJoin.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "core/Log.h"
#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"
#include "record/RecordApp.h"
#include "record/LeadingNumber.h"
#include "record/RecoveredRecordings.h"
#include "record/Redirector.h"

namespace fs = std::filesystem;

namespace {

bool NonEmptyFile(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0 && !ec;
}

void DeleteFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::error_code ec;
    fs::remove(file, ec);
  }
}

// Keeps what was recorded: the segments go where the teacher looks for recordings.
void RescueSegments(const std::vector<std::string>& segments, const fs::path& videoFolder, int code) {
  std::vector<fs::path> files;
  for (const std::string& segment : segments) {
    std::error_code ec;
    if (fs::exists(segment, ec)) files.push_back(segment);
  }
  const auto moved = MoveUnderRecoveredNames(videoFolder, files);
  Log(kLogError, "主程序  ：合并录制文件失败(%d)，%zu 个片段已移到 %s", code, moved.size(), videoFolder.c_str());
  for (const fs::path& file : moved) Log(kLogError, "主程序  ：  %s", file.c_str());
}

// The picture count of the joiner's last status ("frame=   12 ..."), or -1 when it showed none.
// A join of segments that hold no picture ends with "frame=    0" and exit code 0, leaving a
// container with nothing in it.
long long LastFrameCount(const std::string& output) {
  const std::size_t at = output.rfind("frame=");
  if (at == std::string::npos) return -1;
  return LeadingNumber(std::string_view(output).substr(at + 6), -1);
}

}  // namespace

std::string SegmentListText(const std::vector<std::string>& segments, const std::vector<int>& lengthsMs,
                            const std::vector<int>& headsMs) {
  const auto seconds = [](const char* directive, int ms) {
    char line[48];
    std::snprintf(line, sizeof line, "%s %d.%03d\n", directive, ms / 1000, ms % 1000);
    return std::string(line);
  };
  std::string text;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    text += "file '";
    for (const char c : segments[i]) {
      if (c == '\'') text += "'\\''";
      else text += c;
    }
    text += "'\n";
    const int head = i < headsMs.size() && headsMs[i] > 0 ? headsMs[i] : 0;
    if (head > 0) text += seconds("inpoint", head);
    if (i < lengthsMs.size() && lengthsMs[i] > 0) text += seconds("outpoint", head + lengthsMs[i]);
  }
  return text;
}

std::vector<int> ValuesOfSegments(const std::vector<std::string>& segments, const std::map<std::string, int>& bySegment) {
  std::vector<int> values;
  values.reserve(segments.size());
  for (const std::string& segment : segments) {
    const auto found = bySegment.find(segment);
    values.push_back(found == bySegment.end() ? 0 : found->second);
  }
  return values;
}

std::vector<std::string> BuildJoinArgs(const std::string& joiner, const std::string& listFile,
                                       const std::string& output) {
  return {joiner, "-n", "-safe", "0", "-f", "concat", "-i", "file:" + listFile, "-c", "copy", "file:" + output};
}

int JoinSegments(const JoinRequest& request) {
  const fs::path requested = request.output;
  const fs::path folder = requested.parent_path();
  std::vector<std::string> present;
  std::vector<int> presentLengthsMs, presentHeadsMs;
  for (std::size_t i = 0; i < request.segments.size(); ++i) {
    std::error_code ec;
    if (!fs::exists(request.segments[i], ec)) continue;
    present.push_back(request.segments[i]);
    presentLengthsMs.push_back(i < request.lengthsMs.size() ? request.lengthsMs[i] : 0);
    presentHeadsMs.push_back(i < request.headsMs.size() ? request.headsMs[i] : 0);
  }
  if (present.empty()) {
    DeleteFiles(request.segments);
    return kRecordNoSegment;
  }

  const fs::path listFile = folder / "videolist.txt";
  std::error_code ec;
  fs::remove(listFile, ec);
  {
    std::ofstream list(listFile, std::ios::binary | std::ios::trunc);
    list << SegmentListText(present, presentLengthsMs, presentHeadsMs);
    list.close();
    if (!list) {
      RescueSegments(present, folder, kRecordListFailed);
      fs::remove(listFile, ec);
      return kRecordListFailed;
    }
  }

  // The joined stream is MP4 whatever the name says; another extension is given after the join.
  fs::path written = requested;
  if (request.container == JoinContainer::Mp4 && !EqualsIgnoringAsciiCase(GetPathExtension(requested.string()), ".mp4"))
    written += ".mp4";
  const bool existedBefore = fs::exists(fs::symlink_status(written, ec));

  // The joiner's end, to read its last status from; its start is of no use once long.
  std::mutex outputLock;
  std::string output;
  CRedirector joiner;
  joiner.m_lineCallback = [&request, &outputLock, &output](const std::string& chunk) {
    {
      std::lock_guard lock(outputLock);
      output += chunk;
      if (output.size() > 64 * 1024) output.erase(0, output.size() - 16 * 1024);
    }
    if (request.onText) request.onText(chunk);
    if (chunk.find("frame=") != std::string::npos && request.onProgress) request.onProgress();
  };
  if (request.onProgress) request.onProgress();
  int code = kRecordOk;
  if (!joiner.Open(BuildJoinArgs(request.joiner, listFile.string(), written.string()))) {
    code = kRecordJoinFailed;
  } else {
    // Until the joiner's output ends: a quick join is not held up by a fixed wait.
    while (joiner.IsReading()) {
      if (request.msSinceProgress && request.msSinceProgress() > request.stallMs) {
        code = kRecordJoinStalled;
        break;
      }
      Sleep(100);
    }
    if (code == kRecordJoinStalled) {
      // A stalled joiner is ended first, so that its partial output can go.
      joiner.KillChild();
      joiner.WaitChild(5000);
    } else if (joiner.WaitChild(10000) != WAIT_OBJECT_0 || joiner.ChildExitCode() != 0 || !NonEmptyFile(written)) {
      code = kRecordJoinFailed;
    }
  }
  joiner.Close();
  fs::remove(listFile, ec);
  if (code == kRecordOk) {
    std::lock_guard lock(outputLock);
    if (LastFrameCount(output) == 0) {
      Log(kLogError, "主程序  ：合并后的文件没有画面，片段里没有录到内容");
      code = kRecordJoinFailed;
    }
  }

  if (code != kRecordOk) {
    if (!existedBefore) fs::remove(written, ec);
    RescueSegments(present, folder, code);
    return code;
  }
  DeleteFiles(request.segments);
  if (written != requested) {
    const auto renamed = platform::sys::RenameNoReplace(written, requested);
    if (!renamed) Log(kLogError, "主程序  ：录制文件改名失败: %s", renamed.error().text.c_str());
  }
  return kRecordOk;
}
