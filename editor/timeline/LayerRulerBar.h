// The time ruler of the advanced editor's timeline: owns the zoom level, converts between
// list-window pixels and timeline milliseconds for every track, keeps the visible time range,
// the play head and the optional in and out marks, and turns clicks and drags on the scale
// into seeks of the editor preview.
// Thread: the UI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/timeline/ZoomLevels.h"
#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CLayerListWnd;
class CDC;

class CLayerRulerBar {
 public:
  // The drag modes of a press on the ruler.
  enum DragMode : int { kIdle = 0, kPressed = 1, kDragIn = 2, kDragPlay = 3, kDragOut = 4 };

  // One tick of the scale: where it stands, how long it is and, for a labelled tick, its text.
  struct Tick {
    int x;
    int top;  // the tick runs from here down to the time area's bottom - 1
    std::string label;
  };

  explicit CLayerRulerBar(CLayerListWnd* owner);
  virtual ~CLayerRulerBar() = default;
  CLayerRulerBar(const CLayerRulerBar&) = delete;
  CLayerRulerBar& operator=(const CLayerRulerBar&) = delete;

  // Set by the list window's layout.
  void SetAreas(const RECT& timeArea, int tracksRight, int tracksTop, int tracksBottom);
  const RECT& GetTimeArea() const { return m_timeArea; }

  int TimeFromX(int x) const;
  int XFromTime(int ms) const;
  int TimeAtRightEdge() const;
  // The time of n pixels at the current zoom.
  int PixelsTime(int pixels) const;

  // user: an edit or seek that wants the preview refreshed (ends a running voice-over and
  // seeks); otherwise the preview's own progress, which scrolls the view after the head.
  void SetPlayPosition(int ms, BOOL user);
  void MovePlayHead(int x, BOOL seek);
  void SetZoom(int index);
  static std::string GetZoomLabel(int index);
  void ScrollToTime(int ms, BOOL force);
  int UpdateVisibleRange();
  void Relayout();
  // x -1 clears the mark.
  void SetInMarkX(int x);
  void SetOutMarkX(int x);
  void ClearMarks();

  int OnLButtonDown(int x, int y);
  void OnLButtonUp(int x, int y);
  void OnLButtonDblClk(int x, int y);
  void OnMouseMove(int x, int y);

  // The scale's ticks for the current zoom and visible range, left to right.
  std::vector<Tick> GetTicks() const;
  void Draw(CDC* dc);
  void Invalidate();
  // Places the three handles where the next drawing shows them (Draw does it too).
  void LayoutHandles();

  int GetZoomIndex() const { return m_zoomIndex; }
  const ZoomLevel& GetZoomLevel() const { return ZoomLevels[m_zoomIndex]; }
  int GetVisibleStart() const { return m_visibleStart; }
  int GetVisibleEnd() const { return m_visibleEnd; }
  int GetPlayTime() const { return m_playTime; }
  int GetPlayX() const { return m_playX; }
  int GetInTime() const { return m_inTime; }
  int GetInX() const { return m_inX; }
  int GetOutTime() const { return m_outTime; }
  int GetOutX() const { return m_outX; }
  bool HasInMark() const { return m_inX != -1; }
  bool HasOutMark() const { return m_outX != -1; }
  int GetDragMode() const { return m_dragMode; }
  // Where the handles were drawn last (empty when hidden).
  const RECT& GetInHandle() const { return m_inHandle; }
  const RECT& GetPlayHandle() const { return m_playHandle; }
  const RECT& GetOutHandle() const { return m_outHandle; }

 private:
  bool IsVisibleTime(int ms) const { return ms >= m_visibleStart && ms <= m_visibleEnd; }
  int FirstVisibleSecond() const;
  int ClampToTimeArea(int x) const;
  // A single mark must stay on its side of the play head at ms.
  void ApplyMarkRule(int ms);
  void DragPlayHead(int x, int dx);
  void DragInMark(int x, int dx);
  void DragOutMark(int x, int dx);

  CLayerListWnd* m_owner;
  int m_tracksRight = 0;
  int m_tracksTop = 0;
  int m_tracksBottom = 0;
  RECT m_timeArea{};
  RECT m_inHandle{};
  RECT m_playHandle{};
  RECT m_outHandle{};
  int m_zoomIndex = 0;
  int m_pressedOnScale = 0;
  int m_pressX = -1;
  int m_dragMode = kIdle;
  int m_lastX = 0;
  int m_lastY = 0;
  int m_visibleStart = 0;
  int m_visibleEnd = 0;
  int m_inX = -1;
  int m_inTime = -1;
  int m_playX = 150;
  int m_playTime = 0;
  int m_outX = -1;
  int m_outTime = -1;
};

// "%02d:%02d:%02d" of hours modulo 24, minutes and seconds of ms / 1000; -1 gives "00:00:00".
std::string FormatClockTime(int ms);
