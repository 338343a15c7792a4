#include "library/pictures/PictureCtrl.h"

#include <algorithm>

#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/input/KeyboardState.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/ZBImage.h"

namespace {

constexpr Gdiplus::ARGB kBackground = 0xFF222222;

bool Inside(PointF2 fraction) {
  return fraction.x >= 0.0f && fraction.x <= 1.0f && fraction.y >= 0.0f && fraction.y <= 1.0f;
}

}  // namespace

CPictureCtrl::CPictureCtrl() = default;

CPictureCtrl::~CPictureCtrl() {
  if (m_hWnd) DestroyWindow();
  // The pictures point at the image: they go first.
  m_history.clear();
  m_current = nullptr;
}

BOOL CPictureCtrl::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  style = (style & ~SS_TYPEMASK) | SS_OWNERDRAW | SS_NOTIFY;
  if (!CStatic::Create(text, style, rect, parent, id)) return FALSE;
  GetClientRect(&m_client);
  UpdateCursor();
  return TRUE;
}

int CPictureCtrl::OnCreate(LPCREATESTRUCT cs) {
  if (CStatic::OnCreate(cs) == -1) return -1;
  GetClientRect(&m_client);
  if (m_current) m_current->NotifyWhenAdjusted(m_hWnd, WM_PICTURE_ADJUSTED);
  return 0;
}

LRESULT CPictureCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PICTURE_ADJUSTED) {
    // A copy for an adjustment since left behind is dropped and changes nothing on screen.
    if (m_current && m_current->TakeAdjustedCopy()) Repaint();
    return 0;
  }
  return CStatic::WindowProc(message, wParam, lParam);
}

int CPictureCtrl::LoadFile(const std::filesystem::path& path) {
  m_history.clear();
  m_historyIndex = -1;
  m_current = nullptr;
  auto image = std::make_unique<ZBImage>();
  // An undecodable file leaves the view empty rather than half set up.
  if (!image->LoadFromFile(path) || image->GetWidth() == 0 || image->GetHeight() == 0) {
    m_image.reset();
    Refresh();
    return -1;
  }
  m_image = std::move(image);
  m_current = new CPicture;
  m_current->SetImage(m_image.get());
  m_current->m_opacityReduction = 0;
  // Every undo copy shares this picture's adjusted copy, and with it this notice.
  m_current->NotifyWhenAdjusted(m_hWnd, WM_PICTURE_ADJUSTED);
  if (m_hWnd) PlaceInWindow();
  Refresh();
  return 0;
}

void CPictureCtrl::GetImageSize(int* width, int* height) const {
  *width = m_image ? static_cast<int>(m_image->GetWidth()) : 0;
  *height = m_image ? static_cast<int>(m_image->GetHeight()) : 0;
}

void CPictureCtrl::PlaceInWindow() {
  CRect window;
  GetWindowRect(&window);
  m_current->SetViewRect(window.left, window.top, window.right, window.bottom);
}

int CPictureCtrl::Rotate(int degrees) {
  if (!m_current) return 1;
  int rotation = m_current->m_rotation + degrees;
  while (rotation < 0) rotation += 360;
  m_current->m_rotation = rotation % 360;
  m_current->m_moved = 1;
  m_current->Recalc();
  Repaint();
  PushHistory();
  return 1;
}

void CPictureCtrl::Zoom(float factor) {
  if (!m_current) return;
  m_current->m_scale = std::clamp(m_current->m_scale * factor, CPicture::kMinScale, CPicture::kMaxScale);
  m_current->m_scaled = 1;
  m_current->Recalc();
  Repaint();
  PushHistory();
}

void CPictureCtrl::OneToOne() {
  if (!m_current) return;
  m_current->m_scale = 1.0f;
  m_current->m_scaled = 1;
  m_current->m_rotation = 0;
  m_current->m_anchorSet = 0;
  m_current->Recalc();
  Repaint();
  PushHistory();
}

void CPictureCtrl::SetBrightness(int value) {
  if (!m_current) return;
  m_current->m_brightness = std::clamp(value, -100, 100);
  Repaint();
}

void CPictureCtrl::SetContrast(int value) {
  if (!m_current) return;
  m_current->m_contrast = std::clamp(value, -100, 100);
  Repaint();
}

void CPictureCtrl::SetSaturation(int value) {
  if (!m_current) return;
  m_current->m_saturation = std::clamp(value, -100, 100);
  Repaint();
}

void CPictureCtrl::Refresh() {
  m_hasContent = 1;
  Repaint();
}

void CPictureCtrl::Repaint() {
  m_dirty = 1;
  if (m_hWnd && IsWindowVisible()) Invalidate(FALSE);
}

void CPictureCtrl::PushHistory() {
  if (!m_current) return;
  while (m_history.size() > kHistoryLimit) {
    m_history.erase(m_history.begin());
    if (m_historyIndex >= 0) --m_historyIndex;
  }
  if (m_historyIndex + 1 < static_cast<int>(m_history.size())) {
    m_history.erase(m_history.begin() + (m_historyIndex + 1), m_history.end());
  }
  CRefPtr<CPicture> copy(new CPicture);
  copy->Assign(*m_current);
  m_history.push_back(copy);
  m_historyIndex = static_cast<int>(m_history.size()) - 1;
}

void CPictureCtrl::RestoreHistory() {
  if (m_historyIndex < 0 || m_historyIndex >= static_cast<int>(m_history.size())) return;
  CRefPtr<CPicture> copy(new CPicture);
  copy->Assign(*m_history[static_cast<std::size_t>(m_historyIndex)]);
  m_current = copy;
  Repaint();
}

void CPictureCtrl::UpdateCursor() {
  if (!m_hWnd) return;
  int resource = 0;
  switch (m_mode) {
    case kModeIdle: resource = 318; break;
    case kModePanning: resource = 319; break;
    case kModeCropArmed:
    case kModeCropping: resource = 320; break;
    default: break;
  }
  HCURSOR cursor = resource ? LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(resource)) : nullptr;
  if (!cursor) cursor = LoadCursor(nullptr, IDC_ARROW);
  SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void CPictureCtrl::ArmCrop() {
  m_mode = kModeCropArmed;
  UpdateCursor();
}

void CPictureCtrl::PrepareAdjusting() {
  if (m_current) m_current->PrepareAdjusting();
}

BOOL CPictureCtrl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && m_current && (GetKeyState(VK_CONTROL) & 0x8000) &&
      (msg->wParam == 'Z' || msg->wParam == 'Y')) {
    if (msg->wParam == 'Y' && m_historyIndex + 1 < static_cast<int>(m_history.size())) {
      ++m_historyIndex;
      RestoreHistory();
    } else if (msg->wParam == 'Z' && m_historyIndex > 0) {
      --m_historyIndex;
      RestoreHistory();
    }
    return TRUE;
  }
  return CStatic::PreTranslateMessage(msg);
}

void CPictureCtrl::OnSize(UINT type, int cx, int cy) {
  CStatic::OnSize(type, cx, cy);
  GetClientRect(&m_client);
  if (!m_current) return;
  PlaceInWindow();
  Repaint();
  PushHistory();
}

void CPictureCtrl::OnMove(int x, int y) {
  CStatic::OnMove(x, y);
  if (m_current) PlaceInWindow();
}

CPoint CPictureCtrl::FromClient(CPoint point) const {
  return CPoint(point.x - m_client.left, point.y - m_client.top);
}

void CPictureCtrl::OnLButtonDown(UINT flags, CPoint point) {
  CStatic::OnLButtonDown(flags, point);
  if (!m_current) return;
  m_press = m_currentPoint = FromClient(point);
  if (m_mode == kModeIdle) {
    // Only a press on the picture itself pans it.
    const PointF2 at{static_cast<float>(m_press.x), static_cast<float>(m_press.y)};
    if (Inside(m_current->PointToFraction(at))) m_mode = kModePanning;
  } else if (m_mode == kModeCropArmed) {
    m_mode = kModeCropping;
  }
  UpdateCursor();
}

void CPictureCtrl::OnMouseMove(UINT flags, CPoint point) {
  CStatic::OnMouseMove(flags, point);
  // The wheel goes to the focus.
  if (GetFocus() != this) SetFocus();
  if (!m_current) return;
  if ((m_mode == kModePanning || m_mode == kModeCropping) && !(flags & MK_LBUTTON)) {
    m_mode = kModeIdle;
    UpdateCursor();
    return;
  }
  const CPoint at = FromClient(point);
  if (m_mode == kModePanning) {
    m_current->m_moved = 1;
    m_current->Pan(static_cast<float>(m_currentPoint.x - at.x), static_cast<float>(m_currentPoint.y - at.y));
    m_current->UpdateCorners();
    m_currentPoint = at;
    Repaint();
  } else if (m_mode == kModeCropping) {
    m_currentPoint = at;
    Repaint();
  }
}

void CPictureCtrl::OnLButtonUp(UINT flags, CPoint point) {
  CStatic::OnLButtonUp(flags, point);
  if (!m_current) return;
  const CPoint at = FromClient(point);
  if (m_mode == kModePanning) {
    PushHistory();
  } else if (m_mode == kModeCropping && at != m_press) {
    CRect selection(m_press.x, m_press.y, m_currentPoint.x, m_currentPoint.y);
    selection.NormalizeRect();
    CRect window;
    GetWindowRect(&window);
    m_current->Crop(window, selection);
    PushHistory();
  }
  m_mode = kModeIdle;
  UpdateCursor();
  Repaint();
}

BOOL CPictureCtrl::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (!m_current) return CStatic::OnMouseWheel(flags, delta, point);
  Zoom(delta > 0 ? 1.05f : 0.95f);
  return TRUE;
}

void CPictureCtrl::Render() {
  const int width = std::max(1, m_client.Width());
  const int height = std::max(1, m_client.Height());
  if (!m_back || static_cast<int>(m_back->GetWidth()) != width || static_cast<int>(m_back->GetHeight()) != height) {
    // Premultiplied, as the pictures drawn into it and the screen want it: no conversion of
    // every pixel on each redraw.
    m_back = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppPARGB);
  }
  Gdiplus::Graphics graphics(m_back.get());
  graphics.Clear(Gdiplus::Color(kBackground));
  if (m_current) m_current->Draw(&graphics);
  if (m_mode == kModeCropping) {
    CRect band(m_press.x, m_press.y, m_currentPoint.x, m_currentPoint.y);
    band.NormalizeRect();
    Gdiplus::Pen red(Gdiplus::Color(255, 255, 0, 0), 2.0f);
    graphics.DrawRectangle(&red, Gdiplus::Rect(band.left, band.top, band.Width(), band.Height()));
  }
}

void CPictureCtrl::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || item->hwndItem != m_hWnd) return;
  if (m_dirty) {
    std::lock_guard lock(m_renderLock);
    Render();
    m_dirty = 0;
  }
  if (!m_hasContent || !m_back) return;
  Gdiplus::Graphics target(item->hDC);
  target.DrawImage(m_back.get(), 0, 0);
}
