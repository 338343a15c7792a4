// Saving and opening an advanced-editor project of 6 tracks × 800 materials, beside a plain
// JsonCpp parse and styled write of the same document, in one run. Prints milliseconds per
// round, the ratios and the target (at most 3 times the reference). A save is atomic (a
// temporary beside the file, fsync, rename, fsync of the folder), so the save is also set
// beside the reference writing through that same replacement, and split into its steps: what
// is left over after the reference's own replacement is the disk's share.
#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/JsonFile.h"
#include "core/StyledJsonUtf16.h"
#include "core/TextConvert.h"
#include "editor/ProjectFile.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/sys/FileSystem.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPerTrack = 800;
constexpr int kRounds = 5;

// The processor time of the round with the best wall time, so that a save that waits (for
// the disk, or for a processor on a busy machine) shows apart from one that computes.
double g_bestCpuMs = 0;

template <class F>
double BestMs(F&& f) {
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    f();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms < best) {
      best = ms;
      g_bestCpuMs = static_cast<double>(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC;
    }
  }
  return best;
}

void Fill(CLayerListWnd& timeline) {
  timeline.AddTrack(kLayerAudio, 0);
  LOGFONTW font{};
  font.lfHeight = -24;
  std::strcpy(font.lfFaceName, "文泉驿微米黑");
  for (int i = 0; i < kPerTrack; ++i) {
    const int t = i * 2000;
    timeline.FindTrack(kLayerVideo, FALSE)->AddMaterial(
        t, std::make_unique<CVideoMaterial>(&timeline, "/课程/视频_" + std::to_string(i) + ".mp4", 2000, 1280, 720, 0), FALSE);
    timeline.FindTrack(kLayerTransition, FALSE)->AddMaterial(
        t, std::make_unique<CZhuanChangMaterial>(&timeline, "/fx/drdc.mp4", kMaterialFade, 1000), FALSE);
    timeline.FindTrack(kLayerSubtitle, FALSE)->AddMaterial(
        t, std::make_unique<CTextMaterial>(&timeline, "第" + std::to_string(i) + "段字幕", 1500, font, RGB(255, 0, 0), 0.5f,
                                           0.9f, 300, 40),
        FALSE);
    timeline.FindTrack(kLayerDubbing, FALSE)->AddMaterial(
        t, std::make_unique<CAudioMaterial>(&timeline, "/录音/Mic_" + std::to_string(i) + ".mp3", 1500), FALSE);
  }
  int n = 0;
  for (CLayer* track : timeline.GetTracks()) {
    if (track->m_hidden || track->LayerType != kLayerAudio) continue;
    for (int i = 0; i < kPerTrack; ++i) {
      track->AddMaterial(i * 2000, std::make_unique<CAudioMaterial>(&timeline, "/音乐/" + std::to_string(n) + "_" +
                                                                                  std::to_string(i) + ".mp3", 1800),
                         FALSE);
    }
    ++n;
  }
  timeline.GetHistory().Clear();
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("velmar-project-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder);
  CLayerListWnd timeline(nullptr);
  Fill(timeline);

  Json::Value root(Json::objectValue);
  timeline.SaveTracks(root["materias"]);
  root["sources"] = Json::Value(Json::objectValue);
  const fs::path ours = folder / "ours.vmv";
  const fs::path reference = folder / "reference.json";

  // The editor keeps its writer, and the writer its room, from one save to the next.
  JsonFileWriter writer;
  const double saveMs = BestMs([&] {
    Json::Value document(Json::objectValue);
    timeline.SaveTracks(document["materias"]);
    document["sources"] = Json::Value(Json::objectValue);
    writer.Write(ours, document);
  });
  const double saveCpuMs = g_bestCpuMs;
  const double writeRefMs = BestMs([&] {
    Json::StyledWriter writer;
    const std::string text = writer.write(root);
    std::ofstream(reference, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  });
  const double atomicRefMs = BestMs([&] {
    Json::StyledWriter writer;
    const std::string text = writer.write(root);
    if (!platform::sys::ReplaceFileAtomically(reference, text)) std::printf("reference not written\n");
  });

  // The steps of our save, one at a time.
  const double treeMs = BestMs([&] {
    Json::Value document(Json::objectValue);
    timeline.SaveTracks(document["materias"]);
  });
  std::string room;
  std::string_view bytes;
  const double bytesMs = BestMs([&] { bytes = StyledJsonUtf16LeFile(root, room); });
  std::string library = "\xFF\xFE";
  AppendUtf16LeBytes(library, JsonToText(root));
  if (bytes != library) std::printf("the bytes differ from the library's styled text\n");
  const double replaceMs = BestMs([&] {
    if (!platform::sys::ReplaceFileAtomically(ours, bytes)) std::printf("not written\n");
  });
  const double loadMs = BestMs([&] {
    Json::Value read;
    std::string fault;
    if (!ReadProjectFile(ours, read, fault)) std::printf("not read: %s\n", fault.c_str());
    timeline.LoadTracks(read["materias"]);
  });
  const double parseRefMs = BestMs([&] {
    std::ifstream in(reference, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Json::Value read;
    Json::Reader reader;
    reader.parse(text, read);
  });
  std::printf("project of 6 tracks x %d materials (%.1f MB)\n", kPerTrack,
              static_cast<double>(fs::file_size(ours)) / (1024 * 1024));
  std::printf("save  %8.1f ms (processor %.1f ms)   reference write %8.1f ms   ratio %.2f (target <= 3)\n", saveMs,
              saveCpuMs, writeRefMs, saveMs / writeRefMs);
  std::printf("save  %8.1f ms   reference write, same atomic replace %8.1f ms   ratio %.2f\n", saveMs, atomicRefMs,
              saveMs / atomicRefMs);
  std::printf("      steps: tree %.1f ms, styled UTF-16 bytes %.1f ms, atomic replace of %.1f MB %.1f ms\n", treeMs,
              bytesMs, static_cast<double>(bytes.size()) / (1024 * 1024), replaceMs);
  std::printf("load  %8.1f ms   reference parse %8.1f ms   ratio %.2f (target <= 3)\n", loadMs, parseRefMs,
              loadMs / parseRefMs);
  fs::remove_all(folder);
  return 0;
}
