// The advanced editor's project file as it is opened: the bytes through the reader and its
// checks, and a tree that passes into a track list without a window, then written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/ProjectFile.h"
#include "editor/timeline/LayerListWnd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Json::Value root;
  std::string fault;
  if (!ParseProjectBytes(bytes, root, fault)) return 0;
  CLayerListWnd timeline(nullptr);
  timeline.LoadTracks(root["materias"]);
  Json::Value written;
  timeline.SaveTracks(written);
  return 0;
}
