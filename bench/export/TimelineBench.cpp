// bench_export_timeline <clip1> <clip2> <clip3> <dubbing> <out.mp4> <bitRate>
//   Lays the three clips end to end on the editor's video track with a 1 s fade at the first
//   cut and a 1 s mosaic at the second, three 5 s subtitles and the dubbing on an audio track,
//   then exports the timeline at 1920x1080 25 fps through the export runner, as the editor's
//   generate dialog does. run.sh measures it.
// bench_export_timeline --overlay <clip1> <clip2> <clip3> <dubbing>
//   Prints the per-frame cost of the composer's overlay on a 1080p frame without and with a
//   subtitle (milliseconds, the median of 200 frames each).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "editor/compose/TimelineComposer.h"
#include "editor/export/DlgExportProgress.h"
#include "editor/timeline/LayerListWnd.h"
#include "editor/compose/Material.h"
#include "media/Tramino.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/editor/FakeEditorPage.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kClipMs = 20000;
constexpr int kEndMs = 3 * kClipMs;
constexpr int kSubtitleStarts[] = {5000, 25000, 45000};
constexpr int kSubtitleMs = 5000;

bool LayOut(CLayerListWnd& list, char** files) {
  CLayer* video = list.FindTrack(kLayerVideo, FALSE);
  for (int i = 0; i < 3; ++i) {
    auto clip = std::make_unique<CVideoMaterial>(&list, files[i], kClipMs, kWidth, kHeight, 0);
    if (video->AddMaterial(i * kClipMs, std::move(clip), FALSE) != i * kClipMs) return false;
  }
  CLayer* transitions = list.FindTrack(kLayerTransition, FALSE);
  transitions->AddMaterial(kClipMs, std::make_unique<CZhuanChangMaterial>(&list, "", kMaterialFade, 1000), FALSE);
  transitions->AddMaterial(2 * kClipMs, std::make_unique<CZhuanChangMaterial>(&list, "", kMaterialMosaic, 1000),
                           FALSE);
  LOGFONTW font{};
  font.lfHeight = -48;
  std::strcpy(font.lfFaceName, "黑体");
  CLayer* subtitles = list.FindTrack(kLayerSubtitle, FALSE);
  int n = 0;
  for (int start : kSubtitleStarts) {
    const std::string text = "第" + std::to_string(++n) + "段 Lesson subtitle";
    subtitles->AddMaterial(start,
                           std::make_unique<CTextMaterial>(&list, text, kSubtitleMs, font, RGB(255, 255, 0), 0.5f,
                                                           0.9f, 0, 0),
                           FALSE);
  }
  auto dubbing = std::make_unique<CAudioMaterial>(&list, files[3], kEndMs);
  return list.FindTrack(kLayerAudio, FALSE)->AddMaterial(0, std::move(dubbing), FALSE) == 0;
}

double MedianOverlayMs(TimelineComposer& composer, std::vector<uint8_t>& frame, int frameMs) {
  std::vector<double> times;
  for (int i = 0; i < 200; ++i) {
    const auto start = std::chrono::steady_clock::now();
    composer.OnOverlayFrame(frame.data(), kWidth, kHeight, frameMs);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const bool overlay = argc > 1 && std::strcmp(argv[1], "--overlay") == 0;
  if ((overlay && argc < 6) || (!overlay && argc < 7)) {
    std::fprintf(stderr,
                 "usage: bench_export_timeline <clip1> <clip2> <clip3> <dubbing> <out.mp4> <bitRate>\n"
                 "       bench_export_timeline --overlay <clip1> <clip2> <clip3> <dubbing>\n");
    return 2;
  }
  platform::ui::testing::EnsureUiRuntime();
  if (Tramino_InitLib() != TRAMINO_OK) return 1;
  FakeEditorPage page;
  int status = 0;
  {
    CLayerListWnd list(&page);
    list.SetClientSize(1150, 400);
    if (!LayOut(list, argv + (overlay ? 2 : 1))) {
      std::fprintf(stderr, "the timeline could not be laid out\n");
      return 1;
    }
    TimelineComposer::SetTrackList(&list);
    if (overlay) {
      // The export's composer holds the overlay clones once it has built the tracks.
      void* exporter = nullptr;
      if (Tramino_GetNewInstance(TRAMINO_EXPORTER, &exporter) != TRAMINO_OK) return 1;
      TimelineComposer& composer = TimelineComposer::For(TimelineComposer::kExport);
      composer.BuildFromTracks(exporter, TRUE);
      std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 3, 90);
      // 15 s lies between the first subtitle's end and the second's start, away from the cuts.
      const double plain = MedianOverlayMs(composer, frame, 15000);
      const double subtitled = MedianOverlayMs(composer, frame, kSubtitleStarts[0] + 1000);
      std::printf("overlay per 1080p frame: %.3f ms without a subtitle, %.3f ms with one\n", plain, subtitled);
      Tramino_DelAllClip(exporter);
      Tramino_FreeInstance(&exporter);
      composer.ClearClips();
    } else {
      CDlgExportProgress dialog(nullptr);
      dialog.SetGenerateJob(argv[5], 1, kWidth, kHeight, 25, 80, std::atoi(argv[6]), kEndMs);
      if (dialog.DoModal() != IDOK || dialog.GetOutcome() != CDlgExportProgress::Outcome::Done) {
        std::fprintf(stderr, "the export did not finish\n");
        status = 1;
      }
    }
    TimelineComposer::SetTrackList(nullptr);
  }
  platform::ui::testing::ProcessMessages();
  Tramino_FiniLib();
  return status;
}
