// CLayerListWnd's "separate audio": the sound of a video block is copied into a file of its
// own by the recorder program on a worker thread, and only when that file holds sound does
// the timeline change: the video goes silent and the sound lies under it, as one undo step.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "editor/EditorSkin.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/ClipWaveform.h"
#include "editor/timeline/EditHistory.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/Folders.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kChildWaitMs = 100;

}  // namespace

std::string CLayerListWnd::GetRecorderProgram() const {
  return m_recorderProgram.empty() ? (platform::sys::ProgramFolder() / "Tarvix").string() : m_recorderProgram;
}

std::string TakeDayAudioFile(const std::string& prefix, const std::string& ext) {
  std::string root = GetSqliteDb().GetConfigValue("TOTAL", kCfgSavePath);
  while (!root.empty() && root.back() == '/') root.pop_back();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[40];
  std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  const fs::path folder = fs::path(root) / "Audio" / day;
  platform::sys::CreateFolderWithParents(folder);
  for (int n = 0; n < 100000; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%03d%s", prefix.c_str(), n, ext.c_str());
    const fs::path candidate = folder / name;
    // Taken by creating it: two writers at once never get one name.
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      std::fclose(file);
      return candidate.string();
    }
    std::error_code error;
    if (!fs::exists(candidate, error)) break;  // not a taken name: the folder cannot be written
  }
  LogInfo("高级编辑：无法在 %s 建立音频文件", folder.string().c_str());
  return std::string();
}

std::string CLayerListWnd::MakeAudioFilePath(const std::string& ext) { return TakeDayAudioFile("audio_", ext); }

void CLayerListWnd::SeparateAudioFailed(const std::string& out) {
  if (!out.empty()) {
    std::error_code error;
    fs::remove(out, error);
  }
  ShowError(EditorSkinText("str_msg_separate_audio_failed"));
}

void CLayerListWnd::OnCmdSeparateAudio() {
  if (m_separating) return;
  CLayer* track = SelectedTrack();
  if (!track) return;
  auto* video = dynamic_cast<CVideoMaterial*>(track->GetSelected());
  if (!video || !video->IsHaveA) return;
  const std::string source = video->GetPath();
  const std::string ext = ProbeAudioStream(source);
  // No sound stream, or one no file type takes as it is: nothing to separate.
  if (ext.empty()) {
    SeparateAudioFailed(std::string());
    return;
  }
  const std::string out = MakeAudioFilePath(ext);
  if (out.empty()) {
    SeparateAudioFailed(std::string());
    return;
  }
  m_separating = true;
  m_separation = Separation{track, video, source, out};
  // The name is taken by an empty file, so the program may overwrite it (-y).
  std::vector<std::string> argv{GetRecorderProgram(), "-nostdin", "-y", "-i", source, "-vn", "-acodec", "copy", out};
  SetTrackCursor(kCursorWait);
  m_separator = std::jthread([this, argv](std::stop_token stop) {
    int exitCode = -1;
    platform::sys::StartOptions options;
    options.output = platform::sys::ChildOutput::Pipe;
    auto started = platform::sys::ChildProcess::Start(argv, options);
    if (started) {
      platform::sys::ChildProcess& child = started.value();
      std::string output;
      for (;;) {
        const auto status = child.ReadOutput(output, kChildWaitMs);
        if (output.size() > 4096) output.erase(0, output.size() - 4096);
        if (status == platform::sys::ChildProcess::ReadStatus::Closed ||
            status == platform::sys::ChildProcess::ReadStatus::Failed) {
          break;
        }
        if (stop.stop_requested()) {
          child.Kill();
          break;
        }
      }
      child.Wait(INFINITE);
      exitCode = child.ExitCode().value_or(-1);
      if (exitCode != 0) LogInfo("高级编辑：分离音频失败 (%d)：%s", exitCode, output.c_str());
    } else {
      LogInfo("高级编辑：无法启动 %s", argv.front().c_str());
    }
    if (HWND target = m_postTarget.load()) ::PostMessage(target, WM_SEPARATE_DONE, static_cast<WPARAM>(exitCode == 0), 0);
  });
  // Without a window nobody hears the worker: wait for it here.
  if (!m_postTarget.load()) {
    m_separator.join();
    FinishSeparateAudio(true);
  }
}

void CLayerListWnd::FinishSeparateAudio(bool ran) {
  if (m_separator.joinable()) m_separator.join();
  m_separating = false;
  SetTrackCursor(kCursorArrow);
  Separation job = m_separation;
  m_separation = Separation{};
  const bool sound = ran && !ProbeAudioStream(job.out).empty();
  // The block may have gone meanwhile (deleted, undone): only the file is left then.
  bool onTrack = false;
  for (CMaterial* m : job.track ? job.track->GetMaterials() : std::vector<CMaterial*>{}) onTrack = onTrack || m == job.video;
  if (!sound || !onTrack) {
    if (!sound) {
      SeparateAudioFailed(job.out);
    } else {
      LogInfo("高级编辑：分离音频完成时视频片段已不在轨道上");
    }
    return;
  }
  CLayer* separate = m_separateAudio;
  EditHistory::Step step(&m_history);
  bool shown = false;
  if (separate && separate->m_hidden) {
    m_history.NoteTrackHidden(separate, 1, 0);
    separate->m_hidden = 0;
    shown = true;
  }
  CLayer* target = FindTrack(kLayerAudio, TRUE);
  if (shown) {
    LayoutChildren();
    UpdateVScrollRange();
  }
  if (!target) return;
  ScrollTrackIntoView(target);
  auto* video = static_cast<CVideoMaterial*>(job.video);
  m_history.NoteChange(job.track, video);
  video->IsHaveA = 0;
  video->Volume = 0;
  if (ClipWaveform* wave = video->GetWaveform()) wave->SetVolume(0);
  int length = video->Dur;
  const int measured = MeasureAudioLength(job.out);
  if (measured > 0) {
    LogInfo("\r\n//音视频时间：video:%d\taudio:%d\tdiff:%d\r\n\r\n", video->Dur, measured, video->Dur - measured);
    length = std::min(measured, video->Dur);
  }
  target->AddAudio(job.out, video->SPTime, length, video->Speed, video->lipList.empty() ? 0 : video->GetSourceStart());
  if (GetParent()) GetParent()->Invalidate(FALSE);
  InvalidateArea(m_client);
}
