#include "editor/timeline/LayerListWnd.h"

#include <algorithm>
#include <cstdlib>

#include "editor/EditorPage.h"

using ReadSide = GateReadScope;

CLayerListWnd::CLayerListWnd(EditorPage* page) : m_page(page), m_ruler(this) {
  AddTrack(kLayerVideo, 0);
  m_separateAudio = AddTrack(kLayerAudio, 1);
  AddTrack(kLayerTransition, 0);
  AddTrack(kLayerSubtitle, 0);
  AddTrack(kLayerDubbing, 0);
  AddTrack(kLayerAudio, 0);
}

CLayerListWnd::~CLayerListWnd() {
  m_history.Clear();
  m_trackGate.EnterWrite();
  m_tracks.clear();
  m_trackGate.LeaveWrite();
}

CLayer* CLayerListWnd::AddTrack(int layerType, int hidden) {
  auto track = std::make_unique<CLayer>(m_trackCounter++, layerType, hidden, this);
  CLayer* added = track.get();
  m_trackGate.EnterWrite();
  m_tracks.push_back(std::move(track));
  m_trackGate.LeaveWrite();
  InvalidateArea(m_body);
  return added;
}

std::vector<CLayer*> CLayerListWnd::GetTracks() {
  ReadSide read(m_trackGate);
  std::vector<CLayer*> list;
  for (const auto& track : m_tracks) list.push_back(track.get());
  return list;
}

CLayer* CLayerListWnd::FindTrack(int layerType, BOOL skipLocked) {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (!track->m_hidden && track->LayerType == layerType && !(skipLocked && track->IsLayerLock)) return track.get();
  }
  return nullptr;
}

int CLayerListWnd::CountAudioTracks() {
  ReadSide read(m_trackGate);
  return static_cast<int>(std::count_if(m_tracks.begin(), m_tracks.end(), [](const auto& track) {
    return !track->m_hidden && track->LayerType == kLayerAudio;
  }));
}

int CLayerListWnd::GetTimelineLength() {
  ReadSide read(m_trackGate);
  int length = 0;
  for (const auto& track : m_tracks) {
    if (!track->m_hidden) length = std::max(length, track->GetEndTime());
  }
  return length;
}

int CLayerListWnd::GetTracksHeight() {
  ReadSide read(m_trackGate);
  return kTrackHeight * static_cast<int>(std::count_if(m_tracks.begin(), m_tracks.end(),
                                                       [](const auto& track) { return !track->m_hidden; }));
}

bool CLayerListWnd::IsPlayHeadAtVideoEnd() {
  CLayer* video = FindTrack(kLayerVideo, FALSE);
  int end = video ? video->GetEndTime() : 0;
  return std::abs(m_ruler.XFromTime(m_ruler.GetPlayTime()) - m_ruler.XFromTime(end)) < 2;
}

void CLayerListWnd::ClearSelection() {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (track->m_hidden) continue;
    track->SetSelectedQuiet(nullptr);
    track->InvalidateBody();
  }
}

void CLayerListWnd::SetSnapGuide(int time) {
  if (time == m_snapTime) return;
  m_snapTime = time;
  m_snapX = time < 0 ? -1 : m_ruler.XFromTime(time);
  InvalidateArea(m_body);
}

void CLayerListWnd::UpdateScrollRange() {
  const int len = GetTimelineLength() / 1000;
  const double base = len < 59 ? 58.0 : len * 1.2;
  const ZoomLevel& z = m_ruler.GetZoomLevel();
  const RECT& area = m_ruler.GetTimeArea();
  const int visibleEnd = static_cast<int>(static_cast<float>(area.right - area.left) * static_cast<float>(z.span) /
                                              static_cast<float>(z.px) +
                                          static_cast<float>(m_hPos) * 1000.0f + 0.5f);
  m_hMax = std::max(static_cast<int>(base), visibleEnd / 1000);
  m_hPage = (visibleEnd - m_hPos * 1000) / 1000;
  if (m_hMax <= m_hPage) m_hPos = 0;
}

void CLayerListWnd::UpdateVScrollRange() {
  const int content = GetTracksHeight();
  const int view = m_body.bottom - m_body.top;
  m_vMax = content;
  m_vPage = view;
  if (content <= view) {
    m_vPos = 0;
  } else if (content < view + m_vPos) {
    m_vPos = content - view;
  }
}

void CLayerListWnd::SetClientSize(int width, int height) {
  m_client = RECT{0, 0, width, height};
  m_body = RECT{kHeaderWidth, kRulerHeight, width - kScrollBarThickness, height - kScrollBarThickness};
  m_ruler.SetAreas(RECT{kHeaderWidth, 0, width, kRulerHeight}, m_body.right, m_body.top, m_body.bottom);
  m_ruler.Relayout();
  LayoutTracks();
  UpdateScrollRange();
  UpdateVScrollRange();
}

void CLayerListWnd::LayoutTracks() {
  m_trackGate.EnterWrite();
  int y = 0;
  int audio = 0;
  for (const auto& track : m_tracks) {
    if (track->m_hidden) continue;
    track->m_row = RECT{0, m_body.top + y - m_vPos, m_body.right, m_body.top + y + kTrackHeight - m_vPos};
    track->m_visibleTop = m_body.top;
    track->m_visibleBottom = m_body.bottom;
    track->LayerShowIdx = track->LayerType == kLayerAudio ? ++audio : 0;
    y += kTrackHeight;
  }
  m_trackGate.LeaveWrite();
}

void CLayerListWnd::NotifySoundChanged() {
  if (m_page) m_page->ReloadPreview();
}

void CLayerListWnd::ReloadPreviewIfPlaying() {
  if (m_page && m_page->IsPreviewPlaying()) m_page->ReloadPreview();
}
