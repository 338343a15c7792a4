/*
 * Supplies the ground the recording engines share: capture parameters and their checks, the list
 * of segment files, the work folder, and texts posted to an owner window. The base Start, Stop,
 * Pause and ConcatSegments only look at the state or the list and answer with a code; they change
 * neither, so an engine's override has to do the work. One mutex guards the segments, work folder,
 * output file and progress tick, while the parameters are read and written without it. Free
 * helpers for rectangles, paths and names complete it.
 */
#include "record/RecordApp.h"

#include <cstdio>
#include <system_error>
#include <utility>

#include "core/ipc/SideProcesses.h"
#include "platform/base/Guid.h"
#include "platform/base/Tick.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/Folders.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/Wnd.h"

namespace fs = std::filesystem;

// Reorders the edges without clamping or resizing: {300, 200, 100, 50} becomes {100, 50, 300,
// 200}.
RECT NormalizedRect(RECT rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

CRecordApp::CRecordApp() {
  m_params.rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // The result is ignored: when the folder cannot be made, the work folder stays empty until a
  // later SetWorkFolder succeeds.
  SetWorkFolder(GetMyDocumentsPath() / "VelmarWeiKe" / "temp");
}

int CRecordApp::SetParams(const RecordParams& params) {
  m_params = params;
  return kRecordOk;
}

int CRecordApp::ApplyParams() { return kRecordOk; }

int CRecordApp::CheckParams(const RecordParams& params) const {
  if (params.recordMicrophone && params.microphoneName.empty()) return kRecordNoMicrophoneName;
  // One unsigned comparison tests both limits: 500 gives 0 and 10000 gives 9500, which pass, while
  // 499 wraps to 4294967295 and is refused.
  if (static_cast<unsigned>(params.bitrate - 500) > 9500u) return kRecordBadBitrate;
  const RECT& r = params.rect;
  if ((r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) || r.right <= r.left || r.bottom <= r.top ||
      r.right - r.left < 10 || r.bottom - r.top < 10)
    return kRecordBadRect;
  std::error_code ec;
  // The error_code overload keeps exists from throwing; a path that cannot be examined counts as
  // missing.
  if (params.recorderPath.empty() || !fs::exists(params.recorderPath, ec)) return kRecordNoRecorder;
  if (params.toolFolder.empty()) return kRecordNoToolFolder;
  return kRecordOk;
}

int CRecordApp::Start(BOOL) { return GetState() == kRecording ? kRecordAlreadyRecording : kRecordOk; }

int CRecordApp::Stop() { return GetState() == kIdle ? kRecordNotRunning : kRecordOk; }

int CRecordApp::Pause() { return GetState() != kRecording ? kRecordNotRunning : kRecordOk; }

int CRecordApp::ConcatSegments(const std::string&) {
  std::lock_guard lock(m_lock);
  return m_segments.empty() ? kRecordNoSegment : kRecordOk;
}

int CRecordApp::GetElapsed(std::string& text) const {
  text.clear();
  return 0;
}

// The exchange uses up the request even when it is rejected, so it cannot cut a later segment.
// With start 1000 and now 5000, a request for 4200 returns 4200, while 900 or 6000 returns 5000.
// Zero, meaning no request, can never exceed start and so also yields now.
ULONGLONG CRecordApp::TakeSegmentEnd(ULONGLONG start) {
  const ULONGLONG asked = m_askedEndTick.exchange(0);
  const ULONGLONG now = GetTickCount64();
  return asked > start && asked <= now ? asked : now;
}

int CRecordApp::GetSize(std::string& text) const {
  text.clear();
  return 0;
}

void FillCaptureParams(RecordParams& params, const RECT& rect, BOOL systemSound, const std::string& microphoneName,
                       BOOL drawMouse, int bitrate, int frameRate) {
  params.rect = NormalizedRect(rect);
  params.recordSystemSound = systemSound ? 1 : 0;
  params.microphoneName = microphoneName;
  // Deriving the flag from the name means parameters filled here cannot draw
  // kRecordNoMicrophoneName from CheckParams.
  params.recordMicrophone = microphoneName.empty() ? 0 : 1;
  params.drawMouse = drawMouse ? 1 : 0;
  params.bitrate = bitrate;
  params.frameRate = frameRate;
}

void CRecordApp::SetCaptureParams(const RECT& rect, BOOL systemSound, const std::string& microphoneName,
                                  BOOL drawMouse, int bitrate, int frameRate) {
  // Only the capture values change; the recorder path and tool folder stay, and nothing is checked
  // here.
  FillCaptureParams(m_params, rect, systemSound, microphoneName, drawMouse, bitrate, frameRate);
}

BOOL CRecordApp::SetWorkFolder(const fs::path& folder) {
  if (folder.empty() || platform::sys::CreateFolderWithParents(folder) != 0) {
    // A nonzero result is still accepted if the directory is there. An empty path is no directory,
    // so it returns FALSE and the previous folder is kept.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return FALSE;
  }
  std::lock_guard lock(m_lock);
  m_workFolder = folder;
  return TRUE;
}

fs::path CRecordApp::GetWorkFolder() const {
  std::lock_guard lock(m_lock);
  return m_workFolder;
}

void CRecordApp::SetOutputFile(const std::string& file) {
  std::lock_guard lock(m_lock);
  m_outputFile = file;
}

std::string CRecordApp::GetOutputFile() const {
  std::lock_guard lock(m_lock);
  return m_outputFile;
}

void CRecordApp::SetJoinerPath(const std::string& path) { m_joinerPath = path; }

std::vector<std::string> CRecordApp::GetSegments() const {
  std::lock_guard lock(m_lock);
  return m_segments;
}

void CRecordApp::SetOwnerWindow(HWND owner, UINT message) {
  // The message is stored before the window because PostText loads them in the opposite order:
  // whoever sees the new window also sees its message.
  m_ownerMessage = message;
  m_ownerWnd = owner;
}

void CRecordApp::PostText(const std::string& text) const {
  const HWND owner = m_ownerWnd.load();
  if (!owner) return;
  auto* copy = new std::string(text);  // the receiver owns it once posted
  // A failed post has no receiver, so the copy must be freed here.
  if (!::PostMessage(owner, m_ownerMessage.load(), reinterpret_cast<WPARAM>(copy), 0)) delete copy;
}

void CRecordApp::StampProgress() {
  std::lock_guard lock(m_lock);
  // This 32-bit tick wraps after about 49.7 days; an age computed by DWORD subtraction stays right
  // across the wrap.
  m_lastProgressTick = GetTickCount();
}

DWORD CRecordApp::LastProgressTick() const {
  std::lock_guard lock(m_lock);
  return m_lastProgressTick;
}

void CRecordApp::DeleteSegments() {
  // The list is emptied first and the lock released before the disk is touched. A file that cannot
  // be removed is skipped and no longer listed.
  for (const std::string& file : TakeSegments()) {
    std::error_code ec;
    fs::remove(file, ec);
  }
}

void CRecordApp::AddSegment(const std::string& file) {
  std::lock_guard lock(m_lock);
  m_segments.push_back(file);
}

std::vector<std::string> CRecordApp::TakeSegments() {
  std::lock_guard lock(m_lock);
  return std::exchange(m_segments, {});
}

std::string GetPathFileName(const std::string& path) {
  // A bare name such as "clip.mp4" has no separator and yields "", which is why GetPathExtension
  // falls back to the whole path.
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string GetPathExtension(const std::string& path) {
  // A dot in a folder name ("/a.b/QM_0001") is no extension.
  const std::string name = GetPathFileName(path).empty() ? path : GetPathFileName(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string MakeGuidName() {
  const GUID guid = platform::NewGuid();
  char text[64];
  // The groups come to 36 characters, within the 64-byte buffer; the third group alone uses
  // lowercase hex digits.
  std::snprintf(text, sizeof text, "%08X_%04X_%04x_%02X%02X_%02X%02X%02X%02X%02X%02X", guid.Data1, guid.Data2,
                guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

fs::path GetMyDocumentsPath() { return platform::sys::DocumentsFolder(); }

BOOL IsProcessRunning(const std::string& executableName) { return IsProgramRunning(executableName); }
