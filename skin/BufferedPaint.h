// Painting through an off-screen bitmap copied in one step, so that a repaint never shows
// half-drawn frames. Thread: the UI thread.
#pragma once

#include <functional>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/Wnd.h"

// An off-screen copy of `area` of `target`, drawn in `area`'s own coordinates and copied to
// the target in one blit by Present. When the bitmap cannot be made (an empty area, no
// memory) IsReady is false and Present copies nothing.
class CBufferedDC {
 public:
  CBufferedDC(CDC& target, const RECT& area);
  ~CBufferedDC();
  CBufferedDC(const CBufferedDC&) = delete;
  CBufferedDC& operator=(const CBufferedDC&) = delete;

  bool IsReady() const { return m_ready; }
  CDC& GetDC() { return m_memory; }
  // Copies the drawing to the target at `area`, through the target's clip as it is now.
  void Present();

 private:
  CDC& m_target;
  CRect m_area;
  CDC m_memory;
  CBitmap m_bitmap;
  CBitmap* m_old = nullptr;
  bool m_ready = false;
};

// Begins and ends the window's paint; `draw` is not called for an empty client area.
void PaintBuffered(CWnd& wnd, const std::function<void(CDC& dc, const CRect& client)>& draw);
