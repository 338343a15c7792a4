// The per-frame picture operations of a player: mirrors, quarter turns, free rotation onto a
// background colour, the three adjustments (lightness, contrast, saturation) and the three
// whole-frame effects (smoothing, sepia, glow). Plain functions over frame buffers plus
// CRotator, which caches the geometry of one free angle. Thread: the thread that processes a
// player's frames; nothing here is shared between players.
//
// Layouts: planar YUV 4:2:0 of w x h is a luma plane of w*h bytes followed by two chroma
// planes of (w/2)*(h/2) bytes, rows top first, no padding (which chroma plane comes first does
// not matter here). 24-bit pictures are blue, green, red per pixel in rows of 3*w bytes;
// 32-bit ones blue, green, red, alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "media/Tramino.h"

namespace tramino {

// Reverses every row of every plane in place (the picture turns around its vertical axis).
// Planar YUV 4:2:0, RGB24 and BGRA.
void MirrorHorizontal(int format, std::uint8_t* frame, int w, int h);
// Puts the rows of every plane in reverse order (the picture turns upside down), through a
// scratch frame that the caller keeps between frames.
void MirrorVertical(int format, std::vector<std::uint8_t>& scratch, std::uint8_t* frame, int w, int h);

// Turns a planar YUV 4:2:0 frame clockwise by 1, 2 or 3 quarter turns into dst (which must
// hold a whole frame). False, dst untouched, for other formats, sizes not above 0 or null
// buffers. After 1 and 3 turns the picture is h wide and w high.
bool RotateQuarterTurns(int format, const std::uint8_t* src, std::uint8_t* dst, int w, int h, int quarterTurns);

// Adjustments of a luma plane / both chroma planes, each value -100..100 (0: nothing).
void AdjustLightness(std::uint8_t* luma, int w, int h, int value);
void AdjustContrast(std::uint8_t* luma, int w, int h, int value);
void AdjustSaturation(std::uint8_t* chroma, int w, int h, int value);
// The three adjustments in that order on a picture of any format the pipeline carries:
// planar YUV 4:2:0 through the plane forms above; RGB24 and BGRA by the same change of the
// pixel's brightness (lightness and contrast on every colour byte) and of its distance from
// its own grey (saturation).
void AdjustPicture(int format, std::uint8_t* picture, int w, int h, int lightness, int contrast, int saturation);

// Whole-frame effects on a 24-bit picture, in place. Sepia and glow run on up to `threads`
// threads of the engine's pool, the caller's included (0: all); the bytes are the same on any
// number.
void ApplySepia(std::uint8_t* bgr, int w, int h);
void ApplySepia(std::uint8_t* bgr, int w, int h, int threads);
// A 21 x 21 sigma filter on each colour channel: a sample becomes the mean of the window's
// samples within 15 of it; the window wraps around the picture's edges. Every sample is
// computed from the unfiltered picture.
void ApplySmoothing(std::uint8_t* bgr, int w, int h);
// A soft glow: a mask of the bright pixels, blurred, screened over the picture.
void ApplyGlow(std::uint8_t* bgr, int w, int h);
void ApplyGlow(std::uint8_t* bgr, int w, int h, int threads);

// Rotation of planar YUV 4:2:0 frames by any angle, nearest neighbour, onto a canvas of the
// frame's size rounded up to multiples of 16 and filled with the background colour. The
// covered run of every output row is worked out once per size and angle.
class CRotator {
 public:
  // Both 0: inactive. A new angle or background rebuilds the canvas at the next frame.
  void SetAngle(double sinAngle, double cosAngle, COLORREF background);
  bool IsActive() const { return m_sin != 0.0 && m_cos != 0.0; }
  // False (frame untouched) when inactive, for a size not above 0 or when memory is short.
  bool Rotate(const std::uint8_t* frame, int w, int h);

  const std::uint8_t* Output() const { return m_output.data(); }
  std::uint8_t* Output() { return m_output.data(); }
  int OutputBytes() const { return static_cast<int>(m_output.size()); }
  int OutputWidth() const { return m_outWidth; }
  int OutputHeight() const { return m_outHeight; }

 private:
  struct Span {
    int offset;  // output byte of the first covered pixel
    int count;
    std::int32_t sx, sy;  // source position of that pixel, 16.16
  };

  void Build(int w, int h);
  static void BuildSpans(std::vector<Span>& spans, int w, int h, int outW, int outH, double s, double c);

  double m_sin = 0.0;
  double m_cos = 0.0;
  COLORREF m_background = 0;
  int m_srcWidth = 0;  // 0: the geometry must be rebuilt
  int m_srcHeight = 0;
  int m_outWidth = 0;
  int m_outHeight = 0;
  std::int32_t m_stepX = 0;
  std::int32_t m_stepY = 0;
  std::vector<std::uint8_t> m_output;
  std::vector<Span> m_lumaSpans;
  std::vector<Span> m_chromaSpans;
};

}  // namespace tramino
