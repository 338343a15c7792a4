// The updater's version file as it arrives from the server: the bytes (any declared character
// set) read as the offer and as the version, and the version compared with the installed one.
// The document walk by element names runs on the same text too, as the reader's own index must
// hold for any order of calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzFolder.h"
#include "updater/HexwellApp.h"
#include "updater/VersionCompare.h"
#include "updater/XmlDocument.h"

namespace {

const fuzz::FuzzFolder s_folder("version");

void WalkIndex(std::string_view bytes) {
  CXmlDocument doc;
  doc.SetDoc(std::string(bytes));
  doc.ParseDoc();
  while (doc.FindChild("")) doc.GetChildText();
  doc.FindElement("VersionInfo");
  doc.EnterElement();
  while (doc.FindElement("")) {
    doc.GetElementText();
    if (doc.EnterElement()) {
      while (doc.FindChild("")) doc.GetChildText();
    }
  }
  CXmlDocument::DecodeText(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto file = s_folder.Write(kVersionFileName, bytes);
  const UpdateOffer offer = ReadOffer(file);
  const std::string version = ReadVersion(file, nullptr);
  CompareVersions("3.2.6.006", version);
  CompareVersions(version, "3.2.6.006_1", true);
  CompareVersionTexts(version, offer.patchSha256);
  WalkIndex(bytes);
  return 0;
}
