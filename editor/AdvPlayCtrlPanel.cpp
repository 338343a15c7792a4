#include "editor/AdvPlayCtrlPanel.h"

#include <algorithm>
#include <cstdio>

#include "editor/AdvanceEditWnd.h"
#include "editor/EditorSkin.h"
#include "editor/LayerMainWnd.h"
#include "editor/timeline/LayerListWnd.h"

namespace {

constexpr UINT_PTR kTimerId = 1;

}  // namespace

std::string FormatPlayLabel(int position, int total) {
  char text[64];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d/%02d:%02d:%02d", position / 3600, position / 60 % 60, position % 60,
                total / 3600, total / 60 % 60, total % 60);
  return text;
}

// ---- CPlayProgressBar ----

CPlayProgressBar::CPlayProgressBar() : ZBProgressBar(GetEditorSkin(), "edit_progressbar") {}

void CPlayProgressBar::SetPositionAndLabel(int position, int total) {
  total = std::max(total, 0);
  if (total != m_total) {
    m_total = total;
    // An empty range draws no track at all; the bar keeps one unit so that it stays visible.
    if (m_hWnd) SetRange(0, std::max(total, 1));
  }
  position = std::clamp(position, 0, total);
  if (m_hWnd) {
    SetPos(position);
    SetThumbPos(position);
  }
  if (m_labelOn) {
    m_label = FormatPlayLabel(position, total);
    if (m_hWnd) SetText(m_label.c_str());
  }
}

// ---- CAdvPlayCtrlPanel ----

CAdvPlayCtrlPanel::CAdvPlayCtrlPanel(CAdvanceEditWnd* editor) : ZBPanel(GetEditorSkin()), m_editor(editor) {
  if (ZBSkinLoader* skin = GetEditorSkin()) m_toolBar.LoadSkin(skin, "edit_play_toolbar");
}

CAdvPlayCtrlPanel::~CAdvPlayCtrlPanel() {
  if (m_hWnd) DestroyWindow();
}

BOOL CAdvPlayCtrlPanel::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CAdvPlayCtrlPanel::OnCreate(LPCREATESTRUCT cs) {
  if (ZBPanel::OnCreate(cs) == -1) return -1;
  if (EditorHost* host = GetEditorHost()) m_preview = host->CreatePreview(this, m_editor, kViewId);
  if (!m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) return -1;
  if (!m_seekBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_toolBar, kSeekBarId)) return -1;
  SetPlayState(false);
  m_seekBar.ShowLabel(true);
  m_seekBar.SetPositionAndLabel(0, 0);
  SetTimer(kTimerId, 100, nullptr);
  return 0;
}

void CAdvPlayCtrlPanel::OnDestroy() {
  KillTimer(kTimerId);
  if (m_preview) m_preview->Close();
  m_preview.reset();
  ZBPanel::OnDestroy();
}

void CAdvPlayCtrlPanel::OnSize(UINT type, int cx, int cy) {
  ZBPanel::OnSize(type, cx, cy);
  if (m_preview && m_preview->Window()) m_preview->Window()->MoveWindow(0, 0, cx, std::max(cy - kBarHeight, 0), TRUE);
  if (m_toolBar.m_hWnd) m_toolBar.MoveWindow(0, std::max(cy - kBarHeight, 0), cx, kBarHeight, TRUE);
  if (m_seekBar.m_hWnd) {
    m_seekBar.MoveWindow(kSeekBarLeft, (kBarHeight - 30) / 2, std::max(cx - kSeekBarLeft, 0), 30, TRUE);
  }
}

void CAdvPlayCtrlPanel::SetPlayState(bool stopped) {
  if (m_toolBar.m_hWnd) {
    m_toolBar.ShowItem(kPlay, stopped ? TRUE : FALSE);
    m_toolBar.ShowItem(kPause, stopped ? FALSE : TRUE);
  }
  const bool wasPlaying = m_playing;
  m_playing = !stopped;
  // A voice-over only records while the preview moves.
  if (stopped && wasPlaying && m_editor) m_editor->EndVoiceOver();
}

void CAdvPlayCtrlPanel::Play(bool withAudio) {
  if (!m_preview || !m_editor) return;
  CLayerListWnd& timeline = m_editor->GetTimeline();
  if (m_preview->IsOpen()) {
    m_preview->Resume(m_preview->HoldsTimeline() ? m_editor->GetMainPanel().ClampToVideoEnd() : -1);
    SetPlayState(false);
    return;
  }
  CLayer* video = timeline.FindTrack(kLayerVideo, TRUE);
  if (!video || !video->HasVideoOrPicture()) return;
  int start = timeline.GetRuler().GetPlayTime();
  if (CMaterial* last = video->GetLastMaterial()) start = std::min(start, last->SPTime + last->GetDisplayDuration() - 1);
  if (timeline.IsPlayHeadAtVideoEnd()) start = 0;
  start = std::max(start, 0);
  if (m_preview->OpenTimeline(start, withAudio)) SetPlayState(false);
}

void CAdvPlayCtrlPanel::Pause() {
  if (m_preview && m_preview->HasEngine()) m_preview->PauseEngine();
  SetPlayState(true);
}

void CAdvPlayCtrlPanel::TogglePlay() {
  if (m_playing) {
    Pause();
  } else {
    Play(true);
  }
}

void CAdvPlayCtrlPanel::Stop() {
  if (m_preview) m_preview->Close();
  SetPlayState(true);
}

void CAdvPlayCtrlPanel::StopForLeaving() {
  if (m_preview) m_preview->StopEngine();
  SetPlayState(true);
}

void CAdvPlayCtrlPanel::StepBack() {
  if (!m_preview) return;
  if (m_playing && m_editor) m_editor->EndVoiceOver();
  m_preview->SeekTo(std::max(m_position - kStepMs, 0));
}

void CAdvPlayCtrlPanel::StepForward() {
  if (!m_preview) return;
  if (m_playing && m_editor) m_editor->EndVoiceOver();
  m_preview->SeekTo(std::max(std::min(m_position + kStepMs, m_total - 100), 0));
}

void CAdvPlayCtrlPanel::PreviewFile(const std::string& path) {
  if (!m_preview) return;
  m_preview->OpenFile(path);
  SetPlayState(false);
}

void CAdvPlayCtrlPanel::Tick() {
  if (!m_preview || !m_preview->IsOpen()) {
    if (m_playing) SetPlayState(true);
    m_seekBar.SetPositionAndLabel(0, 0);
    return;
  }
  const bool paused = m_preview->IsPaused();
  if (paused == m_playing) SetPlayState(paused);
  int position = 0;
  int total = 0;
  if (!m_preview->ReadTimes(position, total)) return;
  if (position == m_position && total == m_total) return;
  m_position = position;
  m_total = total;
  if (!m_seekBar.IsHeld()) m_seekBar.SetPositionAndLabel(position / 1000, std::max(total, 1000) / 1000);
  if (m_preview->HoldsTimeline() && m_editor) {
    CLayerListWnd& timeline = m_editor->GetTimeline();
    timeline.GetRuler().SetPlayPosition(position, FALSE);
    timeline.UpdateDubbing(position);
  }
}

void CAdvPlayCtrlPanel::OnTimer(UINT_PTR id) {
  if (id == kTimerId) {
    Tick();
    return;
  }
  ZBPanel::OnTimer(id);
}

void CAdvPlayCtrlPanel::SeekFromBar(int seconds) {
  if (m_preview) m_preview->SeekTo(seconds * 1000);
  m_seekBar.SetPositionAndLabel(seconds, std::max(m_total, 1000) / 1000);
}

BOOL CAdvPlayCtrlPanel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return ZBPanel::OnNotify(wParam, lParam, result);
  if (header->idFrom == kToolBarId) {
    switch (header->code) {
      case kBack: StepBack(); return TRUE;
      case kPlay: Play(true); return TRUE;
      case kPause: Pause(); return TRUE;
      case kFore: StepForward(); return TRUE;
      case kStop: Stop(); return TRUE;
      default: return TRUE;
    }
  }
  if (header->idFrom == kSeekBarId) {
    const auto* notify = reinterpret_cast<const ZBProgressNotify*>(lParam);
    switch (header->code) {
      case ZBProgressNotify::kThumbDown:
        m_seekBar.SetHeld(true);
        m_pressSeconds = notify->pos;
        if (m_editor) m_editor->EndVoiceOver();
        return TRUE;
      case ZBProgressNotify::kThumbDrag:
        m_seekBar.SetPositionAndLabel(notify->pos, std::max(m_total, 1000) / 1000);
        return TRUE;
      case ZBProgressNotify::kThumbUp:
        m_seekBar.SetHeld(false);
        SeekFromBar(notify->pos);
        return TRUE;
      case ZBProgressNotify::kClick:
        if (m_editor) m_editor->EndVoiceOver();
        SeekFromBar(notify->pos);
        return TRUE;
      default: return TRUE;
    }
  }
  return ZBPanel::OnNotify(wParam, lParam, result);
}
