// Track bodies copied from the blocks' pictures must show what drawing the blocks one by one
// shows, pixel for pixel: blocks of every width, side by side, apart and overlapping, cut by
// the view's edges, selected, of missing files, with waveforms and on a locked track; from
// fresh pictures, from kept ones, and after each change a block's pixels depend on.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/ClipWaveform.h"
#include "platform/ui/gdi/Brush.h"
#include "tests/editor/TimelineWindowFixture.h"
#include "tests/support/BackgroundWork.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

constexpr int kWidth = 1150;
constexpr int kHeight = 400;

// A track's body drawn block by block, each block with its own Draw, over the body's
// backdrop and under a locked track's hatch.
void DrawBodyBlockByBlock(CLayerListWnd& list, CLayer& track, CDC* dc) {
  const RECT& row = track.m_row;
  const RECT body{CLayerListWnd::kHeaderWidth, row.top + 2, row.right, row.bottom};
  COLORREF back = RGB(60, 60, 60);
  if (!track.IsLayerLock && !GetEditorSkin()->GetColor("bottom_isack", back)) back = RGB(60, 60, 60);
  dc->FillSolidRect(&body, back);
  dc->FillSolidRect(body.left, row.bottom - 2, row.right - body.left, 2, RGB(102, 102, 102));
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&body);
  const CLayerRulerBar& ruler = list.GetRuler();
  const int first = list.GetHScrollPos() * 1000;
  const int last = ruler.TimeAtRightEdge();
  for (CMaterial* m : track.GetMaterials()) {
    const int start = m->SPTime;
    const int end = start + m->GetDisplayDuration();
    if (end <= first || start >= last) continue;
    const int x1 = ruler.XFromTime(start);
    const int x2 = ruler.XFromTime(end);
    const RECT visible{start < first ? ruler.XFromTime(first) : x1, row.top + 2, end > last ? ruler.XFromTime(last) : x2,
                       row.bottom};
    m->Draw(dc, RECT{x1, row.top + 2, x2, row.bottom}, visible, m == track.GetSelected());
  }
  if (track.IsLayerLock) {
    CBrush hatch;
    ASSERT_TRUE(hatch.CreateHatchBrush(HS_FDIAGONAL, RGB(105, 105, 105)));
    dc->SetBkMode(TRANSPARENT);
    dc->FillRect(&body, &hatch);
  }
  dc->RestoreDC(saved);
}

class BlockPictures : public TimelineWindowFixture {
 protected:
  void SetUp() override {
    TimelineWindowFixture::SetUp();
    testing_support::OpenCodecLibraries();
    m_folder = testing_support::MakeTempDir("block-pictures");
  }
  void TearDown() override {
    SetAudioWaveSrv(nullptr);
    m_waves.reset();
    TimelineWindowFixture::TearDown();
    fs::remove_all(m_folder);
  }

  // Blocks 1 to 100 pixels wide on the video track, side by side and apart, of files there
  // and missing; subtitles overlapping on theirs; audio with its waveform on the audio track.
  void Fill() {
    const std::string picture = (m_folder / "there.png").string();
    testing_support::WriteFileBytes(picture, "png");
    const std::string video = (m_folder / "there.mp4").string();
    testing_support::WriteFileBytes(video, std::string(70000, 'v'));
    CLayer* v = Track(kLayerVideo);
    int t = 0;
    int n = 0;
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 20, 30, 38, 40, 47, 48, 60, 100}) {
      for (int run = 0; run < 3; ++run, ++n) {
        const int length = width * 10;
        if (n % 3 == 0) Put<CPicMaterial>(v, t, picture, length, 640, 480);
        else if (n % 3 == 1) Put<CVideoMaterial>(v, t, video, length, 640, 480, 0);
        else Picture(v, t, length);  // a missing file
        t += length;
      }
      t += 70;  // a gap after each run
    }
    LOGFONTW font{};
    CLayer* subtitles = Track(kLayerSubtitle);
    for (int i = 0; i < 12; ++i) {
      // Each one starts 60 ms before the one before it ends.
      Put<CTextMaterial>(subtitles, i * 240, "字幕 " + std::to_string(i), 300, font, RGB(255, 0, 0), 0.5f, 1.0f, 200, 30);
    }

    const fs::path tone = m_folder / "tone.wav";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=330:sample_rate=8000 -af "
                           "volume='0.2+0.8*abs(sin(t))':eval=frame -t 12 " + tone.string()).c_str()), 0);
    m_waves = std::make_unique<CAudioWaveSrv>(m_folder / "waves");
    SetAudioWaveSrv(m_waves.get());
    CLayer* audio = Track(kLayerAudio);
    int at = 0;
    for (int length : {40, 90, 200, 700, 1500, 3000}) {
      Put<CAudioMaterial>(audio, at, tone.string(), length)->RefreshWaveform();
      at += length + (length < 200 ? 0 : 50);
    }
    m_decoder = m_waves->FindDecoder(tone.string());
    ASSERT_NE(m_decoder, nullptr);
    ASSERT_TRUE(ui::WaitFor([&] { return m_decoder->IsDecoded(); }, testing_support::kBackgroundWorkLimitMs));
    Settle();
  }

  // Paints until the waveforms have the peaks of their blocks' widths: a paint asks for them.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      Paint();
      ASSERT_TRUE(ui::WaitFor([&] { return !m_decoder->IsPeakBusy(); }, testing_support::kBackgroundWorkLimitMs));
      ui::ProcessMessages();
    }
  }

  // Pixels of the track bodies where the window's drawing differs from block by block; the
  // first few of them named in `where`.
  int Differing(std::string& where) {
    testing_support::MemoryCanvas copied(kWidth, kHeight, RGB(0, 0, 0));
    testing_support::MemoryCanvas drawn(kWidth, kHeight, RGB(0, 0, 0));
    int differing = 0;
    for (CLayer* track : list->GetTracks()) {
      if (track->m_hidden) continue;
      track->DrawBody(&copied.Dc(), track->m_row);
      DrawBodyBlockByBlock(*list, *track, &drawn.Dc());
      for (int y = track->m_row.top + 2; y < track->m_row.bottom; ++y) {
        for (int x = CLayerListWnd::kHeaderWidth; x < track->m_row.right; ++x) {
          if (copied.At(x, y) == drawn.At(x, y)) continue;
          if (differing++ < 40) where += track->GetTitle() + " " + std::to_string(x) + "," + std::to_string(y) + "; ";
        }
      }
    }
    return differing;
  }

  CMaterial* Nth(CLayer* track, size_t i) { return track->GetMaterials().at(i); }

  fs::path m_folder;
  std::unique_ptr<CAudioWaveSrv> m_waves;
  CAudWaveDec* m_decoder = nullptr;
};

TEST_F(BlockPictures, CopiedBodiesShowWhatDrawingBlockByBlockShows) {
  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    if (document != 129) {
      SetAudioWaveSrv(nullptr);
      m_waves.reset();
      Close();
      Open(document, kWidth, kHeight);
    }
    Fill();
    CLayer* v = Track(kLayerVideo);
    CLayer* audio = Track(kLayerAudio);
    v->SelectMaterial(Nth(v, 40));
    struct Case {
      const char* name;
      std::function<void()> change;
      bool freshPictures = false;
    };
    const Case cases[] = {
        {"fresh pictures", [] {}, true},
        {"kept pictures", [] {}},
        {"another block selected", [&] { v->SelectMaterial(Nth(v, 55)); }},
        {"none selected", [&] { list->ClearSelection(); }},
        {"a block shorter", [&] { Nth(v, 55)->Dur -= 200; }},
        {"a block moved onto its neighbour",
         [&] {
           std::unique_ptr<CMaterial> held = v->DetachMaterial(Nth(v, 50));
           held->SPTime -= 40;
           EXPECT_EQ(v->AttachMaterial(std::move(held)), nullptr);
         }},
        {"a block of a file gone", [&] { Nth(v, 57)->SetPath((m_folder / "gone.png").string()); }},
        {"a block at double speed", [&] { Nth(audio, 5)->Speed = kSpeedDouble; }},
        {"a waveform quieter", [&] { Nth(audio, 4)->Volume = 20; }},
        {"a sound switched off", [&] { audio->ToggleSound(); }},
        {"a subtitle's text", [&] { Nth(Track(kLayerSubtitle), 3)->SetPath("另一个"); }},
        {"a track locked", [&] { v->ToggleLock(); }},
        {"zoomed out", [&] { list->GetRuler().SetZoom(8); }},
        {"scrolled", [&] { list->SetHScrollPos(1); }},
        {"zoomed in", [&] { list->GetRuler().SetZoom(12); }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      c.change();
      list->LayoutTracks();
      Settle();
      if (c.freshPictures) {
        for (CLayer* track : list->GetTracks()) {
          for (CMaterial* m : track->GetMaterials()) m->DropPicture();
        }
      }
      std::string where;
      EXPECT_EQ(Differing(where), 0) << where;
    }
    EXPECT_TRUE(Paint().Save(testing_support::TestOutputDir("editor") /
                             ("block-pictures-" + std::string(document == 129 ? "zh" : "en") + ".png")));
    list->ClearAllTracks();
  }
}

TEST_F(BlockPictures, ABlockTurnsRedSoonAfterItsFileGoesAndGreyWhenItComesBack) {
  const fs::path file = m_folder / "slide.png";
  testing_support::WriteFileBytes(file, "png");
  CMaterial* m = Put<CPicMaterial>(Track(kLayerVideo), 0, file.string(), 2000, 640, 480);
  list->ClearSelection();
  const int x = X(0) + 3;
  const int y = RowMiddle(Track(kLayerVideo));
  EXPECT_EQ(Paint().At(x, y), RGB(0x4B, 0x4B, 0x4B));
  fs::remove(file);
  std::this_thread::sleep_for(std::chrono::milliseconds(CMaterial::kSourceRecheckMs + 100));
  EXPECT_EQ(Paint().At(x, y), RGB(0xF0, 0, 0));
  // A new path is looked at on the next paint.
  const fs::path other = m_folder / "other.png";
  testing_support::WriteFileBytes(other, "png");
  m->SetPath(other.string());
  EXPECT_EQ(Paint().At(x, y), RGB(0x4B, 0x4B, 0x4B));
  // So is a block put back by undo.
  fs::remove(other);
  Track(kLayerVideo)->DeleteAt(0);
  Paint();
  ASSERT_TRUE(list->GetHistory().Undo());
  list->ClearSelection();
  EXPECT_EQ(Paint().At(x, y), RGB(0xF0, 0, 0));
}

}  // namespace
