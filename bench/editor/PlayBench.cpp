// bench_editor_play: Play on the advanced editor's preview, from the press to the first picture
// shown, for a timeline of 30 video blocks, beside opening one of its clips alone in a player
// as the camera view opens a file, in one run. The blocks take turns over three generated 640x360
// H.264 clips (2 s each, cut in at 0, 0.5 and 1 s). Prints the best of five rounds of each in
// milliseconds, the ratio and the target (at most 2 times the single clip).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "editor/compose/TimelineComposer.h"
#include "editor/timeline/LayerListWnd.h"
#include "editor/compose/Material.h"
#include "media/Tramino.h"
#include "platform/av/VideoSurface.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/editor/FakeEditorPage.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBlocks = 30;
constexpr int kBlockMs = 2000;
constexpr int kRounds = 5;
constexpr auto kPictureLimit = std::chrono::seconds(20);

struct Player {
  void* handle = nullptr;
  std::shared_ptr<platform::av::MemorySurface> surface = std::make_shared<platform::av::MemorySurface>();
  HWND window = reinterpret_cast<HWND>(0xB0C);

  Player() {
    platform::av::VideoSurfaces::Get().Register(window, surface);
    if (Tramino_GetNewInstance(TRAMINO_PLAYER, &handle) != TRAMINO_OK) handle = nullptr;
    if (handle) Tramino_SetVPlayWnd(handle, window);
  }
  ~Player() {
    if (handle) {
      Tramino_Stop(handle, 0);
      Tramino_FreeInstance(&handle);
    }
    platform::av::VideoSurfaces::Get().Unregister(window);
  }
  bool FirstPicture() const { return surface->WaitForPresented(1, kPictureLimit); }
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The preview's Play: a fresh player, the composer's build of the tracks, then the run from the
// play head, as the camera view opens a composition.
double TimelineRound() {
  const Clock::time_point start = Clock::now();
  Player player;
  if (!player.handle || !TimelineComposer::Get().BuildFromTracks(player.handle, TimelineComposer::kPreview, TRUE, 0) ||
      Tramino_Run(player.handle, nullptr, 1, 0, 0, 1) != TRAMINO_OK || !player.FirstPicture()) {
    std::printf("the timeline showed no picture\n");
    return -1;
  }
  const double ms = Ms(Clock::now() - start);
  TimelineComposer::Get().ClearClips();
  return ms;
}

// One clip opened alone, as the camera view opens a file.
double ClipRound(const std::string& file) {
  const Clock::time_point start = Clock::now();
  Player player;
  CClip* clip = nullptr;
  if (!player.handle || Tramino_AddVFile(player.handle, file.c_str(), 3, 50, &clip, 1, 1, 0) != TRAMINO_OK ||
      Tramino_Run(player.handle, clip, 1, 0, 0, 0) != TRAMINO_OK || !player.FirstPicture()) {
    std::printf("the clip showed no picture\n");
    return -1;
  }
  return Ms(Clock::now() - start);
}

}  // namespace

int main() {
  std::random_device random;
  const fs::path folder = fs::temp_directory_path() / ("velmar-bench-editor-play-" + std::to_string(random()));
  fs::create_directories(folder);
  std::vector<std::string> clips;
  for (int i = 0; i < 3; ++i) {
    clips.push_back((folder / ("clip" + std::to_string(i) + ".mp4")).string());
    const std::string make = "ffmpeg -hide_banner -nostdin -v error -f lavfi -i testsrc2=size=640x360:rate=25 -f lavfi "
                             "-i sine=frequency=" + std::to_string(440 + 110 * i) +
                             ":sample_rate=44100 -t 4 -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac "
                             "-shortest -y '" + clips.back() + "'";
    if (std::system(make.c_str()) != 0) return 1;
  }

  platform::ui::testing::EnsureUiRuntime();
  if (Tramino_InitLib() != TRAMINO_OK) return 1;
  FakeEditorPage page;
  double timelineMs = 1e300, clipMs = 1e300;
  {
    CLayerListWnd list(&page);
    CLayer* video = list.FindTrack(kLayerVideo, FALSE);
    for (int i = 0; i < kBlocks; ++i) {
      auto block = std::make_unique<CVideoMaterial>(&list, clips[i % 3], kBlockMs, 640, 360, 0);
      block->MaxDur = 4000;
      block->lipList = {{500 * (i % 3), kBlockMs}};
      video->AddMaterial(i * kBlockMs, std::move(block), FALSE);
    }
    TimelineComposer::SetTrackList(&list);
    // Alternating rounds, so that a busy moment of the machine falls on both alike.
    for (int round = 0; round < kRounds; ++round) {
      const double t = TimelineRound();
      const double c = ClipRound(clips[0]);
      if (t < 0 || c < 0) return 1;
      timelineMs = std::min(timelineMs, t);
      clipMs = std::min(clipMs, c);
    }
    TimelineComposer::SetTrackList(nullptr);
  }
  platform::ui::testing::ProcessMessages();
  Tramino_FiniLib();
  std::printf("first preview picture of %d blocks %8.1f ms   one clip alone %8.1f ms   ratio %.2f (target <= 2)\n",
              kBlocks, timelineMs, clipMs, timelineMs / clipMs);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
