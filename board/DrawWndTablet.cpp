// The canvas side of the pen tablet: samples posted by the binding become pressure strokes.
#include <memory>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "board/HandBoard.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "platform/devices/MouseEvent.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/SystemMetrics.h"

void CDrawWnd::StartHandBoardInput() {
  if (CHandBoard* board = GetHandBoard(); board && m_hWnd) board->SetTarget(m_hWnd);
  m_tabStroke = 0;
  m_tabLast = m_tabPenUp = POINT{-1, -1};
  m_tabTouching = FALSE;
}

BOOL CDrawWnd::MapScreenToCanvas(POINT* point) {
  CRect window;
  GetWindowRect(&window);
  if (window.IsRectEmpty()) return FALSE;
  // The tablet covers the whole primary screen; the canvas takes that picture shrunk onto
  // itself, so the whole tablet reaches every part of the canvas.
  static const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  static const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  point->x = window.left + static_cast<int>(point->x / (static_cast<double>(screenWidth) / window.Width()));
  point->y = window.top + static_cast<int>(point->y / (static_cast<double>(screenHeight) / window.Height()));
  return TRUE;
}

LRESULT CDrawWnd::OnHandBoardData(WPARAM wParam, LPARAM lParam) {
  // The sample was handed over with the message: it is ours to delete on every path.
  std::unique_ptr<HandBoardSample> sample(reinterpret_cast<HandBoardSample*>(lParam));
  if (wParam != kHandBoardSampleTag || !sample) return 0;
  if (m_toolKind != DRAWKIND_HANDBOARD) return 0;
  if (CHandBoard* board = GetHandBoard()) board->MapPoint(sample.get());
  POINT point{sample->x, sample->y};
  if (!MapScreenToCanvas(&point)) return 0;
  SetCursorPos(point.x, point.y);
  if (!IsWindowVisible()) {
    // Without the canvas the pen works as a mouse: one click per touch, where it touched.
    const BOOL touching = sample->pressure > 0 ? TRUE : FALSE;
    if (touching && !m_tabTouching) mouse_event(MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    m_tabTouching = touching;
    return 0;
  }
  ScreenToClient(&point);
  if (sample->pressure > 0) {
    if (point.x == m_tabLast.x && point.y == m_tabLast.y) return 0;
    if (m_tabLast.x == m_tabPenUp.x && m_tabLast.y == m_tabPenUp.y) {
      BeginHandBoardStroke(point.x, point.y, sample->pressure);
    } else {
      ContinueHandBoardStroke(point.x, point.y, sample->pressure);
    }
    m_tabLast = point;
    return 0;
  }
  if (m_tabStroke) {
    m_tabStroke = 0;
    // Each segment went onto the window as the stroke's own drawing puts it (the same pen and
    // smoothing, in the same order), and only the select tool shows a selection: letting go
    // of the stroke changes no pixel, so the busy canvas is not repainted under the pen.
    if (m_toolKind != DRAWKIND_SELECT) m_selection.clear();
  }
  m_tabLast = m_tabPenUp = point;
  return 0;
}

void CDrawWnd::BeginHandBoardStroke(int x, int y, int pressure) {
  (void)pressure;
  if (!m_tabletArmed || !m_tool) return;
  m_tabStroke = 1;
  PauseViewVideo(TRUE, FALSE);
  ClearSelection();
  StartObject(m_toolKind, POINT{x, y});
}

void CDrawWnd::ContinueHandBoardStroke(int x, int y, int pressure) {
  if (!m_tabletArmed || !m_tabStroke) return;
  const POINT point{x, y};
  if (m_toolKind > DRAWKIND_MOUSE && m_selection.size() == 1 && (point.x != m_lastPt.x || point.y != m_lastPt.y)) {
    m_selection.front()->AddHandBoardPoint(static_cast<float>(x), static_cast<float>(y), static_cast<float>(pressure));
  }
  m_lastPt = point;
}
