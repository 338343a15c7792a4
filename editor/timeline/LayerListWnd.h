// The timeline area of the advanced editor: the list of tracks, the time ruler, the edit
// history and the scroll positions. This is its model; the window around it (painting, mouse
// routing, scroll bars, drops) is built on top of it.
//
// The tracks vector only grows; a deleted track stays in it, hidden. Hidden tracks are skipped
// by layout, queries and saving.
// Thread: the UI thread; other threads iterate the tracks under the reader side of the gate.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "core/ReaderWriterGate.h"
#include "editor/timeline/EditHistory.h"
#include "editor/timeline/Layer.h"
#include "editor/timeline/LayerRulerBar.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class EditorPage;

class CLayerListWnd {
 public:
  static constexpr int kHeaderWidth = 150;
  static constexpr int kRulerHeight = 40;
  static constexpr int kTrackHeight = 48;
  static constexpr int kScrollBarThickness = 10;

  // Makes the six default tracks: video, the hidden separate-audio track, transition,
  // subtitle, dubbing and audio.
  explicit CLayerListWnd(EditorPage* page);
  ~CLayerListWnd();
  CLayerListWnd(const CLayerListWnd&) = delete;
  CLayerListWnd& operator=(const CLayerListWnd&) = delete;

  CLayer* AddTrack(int layerType, int hidden);
  CLayer* FindTrack(int layerType, BOOL skipLocked);
  int CountAudioTracks();
  int GetTimelineLength();
  int GetTracksHeight();
  bool IsPlayHeadAtVideoEnd();
  void ClearSelection();
  void SetSnapGuide(int time);
  void UpdateScrollRange();
  void UpdateVScrollRange();
  // Lays out the ruler and the rows for a client area of width × height.
  void SetClientSize(int width, int height);
  void LayoutTracks();

  // Called by the tracks.
  void NotifySoundChanged();
  // From the waveform threads: new envelope or peaks to show. Counted until the window
  // exists, which then posts WM_WAVE_READY to itself.
  void PostWaveReady() { ++m_waveNotices; }
  int GetWaveNotices() const { return m_waveNotices; }
  void ReloadPreviewIfPlaying();
  // Repaints and mouse capture belong to the window; the model has nothing to do for them.
  void InvalidateArea(const RECT&) {}
  void CaptureMouse() {}
  void ReleaseMouse() {}

  EditorPage* GetPage() const { return m_page; }
  EditHistory& GetHistory() { return m_history; }
  CLayerRulerBar& GetRuler() { return m_ruler; }
  ReaderWriterGate& GetTrackGate() { return m_trackGate; }
  // The tracks in display order (hidden ones included).
  std::vector<CLayer*> GetTracks();
  CLayer* GetSeparateAudioTrack() const { return m_separateAudio; }
  const RECT& GetBody() const { return m_body; }

  // Horizontal scrolling in whole seconds (the first visible second).
  int GetHScrollPos() const { return m_hPos; }
  int GetHScrollMin() const { return 0; }
  int GetHScrollMax() const { return m_hMax; }
  int GetHScrollPage() const { return m_hPage; }
  void SetHScrollPos(int second) { m_hPos = second; }
  // Vertical scrolling in pixels of the rows.
  int GetVScrollPos() const { return m_vPos; }
  int GetVScrollMax() const { return m_vMax; }
  int GetVScrollPage() const { return m_vPage; }
  int GetSnapGuideTime() const { return m_snapTime; }
  int GetSnapGuideX() const { return m_snapX; }

 private:
  EditorPage* m_page;
  // The history is destroyed before the tracks: its records hold materials, never tracks.
  std::vector<std::unique_ptr<CLayer>> m_tracks;
  ReaderWriterGate m_trackGate;
  int m_trackCounter = 0;
  CLayer* m_separateAudio = nullptr;
  CLayerRulerBar m_ruler;
  EditHistory m_history;
  RECT m_client{};
  RECT m_body{kHeaderWidth, kRulerHeight, kHeaderWidth, kRulerHeight};
  int m_hPos = 0;
  int m_hMax = 0;
  int m_hPage = 0;
  int m_vPos = 0;
  int m_vMax = 0;
  int m_vPage = 0;
  std::atomic<int> m_waveNotices{0};
  int m_snapTime = -2;
  int m_snapX = -1;
};
