// The timeline area of the advanced editor: the list of tracks, the time ruler, the edit
// history and the scroll positions, and the child window that shows them: two corner tool
// bars, the scroll bars, double-buffered painting, mouse, wheel and scroll routing to the
// ruler and the tracks, and the drop target for the editor's material panel.
//
// Without a window (the model alone) everything but painting and input works; without an
// editor page the preview calls do nothing. What the panel around it provides (the material
// lookup, the error message box, the volume pop-up, the subtitle dialog) comes in through
// TimelineHooks; an unset hook does nothing.
//
// The tracks vector only grows; a deleted track stays in it, hidden. Hidden tracks are skipped
// by layout, queries and saving.
// Thread: the UI thread; other threads iterate the tracks under the reader side of the gate.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/threads/ReaderWriterGate.h"
#include "editor/timeline/EditHistory.h"
#include "editor/timeline/Layer.h"
#include "editor/timeline/LayerRulerBar.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/window/Wnd.h"

class EditorPage;
class COleDropTargetVM;
class ZBScrollBar;
class ZBToolBar;
struct COleDropInfo;

// The commands of the clip and track menus.
enum TimelineCommand : int {
  kCmdDelete = 10001,
  kCmdDeleteTrack = 10002,
  kCmdClearTrack = 10003,
  kCmdLocate = 10004,
  kCmdSpeedMenu = 10010,
  kCmdSpeedFirst = 10011,  // to 10017: the seven speeds, slowest first
  kCmdSpeedLast = 10017,
  kCmdChangeSubtitle = 10030,
  kCmdSeparateAudio = 10040,
};

// What a material-panel item is to the timeline.
struct TimelineItem {
  enum Kind : int { kNone = 0, kVideo = 2, kPicture = 3, kAudio = 4, kDocument = 13, kMosaic = 101, kFade = 102 };
  int kind = kNone;
  int durationMs = 0;  // videos and audio: the measured length, below 1 while unmeasured
  int width = 0;
  int height = 0;
};

// The hooks the editor panel sets.
struct TimelineHooks {
  // The material list's (or else the effect list's) item of a path; false when in neither.
  std::function<bool(const std::string& path, TimelineItem& item)> findItem;
  std::function<void(const std::string& text)> showError;
  // A yes/no question; unset, the skinned message box asks.
  std::function<bool(const std::string& text)> confirm;
  // The clip-volume pop-up: show for the track at the screen point with the volume, or (show
  // false) hide it.
  std::function<void(bool show, int layerNo, int volume, POINT screen)> volumeTip;
  // The subtitle dialog: in, the frame source and the subtitle to edit (text empty for a new
  // one); out, the accepted subtitle. False when it was cancelled.
  struct Subtitle {
    std::string text;
    LOGFONTW font{};
    COLORREF color = RGB(255, 0, 0);
    float x = 0.5f;
    float y = 1.0f;
    int boxWidth = 0;
    int boxHeight = 0;
  };
  std::function<bool(int sourceOffset, int width, int height, const std::vector<std::string>& paths,
                     Subtitle& subtitle)>
      editSubtitle;
};

// The first free "<prefix>%03d<ext>" of today's folder under the save folder's "Audio", taken
// by creating it empty; empty on failure.
std::string TakeDayAudioFile(const std::string& prefix, const std::string& ext);

// Posted to the list window by the voice-over's engine thread: wParam the engine's error code,
// lParam 1 when the partial recording is to be removed.
inline constexpr UINT WM_DUB_ERROR = 3005;
// The same thread's end of a recording: wParam its length in ms.
inline constexpr UINT WM_DUB_DONE = 3006;

// The keys of a project's "LayName": the text cut at every "|"; an empty text is one empty key.
std::vector<std::string> SplitLayName(const std::string& text);

class CLayerListWnd : public CWnd, public TimelineTrackList {
 public:
  static constexpr int kHeaderWidth = 150;
  static constexpr int kRulerHeight = 40;
  static constexpr int kTrackHeight = 48;
  static constexpr int kScrollBarThickness = 10;
  static constexpr int kMaxAudioTracks = 4;
  static constexpr int kWheelStep = 24;
  static constexpr UINT kToolBarId = 1000;
  static constexpr UINT kHScrollId = 1002;
  static constexpr UINT kVScrollId = 1003;
  static constexpr int kAddAudioItem = 7;

  // Makes the six default tracks: video, the hidden separate-audio track, transition,
  // subtitle, dubbing and audio.
  explicit CLayerListWnd(EditorPage* page);
  ~CLayerListWnd() override;
  CLayerListWnd(const CLayerListWnd&) = delete;
  CLayerListWnd& operator=(const CLayerListWnd&) = delete;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  void SetHooks(TimelineHooks hooks) { m_hooks = std::move(hooks); }
  TimelineHooks& GetHooks() { return m_hooks; }

  CLayer* AddTrack(int layerType, int hidden);
  CLayer* FindTrack(int layerType, BOOL skipLocked);
  CLayer* FindDropTrack(int layerType);
  BOOL FindMoveTarget(int layerType, int sourceNo, CLayer*& track, RECT& row, int x, int y);
  int CountAudioTracks();
  // The visible track whose row holds the point; null for none.
  CLayer* TrackAt(POINT point);
  CLayer* FindTrackByNo(int layerNo);
  void ScrollVert(int delta);
  void ScrollTrackIntoView(CLayer* track);
  int SetTrackVolume(int layerNo, int volume);
  void ShowVolumeTip(BOOL toggle, int layerNo, CMaterial* material, const RECT& button);
  // The add-audio-track button: a fifth visible audio track is refused with a message.
  void OnAddAudioTrack();
  void AddMaterialByPath(const std::string& path);
  void ShowError(const std::string& text);
  // The clip-menu and track-menu commands; false for an id that is not one of them.
  bool RunCommand(UINT id);
  void ShowTrackMenu(CLayer* track, int x, int y);
  void DeleteSelected();
  void CutSelected();
  void SetSelectedSpeed(int speed);
  void ClearAllTracks();
  // The track menu's two commands; each is one undo step.
  void ClearTrack(int layerNo);
  void DeleteTrack(int layerNo);
  // The first visible track with a selected material.
  CLayer* SelectedTrack();
  // Separate audio: the selected video's sound into "audio_%03d" of today's folder under the
  // save folder's "Audio", by the recorder program on a worker; the timeline changes once the
  // file holds sound. Not startable while one runs.
  void OnCmdSeparateAudio();
  bool IsSeparatingAudio() const { return m_separating; }
  // The first free "audio_%03d<ext>" of today's folder, taken by creating it; empty on failure.
  std::string MakeAudioFilePath(const std::string& ext);
  // The recorder program (the program folder's one unless set).
  void SetRecorderProgram(const std::string& path) { m_recorderProgram = path; }
  std::string GetRecorderProgram() const;
  // "Delete all" of the tool bar: every visible track emptied as one undo step.
  void ClearAllTracksUndoably();

  // ---- voice-over ----
  // Starts recording the microphone onto the dubbing track from the play head: 1 when it
  // runs, 0 when it was refused (nothing recorded).
  int StartDubbing();
  // The preview's progress: the recording grows, and ends at its end time.
  void UpdateDubbing(int playMs);
  // The dubbing button pressed while a recording runs: it ends at the play head.
  void StopDubbingByButton();
  // A pause of the preview or a jump of the play head ends a running recording.
  void EndDubbing();
  bool IsDubbingRunning() const { return m_dubRunning.load() != 0; }
  bool IsDubbingIdle() const { return m_dubIdle.load() != 0; }
  int GetDubbingStart() const { return m_dubStart; }
  int GetDubbingEnd() const { return m_dubEnd; }
  const std::string& GetDubbingPath() const { return m_dubPath; }
  // The first free "Mic_%03d.mp3" of today's folder, taken; empty on failure.
  std::string MakeMicFilePath();
  // Engine thread: only post to the window.
  void OnCaptureError(int code, int flag);
  void OnCaptureDone(int durationMs);
  // The skin key of an engine error code.
  static const char* DubbingErrorKey(int code);
  // Set by the panel: the dubbing button back to its start text.
  void SetDubbingButtonReset(std::function<void()> reset) { m_resetDubbingButton = std::move(reset); }
  // The engine's capture: the device ("audio=<name>"), the length limit and the output.
  using CaptureStarter = std::function<int(const std::string& device, int maxMs, const std::string& out)>;
  using CaptureStopper = std::function<void(int cut, int ms)>;
  // Tests replace the engine; unset, the media engine records.
  void SetCaptureForTest(CaptureStarter start, CaptureStopper stop) {
    m_captureStart = std::move(start);
    m_captureStop = std::move(stop);
  }

  void SaveTracks(Json::Value& object);
  void LoadTracks(const Json::Value& value);
  // Composes the whole client area into the device context.
  void DrawAll(CDC* dc);
  void LayoutChildren();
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
  // From the waveform threads: new envelope or peaks to show. Counted, and posted to the
  // window as WM_WAVE_READY while it exists.
  void PostWaveReady();
  // From the voice-over's engine thread: the recording on the dubbing track ended with this
  // length; the track hears it on the UI thread.
  void PostDubbingEnd(int length);
  int GetWaveNotices() const { return m_waveNotices; }
  void ReloadPreviewIfPlaying();
  void InvalidateArea(const RECT& area);
  void CaptureMouse();
  void ReleaseMouse();
  // The list window's cursor for the pointer over it; loaded only while there is a window.
  enum TrackCursor : int { kCursorArrow, kCursorSizeWE, kCursorOver, kCursorMove, kCursorWait };
  void SetTrackCursor(int cursor);

  EditorPage* GetPage() const { return m_page; }
  EditHistory& GetHistory() { return m_history; }
  CLayerRulerBar& GetRuler() { return m_ruler; }
  ReaderWriterGate& GetTrackGate() override { return m_trackGate; }
  // The tracks in display order (hidden ones included).
  std::vector<CLayer*> GetTracks();
  std::vector<TimelineTrack*> GetTimelineTracks() override;
  CLayer* GetSeparateAudioTrack() const { return m_separateAudio; }
  const RECT& GetBody() const { return m_body; }

  // Horizontal scrolling in whole seconds (the first visible second).
  int GetHScrollPos() const { return m_hPos; }
  int GetHScrollMin() const { return 0; }
  int GetHScrollMax() const { return m_hMax; }
  int GetHScrollPage() const { return m_hPage; }
  void SetHScrollPos(int second);
  // Vertical scrolling in pixels of the rows.
  int GetVScrollPos() const { return m_vPos; }
  int GetVScrollMax() const { return m_vMax; }
  int GetVScrollPage() const { return m_vPage; }
  int GetSnapGuideTime() const { return m_snapTime; }
  int GetSnapGuideX() const { return m_snapX; }
  int GetPressCode() const { return m_pressCode; }
  int GetVolumeTipLayer() const { return m_volumeTipLayer; }
  ZBToolBar* GetCornerBar() const { return m_cornerBar.get(); }
  ZBScrollBar* GetHScrollBar() const { return m_hBar.get(); }
  ZBScrollBar* GetVScrollBar() const { return m_vBar.get(); }
  // The drag in progress: its target and preview (null outside a drag).
  CLayer* GetDropTarget() const { return m_drop.target; }
  CMaterial* GetDropPreview() const { return m_drop.preview; }

  // Input, as the window hears it; public so that the editor's tests can drive it directly.
  void HandleLButtonDown(CPoint point);
  void HandleLButtonUp(CPoint point);
  void HandleLButtonDblClk(CPoint point);
  void HandleRButtonUp(CPoint point);
  void HandleMouseMove(CPoint point);
  void HandleMouseLeave();
  void HandleWheel(short delta);
  void HandleScroll(bool vertical, UINT code, int thumb);
  LRESULT HandleDragEnter(const std::string& path, CPoint point);
  LRESULT HandleDragOver(CPoint point);
  void HandleDrop(CPoint point);
  void HandleDragLeave();

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnHScroll(UINT code, UINT pos, CWnd* bar) override;
  void OnVScroll(UINT code, UINT pos, CWnd* bar) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnMouseLeave() override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct DropState {
    TimelineItem item;
    int targetType = 0;
    CLayer* target = nullptr;
    RECT row{};
    CMaterial* preview = nullptr;
    std::string path;
  };
  struct MoveSource {
    int type = 0;
    CLayer* track = nullptr;
    RECT row{};
    CMaterial* material = nullptr;
  };

  bool PointOnRuler(POINT point) const;
  int TargetTypeOf(const TimelineItem& item) const;
  // The preview of the drag's item on its target at t; null when the item does not fit there.
  CMaterial* CreateDropMaterial(int t);
  int DropTime(CPoint point) const;
  void PauseForEdit();
  void ResumeAfterEdit(bool playFromHead);
  bool Confirm(const std::string& text);
  void FinishSeparateAudio(bool ran);
  void SeparateAudioFailed(const std::string& out);
  void RefreshPlayPosition();
  void AfterTrackSetChange();
  void EmptyTrackUndoably(CLayer* track);
  void SyncHScrollBar();
  void SyncVScrollBar();
  LRESULT OnDropMessage(UINT message, const COleDropInfo* info);
  // Voice-over, UI thread.
  void OnDubbingError(int code, int flag);
  void OnDubbingDone(int length);
  void StopCapture(int cut, int ms);
  // Ends the recording at once (idle, not running): the button, a pause, a jump, an error.
  void RequestDubbingEnd(int cutMs);
  void PausePreviewStartedByDubbing();
  bool EnsureCaptureObject();
  void DestroyCaptureObject();

  // Private: the separate-audio worker ended; wParam 1 when the program ended well.
  static constexpr UINT WM_SEPARATE_DONE = WM_USER + 52;

  struct Separation {
    CLayer* track = nullptr;
    CMaterial* video = nullptr;
    std::string source;
    std::string out;
  };

  TimelineHooks m_hooks;
  // Voice-over: idle and running are written by the UI thread only; the engine thread posts.
  std::atomic<int> m_dubIdle{1};
  std::atomic<int> m_dubRunning{0};
  int m_dubStart = -1;
  int m_dubEnd = 0;
  int m_dubPreviewStarted = 0;
  // The engine reported an error for this recording: its material is the error's to remove.
  bool m_dubFailed = false;
  std::string m_dubDevice;
  std::string m_dubPath;
  void* m_captureObject = nullptr;
  CaptureStarter m_captureStart;
  CaptureStopper m_captureStop;
  std::function<void()> m_resetDubbingButton;
  bool m_separating = false;
  Separation m_separation;
  std::string m_recorderProgram;
  std::unique_ptr<ZBToolBar> m_cornerBar;
  std::unique_ptr<ZBToolBar> m_lowerBar;
  std::unique_ptr<ZBScrollBar> m_hBar;
  std::unique_ptr<ZBScrollBar> m_vBar;
  std::unique_ptr<COleDropTargetVM> m_dropTarget;
  HCURSOR m_cursor = nullptr;
  int m_rulerDrag = 0;
  int m_pressCode = 0;
  CPoint m_lastPoint;
  int m_pointedLayer = -1;
  int m_pointedIndex = -1;
  int m_volumeTipLayer = -1;
  MoveSource m_move;
  int m_pausedByEdit = 0;
  DropState m_drop;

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
  // The picture painting draws into before it goes on screen, kept from paint to paint: a
  // new one for each step of a drag cost more than the step's drawing.
  struct BackBuffer;
  std::unique_ptr<BackBuffer> m_backBuffer;
  // The window other threads post to; null outside its life.
  std::atomic<HWND> m_postTarget{nullptr};
  // Last, so that it is joined before anything goes; it reaches only the post target.
  std::jthread m_separator;
  int m_snapTime = -2;
  int m_snapX = -1;
};
