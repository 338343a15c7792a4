// A memory device context with a 32-bit bitmap of one colour, for tests that draw and look
// at pixels or save the picture. Thread: the UI thread.
#pragma once

#include <filesystem>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace testing_support {

class MemoryCanvas {
 public:
  MemoryCanvas(int width, int height, COLORREF color) {
    m_dc.CreateCompatibleDC(nullptr);
    m_bitmap.CreateBitmap(width, height, 1, 32, nullptr);
    m_dc.SelectObject(&m_bitmap);
    m_dc.FillSolidRect(0, 0, width, height, color);
    m_dc.SetBkMode(TRANSPARENT);
  }
  CDC& Dc() { return m_dc; }
  COLORREF At(int x, int y) { return m_dc.GetPixel(x, y); }
  bool Save(const std::filesystem::path& png) { return platform::ui::testing::SaveBitmap(m_bitmap, png); }

 private:
  CDC m_dc;
  CBitmap m_bitmap;
};

}  // namespace testing_support
