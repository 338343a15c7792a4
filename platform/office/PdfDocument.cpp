/*
 * Opens a PDF through Poppler and turns pages, or horizontal bands of them, into 32-bit pixel
 * arrays. Open rejects unusable files up front, so the other methods only check the page number
 * and their sizes. RenderPage is RenderBand over the full height. A moved-from object has a null
 * m_impl: it reports 0 pages, and both render calls return false.
 */
#include "platform/office/PdfDocument.h"

#include <poppler-qt6.h>

#include <QImage>
#include <QString>

#include <cstring>

namespace platform::office {

struct PdfDocument::Impl {
  std::unique_ptr<Poppler::Document> document;
};

PdfDocument::PdfDocument(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

namespace {

// Damaged files are reported through Open's result; Poppler's own messages would only clutter
// the program's output.
void QuietPoppler() {
  static const bool once = [] {
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    return true;
  }();
  (void)once;
}

}  // namespace

Result<PdfDocument> PdfDocument::Open(const std::filesystem::path& path) {
  QuietPoppler();
  auto document = Poppler::Document::load(QString::fromStdString(path.string()));
  if (!document) return MakeError(1, "pdf: cannot read " + path.string());
  // Poppler still returns a document for a file that needs a password, so a successful load alone
  // is not enough.
  if (document->isLocked()) return MakeError(2, "pdf: locked by a password " + path.string());
  if (document->numPages() < 1) return MakeError(3, "pdf: no pages " + path.string());
  document->setRenderHint(Poppler::Document::Antialiasing, true);
  document->setRenderHint(Poppler::Document::TextAntialiasing, true);
  document->setPaperColor(Qt::white);
  auto impl = std::make_unique<Impl>();
  impl->document = std::move(document);
  return PdfDocument(std::move(impl));
}

int PdfDocument::PageCount() const { return m_impl ? m_impl->document->numPages() : 0; }

PageSizePoints PdfDocument::PageSize(int page) const {
  if (!m_impl || page < 0 || page >= PageCount()) return {};
  auto p = m_impl->document->page(page);
  if (!p) return {};
  const QSizeF size = p->pageSizeF();
  return {size.width(), size.height()};
}

bool PdfDocument::RenderPage(int page, int width, int height, std::vector<std::uint32_t>& pixels) const {
  return RenderBand(page, width, height, 0, height, pixels);
}

bool PdfDocument::RenderBand(int page, int width, int height, int top, int rows,
                             std::vector<std::uint32_t>& pixels) const {
  // Each failure returns before pixels is assigned, so the caller's old contents survive a false
  // result.
  if (!m_impl || page < 0 || page >= PageCount() || width <= 0 || height <= 0 || rows <= 0 || top < 0) return false;
  auto p = m_impl->document->page(page);
  if (!p) return false;
  const QSizeF points = p->pageSizeF();
  if (points.width() <= 0 || points.height() <= 0) return false;
  // Page sizes are in points, 72 to the inch: a page 595 points wide drawn 1190 pixels wide needs
  // 144 dpi. The axes are computed separately, so a different aspect ratio stretches the page.
  const double xres = 72.0 * width / points.width();
  const double yres = 72.0 * height / points.height();
  QImage image = p->renderToImage(xres, yres, 0, top, width, rows);
  if (image.isNull()) return false;
  image = image.convertToFormat(QImage::Format_RGB32);
  // Starts as opaque white, so anything the image does not cover stays white.
  pixels.assign(static_cast<std::size_t>(width) * rows, 0xFFFFFFFFu);
  const int copyRows = std::min(rows, image.height());
  const int copyWidth = std::min(width, image.width());
  for (int y = 0; y < copyRows; ++y) {
    // Copied row by row, because the image's line stride is its own, while pixels is packed at
    // exactly width per row.
    std::memcpy(&pixels[static_cast<std::size_t>(y) * width], image.constScanLine(y),
                static_cast<std::size_t>(copyWidth) * 4);
  }
  return true;
}

}  // namespace platform::office
