// The picture's geometry: where the display rectangle lies, how it turns and scales, and the
// free functions it is built on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "core/Log.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WindowClass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kMinScale = 0.25f;
constexpr float kMaxScale = 4.0f;

}  // namespace

std::filesystem::path MakeUniquePath(const std::filesystem::path& path, const std::string& suffix) {
  const std::filesystem::path folder = path.parent_path();
  const std::filesystem::path name = path.filename();
  if (folder.empty() || name.empty()) return {};
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return path;
  const std::string base = name.stem().string() + suffix;
  const std::string extension = name.extension().string();
  if (!suffix.empty()) {
    std::filesystem::path candidate = folder / (base + extension);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
  for (int n = 1;; ++n) {
    char numbered[64];
    std::snprintf(numbered, sizeof numbered, "(%d)", n);
    std::filesystem::path candidate = folder / (base + numbered + extension);
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

std::string GetTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool CCameraPicture::HasPicture() const {
  return IsLive() || (m_pCurPicture && m_pCurPicture->HasImage());
}

void CCameraPicture::LoadEntry(const _tagPicInfo& entry) {
  m_nSrcWidth = entry.srcWidth;
  m_nSrcHeight = entry.srcHeight;
  m_nDispWidth = entry.dispWidth;
  m_nDispHeight = entry.dispHeight;
  m_fAnchorX = entry.anchorX;
  m_fAnchorY = entry.anchorY;
  m_fLeft = entry.left;
  m_fTop = entry.top;
  m_fWidth = entry.width;
  m_fHeight = entry.height;
  m_ptTL = entry.tl;
  m_ptBL = entry.bl;
  m_ptTR = entry.tr;
  m_ptBR = entry.br;
  m_fCenterX = entry.centerX;
  m_fCenterY = entry.centerY;
  m_fScale = entry.scale;
}

void CCameraPicture::StoreGeometry() {
  if (!m_pCurPicture) return;
  _tagPicInfo& e = *m_pCurPicture;
  e.srcWidth = m_nSrcWidth;
  e.srcHeight = m_nSrcHeight;
  e.dispWidth = m_nDispWidth;
  e.dispHeight = m_nDispHeight;
  e.anchorX = m_fAnchorX;
  e.anchorY = m_fAnchorY;
  e.left = m_fLeft;
  e.top = m_fTop;
  e.width = m_fWidth;
  e.height = m_fHeight;
  e.tl = m_ptTL;
  e.bl = m_ptBL;
  e.tr = m_ptTR;
  e.br = m_ptBR;
  e.centerX = m_fCenterX;
  e.centerY = m_fCenterY;
  e.scale = m_fScale;
}

void CCameraPicture::UpdateCorners() {
  const PointF2 anchor{m_fAnchorX, m_fAnchorY};
  const float angle = static_cast<float>(m_nRotationAngle);
  RotatePoint(&m_ptTL, anchor, angle, {m_fLeft, m_fTop}, anchor);
  RotatePoint(&m_ptBL, anchor, angle, {m_fLeft, m_fTop + m_fHeight}, anchor);
  RotatePoint(&m_ptTR, anchor, angle, {m_fLeft + m_fWidth, m_fTop}, anchor);
  RotatePoint(&m_ptBR, anchor, angle, {m_fLeft + m_fWidth, m_fTop + m_fHeight}, anchor);
  StoreGeometry();
}

CRect CCameraPicture::BoundingBox() const {
  const float xs[] = {m_ptTL.x, m_ptBL.x, m_ptTR.x, m_ptBR.x};
  const float ys[] = {m_ptTL.y, m_ptBL.y, m_ptTR.y, m_ptBR.y};
  const auto [minX, maxX] = std::minmax_element(std::begin(xs), std::end(xs));
  const auto [minY, maxY] = std::minmax_element(std::begin(ys), std::end(ys));
  return CRect(static_cast<int>(std::lround(*minX)), static_cast<int>(std::lround(*minY)),
               static_cast<int>(std::lround(*maxX)), static_cast<int>(std::lround(*maxY)));
}

void CCameraPicture::GetRenderRect(RECT* out) const {
  *out = IsLive() ? BoundingBox() : CRect();
}

PointF2 CCameraPicture::PointToFractions(PointF2 p) const {
  if (m_nDispWidth == 0 || m_nDispHeight == 0) return {0.0f, 0.0f};
  const float width = static_cast<float>(m_nDispWidth);
  const float height = static_cast<float>(m_nDispHeight);
  const float left = PointLineDistance(m_ptTL, m_ptBL, p);
  const float right = PointLineDistance(m_ptTR, m_ptBR, p);
  const float top = PointLineDistance(m_ptTL, m_ptTR, p);
  const float bottom = PointLineDistance(m_ptBL, m_ptBR, p);
  // A point beyond the near edge lies more than one picture away from the far edge.
  auto beyond = [](float nearDist, float farDist, float size) {
    const float limit = 1.001f * size;
    return (nearDist > limit || farDist > limit) && (nearDist <= limit || nearDist < farDist);
  };
  PointF2 f{left / width, top / height};
  if (beyond(left, right, width)) f.x = -f.x;
  if (beyond(top, bottom, height)) f.y = -f.y;
  return f;
}

void CCameraPicture::PlaceRenderWindow(BOOL redraw) {
  m_fWidth = static_cast<float>(m_nDispWidth);
  m_fHeight = static_cast<float>(m_nDispHeight);
  m_fLeft = m_fAnchorX - m_fCenterX * m_fWidth;
  m_fTop = m_fAnchorY - m_fCenterY * m_fHeight;
  UpdateCorners();
  if (!IsLive()) {
    if (m_pOwner && m_pOwner->m_hWnd) {
      m_pOwner->Invalidate(FALSE);
      m_pOwner->UpdateWindow();
    }
    return;
  }
  const CRect target = BoundingBox();
  m_rcRender = target;
  if (!m_wndRender.m_hWnd) return;
  if (redraw) {
    m_wndRender.MoveWindow(&target, TRUE);
    return;
  }
  CRect previous;
  m_wndRender.GetWindowRect(&previous);
  m_wndRender.MoveWindow(&target, FALSE);
  if (m_pOwner && m_pOwner->m_hWnd) {
    m_pOwner->ScreenToClient(&previous);
    m_pOwner->InvalidateRect(&previous, FALSE);
  }
}

void CCameraPicture::SetScale(float scale, BOOL redraw) {
  if (m_pCurPicture) LoadEntry(*m_pCurPicture);
  if (!HasPicture()) return;
  m_fScale = std::clamp(scale, kMinScale, kMaxScale);
  if (m_bDocCamera) {
    if (BoardHost* host = GetBoardHost()) host->OnLiveScaleChanged(m_fScale);
  }
  m_nDispWidth = static_cast<int>(std::lround(m_nSrcWidth * static_cast<double>(m_fScale)));
  m_nDispHeight = static_cast<int>(std::lround(m_nSrcHeight * static_cast<double>(m_fScale)));
  StoreGeometry();
  PlaceRenderWindow(redraw);
}

void CCameraPicture::SetViewRect(const RECT& rect) {
  m_rcView = rect;
  const CRect view(rect);
  if (m_pictures.empty()) {
    m_fAnchorX = view.left + view.Width() / 2.0f;
    m_fAnchorY = view.top + view.Height() / 2.0f;
  } else {
    if (!m_pCurPicture || m_pCurPicture != m_pPlacePending) return;
    // A picture just dropped lands where the mouse let it go.
    CPoint mouse;
    GetCursorPos(&mouse);
    if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->ScreenToClient(&mouse);
    m_fAnchorX = static_cast<float>(mouse.x);
    m_fAnchorY = static_cast<float>(mouse.y);
    m_pPlacePending = nullptr;
    m_nFitMode = kFitSourceSize;
    StoreGeometry();
  }
  if (m_pCurPicture) LoadEntry(*m_pCurPicture);
  const double a = m_nRotationAngle * kPi / 180.0;
  const double c = std::fabs(std::cos(a));
  const double s = std::fabs(std::sin(a));
  const int boundW = static_cast<int>(c * m_nSrcWidth + s * m_nSrcHeight);
  const int boundH = static_cast<int>(s * m_nSrcWidth + c * m_nSrcHeight);
  const bool sized = boundW > 0 && boundH > 0;
  const float ratioW = sized ? static_cast<float>(view.Width()) / boundW : 0.0f;
  const float ratioH = sized ? static_cast<float>(view.Height()) / boundH : 0.0f;
  switch (m_nFitMode) {
    case kFitInside:
      if (sized) return SetScale(std::min(ratioW, ratioH), TRUE);
      break;
    case kFitFill:
      if (sized) return SetScale(std::max(ratioW, ratioH), TRUE);
      break;
    case kFitSourceSize:
      return SetScale(1.0f, TRUE);
    default:
      break;
  }
  PlaceRenderWindow(TRUE);
}

void CCameraPicture::Pan(int x, int y) {
  if (!HasPicture()) return;
  const PointF2 f = PointToFractions({m_fAnchorX + x, m_fAnchorY + y});
  m_fCenterX = f.x;
  m_fCenterY = f.y;
  StoreGeometry();
  PlaceRenderWindow(TRUE);
}

void CCameraPicture::ShowOriginalSize() {
  if (!HasPicture()) return;
  m_nFitMode = kFitKeepScale;
  m_fCenterX = m_fCenterY = 0.5f;
  StoreGeometry();
  SetScale(1.0f, TRUE);
}

void CCameraPicture::FitHeight() { FitToView(kFitInside); }

void CCameraPicture::FitWidth() { FitToView(kFitFill); }

void CCameraPicture::FitToView(int fitMode) {
  m_nFitMode = fitMode;
  if (!HasPicture()) return;
  const CRect view(m_rcView);
  if (view.Width() <= 0 || view.Height() <= 0) return;
  const CRect box = BoundingBox();
  if (box.Width() <= 0 || box.Height() <= 0) return;
  m_fCenterX = m_fCenterY = 0.5f;
  StoreGeometry();
  const float byHeight = static_cast<float>(view.Height()) / box.Height();
  const float byWidth = static_cast<float>(view.Width()) / box.Width();
  SetScale(m_fScale * (fitMode == kFitInside ? std::min(byHeight, byWidth) : std::max(byHeight, byWidth)), TRUE);
  // Later layouts keep the scale fitted now.
  m_nFitMode = kFitKeepScale;
}

void CCameraPicture::Rotate90(int delta) {
  if (!IsLive()) return;
  m_nRotationAngle = ((m_nRotationAngle + delta) % 360 + 360) % 360;
  Tramino_SetVRotateAngle(m_hPlayer, m_nRotationAngle, 0);
  if (m_pOwner && m_pOwner->m_hWnd) {
    CRect client;
    m_pOwner->GetClientRect(&client);
    m_rcView = client;
    m_fAnchorX = client.left + client.Width() / 2.0f;
    m_fAnchorY = client.top + client.Height() / 2.0f;
    StoreGeometry();
  }
  PlaceRenderWindow(TRUE);
  LogInfo("主程序  ：微课仪默认旋转 %d", m_nRotationAngle);
  if (BoardHost* host = GetBoardHost()) host->StoreDefaultAngle(m_nRotationAngle);
}

void CCameraPicture::Rotate(int delta) {
  // Steps of one degree get no special cases: the stored angle is always the plain sum.
  m_nPrevAngle = m_nRotationAngle;
  int angle = m_nRotationAngle + delta;
  while (angle < 0) angle += 360;
  m_nRotationAngle = angle % 360;
  if (IsLive()) {
    Tramino_SetVRotateAngle(m_hPlayer, m_nRotationAngle, 0);
    Relayout(m_pOwner);
  } else if (m_pCurPicture && m_pCurPicture->HasImage()) {
    UpdateColorMatrix();
  }
  UpdateCorners();
}

_tagPicInfo* CCameraPicture::HitTestPicture(int x, int y) {
  const PointF2 p{static_cast<float>(x), static_cast<float>(y)};
  auto contains = [&](const _tagPicInfo& e) {
    if (!e.HasImage() || e.srcWidth <= 0) return false;
    // Back into the unrotated picture: turn the point the other way about the anchor.
    PointF2 q;
    const PointF2 anchor{e.anchorX, e.anchorY};
    RotatePoint(&q, anchor, -static_cast<float>(m_nRotationAngle), p, anchor);
    return q.x >= e.left && q.x <= e.left + e.width && q.y >= e.top && q.y <= e.top + e.height;
  };
  if (m_pCurPicture && contains(*m_pCurPicture)) return m_pCurPicture;
  for (auto it = m_pictures.rbegin(); it != m_pictures.rend(); ++it) {
    if (contains(**it)) return it->get();
  }
  return nullptr;
}

BOOL CCameraPicture::OnMouseWheel(short delta, CLumbrixWnd* view) {
  if (!IsOwner(view) || !HasPicture()) return FALSE;
  const bool picture = m_pCurPicture != nullptr;
  const float factor = delta < 1 ? (picture ? 0.95f : 0.99f) : (picture ? 1.05f : 1.01f);
  SetScale(m_fScale * factor, FALSE);
  return TRUE;
}

void CCameraPicture::UpdateCursor() {
  HCURSOR cursor = m_nDragMode == 0   ? LoadCursor(nullptr, IDC_ARROW)
                   : m_nDragMode == 1 ? LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(318))
                                      : LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(319));
  if (!cursor) cursor = LoadCursor(nullptr, IDC_ARROW);
  const LONG_PTR value = reinterpret_cast<LONG_PTR>(cursor);
  if (m_wndRender.m_hWnd) SetClassLongPtr(m_wndRender.m_hWnd, GCLP_HCURSOR, value);
  if (m_pOwner && m_pOwner->m_hWnd) SetClassLongPtr(m_pOwner->m_hWnd, GCLP_HCURSOR, value);
}

void CCameraPicture::OnLButtonDown(UINT flags, CLumbrixWnd* view, int x, int y, int screenX, int screenY) {
  if (!IsOwner(view)) return;
  if (!m_pictures.empty()) {
    _tagPicInfo* hit = HitTestPicture(x, y);
    m_pCurPicture = hit;
    if (hit) {
      LoadEntry(*hit);
      m_nDragMode = 1;
    }
  }
  if (!HasPicture()) return;
  view->ForwardToCanvas(WM_LBUTTONDOWN, flags, screenX, screenY);
  m_ptPress = m_ptLast = CPoint(x, y);
  if (m_nDragMode == 1) m_nDragMode = 2;
  UpdateCursor();
}

void CCameraPicture::OnMouseMove(UINT flags, CLumbrixWnd* view, int x, int y, int screenX, int screenY) {
  if (!IsOwner(view) || !HasPicture()) return;
  view->ForwardToCanvas(WM_MOUSEMOVE, flags, screenX, screenY);
  if (m_nDragMode == 2) {
    if (flags & MK_LBUTTON) {
      Pan(m_ptLast.x - x, m_ptLast.y - y);
      m_ptLast = CPoint(x, y);
      if (m_pOwner->m_hWnd) m_pOwner->Invalidate(FALSE);
    } else {
      m_nDragMode = 1;
    }
  } else {
    m_nDragMode = BoundingBox().PtInRect(CPoint(x, y)) ? 1 : 0;
  }
  UpdateCursor();
}

void CCameraPicture::OnLButtonUp(UINT flags, CLumbrixWnd* view, int x, int y, int screenX, int screenY) {
  if (!IsOwner(view) || !HasPicture()) return;
  view->ForwardToCanvas(WM_LBUTTONUP, flags, screenX, screenY);
  if (m_nDragMode == 2 && !(CPoint(x, y) == m_ptPress)) {
    Pan(m_ptLast.x - x, m_ptLast.y - y);
    m_ptLast = CPoint(x, y);
    if (m_pOwner->m_hWnd) m_pOwner->Invalidate(FALSE);
  }
  if (m_nDragMode == 2) m_nDragMode = 1;
  UpdateCursor();
}
