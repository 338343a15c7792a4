#include "board/camera/SoundStill.h"

#include <algorithm>
#include <filesystem>

#include "board/BoardHost.h"
#include "core/Log.h"
#include "media/Tramino.h"
#include "platform/ui/gdiplus/GdiplusBrush.h"
#include "platform/ui/gdiplus/GdiplusGraphics.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/gdiplus/GdiplusText.h"

namespace {

// Buffers the engine hands out go back to it.
struct EngineBuffer {
  void* data = nullptr;
  ~EngineBuffer() {
    if (data) Tramino_FreeBuf(&data);
  }
};

Gdiplus::Color Opaque(unsigned rgb) {
  return Gdiplus::Color(0xFF, static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

std::unique_ptr<Gdiplus::Bitmap> ReadCover(void* player, CClip* clip) {
  FrameInfo info{};
  EngineBuffer frame;
  int32_t frameBytes = 0;
  const int grabbed = Tramino_GetVFileFirstFrame(player, clip, &info, &frame.data, &frameBytes);
  if (grabbed != 0) {
    // 5: the file carries no cover, which is no fault.
    if (grabbed != 5) LogInfo("sound still: Tramino_GetVFileFirstFrame failed (%d)", grabbed);
    return nullptr;
  }
  EngineBuffer bmp;
  int32_t bmpBytes = 0;
  const int converted = Tramino_CvtToPicture(&info, frame.data, frameBytes, TRAMINO_PICTURE_BMP, &bmp.data,
                                             &bmpBytes, -1, -1);
  if (converted != 0 || !bmp.data || bmpBytes <= 0) {
    LogInfo("sound still: Tramino_CvtToPicture failed (%d)", converted);
    return nullptr;
  }
  std::unique_ptr<Gdiplus::Bitmap> cover(Gdiplus::Bitmap::FromMemory(bmp.data, static_cast<std::size_t>(bmpBytes)));
  if (!cover || cover->GetWidth() == 0 || cover->GetHeight() == 0) return nullptr;
  return cover;
}

std::unique_ptr<Gdiplus::Bitmap> MakeNameCard(const std::string& path) {
  auto card = std::make_unique<Gdiplus::Bitmap>(kSoundCardWidth, kSoundCardHeight, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics graphics(card.get());
  graphics.Clear(Opaque(kSoundCardBackground));
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  BoardHost* host = GetBoardHost();
  const std::string face = host ? host->GetSkinText("font_default") : std::string();
  // An empty face is the desktop's default font.
  const Gdiplus::Font font(face.c_str(), 32.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  const Gdiplus::SolidBrush text(Opaque(kSoundCardText));
  const std::string name = std::filesystem::path(path).filename().string();
  const Gdiplus::RectF layout(40.0f, 40.0f, kSoundCardWidth - 80.0f, kSoundCardHeight - 80.0f);
  graphics.DrawString(name, &font, layout, &format, &text);
  return card;
}

}  // namespace

std::unique_ptr<Gdiplus::Bitmap> MakeSoundStill(void* player, CClip* clip, const std::string& path) {
  if (player && clip) {
    if (auto cover = ReadCover(player, clip)) return cover;
  }
  return MakeNameCard(path);
}

void DrawSoundStill(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& still, const CRect& area) {
  const double width = still.GetWidth();
  const double height = still.GetHeight();
  if (width <= 0 || height <= 0 || area.Width() <= 0 || area.Height() <= 0) return;
  const double scale = std::min(area.Width() / width, area.Height() / height);
  const auto w = static_cast<Gdiplus::REAL>(width * scale);
  const auto h = static_cast<Gdiplus::REAL>(height * scale);
  const Gdiplus::RectF dest(static_cast<Gdiplus::REAL>(area.left) + (area.Width() - w) / 2,
                            static_cast<Gdiplus::REAL>(area.top) + (area.Height() - h) / 2, w, h);
  graphics.DrawImage(&still, dest);
}
