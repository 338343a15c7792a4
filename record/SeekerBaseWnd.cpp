#include "record/SeekerBaseWnd.h"

CSeekerBaseWnd::CSeekerBaseWnd() { m_rgn.CreateRectRgn(0, 0, 1, 1); }

CSeekerBaseWnd::~CSeekerBaseWnd() {
  if (m_hWnd) DestroyWindow();
}

void CSeekerBaseWnd::Reset() {
  if (m_hWnd) DestroyWindow();
  ResetRegion();
}

void CSeekerBaseWnd::ResetRegion() { m_rgn.SetRectRgn(0, 0, 1, 1); }
