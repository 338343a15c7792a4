#include "library/PicturePreview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/Thread.h"
#include "platform/ui/gdiplus/Gdiplus.h"

namespace {

// Scaling samples a few source pixels for each pixel of the view, wherever they lie in the
// photo; a few helpers each take a band of the view.
constexpr int kMaxHelpers = 4;

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SamePoint(PointF2 a, PointF2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

bool PicturePreview::Placement::operator==(const Placement& other) const {
  if (image != other.image || bitmap != other.bitmap || !SameRect(source, other.source) || rotation != other.rotation ||
      !SamePoint(centre, other.centre) || originX != other.originX || originY != other.originY ||
      scaledWidth != other.scaledWidth || scaledHeight != other.scaledHeight || viewWidth != other.viewWidth ||
      viewHeight != other.viewHeight) {
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (!SamePoint(corners[i], other.corners[i]) || colours[i] != other.colours[i]) return false;
  }
  return true;
}

PicturePreview::~PicturePreview() = default;

PicturePreview::Copy PicturePreview::Make(const Placement& placement, const Gdiplus::Bitmap& picture,
                                          Gdiplus::PixelFormat format) {
  Copy copy;
  copy.placement = placement;
  const int sourceWidth = placement.source.right - placement.source.left;
  const int sourceHeight = placement.source.bottom - placement.source.top;
  if (sourceWidth <= 0 || sourceHeight <= 0 || placement.scaledWidth <= 0 || placement.scaledHeight <= 0) return copy;
  float minX = placement.corners[0].x, maxX = minX, minY = placement.corners[0].y, maxY = minY;
  for (const PointF2& corner : placement.corners) {
    minX = std::min(minX, corner.x);
    maxX = std::max(maxX, corner.x);
    minY = std::min(minY, corner.y);
    maxY = std::max(maxY, corner.y);
  }
  // Every view pixel the picture touches; the rest of the view stays as the view draws it.
  const int left = std::max(0, static_cast<int>(std::floor(minX)));
  const int top = std::max(0, static_cast<int>(std::floor(minY)));
  const int right = std::min(placement.viewWidth, static_cast<int>(std::ceil(maxX)));
  const int bottom = std::min(placement.viewHeight, static_cast<int>(std::ceil(maxY)));
  if (right <= left || bottom <= top) return copy;
  const int width = right - left;
  const int height = bottom - top;
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, format);
  if (bitmap->GetLastStatus() != Gdiplus::Ok) return copy;

  const int helpers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxHelpers);
  const int bandRows = (height + helpers - 1) / helpers;
  struct Band {
    int first = 0;
    std::unique_ptr<Gdiplus::Bitmap> picture;  // the helper's own handle on the shared pixels
    std::unique_ptr<Gdiplus::Bitmap> pixels;
  };
  std::vector<Band> bands;
  for (int first = 0; first < height; first += bandRows) {
    Band band;
    band.first = first;
    band.picture.reset(picture.Clone(0, 0, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()),
                                     picture.GetPixelFormat()));
    band.pixels = std::make_unique<Gdiplus::Bitmap>(width, std::min(bandRows, height - first),
                                                    format);
    if (band.picture->GetLastStatus() != Gdiplus::Ok || band.pixels->GetLastStatus() != Gdiplus::Ok) return copy;
    bands.push_back(std::move(band));
  }
  // Drawn exactly as the view draws the picture, moved so that the band's first row is row 0.
  const auto draw = [&placement, left, top](Band& band) {
    Gdiplus::Graphics g(band.pixels.get());
    g.TranslateTransform(static_cast<Gdiplus::REAL>(-left), static_cast<Gdiplus::REAL>(-(top + band.first)));
    g.TranslateTransform(placement.centre.x, placement.centre.y);
    g.RotateTransform(static_cast<Gdiplus::REAL>(placement.rotation));
    g.TranslateTransform(-placement.centre.x, -placement.centre.y);
    g.DrawImage(band.picture.get(),
                Gdiplus::RectF(placement.originX, placement.originY, static_cast<Gdiplus::REAL>(placement.scaledWidth),
                               static_cast<Gdiplus::REAL>(placement.scaledHeight)),
                static_cast<Gdiplus::REAL>(placement.source.left), static_cast<Gdiplus::REAL>(placement.source.top),
                static_cast<Gdiplus::REAL>(placement.source.right - placement.source.left),
                static_cast<Gdiplus::REAL>(placement.source.bottom - placement.source.top), Gdiplus::UnitPixel);
    band.picture.reset();
  };
  {
    std::vector<std::jthread> running;
    for (std::size_t i = 1; i < bands.size(); ++i) {
      running.push_back(platform::StartThread("pic-preview-b", [&draw, &band = bands[i]](std::stop_token) { draw(band); }));
    }
    draw(bands[0]);
  }  // joined here, before the bands are read
  {
    Gdiplus::Graphics g(bitmap.get());
    g.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    for (Band& band : bands) g.DrawImage(band.pixels.get(), 0.0f, static_cast<Gdiplus::REAL>(band.first));
    if (g.GetLastStatus() != Gdiplus::Ok) return copy;
  }
  copy.bitmap = std::move(bitmap);
  copy.at = {left, top};
  return copy;
}

void PicturePreview::Collect(const Placement& wanted) {
  std::lock_guard lock(m_lock);
  // One made for a place the picture has since left is of no use.
  if (m_made && m_made->placement == wanted) m_ready = std::move(*m_made);
  m_made.reset();
}

const Gdiplus::Bitmap* PicturePreview::For(const Placement& placement, const Gdiplus::Bitmap& picture, POINT* at) {
  {
    std::unique_lock lock(m_lock);
    if (m_making == placement) m_done.wait(lock, [this] { return !m_making; });
  }
  Collect(placement);
  if (!(m_ready.placement == placement)) m_ready = Make(placement, picture, m_format);
  *at = m_ready.at;
  return m_ready.bitmap.get();
}

void PicturePreview::Prepare(const Placement& placement, const Gdiplus::Bitmap& picture) {
  Collect(placement);
  if (m_ready.placement == placement) return;
  {
    std::lock_guard lock(m_lock);
    if (m_making == placement) return;
  }
  // One copy is made ahead at a time; an older one is finished first (a moment at most).
  if (m_worker.joinable()) m_worker.join();
  Collect(placement);
  std::shared_ptr<Gdiplus::Bitmap> snapshot(
      picture.Clone(0, 0, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()),
                    picture.GetPixelFormat()));
  if (snapshot->GetLastStatus() != Gdiplus::Ok) return;
  {
    std::lock_guard lock(m_lock);
    m_making = placement;
  }
  m_worker = platform::StartThread("pic-preview", [this, placement, snapshot](std::stop_token) {
    Copy copy = Make(placement, *snapshot, m_format);
    std::lock_guard lock(m_lock);
    m_made = std::move(copy);
    m_making.reset();
    m_done.notify_all();
  });
}

const Gdiplus::Bitmap* PicturePreview::Ready(const Placement& placement) const {
  return m_ready.placement == placement ? m_ready.bitmap.get() : nullptr;
}
