// One PDF file opened for reading pages as pictures. Pages count from 0. Thread: one thread at
// a time (the renderer is not safe for two at once); the object may move between threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/base/Result.h"

namespace platform::office {

struct PageSizePoints {
  double width = 0;   // 1/72 inch
  double height = 0;
};

class PdfDocument {
 public:
  // Fails for a file that is missing, not a PDF, damaged beyond reading, locked by a password
  // or without pages.
  static Result<PdfDocument> Open(const std::filesystem::path& path);

  PdfDocument(PdfDocument&&) noexcept;
  PdfDocument& operator=(PdfDocument&&) noexcept;
  ~PdfDocument();

  int PageCount() const;
  PageSizePoints PageSize(int page) const;

  // The page scaled to width x height pixels, or the rows [top, top + rows) of it, as 32-bit
  // pixels 0xAARRGGBB (blue first in memory), opaque, rows top first. False for a page out of
  // range or an empty size.
  bool RenderPage(int page, int width, int height, std::vector<std::uint32_t>& pixels) const;
  bool RenderBand(int page, int width, int height, int top, int rows, std::vector<std::uint32_t>& pixels) const;

 private:
  struct Impl;
  explicit PdfDocument(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::office
