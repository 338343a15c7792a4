// The courseware's check of a document before it is converted: the first byte of the input
// picks the file's extension, the rest is the file. The check on the bytes in memory and the
// check of the file on disk must agree; a PDF that passes is then opened as the document view
// opens it, with its pages counted and measured and a band of the first one drawn.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzFolder.h"
#include "platform/office/DocumentSniffer.h"
#include "platform/office/PdfDocument.h"

namespace {

const fuzz::FuzzFolder s_folder("courseware");

constexpr std::string_view kExtensions[] = {".pptx", ".PPT", ".docx", ".doc", ".xlsx", ".xls", ".wps",
                                            ".et",   ".dps", ".pdf",  ".Pdf", ".txt",  "",     ".pptx.exe"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  namespace office = platform::office;
  const std::string_view extension = kExtensions[data[0] % std::size(kExtensions)];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto file = s_folder.Write("document" + std::string(extension), bytes);
  const office::ContentFit onDisk = office::SniffContent(file);
  if (onDisk != office::SniffBytes(extension, bytes)) __builtin_trap();
  if (onDisk != office::ContentFit::Fits || office::LowerExtension(file) != ".pdf") return 0;
  Result<office::PdfDocument> pdf = office::PdfDocument::Open(file);
  if (!pdf) return 0;
  const int pages = pdf->PageCount();
  for (int page = -1; page <= pages && page < 4; ++page) pdf->PageSize(page);
  // The view draws a page in bands; a small one keeps the run quick.
  std::vector<std::uint32_t> pixels;
  if (pdf->RenderBand(0, 32, 24, 8, 8, pixels) && pixels.size() != 32u * 8u) __builtin_trap();
  return 0;
}
