#include "board/OfficeCanvas.h"

#include "board/camera/LumbrixWnd.h"

COfficeCanvas::~COfficeCanvas() { Destroy(); }

BOOL COfficeCanvas::CreateOverlay(CWnd* view) {
  m_toolRecord.owner = view;
  m_toolRecord.canvas = &m_canvas;
  if (!m_toolRecord.settings) m_toolRecord.settings = CLumbrixWnd::s_sharedSettings;
  // Framed as a whole, as the camera view is: the photo frame lies around the document too.
  if (!m_canvas.CreateOverlay(view, TRUE, TRUE, 0, 0, 0, 0)) return FALSE;
  m_canvas.SetTool(&m_toolRecord, FALSE);
  m_canvas.Invalidate(FALSE);
  return TRUE;
}

void COfficeCanvas::Destroy() {
  if (m_canvas.m_hWnd) m_canvas.DestroyWindow();
}

void COfficeCanvas::Place(const RECT& screen) {
  if (!m_canvas.m_hWnd) return;
  CRect current;
  m_canvas.GetWindowRect(&current);
  if (!(current == CRect(screen))) {
    m_canvas.SetWindowPos(nullptr, screen.left, screen.top, screen.right - screen.left, screen.bottom - screen.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_canvas.UpdateHookWindow();
}

void COfficeCanvas::Show(BOOL show) {
  if (!m_canvas.m_hWnd) return;
  if (show) {
    if (!m_canvas.IsWindowVisible()) m_canvas.ShowWindow(SW_SHOWNA);
    // The catch window follows: it shows only over a visible canvas with a drawing tool.
    m_canvas.SetTool(&m_toolRecord, FALSE);
  } else {
    if (m_canvas.IsWindowVisible()) m_canvas.ShowWindow(SW_HIDE);
    if (m_canvas.m_hook.m_hWnd) m_canvas.m_hook.ShowWindow(SW_HIDE);
  }
}

BOOL COfficeCanvas::IsShown() const { return m_canvas.m_hWnd && m_canvas.IsWindowVisible() ? TRUE : FALSE; }

void COfficeCanvas::ClearAll() {
  if (m_canvas.m_hWnd) m_canvas.ClearAll();
}

void COfficeCanvas::ApplyTool(BOOL redraw) {
  if (m_canvas.m_hWnd) m_canvas.SetTool(&m_toolRecord, redraw);
}

void COfficeCanvas::ApplySharedSettings(tagDrawSettings* settings) {
  m_toolRecord.settings = settings;
  if (!m_canvas.m_hWnd) return;
  m_canvas.SetTool(&m_toolRecord, FALSE);
  m_canvas.Invalidate(FALSE);
}
