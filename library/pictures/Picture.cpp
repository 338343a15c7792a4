#include "library/pictures/Picture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include "library/pictures/AdjustedPicture.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "skin/ZBImage.h"

namespace {

// Halves go away from zero.
int Nearest(float v) { return static_cast<int>(std::lround(v)); }
int Nearest(double v) { return static_cast<int>(std::lround(v)); }

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The format a file name asks for; false for one this program cannot write.
bool FormatOfExtension(const std::filesystem::path& path, Gdiplus::ImageFormat* format) {
  const std::string extension = path.extension().string();
  const auto is = [&extension](std::string_view name) { return EqualsIgnoringAsciiCase(extension, name); };
  if (is(".jpg") || is(".jpeg") || is(".jpe")) {
    *format = Gdiplus::ImageFormat::Jpeg;
  } else if (is(".png")) {
    *format = Gdiplus::ImageFormat::Png;
  } else if (is(".bmp")) {
    *format = Gdiplus::ImageFormat::Bmp;
  } else if (is(".tif") || is(".tiff")) {
    *format = Gdiplus::ImageFormat::Tiff;
  } else {
    return false;
  }
  return true;
}

// A name beside `path` that nothing uses yet, for the new file before it replaces the old.
std::filesystem::path FreeSiblingName(const std::filesystem::path& path) {
  std::error_code ec;
  for (int n = 0;; ++n) {
    // Appended piece by piece: GCC 12 warns falsely about "." + a temporary string at -O2.
    std::string name(".");
    name += path.stem().string();
    name += ".saving";
    name += std::to_string(n);
    name += path.extension().string();
    std::filesystem::path candidate = path.parent_path() / name;
    if (!std::filesystem::exists(candidate, ec) && !ec) return candidate;
    if (ec || n > 1000) return {};
  }
}

// A picture of up to this many pixels costs no more to adjust whole than a screenful drawn
// through the matrix, so its copy is made at once and the view never shows anything else.
constexpr long long kAdjustAtOncePixels = 1 << 20;

AdjustedPicture::Key KeyOf(const CPicture& picture) {
  AdjustedPicture::Key key;
  key.image = picture.m_image;
  key.bitmap = picture.m_image ? picture.m_image->GetBitmap() : nullptr;
  key.source = picture.m_source;
  key.brightness = picture.m_brightness;
  key.contrast = picture.m_contrast;
  key.saturation = picture.m_saturation;
  key.opacityReduction = picture.m_opacityReduction;
  return key;
}

}  // namespace

void CPicture::Assign(const CPicture& other) {
  if (&other == this) return;
  m_image = other.m_image;
  m_source = other.m_source;
  m_anchorSet = other.m_anchorSet;
  m_moved = other.m_moved;
  m_scaled = other.m_scaled;
  m_opacityReduction = other.m_opacityReduction;
  m_brightness = other.m_brightness;
  m_contrast = other.m_contrast;
  m_saturation = other.m_saturation;
  m_rotation = other.m_rotation;
  m_scale = other.m_scale;
  m_scaledWidth = other.m_scaledWidth;
  m_scaledHeight = other.m_scaledHeight;
  m_view = other.m_view;
  m_window = other.m_window;
  m_rotationCentre = other.m_rotationCentre;
  m_anchor = other.m_anchor;
  m_originX = other.m_originX;
  m_originY = other.m_originY;
  m_width = other.m_width;
  m_height = other.m_height;
  m_placedX = other.m_placedX;
  m_placedY = other.m_placedY;
  m_placedWidth = other.m_placedWidth;
  m_placedHeight = other.m_placedHeight;
  m_topLeft = other.m_topLeft;
  m_bottomLeft = other.m_bottomLeft;
  m_topRight = other.m_topRight;
  m_bottomRight = other.m_bottomRight;
  m_adjusted = other.m_adjusted;
  m_preview = other.m_preview;
}

bool CPicture::SetImage(ZBImage* image) {
  if (m_image) return false;
  m_image = image;
  // A new image may sit where a freed one was: nothing adjusted before may be reused. Made
  // now, so that every undo copy taken from this picture shares it.
  m_adjusted = image ? std::make_shared<AdjustedPicture>() : nullptr;
  m_preview = image ? std::make_shared<PicturePreview>() : nullptr;
  m_source = {0, 0, 0, 0};
  if (image) {
    m_source.right = static_cast<LONG>(image->GetWidth());
    m_source.bottom = static_cast<LONG>(image->GetHeight());
  }
  Reset();
  return image != nullptr;
}

void CPicture::Reset() {
  m_view = {-1, -1, -1, -1};
  m_window = {-1, -1, -1, -1};
  m_scale = 1.0f;
  m_rotation = 0;
  m_scaledWidth = 0;
  m_scaledHeight = 0;
  m_anchor = {};
  m_anchorSet = 0;
  m_moved = 0;
  m_scaled = 0;
  m_opacityReduction = 0;
}

void CPicture::SetViewRect(int left, int top, int right, int bottom) {
  if (!m_image) return;
  if (!m_moved) m_anchorSet = 0;
  m_window = {left, top, right, bottom};
  m_view = {0, 0, right - left, bottom - top};
  m_rotationCentre = {Width(m_view) * 0.5f, Height(m_view) * 0.5f};
  Recalc();
}

void CPicture::Recalc() {
  if (!m_image) return;
  m_scaledWidth = Nearest(static_cast<float>(Width(m_source)) * m_scale);
  m_scaledHeight = Nearest(static_cast<float>(Height(m_source)) * m_scale);
  m_originX = 0.0f;
  m_originY = 0.0f;
  // A picture smaller than the view sits in its middle.
  if (m_scaledWidth <= Width(m_view)) m_originX = static_cast<float>(Nearest(Width(m_view) * 0.5 - m_scaledWidth * 0.5));
  if (m_scaledHeight <= Height(m_view)) {
    m_originY = static_cast<float>(Nearest(Height(m_view) * 0.5 - m_scaledHeight * 0.5));
  }
  m_width = static_cast<float>(m_scaledWidth);
  m_height = static_cast<float>(m_scaledHeight);
  m_placedX = m_originX;
  m_placedY = m_originY;
  m_placedWidth = m_width;
  m_placedHeight = m_height;
  UpdateCorners();
}

void CPicture::UpdateCorners() {
  if (!m_anchorSet) Pan(0.0f, 0.0f);
  const PointF2 centre{m_view.left + Width(m_view) * 0.5f, m_view.top + Height(m_view) * 0.5f};
  m_originX = static_cast<float>(Nearest(centre.x - m_anchor.x * static_cast<float>(m_scaledWidth)));
  m_originY = static_cast<float>(Nearest(centre.y - m_anchor.y * static_cast<float>(m_scaledHeight)));
  const float right = m_originX + static_cast<float>(m_scaledWidth);
  const float bottom = m_originY + static_cast<float>(m_scaledHeight);
  const auto turned = [&](PointF2 corner) {
    PointF2 out;
    RotatePoint(&out, centre, static_cast<float>(m_rotation), corner, centre);
    return out;
  };
  m_topLeft = turned({m_originX, m_originY});
  m_topRight = turned({right, m_originY});
  m_bottomLeft = turned({m_originX, bottom});
  m_bottomRight = turned({right, bottom});
}

void CPicture::Pan(float shiftX, float shiftY) {
  if (!m_image) return;
  const float viewWidth = static_cast<float>(Width(m_view));
  const float viewHeight = static_cast<float>(Height(m_view));
  if (!m_anchorSet) {
    // A picture larger than the view starts with its top-left corner at the view's.
    m_anchor.x = viewWidth >= static_cast<float>(m_scaledWidth) || m_scaledWidth == 0
                     ? 0.5f
                     : viewWidth * 0.5f / static_cast<float>(m_scaledWidth);
    m_anchor.y = viewHeight >= static_cast<float>(m_scaledHeight) || m_scaledHeight == 0
                     ? 0.5f
                     : viewHeight * 0.5f / static_cast<float>(m_scaledHeight);
    m_anchorSet = 1;
    return;
  }
  m_anchor = PointToFraction({viewWidth * 0.5f + shiftX, viewHeight * 0.5f + shiftY});
}

PointF2 CPicture::PointToFraction(PointF2 p) const {
  if (m_scaledWidth == 0 || m_scaledHeight == 0) return {};
  const float width = static_cast<float>(m_scaledWidth);
  const float height = static_cast<float>(m_scaledHeight);
  // Distances from the opposite edges: beyond one edge the distance from the other exceeds
  // the picture's size, which tells the side.
  const auto fraction = [](float near, float far) {
    if ((near > 1.001f || far > 1.001f) && !(near > 1.001f && near >= far)) return -near;
    return near;
  };
  PointF2 out;
  out.x = fraction(PointLineDistance(m_topLeft, m_bottomLeft, p) / width,
                   PointLineDistance(m_topRight, m_bottomRight, p) / width);
  out.y = fraction(PointLineDistance(m_topLeft, m_topRight, p) / height,
                   PointLineDistance(m_bottomLeft, m_bottomRight, p) / height);
  return out;
}

void CPicture::Crop(const RECT& window, const RECT& selection) {
  const PointF2 a = PointToFraction({static_cast<float>(selection.left), static_cast<float>(selection.top)});
  const PointF2 b = PointToFraction({static_cast<float>(selection.right), static_cast<float>(selection.bottom)});
  const float leftFraction = std::max(std::min(a.x, b.x), 0.0f);
  const float rightFraction = std::min(std::max(a.x, b.x), 1.0f);
  const float topFraction = std::max(std::min(a.y, b.y), 0.0f);
  const float bottomFraction = std::min(std::max(a.y, b.y), 1.0f);
  const float w = static_cast<float>(Width(m_source));
  const float h = static_cast<float>(Height(m_source));
  const int l = Nearest(w * leftFraction);
  const int r = Nearest(w * rightFraction);
  const int t = Nearest(h * topFraction);
  const int bottom = Nearest(h * bottomFraction);
  if (l >= r || t >= bottom) return;
  m_source = {m_source.left + l, m_source.top + t, m_source.left + r, m_source.top + bottom};
  SetViewRect(window.left, window.top, window.right, window.bottom);
}

int CPicture::Draw(Gdiplus::Graphics* graphics) const {
  if (!m_image || !m_image->GetBitmap()) return 0;
  Gdiplus::Bitmap* source = m_image->GetBitmap();
  Gdiplus::ImageAttributes attributes;
  Gdiplus::Bitmap* adjusted = nullptr;
  if (Adjusting()) {
    // The key is compared on every draw because the editor sets the adjustments straight
    // into the fields.
    BuildColorMatrix(&attributes);
    AdjustedPicture& state = AdjustedState();
    const AdjustedPicture::Key key = KeyOf(*this);
    adjusted = state.Find(key);
    if (!adjusted && static_cast<long long>(Width(m_source)) * Height(m_source) <= kAdjustAtOncePixels) {
      adjusted = state.BuildNow(key, *source, attributes.GetColorMatrix());
    }
    if (!adjusted) state.Request(key, *source, attributes.GetColorMatrix());
  }
  // Until the whole photo is adjusted, the colour matrix adjusts what shows.
  const bool throughMatrix = Adjusting() && !adjusted;
  if (Shrunk() && !adjusted) {
    // Shrunk into the view, the photo is drawn from the view's own copy of it: scaled and
    // turned once by a few helpers, and while only the colours change, kept, so that a
    // slider's move adjusts one screenful.
    POINT at{};
    if (const Gdiplus::Bitmap* copy = PreviewState().For(PlacementOf(), *source, &at)) {
      const auto width = static_cast<Gdiplus::REAL>(copy->GetWidth());
      const auto height = static_cast<Gdiplus::REAL>(copy->GetHeight());
      graphics->DrawImage(const_cast<Gdiplus::Bitmap*>(copy),
                          Gdiplus::RectF(static_cast<Gdiplus::REAL>(at.x), static_cast<Gdiplus::REAL>(at.y), width, height),
                          0.0f, 0.0f, width, height, Gdiplus::UnitPixel, throughMatrix ? &attributes : nullptr);
      return 1;
    }
  }
  graphics->TranslateTransform(m_rotationCentre.x, m_rotationCentre.y);
  graphics->RotateTransform(static_cast<Gdiplus::REAL>(m_rotation));
  graphics->TranslateTransform(-m_rotationCentre.x, -m_rotationCentre.y);
  const Gdiplus::RectF dest(m_originX, m_originY, static_cast<Gdiplus::REAL>(m_scaledWidth),
                            static_cast<Gdiplus::REAL>(m_scaledHeight));
  if (adjusted) {
    graphics->DrawImage(adjusted, dest, 0.0f, 0.0f, static_cast<Gdiplus::REAL>(adjusted->GetWidth()),
                        static_cast<Gdiplus::REAL>(adjusted->GetHeight()), Gdiplus::UnitPixel);
  } else {
    // Enlarged, the part that shows has no more pixels than the view, and through the matrix
    // only that part is adjusted, before it is scaled, as the whole photo's would be.
    graphics->DrawImage(source, dest, static_cast<Gdiplus::REAL>(m_source.left), static_cast<Gdiplus::REAL>(m_source.top),
                        static_cast<Gdiplus::REAL>(Width(m_source)), static_cast<Gdiplus::REAL>(Height(m_source)),
                        Gdiplus::UnitPixel, throughMatrix ? &attributes : nullptr);
  }
  graphics->ResetTransform();
  return 1;
}

void CPicture::PrepareAdjusting() const {
  if (!m_image || !m_image->GetBitmap()) return;
  if (!Shrunk()) return;
  PreviewState().Prepare(PlacementOf(), *m_image->GetBitmap());
}

PicturePreview::Placement CPicture::PlacementOf() const {
  PicturePreview::Placement placement;
  placement.image = m_image;
  placement.bitmap = m_image ? m_image->GetBitmap() : nullptr;
  placement.source = m_source;
  placement.rotation = m_rotation;
  placement.centre = m_rotationCentre;
  placement.originX = m_originX;
  placement.originY = m_originY;
  placement.scaledWidth = m_scaledWidth;
  placement.scaledHeight = m_scaledHeight;
  placement.viewWidth = Width(m_view);
  placement.viewHeight = Height(m_view);
  placement.corners[0] = m_topLeft;
  placement.corners[1] = m_topRight;
  placement.corners[2] = m_bottomLeft;
  placement.corners[3] = m_bottomRight;
  return placement;
}

bool CPicture::Shrunk() const { return m_scale < 1.0f; }

PicturePreview& CPicture::PreviewState() const {
  if (!m_preview) m_preview = std::make_shared<PicturePreview>();
  return *m_preview;
}



void CPicture::NotifyWhenAdjusted(HWND window, UINT message) const { AdjustedState().NotifyWhenReady(window, message); }

bool CPicture::TakeAdjustedCopy() const {
  if (!Adjusting() || !m_adjusted) return false;
  bool taken = false;
  m_adjusted->Find(KeyOf(*this), &taken);
  return taken;
}

bool CPicture::WaitForAdjustedCopy() const {
  if (!Adjusting() || !m_adjusted) return false;
  return m_adjusted->WaitFor(KeyOf(*this)) != nullptr;
}

const Gdiplus::Bitmap* CPicture::AdjustedCopy() const {
  if (!Adjusting() || !m_adjusted) return nullptr;
  return m_adjusted->Current(KeyOf(*this));
}

bool CPicture::Adjusting() const {
  return m_brightness != 0 || m_contrast != 0 || m_saturation != 0 || m_opacityReduction != 0;
}

AdjustedPicture& CPicture::AdjustedState() const {
  if (!m_adjusted) m_adjusted = std::make_shared<AdjustedPicture>();
  return *m_adjusted;
}

void CPicture::BuildColorMatrix(Gdiplus::ImageAttributes* attributes) const {
  Gdiplus::ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
  m.m[3][3] = 1.0f - static_cast<float>(m_opacityReduction) / 100.0f;
  if (m_brightness != 0) {
    const float b = static_cast<float>(m_brightness) / 100.0f;
    m.m[4][0] = m.m[4][1] = m.m[4][2] = b;
  }
  if (m_contrast != 0) {
    const float k = static_cast<float>(m_contrast) / 100.0f;
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f + k;
    for (int i = 0; i < 3; ++i) m.m[4][i] += k * -0.5f;
  }
  if (m_saturation != 0) {
    const float t = static_cast<float>(m_saturation) / 150.0f;
    for (int i = 0; i < 3; ++i) m.m[i][i] += t;
    m.m[0][1] = m.m[0][2] = -t * 0.3086f;
    m.m[1][0] = m.m[1][2] = -t * 0.6094f;
    m.m[2][0] = m.m[2][1] = -t * 0.082f;
  }
  attributes->SetColorMatrix(&m);
}

int CPicture::SaveAs(const std::filesystem::path& path, const std::function<void(int percent)>& waiting) const {
  Gdiplus::Bitmap* image = m_image ? m_image->GetBitmap() : nullptr;
  Gdiplus::ImageFormat format;
  if (!image || !FormatOfExtension(path, &format)) return 0;
  const int sourceWidth = Width(m_source);
  const int sourceHeight = Height(m_source);
  if (sourceWidth <= 0 || sourceHeight <= 0) return 0;
  // At the picture's own resolution: saving what the zoomed view shows would shrink a photo
  // for good each time it is saved over itself.
  Gdiplus::ImageAttributes attributes;
  BuildColorMatrix(&attributes);
  // The adjusted picture the view had made behind it (or makes now): its pixels are the very
  // ones drawing the photo through the matrix gives, so it is only turned here.
  Gdiplus::Bitmap* adjusted = nullptr;
  if (Adjusting()) adjusted = AdjustedState().Complete(KeyOf(*this), *image, attributes.GetColorMatrix(), waiting);
  const bool sideways = m_rotation == 90 || m_rotation == 270;
  Gdiplus::Bitmap out(sideways ? sourceHeight : sourceWidth, sideways ? sourceWidth : sourceHeight);
  if (out.GetLastStatus() != Gdiplus::Ok) return 0;
  {
    Gdiplus::Graphics graphics(&out);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // The turn about these centres lands the turned picture at (0, 0).
    float px = 0.0f, py = 0.0f;
    if (m_rotation == 0 || m_rotation == 180) {
      px = sourceWidth * 0.5f;
      py = sourceHeight * 0.5f;
    } else if (m_rotation == 90) {
      px = py = sourceHeight * 0.5f;
    } else if (m_rotation == 270) {
      px = py = sourceWidth * 0.5f;
    }
    graphics.TranslateTransform(px, py);
    graphics.RotateTransform(static_cast<Gdiplus::REAL>(m_rotation));
    graphics.TranslateTransform(-px, -py);
    const Gdiplus::RectF whole(0.0f, 0.0f, static_cast<Gdiplus::REAL>(sourceWidth),
                               static_cast<Gdiplus::REAL>(sourceHeight));
    if (adjusted) {
      graphics.DrawImage(adjusted, whole, 0.0f, 0.0f, static_cast<Gdiplus::REAL>(sourceWidth),
                         static_cast<Gdiplus::REAL>(sourceHeight), Gdiplus::UnitPixel);
    } else {
      graphics.DrawImage(image, whole, static_cast<Gdiplus::REAL>(m_source.left), static_cast<Gdiplus::REAL>(m_source.top),
                         static_cast<Gdiplus::REAL>(sourceWidth), static_cast<Gdiplus::REAL>(sourceHeight),
                         Gdiplus::UnitPixel, &attributes);
    }
    if (graphics.GetLastStatus() != Gdiplus::Ok) return 0;
  }
  // The new picture is written beside the old one and only a complete file takes its place,
  // with the old file's permissions.
  const std::filesystem::path temporary = FreeSiblingName(path);
  if (temporary.empty()) return 0;
  std::error_code ec;
  const auto removeTemporary = [&] { std::filesystem::remove(temporary, ec); };
  if (out.Save(temporary.string().c_str(), format) != Gdiplus::Ok) {
    removeTemporary();
    return 0;
  }
  const std::filesystem::file_status old = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(old)) {
    std::filesystem::permissions(temporary, old.permissions(), ec);
    if (ec) {
      removeTemporary();
      return 0;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    removeTemporary();
    return 0;
  }
  return 1;
}
