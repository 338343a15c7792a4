// CImgConvert: converts and scales one picture at a time between the interface's picture
// formats, optionally placing it on a black canvas with the target's aspect ratio first,
// reading or writing bottom-up rows and exchanging the chroma planes of planar YUV. Keeps its
// scaler, canvas and output buffer between calls. Thread: one owner thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "media/src/PaddedPicture.h"
#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

class CImgConvert {
 public:
  enum class Stretch { Keep, Never };  // Never: never letterbox, scale to the target as it is

  explicit CImgConvert(Stretch stretch = Stretch::Keep) : m_stretch(stretch == Stretch::Never) {}

  // Converts srcData (srcFormat, srcWidth x srcHeight) to dstFormat at dstWidth x dstHeight
  // (-1 x -1: the source's size). *dstData null: the converter's own buffer is used and
  // answered there. bytes (optional) receives the output size. flip: the packed-RGB side is
  // bottom-up. swapChroma: the planar YUV side has its chroma planes in the order V, U.
  // letterbox (in/out): set when the target is smaller than the source; then the picture is
  // padded to the target's aspect ratio before scaling. A picture of the target's aspect
  // ratio is scaled as it is.
  int Convert(int srcFormat, int srcWidth, int srcHeight, const std::uint8_t* srcData, int dstFormat,
              std::uint8_t** dstData, int* bytes, bool flip, bool swapChroma, int dstWidth, int dstHeight,
              bool* letterbox);

  // Makes the scaler for these parameters (unchanged parameters keep it): area averaging
  // when the widths or heights differ by more than 20 pixels, else point sampling.
  int Create(int srcFormat, int dstFormat, int srcWidth, int srcHeight, int dstWidth, int dstHeight);
  void Free();

  // Places the picture in the middle of a black canvas of the target's aspect ratio (the
  // side that grows is rounded up to a multiple of 16); data, width and height then describe
  // the canvas, which the converter owns.
  int PadToAspect(int format, int targetWidth, int targetHeight, const std::uint8_t** data, int* width, int* height);
  // The same on a canvas of exactly the target size; a target smaller than the picture is 2.
  int PadToSize(int format, int targetWidth, int targetHeight, const std::uint8_t** data, int* width, int* height);

  int OutBytes() const { return m_outBytes; }
  // The sws flags of the current scaler (SWS_POINT or SWS_AREA), 0 before Create.
  int ScalerFlags() const { return m_created ? m_scalerFlags : 0; }
  int CanvasWidth() const { return m_canvasWidth; }
  int CanvasHeight() const { return m_canvasHeight; }

 private:
  // Makes (or reuses) a black canvas of that size and format.
  bool PrepareCanvas(int format, int width, int height, int sourceWidth, int sourceHeight);
  void ClearCanvas();

  const bool m_stretch;
  bool m_created = false;
  int m_srcFormat = -1;
  int m_dstFormat = -1;
  int m_srcWidth = 0;
  int m_srcHeight = 0;
  int m_dstWidth = 0;
  int m_dstHeight = 0;
  int m_scalerFlags = 0;
  Scaler m_scaler;
  PaddedPicture m_padded;
  std::vector<std::uint8_t> m_outBuffer;
  int m_outBytes = 0;

  std::vector<std::uint8_t> m_canvas;
  int m_canvasFormat = -1;
  int m_canvasWidth = 0;
  int m_canvasHeight = 0;
  int m_canvasSourceWidth = 0;
  int m_canvasSourceHeight = 0;
};

// Bytes of a picture of that interface format, as the converter lays it out (no padding).
int ImageBytes(int format, int width, int height);

}  // namespace tramino
