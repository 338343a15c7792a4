// The seed corpus of the reader's fuzz target, replayed (built with AddressSanitizer), with
// every walk the updater makes over a document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "updater/XmlDocument.h"

TEST(XmlCorpusTest, EverySeedIndexesAndWalks) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(UPDATER_CORPUS_DIR)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every prefix as well: the cut-off documents hit each "unterminated" path.
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
      CXmlDocument doc;
      doc.SetDoc(bytes.substr(0, length));
      doc.ParseDoc();
      while (doc.FindChild("")) doc.GetChildText();
      doc.FindElement("");
      doc.EnterElement();
      while (doc.FindElement("")) doc.GetElementText();
      for (const XmlElemRecord& r : doc.Records()) {
        ASSERT_GE(r.start, 0);
        ASSERT_LE(static_cast<std::size_t>(r.start + r.length), length);
      }
    }
    CXmlDocument loaded;
    loaded.Load(entry.path());
    ++seen;
  }
  EXPECT_GE(seen, 5);
}
