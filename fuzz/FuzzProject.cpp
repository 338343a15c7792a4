// The advanced editor's project file as it is opened, and saved and opened again: the bytes
// through the reader and its checks, a tree that passes into a track list without a window,
// the tracks written back as the editor writes a project file and read again. What the editor
// saves it must open again, and a second round trip keeps every track's materials as they
// were: otherwise a saved lesson could not be reopened or would drift with every save.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/JsonFile.h"
#include "editor/ProjectFile.h"
#include "editor/timeline/LayerListWnd.h"
#include "fuzz/FuzzFolder.h"

namespace {

const fuzz::FuzzFolder s_folder("project");

Json::Value SavedProject(const Json::Value& tracks) {
  CLayerListWnd timeline(nullptr);
  timeline.LoadTracks(tracks);
  Json::Value root(Json::objectValue);
  timeline.SaveTracks(root["materias"] = Json::Value(Json::objectValue));
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Json::Value root;
  std::string fault;
  if (!ParseProjectBytes(bytes, root, fault)) return 0;
  const Json::Value saved = SavedProject(root["materias"]);
  const auto file = s_folder.Path() / "lesson.vmv";
  if (!WriteJsonFile(file, saved)) return 0;
  Json::Value reopened;
  if (!ReadProjectFile(file, reopened, fault)) __builtin_trap();
  const Json::Value again = SavedProject(reopened["materias"]);
  for (const std::string& key : saved["materias"].getMemberNames()) {
    const Json::Value& track = saved["materias"][key];
    if (!track.isObject()) continue;
    const Json::Value& trackAgain = again["materias"][key];
    const Json::Value& materials = trackAgain.isObject() ? trackAgain["materia"] : Json::Value::nullSingleton();
    if (materials != track["materia"]) __builtin_trap();
  }
  return 0;
}
