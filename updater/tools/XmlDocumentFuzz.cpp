// libFuzzer entry: any bytes as a version file must index without a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "updater/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CXmlDocument doc;
  doc.SetDoc(std::string(reinterpret_cast<const char*>(data), size));
  doc.ParseDoc();
  while (doc.FindChild("")) doc.GetChildText();
  doc.FindElement("VersionInfo");
  doc.EnterElement();
  while (doc.FindElement("")) doc.GetElementText();
  return 0;
}
