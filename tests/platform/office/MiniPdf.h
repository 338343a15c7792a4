// Small PDF files written by hand for tests: `pages` pages of `width` x `height` points, each
// filled with a grey of its own (page i: 20 + 20 * i, so pictures of pages tell them apart).
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// A PDF file of the objects, numbered from 1 in their order; object 1 is the catalog.
inline std::string PdfOfObjects(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline std::string MiniPdf(int pages, double width, double height) {
  std::vector<std::string> objects;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  char box[128];
  std::snprintf(box, sizeof box, "[0 0 %.2f %.2f]", width, height);
  for (int i = 0; i < pages; ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Contents " +
                      std::to_string(4 + 2 * i) + " 0 R >>");
    char content[160];
    const double grey = (20 + 20 * (i % 11)) / 255.0;
    std::snprintf(content, sizeof content, "%.3f g 0 0 %.2f %.2f re f", grey, width, height);
    const std::string stream(content);
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
  }
  return PdfOfObjects(objects);
}

inline void WriteMiniPdf(const std::filesystem::path& path, int pages, double width, double height) {
  std::ofstream(path, std::ios::binary) << MiniPdf(pages, width, height);
}

}  // namespace testing_support
