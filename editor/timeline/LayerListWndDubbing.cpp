// CLayerListWnd's voice-over: the microphone is recorded into today's "Mic_%03d.mp3" while
// the preview plays, and the dubbing track's material grows with the play head. The media
// engine reports on its own thread; those reports only post to the window, so the material,
// the button and the preview change on the UI thread alone.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Log.h"
#include "editor/EditorHost.h"
#include "editor/EditorPage.h"
#include "editor/EditorSkin.h"
#include "editor/timeline/LayerListWnd.h"
#include "library/lists/ThumbNailCache.h"
#include "media/Tramino.h"

namespace {

void CaptureErrorThunk(int32_t code, int32_t flag, void* user) {
  static_cast<CLayerListWnd*>(user)->OnCaptureError(code, flag);
}

void CaptureDoneThunk(int32_t durationMs, void* user) { static_cast<CLayerListWnd*>(user)->OnCaptureDone(durationMs); }

}  // namespace

const char* CLayerListWnd::DubbingErrorKey(int code) {
  switch (code) {
    case 99: return "str_err_disconnect_mic";
    case 100: return "str_err_open_mic";
    case 101: return "str_err_find_stream_info";
    case 104: return "str_err_find_audio_stream";
    case 107: return "str_err_find_audio_decoder";
    case 110: return "str_err_open_audio_decoder";
    case 120: return "str_err_open_out_file";
    case 123: return "str_err_new_audio_stream";
    case 125: return "str_err_find_audio_encoder";
    case 127: return "str_err_open_audio_encoder";
    case 129: return "str_err_avio_open_file";
    case 131: return "str_err_write_file_header";
    case 132: return "str_err_write_file_trailer";
    case 140: return "str_err_create_audio_resample";
    case 141: return "str_err_init_audio_resample";
    case 150: return "str_err_decoder_audio";
    case 151: return "str_err_encoder_audio";
    case 153: return "str_err_write_audio_frame";
    default: return "str_err_other_peiyin";
  }
}

void CLayerListWnd::ClearAllTracksUndoably() {
  {
    EditHistory::Step step(&m_history);
    for (CLayer* track : GetTracks()) {
      if (!track->m_hidden && track->GetMaterialCount() > 0) EmptyTrackUndoably(track);
    }
  }
  AfterTrackSetChange();
}

std::string CLayerListWnd::MakeMicFilePath() { return TakeDayAudioFile("Mic_", ".mp3"); }

bool CLayerListWnd::EnsureCaptureObject() {
  if (m_captureStart) return true;
  if (m_captureObject) return true;
  CAudioCapture* capture = nullptr;
  if (Tramino_CreateACaptureObj(&capture) != 0 || !capture) return false;
  Tramino_RegACaptureCB(capture, &CaptureErrorThunk, &CaptureDoneThunk, this);
  m_captureObject = capture;
  return true;
}

void CLayerListWnd::DestroyCaptureObject() {
  if (!m_captureObject) return;
  auto* capture = static_cast<CAudioCapture*>(m_captureObject);
  m_captureObject = nullptr;
  Tramino_DestroyACaptureObj(&capture);
}

void CLayerListWnd::StopCapture(int cut, int ms) {
  if (m_captureStop) {
    m_captureStop(cut, ms);
  } else if (m_captureObject) {
    Tramino_StopACapture(static_cast<CAudioCapture*>(m_captureObject), static_cast<uint8_t>(cut), ms);
  }
}

void CLayerListWnd::PausePreviewStartedByDubbing() {
  if (m_dubPreviewStarted && m_page && m_page->IsPreviewPlaying()) m_page->PausePreview();
}

int CLayerListWnd::StartDubbing() {
  if (!m_dubIdle) return 0;
  if (m_dubRunning) return 1;
  auto fail = [this] {
    m_dubRunning = 0;
    m_dubIdle = 1;
    return 0;
  };
  CLayer* dubbing = FindDropTrack(kLayerDubbing);
  if (!dubbing) return fail();
  CLayer* video = FindTrack(kLayerVideo, FALSE);
  const int videoEnd = video ? video->GetEndTime() : 0;
  if (videoEnd <= 0) return fail();
  const int play = m_ruler.GetPlayTime();
  const int start = play <= videoEnd ? std::max(play, 0) : 0;
  int room = -1;
  CLayer* unlocked = FindTrack(kLayerDubbing, TRUE);
  if (unlocked == dubbing) room = dubbing->GetRoomAhead(start);
  if (room == 0) return fail();
  const int end = room == -1 ? videoEnd : std::min(room, videoEnd);
  const bool playing = m_page && m_page->IsPreviewPlaying();
  CLayer* videoUnlocked = FindTrack(kLayerVideo, TRUE);
  if (!playing && !(videoUnlocked && videoUnlocked->HasVideoOrPicture())) return fail();
  if (!unlocked || !EnsureCaptureObject()) return fail();

  // The engine strips "audio=" and opens the sound server's source of that name.
  EditorHost* host = GetEditorHost();
  m_dubDevice = "audio=" + (host ? host->ChooseMicrophone() : std::string());
  m_dubPath = MakeMicFilePath();
  if (m_dubPath.empty()) return fail();
  if (unlocked->BeginDubbingClip(m_dubPath, start) < 0) {
    std::error_code error;
    std::filesystem::remove(m_dubPath, error);
    return fail();
  }
  m_dubStart = start;
  m_dubEnd = end;
  m_dubPreviewStarted = 0;
  m_dubFailed = false;
  if (!playing && m_page) {
    m_page->PlayFromPlayHead();
    m_dubPreviewStarted = 1;
  }
  const int result = m_captureStart ? m_captureStart(m_dubDevice, end - start, m_dubPath)
                                    : Tramino_RunACapture(static_cast<CAudioCapture*>(m_captureObject),
                                                          m_dubDevice.c_str(), end - start, m_dubPath.c_str(), 1);
  if (result == 0) {
    m_dubIdle = 0;
    m_dubRunning = 1;
    LogInfo("高级编辑：开始配音 %s", m_dubPath.c_str());
    return 1;
  }
  LogInfo("高级编辑：配音无法开始（%d）", result);
  PausePreviewStartedByDubbing();
  m_dubPreviewStarted = 0;
  // A refused start leaves neither its 1-ms material (which would block the next start there)
  // nor its empty file.
  if (CMaterial* recording = unlocked->GetRecordingMaterial()) {
    unlocked->DeleteAt(recording->SPTime);
    unlocked->EndDubbingClip(0);
  }
  std::error_code error;
  std::filesystem::remove(m_dubPath, error);
  m_dubStart = -1;
  m_dubEnd = 0;
  return fail();
}

void CLayerListWnd::UpdateDubbing(int p) {
  if (m_dubIdle || !m_dubRunning) return;
  if (p >= m_dubEnd) {
    m_dubIdle = 1;
    PausePreviewStartedByDubbing();
    StopCapture(0, -1);
    if (m_resetDubbingButton) m_resetDubbingButton();
    return;
  }
  if (p - m_dubStart <= 0) return;
  CLayer* dubbing = FindTrack(kLayerDubbing, TRUE);
  auto* clip = dubbing ? dynamic_cast<CAVMaterial*>(dubbing->GetRecordingMaterial()) : nullptr;
  if (!clip) return;
  clip->SetRecordedLength(p - m_dubStart);
  dubbing->InvalidateRow();
  UpdateScrollRange();
}

void CLayerListWnd::RequestDubbingEnd(int cutMs) {
  if (!m_dubIdle) {
    m_dubIdle = 1;
    if (m_dubRunning) {
      PausePreviewStartedByDubbing();
      StopCapture(1, cutMs);
      m_dubRunning = 0;
      if (m_resetDubbingButton) m_resetDubbingButton();
    }
  } else {
    m_dubRunning = 0;
  }
}

void CLayerListWnd::StopDubbingByButton() {
  const int p = m_ruler.GetPlayTime();
  RequestDubbingEnd(m_dubStart < p && p <= m_dubEnd ? p - m_dubStart : -1);
}

void CLayerListWnd::EndDubbing() { RequestDubbingEnd(-1); }

void CLayerListWnd::OnCaptureError(int code, int flag) {
  if (HWND target = m_postTarget.load()) {
    ::PostMessage(target, WM_DUB_ERROR, static_cast<WPARAM>(code), static_cast<LPARAM>(flag & 0xFF));
  }
}

void CLayerListWnd::OnCaptureDone(int durationMs) {
  if (HWND target = m_postTarget.load()) ::PostMessage(target, WM_DUB_DONE, static_cast<WPARAM>(std::max(durationMs, 0)), 0);
}

void CLayerListWnd::OnDubbingError(int code, int flag) {
  m_dubFailed = true;
  RequestDubbingEnd(-1);
  LogInfo("高级编辑：配音错误 %d（%d）", code, flag);
  ShowError(EditorSkinText(DubbingErrorKey(code)));
  // Our engine clears the flag when it could still close the file; the recording failed all
  // the same, so its material goes either way (the file stays on disk).
  CLayer* dubbing = FindTrack(kLayerDubbing, TRUE);
  if (CMaterial* recording = dubbing ? dubbing->GetRecordingMaterial() : nullptr) {
    dubbing->DeleteAt(recording->SPTime);
    dubbing->EndDubbingClip(0);
    UpdateScrollRange();
  }
  m_dubRunning = 0;
  m_dubStart = -1;
  m_dubEnd = 0;
  m_dubPreviewStarted = 0;
}

void CLayerListWnd::OnDubbingDone(int length) {
  // A microphone that went away is reported as an error and then as an end. The end may come
  // while the error's box still shows (its loop handles our messages); finishing the material
  // then would leave the box nothing to remove.
  if (!m_dubFailed) {
    // The material never claims more sound than the file holds.
    std::string text;
    int measured = -1;
    if (!m_dubPath.empty() && GetThumbNailCache().GetAudioDuration(m_dubPath, text, &measured) && measured > 0) {
      length = std::min(length, measured);
    }
    if (CLayer* dubbing = FindTrack(kLayerDubbing, TRUE)) dubbing->EndDubbingClip(std::max(length, 1));
  }
  m_dubRunning = 0;
  m_dubStart = -1;
  m_dubEnd = 0;
  m_dubPreviewStarted = 0;
  m_dubDevice.clear();
  InvalidateArea(m_body);
  UpdateScrollRange();
}
