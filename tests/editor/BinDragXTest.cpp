// Materials dragged from the bin onto the timeline with a real pointer on the test's private X
// server: XTEST presses and moves go through the window system, and the drag runs in the
// desktop's own drag and drop loop, as a teacher's hand does it. The block lands on the track
// of its kind, starting where the pointer let go, and comes back so from the saved project.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "editor/timeline/LayerListWnd.h"
#include "media/Tramino.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "tests/editor/EditorPageFixture.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/AvSession.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::AvSession;

class BinDragX : public EditorPageFixture {
 protected:
  // The X server has to be there before the toolkit connects to it.
  static void SetUpTestSuite() {
    ASSERT_TRUE(AvSession::Get().Ok());
    EditorPageFixture::SetUpTestSuite();
    // The bin measures its files with the engine.
    Tramino_InitLib();
  }

  CListCtrlMaterial& Bin() { return page->GetListPanel().GetBin(); }

  // Imports the file and waits until its thumbnail measured it (only then may it be dragged).
  void Import(const fs::path& file) {
    page->GetListPanel().ImportFiles({file.string()});
    ASSERT_NE(Bin().FindItemByPath(file.string()), nullptr) << file;
    ASSERT_TRUE(ui::WaitFor(
        [&] {
          const MATERIAL_FILE_INFO* entry = Bin().FindItemByPath(file.string());
          return entry && (entry->VideoTimeMs > 0 || entry->Width > 0);
        },
        15000))
        << "the bin never measured " << file;
    ui::ProcessMessages();
  }

  // The middle of the file's card on the screen.
  POINT CardOnScreen(const fs::path& file) {
    ui::ProcessMessages();
    for (int i = 0; i < static_cast<int>(Bin().m_items.size()); ++i) {
      const MATERIAL_FILE_INFO* entry = Bin().EntryAt(i);
      if (!entry || entry->bTitle || entry->FilePath != file.string()) continue;
      const CRect card(Bin().m_items[i].rect);
      return ui::ScreenPoint(Bin().m_hWnd, card.CenterPoint().x, card.CenterPoint().y);
    }
    ADD_FAILURE() << "no card for " << file;
    return POINT{-1, -1};
  }

  // Where the timeline shows that time on that track: client and screen points.
  CPoint OnTrack(CLayer* track, int ms) {
    return CPoint(Timeline().GetRuler().XFromTime(ms), (track->m_row.top + track->m_row.bottom) / 2);
  }
  POINT Screen(CPoint client) { return ui::ScreenPoint(Timeline().m_hWnd, client.x, client.y); }

  // How the hand leaves the card: a few small steps first, or at once in one long one.
  enum class Start { Gently, Flick };

  // Presses at `from`, moves to `to` in steps with the button held, rests there and lets go.
  // The script runs on a thread of its own: once the drag starts, its loop holds the UI thread
  // until the release, so the UI thread only runs its loop until the script is done.
  void Drag(POINT from, POINT to, Start start) {
    std::atomic<bool> done = false;
    std::jthread hand = platform::StartThread("test-hand", [&](std::stop_token) {
      AvSession& x = AvSession::Get();
      x.MovePointer(from.x, from.y);
      Sleep(150);
      x.SetButton(1, true);
      Sleep(150);
      if (start == Start::Gently) {
        for (int i = 1; i <= 3; ++i) {
          x.MovePointer(from.x - 3 * i, from.y + 2 * i);
          Sleep(60);
        }
      }
      constexpr int kSteps = 12;
      for (int i = 1; i <= kSteps; ++i) {
        x.MovePointer(from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps);
        Sleep(60);
      }
      // The target answers a position asynchronously: a last move at rest, then the release.
      Sleep(250);
      x.MovePointer(to.x, to.y);
      Sleep(250);
      x.SetButton(1, false);
      Sleep(100);
      done = true;
    });
    EXPECT_TRUE(ui::WaitFor([&] { return done.load(); }, 15000));
    hand.join();
    ui::RunFor(300);
  }
};

TEST_F(BinDragX, MaterialsDraggedFromTheBinLandWhereReleasedAndComeBackFromTheProject) {
  const fs::path clip = media_test::FixturePath(media_test::Fixture::Mp4H264Aac);
  const fs::path sound = media_test::FixturePath(media_test::Fixture::Mp3Audio);
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(sound.empty());
  page->GetMainPanel().SetZoom(8);  // 10 pixels a second: the blocks show
  ui::ProcessMessages();
  ASSERT_NO_FATAL_FAILURE(Import(clip));
  ASSERT_NO_FATAL_FAILURE(Import(sound));

  struct Case {
    const char* name;
    fs::path file;
    Start start;
    int track;  // the kind of track it lands on
    int atMs;   // where the pointer lets go
  };
  // After a flick the first move the bin hears of is outside it already: the press must have
  // armed the drag for wherever the pointer goes.
  const Case cases[] = {
      {"video, moved gently off its card", clip, Start::Gently, kLayerVideo, 12000},
      {"sound, flicked out of the bin", sound, Start::Flick, kLayerAudio, 20000},
      {"video, flicked out of the bin", clip, Start::Flick, kLayerVideo, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLayer* track = Track(c.track);
    ASSERT_NE(track, nullptr);
    const size_t before = track->GetMaterialCount();
    const CPoint release = OnTrack(track, c.atMs);
    Drag(CardOnScreen(c.file), Screen(release), c.start);
    ASSERT_EQ(track->GetMaterialCount(), before + 1) << "no block landed";
    const CMaterial* block = track->GetMaterials().back();
    EXPECT_EQ(block->GetPath(), c.file.string());
    EXPECT_EQ(block->SPTime, Timeline().GetRuler().TimeFromX(release.x));
    EXPECT_EQ(Timeline().GetDropPreview(), nullptr);
    EXPECT_EQ(Timeline().GetDropTarget(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr) << "the mouse stays held after the drag";
  }

  ui::ProcessMessages();
  EXPECT_TRUE(ui::SaveWindow(frame.m_hWnd, testing_support::TestOutputDir("editor") / "bin_drag_timeline.png"));

  // What the hand put there comes back from the project file.
  const auto blocks = [&] {
    std::vector<std::tuple<int, std::string, int>> all;
    for (CLayer* track : Timeline().GetTracks()) {
      for (CMaterial* m : track->GetMaterials()) all.emplace_back(track->LayerType, m->GetPath(), m->SPTime);
    }
    return all;
  };
  const auto dropped = blocks();
  ASSERT_EQ(dropped.size(), 3u);
  const fs::path project = testing_support::MakeTempDir("拖拽") / "一课.vmv";
  ASSERT_TRUE(page->SaveProject(project));
  Timeline().ClearAllTracks();
  Bin().ClearFiles();
  ASSERT_TRUE(blocks().empty());
  ASSERT_TRUE(page->LoadProject(project));
  EXPECT_EQ(blocks(), dropped);
  EXPECT_NE(Bin().FindItemByPath(clip.string()), nullptr);
  EXPECT_NE(Bin().FindItemByPath(sound.string()), nullptr);
}

}  // namespace
