// The advanced editor's timeline painted at full-HD width: one whole DrawAll of 6 tracks × 150
// blocks with their waveforms in 1920×310, and one step of a block dragged along its track with
// the repaint it causes, each beside the 16.7 ms of a 60 Hz frame. Prints milliseconds (median
// of the rounds), the ratio to the frame and the targets (8 ms a paint, 16 ms a move step).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/EditorSkin.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/editor/FakeEditorPage.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 310;
constexpr int kBlocks = 150;
constexpr int kBlockMs = 1000;
constexpr int kZoom = 8;  // 100 ms a pixel: the 150 blocks fill the visible body
constexpr int kRounds = 60;
constexpr double kFrameMs = 1000.0 / 60.0;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <class F>
double MedianMs(F&& f) {
  std::vector<double> times;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f(i);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return Median(times);
}

void Report(const char* name, double ms, double target) {
  std::printf("%-40s %8.2f ms   %.2f frames of 60 Hz   target <= %.0f ms: %s\n", name, ms, ms / kFrameMs, target,
              ms <= target ? "met" : "NOT met");
}

bool Make(const std::vector<std::string>& args) {
  std::string command;
  for (const std::string& a : args) command += "'" + a + "' ";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main() {
  ui::EnsureUiRuntime();
  const fs::path folder = fs::temp_directory_path() / ("velmar-timeline-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path sound = folder / "tone.mp3";
  const fs::path clip = folder / "clip.mp4";
  if (!Make({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=frequency=220:duration=20",
             sound.string()}) ||
      !Make({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=2", "-f", "lavfi",
             "-i", "sine=frequency=440:duration=2", "-c:v", "libx264", "-c:a", "aac", "-shortest", clip.string()})) {
    std::fprintf(stderr, "ffmpeg could not make the media\n");
    return 1;
  }

  ZBSkinLoader skin;
  if (!skin.LoadFromResource(AfxGetInstanceHandle(), 129)) return 1;
  SetEditorSkin(&skin);
  auto waves = std::make_unique<CAudioWaveSrv>(folder / "waves");
  SetAudioWaveSrv(waves.get());
  FakeEditorPage page;
  CWnd frame;
  frame.CreateEx(0, nullptr, "timeline", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
  {
    CLayerListWnd list(&page);
    if (!list.Create(&frame, CRect(0, 0, kWidth, kHeight), 100)) return 1;
    list.AddTrack(kLayerAudio, 0);
    list.GetRuler().SetZoom(kZoom);
    LOGFONTW font{};
    font.lfHeight = -24;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    for (int i = 0; i < kBlocks; ++i) {
      const int t = i * kBlockMs;
      list.FindTrack(kLayerVideo, FALSE)
          ->AddMaterial(t, std::make_unique<CVideoMaterial>(&list, clip.string(), kBlockMs, 320, 240, 0), FALSE);
      list.FindTrack(kLayerTransition, FALSE)
          ->AddMaterial(t, std::make_unique<CZhuanChangMaterial>(&list, "/fx/drdc.mp4", kMaterialFade, kBlockMs / 2), FALSE);
      list.FindTrack(kLayerSubtitle, FALSE)
          ->AddMaterial(t, std::make_unique<CTextMaterial>(&list, "第" + std::to_string(i) + "段", kBlockMs, font,
                                                           RGB(255, 0, 0), 0.5f, 0.9f, 200, 40),
                        FALSE);
      list.FindTrack(kLayerDubbing, FALSE)
          ->AddMaterial(t, std::make_unique<CAudioMaterial>(&list, sound.string(), kBlockMs), FALSE);
    }
    for (CLayer* track : list.GetTracks()) {
      if (track->m_hidden || track->LayerType != kLayerAudio) continue;
      for (int i = 0; i < kBlocks; ++i) {
        track->AddMaterial(i * kBlockMs, std::make_unique<CAudioMaterial>(&list, sound.string(), kBlockMs), FALSE);
      }
    }
    list.GetHistory().Clear();
    // Blocks placed directly ask for no waveform: they ask as the track's own adds do.
    for (CLayer* track : list.GetTracks()) {
      for (CMaterial* m : track->GetMaterials()) m->RefreshWaveform();
    }
    list.UpdateScrollRange();
    list.LayoutTracks();

    CDC dc;
    CBitmap bitmap;
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    dc.SelectObject(&bitmap);
    // The waveforms first: painting asks for them, the decoders and peak threads answer.
    const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int quietRounds = 0;
    while (std::chrono::steady_clock::now() < waitUntil && quietRounds < 20) {
      list.DrawAll(&dc);
      ui::RunFor(20);
      CAudWaveDec* decoder = waves->FindDecoder(sound.string());
      const bool busy = !decoder || !decoder->IsDecoded() || decoder->IsPeakBusy();
      quietRounds = busy ? 0 : quietRounds + 1;
    }
    std::printf("timeline: 6 tracks x %d blocks, %dx%d, waveforms %s\n", kBlocks, kWidth, kHeight,
                quietRounds >= 20 ? "ready" : "NOT ready");

    const double paint = MedianMs([&](int) { list.DrawAll(&dc); });
    Report("full DrawAll", paint, 8.0);

    // A dubbing block dragged one pixel further per step, as the mouse moves it.
    CLayer* dubbing = list.FindTrack(kLayerDubbing, FALSE);
    const int y = (dubbing->m_row.top + dubbing->m_row.bottom) / 2;
    const int x = list.GetRuler().XFromTime(kBlocks / 2 * kBlockMs + kBlockMs / 2);
    list.HandleLButtonDown(CPoint(x, y));
    const double move = MedianMs([&](int i) {
      list.HandleMouseMove(CPoint(x + (i % 2 == 0 ? 1 : -1) * (1 + i % 7), y));
      list.UpdateWindow();
      list.DrawAll(&dc);
    });
    list.HandleLButtonUp(CPoint(x, y));
    Report("move step with repaint", move, 16.0);
    // The decoders report to the list: they are joined while it still exists.
    SetAudioWaveSrv(nullptr);
    waves.reset();
    list.DestroyWindow();
    ui::ProcessMessages();
  }
  frame.DestroyWindow();
  SetEditorSkin(nullptr);
  ui::ProcessMessages();
  fs::remove_all(folder);
  return 0;
}
