// The track-list window: its rows, the add-audio-track button, the scroll ranges and the
// wheel, and files dragged or added from the material panel.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

#include "editor/timeline/AudioWaveSrv.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/testing/DropSupport.h"
#include "tests/support/TestHome.h"
#include "platform/ui/dnd/OleDragDrop.h"
#include "skin/controls/ZBScrollBar.h"
#include "skin/controls/ZBToolBar.h"
#include "tests/editor/TimelineWindowFixture.h"
#include "tests/support/BackgroundWork.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

using TrackListWindow = TimelineWindowFixture;

std::vector<std::pair<std::string, std::string>> UriList(const std::string& path) {
  return {{"text/uri-list", "file://" + path + "\r\n"}};
}

TEST_F(TrackListWindow, ShowsFiveRowsAndKeepsTheSeparateAudioTrackHidden) {
  std::vector<int> shown;
  int top = list->GetBody().top;
  for (CLayer* track : list->GetTracks()) {
    if (track->m_hidden) {
      EXPECT_EQ(track, list->GetSeparateAudioTrack());
      continue;
    }
    shown.push_back(track->LayerNo);
    EXPECT_EQ(track->m_row.top, top);
    EXPECT_EQ(track->m_row.bottom - track->m_row.top, 48);
    // The expected top moves on for shown rows alone, so a hidden track must leave no gap between
    // its neighbours.
    top += 48;
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 3, 4, 5}));
  ASSERT_NE(list->GetCornerBar(), nullptr);
  EXPECT_TRUE(list->GetCornerBar()->m_hWnd);
  CRect bar;
  list->GetVScrollBar()->GetWindowRect(&bar);
  // GetWindowRect answers in screen coordinates, so this takes the window to start at the screen's
  // left edge with a width of 1150.
  EXPECT_EQ(bar.left, 1150 - list->GetVScrollBar()->GetThickness());
}

TEST_F(TrackListWindow, AddsAudioTracksUpToFourAndScrollsTheNewOneIntoView) {
  Close();
  // Five rows and three more of 48 pixels need 384, which a window 300 high cannot show, so the
  // new rows have to be scrolled into view.
  Open(129, 900, 300);
  // The count starts at 2 because the window opens with one audio track.
  for (int n = 2; n <= 4; ++n) {
    list->OnAddAudioTrack();
    ASSERT_EQ(list->CountAudioTracks(), n);
    CLayer* added = list->GetTracks().back();
    EXPECT_EQ(added->LayerShowIdx, n);
    EXPECT_GE(added->m_row.top, list->GetBody().top);
    EXPECT_LE(added->m_row.bottom, list->GetBody().bottom);
  }
  EXPECT_GT(list->GetVScrollPos(), 0);
  const size_t tracks = list->GetTracks().size();
  // A fifth track is refused: the counts stay as they are and one error text is reported.
  list->OnAddAudioTrack();
  EXPECT_EQ(list->CountAudioTracks(), 4);
  EXPECT_EQ(list->GetTracks().size(), tracks);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], skin.GetString("str_audio_layer_count_limit"));

  // The button is the bar's "add" item: its click comes as the bar's notification.
  errors.clear();
  NMHDR header{list->GetCornerBar()->m_hWnd, CLayerListWnd::kToolBarId, static_cast<UINT>(CLayerListWnd::kAddAudioItem)};
  list->SendMessage(WM_NOTIFY, CLayerListWnd::kToolBarId, reinterpret_cast<LPARAM>(&header));
  // There are four tracks already, so the same refusal shows that the notification reached the
  // handler for adding a track.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(TrackListWindow, HorizontalRangeCoversAtLeast58SecondsAndOneFifthMoreThanTheContent) {
  EXPECT_EQ(list->GetHScrollMin(), 0);
  EXPECT_EQ(list->GetHScrollMax(), 58);
  Audio(Track(kLayerAudio), 0, 100000);
  list->UpdateScrollRange();
  // The range counts seconds: content of 100000 ms is 100 seconds, and a fifth more makes 120. An
  // empty timeline stays at 58.
  EXPECT_EQ(list->GetHScrollMax(), 120);
  SCROLLINFO info{};
  // GetScrollInfo needs the structure's size filled in before the call.
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(list->GetHScrollBar()->GetScrollInfo(&info));
  EXPECT_EQ(info.nMax, 120);
  EXPECT_EQ(static_cast<int>(info.nPage), list->GetHScrollPage());

  // A page right moves the ruler's first second by the page.
  list->HandleScroll(false, SB_PAGEDOWN, 0);
  EXPECT_EQ(list->GetHScrollPos(), list->GetHScrollPage());
  // The ruler's first second is drawn at x 150. The scroll position is in seconds and the ruler
  // answers in milliseconds, hence the factor.
  EXPECT_EQ(list->GetRuler().TimeFromX(150), list->GetHScrollPos() * 1000);
}

TEST_F(TrackListWindow, EveryWheelMessageScrolls24PixelsWhateverItsSize) {
  Close();
  Open(129, 900, 250);
  for (int i = 0; i < 3; ++i) list->OnAddAudioTrack();
  // Adding tracks scrolls down to the new ones. A large step up brings the list back to the top,
  // where it is held at 0.
  list->ScrollVert(-10000);
  ASSERT_EQ(list->GetVScrollPos(), 0);
  CLayer* video = Track(kLayerVideo);
  const int top = video->m_row.top;
  // Five notches in one message move 24 pixels, and so does the -1 below: the sign gives the
  // direction and the size is ignored.
  list->HandleWheel(-120 * 5);
  EXPECT_EQ(list->GetVScrollPos(), 24);
  EXPECT_EQ(video->m_row.top, top - 24);
  list->HandleWheel(-1);
  EXPECT_EQ(list->GetVScrollPos(), 48);
  list->HandleWheel(120);
  EXPECT_EQ(list->GetVScrollPos(), 24);
  list->HandleWheel(30000);
  // The step before has already reached 0, so this one checks that the position does not go below
  // it.
  list->HandleWheel(30000);
  EXPECT_EQ(list->GetVScrollPos(), 0);

  // Through the window system: one wheel message, one step.
  ui::Wheel(ui::ScreenPoint(list->m_hWnd, 400, 150), -360);
  ui::ProcessMessages();
  EXPECT_EQ(list->GetVScrollPos(), 24);
}

TEST_F(TrackListWindow, DropsOnlyMeasuredMediaOnTheTrackOfTheirKind) {
  list->GetRuler().SetZoom(7);  // 4000 ms to 10 pixels: 30 pixels are 12000 ms
  items["/m/lesson.mp4"] = TimelineItem{TimelineItem::kVideo, 20000, 1280, 720};
  // A length of 0 does not rule out a picture, which gets 30 pixels' worth of time. For a video it
  // means not yet measured, and the drop is refused.
  items["/m/board.png"] = TimelineItem{TimelineItem::kPicture, 0, 800, 600};
  items["/m/song.mp3"] = TimelineItem{TimelineItem::kAudio, 30000, 0, 0};
  items["/m/notes.docx"] = TimelineItem{TimelineItem::kDocument, 0, 0, 0};
  items["/m/fresh.mp4"] = TimelineItem{TimelineItem::kVideo, 0, 1280, 720};
  struct Case {
    const char* name;
    std::string path;
    int type;         // the track it lands on, 0 none
    int length;       // its length there
    DWORD effect;
  };
  const Case cases[] = {
      {"video", "/m/lesson.mp4", kLayerVideo, 20000, DROPEFFECT_COPY},
      {"picture", "/m/board.png", kLayerVideo, 12000, DROPEFFECT_COPY},
      {"audio", "/m/song.mp3", kLayerAudio, 30000, DROPEFFECT_COPY},
      {"document", "/m/notes.docx", 0, 0, DROPEFFECT_NONE},
      {"unmeasured video", "/m/fresh.mp4", 0, 0, DROPEFFECT_NONE},
      {"not in the panel", "/m/other.mp4", 0, 0, DROPEFFECT_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->ClearAllTracks();
    // Counted after the clearing, so the check below sees just the step made by the drop.
    const int before = static_cast<int>(list->GetHistory().GetCount());
    // The point is the same for each file, so it is the file's kind and not the pointer's row that
    // picks between the video and the audio track.
    ui::DropOutcome outcome = ui::DropOnWindow(list->m_hWnd, POINT{400, 60}, UriList(c.path));
    ui::ProcessMessages();
    EXPECT_EQ(outcome.effect, c.effect);
    if (c.type == 0) {
      EXPECT_EQ(list->GetTimelineLength(), 0);
      continue;
    }
    CLayer* track = Track(c.type);
    ASSERT_EQ(track->GetMaterialCount(), 1u);
    EXPECT_EQ(track->GetFirstMaterial()->GetDisplayDuration(), c.length);
    EXPECT_EQ(track->GetFirstMaterial()->GetPath(), c.path);
    EXPECT_EQ(static_cast<int>(list->GetHistory().GetCount()), before + 1);
    EXPECT_EQ(list->GetDropPreview(), nullptr);
  }
}

TEST_F(TrackListWindow, APreviewFollowsTheDragAndLeavesWithIt) {
  items["/m/lesson.mp4"] = TimelineItem{TimelineItem::kVideo, 5000, 1280, 720};
  CLayer* video = Track(kLayerVideo);
  Picture(video, 0, 3000);
  // Entering the window has to pause a playing preview, and leaving it has to start it again. The
  // page's list of calls shows both.
  page.playing = true;
  ASSERT_EQ(list->HandleDragEnter("/m/lesson.mp4", CPoint(X(8000), RowMiddle(video))), DROPEFFECT_COPY);
  EXPECT_EQ(page.calls.front(), "pause");
  // The preview counts as a block of the track while the drag lasts, so it is listed beside the
  // real clip.
  EXPECT_EQ(Blocks(video), (std::vector<std::pair<int, int>>{{0, 3000}, {8000, 5000}}));
  list->HandleDragOver(CPoint(X(6000), RowMiddle(video)));
  EXPECT_EQ(Blocks(video), (std::vector<std::pair<int, int>>{{0, 3000}, {6000, 5000}}));
  // Over the audio track a video stays on its own track.
  list->HandleDragOver(CPoint(X(7000), RowMiddle(Track(kLayerAudio))));
  EXPECT_EQ(Track(kLayerAudio)->GetMaterialCount(), 0u);
  list->HandleDragLeave();
  // Leaving restores the track and records no step, so an abandoned drag cannot be undone as if it
  // were an edit.
  EXPECT_EQ(Blocks(video), (std::vector<std::pair<int, int>>{{0, 3000}}));
  EXPECT_NE(std::find(page.calls.begin(), page.calls.end(), "play"), page.calls.end());
  EXPECT_EQ(list->GetHistory().GetCount(), 0u);
  EXPECT_EQ(list->GetDropTarget(), nullptr);
}

TEST_F(TrackListWindow, AnAudioDragMovesToTheAudioTrackUnderThePointer) {
  items["/m/song.mp3"] = TimelineItem{TimelineItem::kAudio, 4000, 0, 0};
  list->OnAddAudioTrack();
  std::vector<CLayer*> audio;
  for (CLayer* track : list->GetTracks()) {
    // The hidden separate track is skipped: it has no row that the pointer could be over.
    if (!track->m_hidden && track->LayerType == kLayerAudio) audio.push_back(track);
  }
  ASSERT_EQ(audio.size(), 2u);
  ASSERT_EQ(list->HandleDragEnter("/m/song.mp3", CPoint(X(1000), RowMiddle(audio[0]))), DROPEFFECT_COPY);
  list->HandleDragOver(CPoint(X(2000), RowMiddle(audio[1])));
  // The preview must leave the first track when it appears on the second, or the drag would show
  // it twice.
  EXPECT_EQ(audio[0]->GetMaterialCount(), 0u);
  EXPECT_EQ(audio[1]->GetMaterialCount(), 1u);
  list->HandleDrop(CPoint(X(2000), RowMiddle(audio[1])));
  EXPECT_EQ(Blocks(audio[1]), (std::vector<std::pair<int, int>>{{2000, 4000}}));
  ASSERT_TRUE(list->GetHistory().Undo());
  EXPECT_EQ(audio[1]->GetMaterialCount(), 0u);
}

TEST_F(TrackListWindow, AddsPanelItemsByPathAtThePlayHead) {
  items["/m/song.mp3"] = TimelineItem{TimelineItem::kAudio, 4000, 0, 0};
  items["/m/board.png"] = TimelineItem{TimelineItem::kPicture, 0, 800, 600};
  items["/fx/msk.mp4"] = TimelineItem{TimelineItem::kMosaic, 0, 0, 0};
  items["/m/notes.docx"] = TimelineItem{TimelineItem::kDocument, 0, 0, 0};
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 0, 2000);
  list->GetRuler().SetPlayPosition(7000, TRUE);
  list->AddMaterialByPath("/m/song.mp3");
  // Audio lands at the track's beginning and pushes what was there.
  EXPECT_EQ(Blocks(audio), (std::vector<std::pair<int, int>>{{0, 4000}, {4000, 2000}}));
  // The play head is set again, so the 7000 expected for the picture does not depend on where
  // adding the audio left it.
  list->GetRuler().SetPlayPosition(7000, TRUE);
  list->AddMaterialByPath("/m/board.png");
  EXPECT_EQ(Blocks(Track(kLayerVideo)), (std::vector<std::pair<int, int>>{{7000, list->GetRuler().PixelsTime(30)}}));
  list->AddMaterialByPath("/fx/msk.mp4");
  ASSERT_EQ(Track(kLayerTransition)->GetMaterialCount(), 1u);
  EXPECT_EQ(Track(kLayerTransition)->GetFirstMaterial()->MatT, kMaterialMosaic);
  // A document and a path the panel does not know are both ignored, so the length must not change
  // after this point.
  const int length = list->GetTimelineLength();
  list->AddMaterialByPath("/m/notes.docx");
  list->AddMaterialByPath("/m/unknown.mp4");
  EXPECT_EQ(list->GetTimelineLength(), length);
}

TEST_F(TrackListWindow, ShowsTheTimelineAndAClipMenuInBothLanguages) {
  const fs::path folder = testing_support::TestOutputDir("editor");
  const fs::path tone = folder / "timeline-tone.wav";
  // Makes a 30 second tone whose volume swings between 0.2 and 1.0, so that the drawn waveform has
  // visible peaks and dips. The ffmpeg program has to be on the path.
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=330:sample_rate=8000 -af "
                         "volume='0.2+0.8*abs(sin(t))':eval=frame -t 30 " + tone.string()).c_str()), 0);
  const fs::path video = folder / "timeline-video.mp4";
  // Filler bytes and no readable video: the clip just needs an existing file behind its path.
  testing_support::WriteFileBytes(video, std::string(70000, 'v'));
  for (int document : {129, 330}) {
    SCOPED_TRACE(document);
    Close();
    Open(document, 1150, 400);
    // Waveforms kept from an earlier run are removed, so the tone is really decoded this time.
    std::filesystem::remove_all(folder / "timeline-waves");
    CAudioWaveSrv waves(folder / "timeline-waves");
    // The global pointer refers to a local service. It has to be cleared before the loop body
    // ends, after the clips have been removed.
    SetAudioWaveSrv(&waves);
    list->GetRuler().SetZoom(8);
    CLayer* v = Track(kLayerVideo);
    Put<CVideoMaterial>(v, 0, video.string(), 20000, 1280, 720, 0);
    Picture(v, 20000, 12000);
    Put<CZhuanChangMaterial>(Track(kLayerTransition), 18000, "/fx/msk.mp4", kMaterialMosaic, 4000);
    LOGFONTW font{};
    Put<CTextMaterial>(Track(kLayerSubtitle), 2000, "第一课 Lesson one", 9000, font, RGB(255, 0, 0), 0.5f, 1.0f, 200, 30);
    CLayer* dubbing = Track(kLayerDubbing);
    Audio(dubbing, 4000, 6000);
    dubbing->ToggleLock();
    CLayer* audio = Track(kLayerAudio);
    testing_support::OpenCodecLibraries();
    audio->AddAudio(tone.string(), 0, 30000, kSpeedNormal, 0);
    CAudWaveDec* decoder = waves.FindDecoder(tone.string());
    ASSERT_NE(decoder, nullptr);
    // Decoding runs in the background, so the test waits for it with a time limit instead of going
    // on at once.
    ASSERT_TRUE(ui::WaitFor([&] { return decoder->IsDecoded(); }, testing_support::kBackgroundWorkLimitMs));
    v->SelectMaterial(v->GetFirstMaterial());
    list->GetRuler().SetPlayPosition(8000, TRUE);
    // This first paint asks for the peaks at the current zoom. They are worked out in the
    // background, so the picture is saved from a second paint after the wait.
    Paint();
    ASSERT_TRUE(ui::WaitFor([&] { return !decoder->IsPeakBusy(); }, testing_support::kBackgroundWorkLimitMs));
    // 20000 is the joint between the video clip and the picture after it, so the guide runs along
    // a real edge.
    list->SetSnapGuide(20000);
    const std::string language = document == 129 ? "zh" : "en";
    EXPECT_TRUE(Paint().Save(folder / ("timeline-" + language + ".png")));

    bool saved = false;
    // The menu holds HandleRButtonUp until it closes, so the callback has to be in place before
    // the click. It saves the picture and then ends the menu, without which the call would not
    // return.
    ui::WhenMenuOpens([&](HMENU) {
      saved = ui::SaveOpenMenu(folder / ("clip-menu-" + language + ".png"));
      EndMenu();
    });
    list->HandleRButtonUp(CPoint(list->GetRuler().XFromTime(5000), RowMiddle(v)));
    // The callback captures locals of this round, so it is taken away before they go out of scope.
    ui::WhenMenuOpens(nullptr);
    ui::ProcessMessages();
    EXPECT_TRUE(saved);
    list->ClearAllTracks();
    SetAudioWaveSrv(nullptr);
  }
}

TEST_F(TrackListWindow, PaintsTheRowsAndTheSnapGuide) {
  CLayer* video = Track(kLayerVideo);
  Picture(video, 0, 3000);
  Audio(Track(kLayerAudio), 1000, 5000);
  video->ToggleLock();
  list->SetSnapGuide(3000);
  testing_support::MemoryCanvas& painted = Paint();
  EXPECT_EQ(painted.At(X(3000), 300), RGB(255, 255, 0));  // the guide runs down to the body bottom
  EXPECT_EQ(painted.At(20, RowMiddle(Track(kLayerAudio)) - 20), RGB(50, 50, 50));  // header background
  COLORREF body = 0;
  // The expected colour is read from the loaded skin, so the check follows the skin and not a
  // number written here.
  ASSERT_TRUE(skin.GetColor("bottom_isack", body));
  EXPECT_EQ(painted.At(1000, RowMiddle(Track(kLayerSubtitle))), body);
}

// A block dragged along its track repaints only the part that changed; the window must end up
// showing what one whole paint shows, with nothing of the block's earlier places left behind.
TEST_F(TrackListWindow, ABlockDraggedWithRepaintsEndsAsAWholePaintShowsIt) {
  CLayer* video = Track(kLayerVideo);
  Picture(video, 0, 3000);
  Picture(video, 3000, 4000);
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 1000, 2000);
  Audio(audio, 6000, 3000);
  LOGFONTW font{};
  Put<CTextMaterial>(Track(kLayerSubtitle), 2000, "第一课", 3000, font, RGB(255, 0, 0), 0.5f, 1.0f, 200, 30);
  // The window is painted whole once, so that it starts complete and the moves below repaint just
  // their own parts.
  list->Invalidate(FALSE);
  list->UpdateWindow();

  // Right past the neighbour (the snap guide shows on the way) and back part of the way.
  const int y = RowMiddle(audio);
  // The block covers 1000 to 3000, so the press at 2000 takes it by its middle.
  list->HandleLButtonDown(CPoint(X(2000), y));
  for (int x : {X(2100), X(2600), X(4000), X(5950), X(4500), X(3300)}) {
    list->HandleMouseMove(CPoint(x, y));
    // Painting after each move keeps the repaints apart. Left to pile up, the changed areas would
    // merge into one large repaint that could hide a trace left behind.
    list->UpdateWindow();
  }
  list->HandleLButtonUp(CPoint(X(3300), y));
  list->UpdateWindow();
  // If the block had not moved, the comparison below would pass without testing anything.
  ASSERT_NE(Blocks(audio).front(), (std::pair<int, int>{1000, 2000})) << "the block moved";

  testing_support::MemoryCanvas& whole = Paint();
  // The rows with their headers: the tool bars and scroll bars are windows of their own.
  const RECT& body = list->GetBody();
  int differing = 0;
  POINT first{-1, -1};
  for (int py = body.top; py < body.bottom; ++py) {
    for (int px = 0; px < body.right; ++px) {
      // The window's own surface, built up from partial repaints, is compared point by point with
      // the fresh whole paint.
      if (ui::SurfacePixel(list->m_hWnd, px, py) == whole.At(px, py)) continue;
      // The count is raised after the test, so the first differing point is stored and later ones
      // are just counted.
      if (differing++ == 0) first = {px, py};
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << first.x << "," << first.y;
}

}  // namespace
