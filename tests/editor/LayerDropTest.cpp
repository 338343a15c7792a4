// A track's drop preview (backup, preview following the pointer, restore, commit) and its
// voice-over clip (room ahead, begin, end).
#include "editor/timeline/ClipWaveform.h"
#include "editor/timeline/EditHistory.h"
#include "tests/editor/TimelineFixture.h"

namespace {

using Blocks = std::vector<std::pair<int, int>>;

// Exercises the tracks of a timeline without a window. A drag is played as a cycle: back up the
// track, put a preview in, restore, which hands the preview back to the caller, and put it in
// again at the next place. CommitDrop then turns the preview into a clip and one undo step, while
// a drag that leaves just lets the preview go. Recordings follow a similar begin and end pair on
// the dubbing track. Blocks are pairs of start and length, and an ownership check compares the
// count of live materials with those that tracks, history and the test hold.
class Drop : public TimelineFixture {
 protected:
  CLayer* Dubbing() { return list.FindTrack(kLayerDubbing, FALSE); }
  CLayer* Transitions() { return list.FindTrack(kLayerTransition, FALSE); }
  // Every material object alive is on a track, in the history or in hand.
  void ExpectOwnedOnce(size_t inHand) {
    size_t onTracks = 0;
    for (CLayer* track : list.GetTracks()) onTracks += track->GetMaterialCount();
    // More alive than counted means a leaked material; fewer means one that is held in two places.
    // inHand is the number the test itself holds.
    EXPECT_EQ(static_cast<size_t>(CMaterial::LiveCount()), onTracks + list.GetHistory().GetMaterialCount() + inHand);
  }
};

TEST_F(Drop, ThePreviewFollowsThePointerAndTheDropIsOneUndoStep) {
  struct Case {
    const char* name;
    int over;  // where the pointer last was
    // On a taken start the preview sits one millisecond earlier, so it comes before the block
    // there: 1000 gives 999, and 60 first snaps to 0 and gives -1. At 2450 its end, 2950, is near
    // the block at 3000, so it starts at 2500.
    int want;  // the preview's start there
    // The drop turns such a place into a real start. Dropped at 1000, the 500 ms clip takes 1000,
    // and the blocks from 1000 and 3000 move to 1500 and 3500.
    int drop;
    Blocks after;
  } const kCases[] = {
      {"on a start: pushed by its length", 1000, 999, 1000, {{0, 1000}, {1000, 500}, {1500, 1000}, {3500, 1000}}},
      {"its end snaps to a start", 2450, 2500, 2450, {{0, 1000}, {1000, 1000}, {2500, 500}, {3000, 1000}}},
      {"inside: after it, pushing by the overlap", 3500, 3500, 3500, {{0, 1000}, {1000, 1000}, {3000, 1000}, {4000, 500}}},
      {"near 0, on a taken start", 60, -1, 60, {{0, 500}, {500, 1000}, {1500, 1000}, {3500, 1000}}},
  };
  const Blocks before = {{0, 1000}, {1000, 1000}, {3000, 1000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Audio()->Clear();
    Lay(Audio(), before);
    // Taken before the backup, so the undo is compared with the track as it was before any
    // preview.
    const std::string was = TracksText();
    Audio()->BackupMaterials();
    CMaterial* preview = Audio()->CreateAudioPreview("/a/p.mp3", 2200, 500);
    ASSERT_NE(preview, nullptr);
    // Each move: the track as it was, and the preview in again where the pointer is.
    std::vector<std::unique_ptr<CMaterial>> left = Audio()->RestoreMaterials();
    ASSERT_EQ(left.size(), 1u);
    // The same object comes back and goes in again, so the raw pointer stays valid through the
    // moves. Ownership passes from the track to the caller and back.
    EXPECT_EQ(left[0].get(), preview);
    EXPECT_EQ(BlocksOf(Audio()), before);
    EXPECT_EQ(Audio()->InsertPreview(c.over, std::move(left[0])), preview);
    EXPECT_EQ(preview->SPTime, c.want);
    EXPECT_EQ(Audio()->GetSelected(), preview);
    EXPECT_EQ(list.GetHistory().GetCount(), 0u) << "a preview is no edit";

    const int placed = Audio()->CommitDrop(c.drop, preview);
    EXPECT_EQ(BlocksOf(Audio()), c.after);
    // The return value is the final start and not the pointer's time: a drop at 2450 answers 2500.
    EXPECT_EQ(placed, preview->SPTime);
    EXPECT_EQ(Audio()->GetSelected(), preview);
    // Either the clip has no waveform, or the drop has already asked for it to be read.
    EXPECT_TRUE(preview->GetWaveform() == nullptr || preview->GetWaveform()->IsRequested());
    EXPECT_EQ(list.GetHistory().GetCount(), 1u);
    const std::string dropped = TracksText();
    ASSERT_TRUE(list.GetHistory().Undo());
    EXPECT_EQ(TracksText(), was);
    ASSERT_TRUE(list.GetHistory().Redo());
    EXPECT_EQ(TracksText(), dropped);
    ExpectOwnedOnce(0);
  }
}

TEST_F(Drop, ADragThatLeavesGivesThePreviewBackAndChangesNothing) {
  Lay(Video(), {{0, 2000}, {2000, 1000}});
  const std::string was = TracksText();
  const int live = CMaterial::LiveCount();
  Video()->BackupMaterials();
  ASSERT_NE(Video()->CreateVideoPreview("/v/p.mp4", 2000, 800, 320, 240), nullptr);
  {
    // The restored preview belongs to this inner scope. It is destroyed at the closing brace, and
    // the live count can match again after that.
    std::vector<std::unique_ptr<CMaterial>> left = Video()->RestoreMaterials();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Video()->GetSelected(), nullptr);
  }
  EXPECT_EQ(TracksText(), was);
  EXPECT_EQ(CMaterial::LiveCount(), live);
  EXPECT_FALSE(list.GetHistory().CanUndo());
  // A drop of something that is not on the track any more changes nothing either.
  CPicMaterial stranger(&list, "/v/x.png", 100, 8, 8);
  EXPECT_EQ(Video()->CommitDrop(500, &stranger), -1);
  EXPECT_EQ(TracksText(), was);
}

TEST_F(Drop, AnUndoableEditDuringTheDragLeavesNoRecordOfWhatTheRestoreTookOut) {
  Lay(Audio(), {{0, 1000}});
  Audio()->BackupMaterials();
  CMaterial* preview = Audio()->CreateAudioPreview("/a/p.mp3", 3000, 500);
  ASSERT_EQ(Audio()->AddAudio("/a/new.mp3", 5000, 500, kSpeedNormal, 0), 0);
  CMaterial* added = Audio()->GetSelected();
  ASSERT_TRUE(list.GetHistory().Refers(added));
  std::vector<std::unique_ptr<CMaterial>> left = Audio()->RestoreMaterials();
  // The backup knows neither clip, so the restore takes out both the preview and the one added
  // meanwhile, in this order.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].get(), preview);
  EXPECT_EQ(left[1].get(), added);
  // The test owns the added clip now. A record that still pointed to it would make an undo work on
  // an object that may already be destroyed.
  EXPECT_FALSE(list.GetHistory().Refers(added));
  EXPECT_FALSE(list.GetHistory().Undo());
  ExpectOwnedOnce(2);
  left.clear();
  ExpectOwnedOnce(0);
}

TEST_F(Drop, PreviewsAreMadeOnlyOnTracksThatTakeTheirKind) {
  struct Case {
    const char* name;
    int trackType;
    int kind;
    bool made;
  } const kCases[] = {
      {"video on video", kLayerVideo, kMaterialVideo, true},
      {"picture on video", kLayerVideo, kMaterialPicture, true},
      {"audio on video", kLayerVideo, kMaterialAudio, false},
      {"audio on audio", kLayerAudio, kMaterialAudio, true},
      {"audio on dubbing", kLayerDubbing, kMaterialAudio, true},
      {"video on audio", kLayerAudio, kMaterialVideo, false},
      {"picture on transitions", kLayerTransition, kMaterialPicture, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CLayer* track = list.FindTrack(c.trackType, FALSE);
    // Backup and restore enclose the attempt even where no preview is made, so the shared tracks
    // stay as they were for the next case.
    track->BackupMaterials();
    CMaterial* m = c.kind == kMaterialVideo ? track->CreateVideoPreview("/v/a.mp4", 0, 1000, 320, 240)
                   : c.kind == kMaterialPicture ? track->CreatePicturePreview("/v/a.png", 0, 1000, 64, 64)
                                                : track->CreateAudioPreview("/a/a.mp3", 0, 1000);
    EXPECT_EQ(m != nullptr, c.made);
    if (m) {
      EXPECT_EQ(m->MatT, c.kind);
    }
    auto left = track->RestoreMaterials();
    EXPECT_EQ(left.size(), c.made ? 1u : 0u);
  }
}

TEST_F(Drop, NewPicturesTransitionsAndSubtitlesLastThirtyPixelsAtTheZoomInForce) {
  struct Case {
    int zoom;
    int want;
  } const kCases[] = {{0, 300000}, {7, 12000}, {9, 1200}, {10, 300}};
  // The lengths follow from the scale: 30 pixels at 400 ms each give 12000 at zoom 7, and at 10 ms
  // each they give 300 at zoom 10.
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(ZoomLevels[c.zoom].label));
    list.GetRuler().SetZoom(c.zoom);
    const int length = list.GetRuler().PixelsTime(30);
    EXPECT_EQ(length, c.want);
    Video()->BackupMaterials();
    CMaterial* picture = Video()->CreatePicturePreview("/v/a.png", 0, length, 64, 64);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDisplayDuration(), c.want);
    Video()->CommitDrop(0, picture);
    EXPECT_EQ(BlocksOf(Video()), (Blocks{{0, c.want}}));
    ASSERT_EQ(Transitions()->AddTransition(kMaterialMosaic, "", 0, length), 0);
    EXPECT_EQ(BlocksOf(Transitions()), (Blocks{{0, c.want}}));
    CLayer* subtitles = list.FindTrack(kLayerSubtitle, FALSE);
    ASSERT_EQ(subtitles->AddText("text", 0, length, LOGFONTW{}, RGB(255, 255, 255), 0.5f, 0.9f, 100, 20), 0);
    EXPECT_EQ(BlocksOf(subtitles), (Blocks{{0, c.want}}));
    // The clips are removed so that the next zoom starts on empty tracks and each new clip begins
    // at 0.
    for (CLayer* track : {Video(), Transitions(), subtitles}) track->Clear();
  }
}

// The answer is the time at which the next clip starts, not the distance to it: from 1000 with a
// clip at 5000 it is 5000. It is 0 when the time is already taken and -1 when nothing lies ahead
// or the track is not for dubbing. A clip's end is free: 5999 is inside the clip from 5000 to
// 6000, while 1000 after a clip from 0 to 1000 is not.
TEST_F(Drop, RoomAheadOfARecordingEndsAtTheNextDubbingClip) {
  struct Case {
    const char* name;
    bool dubbing;
    Blocks clips;
    int time;
    int want;
  } const kCases[] = {
      {"not the dubbing track", false, {{5000, 1000}}, 0, -1},
      {"empty track", true, {}, 0, -1},
      {"before a clip", true, {{5000, 1000}}, 1000, 5000},
      {"on a clip's start", true, {{5000, 1000}}, 5000, 0},
      {"inside a clip", true, {{5000, 1000}}, 5999, 0},
      {"at a clip's end, one after", true, {{0, 1000}, {3000, 1000}}, 1000, 3000},
      {"after the last", true, {{0, 1000}}, 1000, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CLayer* track = c.dubbing ? Dubbing() : Audio();
    track->Clear();
    Lay(track, c.clips);
    EXPECT_EQ(track->GetRoomAhead(c.time), c.want);
  }
}

TEST_F(Drop, ARecordingGrowsFromOneMillisecondAndKeepsItsLengthThroughUndo) {
  Lay(Dubbing(), {{0, 1000}});
  EXPECT_EQ(Audio()->BeginDubbingClip("/a/mic.mp3", 2000), -1) << "only on the dubbing track";
  EXPECT_EQ(Audio()->GetMaterialCount(), 0u);

  ASSERT_EQ(Dubbing()->BeginDubbingClip("/a/mic.mp3", 2000), 2000);
  CMaterial* clip = Dubbing()->GetRecordingMaterial();
  ASSERT_NE(clip, nullptr);
  // A clip that has just begun is 1 ms long, so it is on the track before its real length is
  // known.
  EXPECT_EQ(clip->Dur, 1);
  // The argument is the clip's length, not its end time: 4500 from a start at 2000 gives {2000,
  // 4500}.
  Dubbing()->EndDubbingClip(4500);
  EXPECT_EQ(Dubbing()->GetRecordingMaterial(), nullptr);
  EXPECT_EQ(BlocksOf(Dubbing()), (Blocks{{0, 1000}, {2000, 4500}}));
  // The cut list has to grow with the clip, or it would still cover the first millisecond only.
  EXPECT_EQ(static_cast<CAVMaterial*>(clip)->lipList, (CAVMaterial::CutList{{0, 4500}}));
  ASSERT_TRUE(list.GetHistory().Undo());
  EXPECT_EQ(BlocksOf(Dubbing()), (Blocks{{0, 1000}}));
  // The step was recorded when the clip was 1 ms long, yet the redo must bring it back at its full
  // length.
  ASSERT_TRUE(list.GetHistory().Redo());
  EXPECT_EQ(BlocksOf(Dubbing()), (Blocks{{0, 1000}, {2000, 4500}}));
  Dubbing()->EndDubbingClip(9000);  // no recording any more: nothing
  EXPECT_EQ(BlocksOf(Dubbing()), (Blocks{{0, 1000}, {2000, 4500}}));
}

TEST_F(Drop, ARecordingClipGoneBeforeItsEndIsLeftAlone) {
  struct Case {
    const char* name;
    // Plain function pointers are enough, since the lambdas capture nothing and get the track and
    // the history as arguments.
    void (*takeAway)(CLayer* track, EditHistory& history);
  } const kCases[] = {
      {"deleted", [](CLayer* track, EditHistory&) { track->DeleteAt(3000); }},
      {"undone", [](CLayer*, EditHistory& history) { history.Undo(); }},
      {"track cleared", [](CLayer* track, EditHistory&) { track->Clear(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Dubbing()->Clear();
    // An empty history makes the start of the recording the one step that the "undone" case takes
    // back.
    list.GetHistory().Clear();
    ASSERT_EQ(Dubbing()->BeginDubbingClip("/a/mic.mp3", 3000), 3000);
    c.takeAway(Dubbing(), list.GetHistory());
    // The track must have forgotten the clip by now. Writing the length through an old pointer
    // would touch a material that may be gone.
    Dubbing()->EndDubbingClip(2000);
    EXPECT_EQ(Dubbing()->GetRecordingMaterial(), nullptr);
    EXPECT_EQ(Dubbing()->GetMaterialCount(), 0u);
    ExpectOwnedOnce(0);
  }
}

}  // namespace
