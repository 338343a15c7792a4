#include "media/src/play/FramePipeline.h"

#include <cmath>
#include <cstring>

#include "media/src/PixelFormat.h"

namespace tramino {

void CFramePipeline::SetAdjustment(PictureSetting kind, int value) {
  if (value < -100 || value > 100) return;
  switch (kind) {
    case PictureSetting::Lightness: m_lightness = value; break;
    case PictureSetting::Contrast: m_contrast = value; break;
    case PictureSetting::Saturation: m_saturation = value; break;
    default: break;
  }
}

int CFramePipeline::Adjustment(PictureSetting kind) const {
  switch (kind) {
    case PictureSetting::Lightness: return m_lightness;
    case PictureSetting::Contrast: return m_contrast;
    case PictureSetting::Saturation: return m_saturation;
    default: return 0;
  }
}

void CFramePipeline::SetRotation(int degrees, COLORREF background) {
  const int a = degrees % 360;  // keeps the sign: -90 is a free angle
  std::lock_guard guard(m_rotationLock);
  m_turn = Turn::None;
  double s = 0.0;
  double c = 0.0;
  switch (a) {
    case 0: break;
    case 90: m_turn = Turn::Quarter; break;
    case 180: m_turn = Turn::Half; break;
    case 270: m_turn = Turn::ThreeQuarters; break;
    default: {
      const double radians = a * 3.14159265358979323846 / 180.0;
      s = std::sin(radians);
      c = std::cos(radians);
    }
  }
  m_rotator.SetAngle(s, c, background);
}

bool CFramePipeline::Owned(const std::uint8_t* picture) const {
  return (!m_bufferA.empty() && picture == m_bufferA.data()) || (!m_bufferB.empty() && picture == m_bufferB.data());
}

std::vector<std::uint8_t>& CFramePipeline::Spare(const std::uint8_t* picture) {
  return !m_bufferA.empty() && picture == m_bufferA.data() ? m_bufferB : m_bufferA;
}

bool CFramePipeline::Own(std::uint8_t*& picture, int bytes) {
  if (Owned(picture)) return true;
  std::vector<std::uint8_t>& buffer = Spare(picture);
  buffer.assign(picture, picture + bytes);
  picture = buffer.data();
  return true;
}

void CFramePipeline::Transform(FrameInfo& info, std::uint8_t*& picture, int& bytes) {
  const int w = info.width;
  const int h = info.height;
  if (w <= 0 || h <= 0 || bytes < PictureBytes(info.format, w, h)) return;
  if (m_mirrorLeftRight || m_mirrorUpDown) {
    Own(picture, bytes);
    if (m_mirrorLeftRight) MirrorVertical(info.format, m_rowScratch, picture, w, h);
    if (m_mirrorUpDown) MirrorHorizontal(info.format, picture, w, h);
  }

  std::lock_guard guard(m_rotationLock);
  if (m_turn != Turn::None) {
    std::vector<std::uint8_t>& turned = Spare(picture);
    turned.resize(static_cast<std::size_t>(bytes));
    if (RotateQuarterTurns(info.format, picture, turned.data(), w, h, static_cast<int>(m_turn))) {
      picture = turned.data();
      if (m_turn != Turn::Half) std::swap(info.width, info.height);
    }
  } else if (m_rotator.IsActive() && m_rotator.Rotate(picture, w, h)) {
    // Copied out under the lock: a new angle rebuilds the rotator's canvas.
    std::vector<std::uint8_t>& rotated = Spare(picture);
    rotated.assign(m_rotator.Output(), m_rotator.Output() + m_rotator.OutputBytes());
    picture = rotated.data();
    bytes = m_rotator.OutputBytes();
    info.width = m_rotator.OutputWidth();
    info.height = m_rotator.OutputHeight();
  }
}

int CFramePipeline::Finish(FrameInfo& info, std::uint8_t*& picture, int& bytes, bool, const MarkFn& mark) {
  const int w = info.width;
  const int h = info.height;
  const int lightness = m_lightness;
  const int contrast = m_contrast;
  const int saturation = m_saturation;
  if (lightness != 0 || contrast != 0 || saturation != 0) {
    Own(picture, bytes);
    AdjustPicture(info.format, picture, w, h, lightness, contrast, saturation);
  }

  const bool marking = m_enableMark;
  const int effect = m_effect;
  if (!marking && effect == 0) return TRAMINO_OK;
  if (info.format != kPixRgb24) {
    if (!m_toRgb) m_toRgb = std::make_unique<CImgConvert>(CImgConvert::Stretch::Never);
    std::vector<std::uint8_t>& rgb = Spare(picture);
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    std::uint8_t* out = rgb.data();
    int outBytes = 0;
    // 24-bit pictures are bottom row first; the engine's YUV pictures carry V before U.
    const int result = m_toRgb->Convert(info.format, w, h, picture, kPixRgb24, &out, &outBytes, true,
                                        info.format == kPixYuv420, -1, -1, nullptr);
    if (result != TRAMINO_OK) return result;
    picture = out;
    bytes = outBytes;
    info.format = kPixRgb24;
  } else {
    Own(picture, bytes);
  }
  if (marking && mark) mark(info.format, picture, bytes, w, h, info.ptsMs);
  switch (effect) {
    case TRAMINO_VEFFECT_SMOOTH: ApplySmoothing(picture, w, h); break;
    case TRAMINO_VEFFECT_SEPIA: ApplySepia(picture, w, h); break;
    case TRAMINO_VEFFECT_GLOW: ApplyGlow(picture, w, h); break;
    default: break;
  }
  return TRAMINO_OK;
}

void CFramePipeline::ReleaseWork() {
  m_bufferA = {};
  m_bufferB = {};
  m_rowScratch = {};
  m_toRgb.reset();
}

}  // namespace tramino
