// A track's editing rules: placing, snapping and pushing, deleting with its ripple, split and
// cut, the drop preview and restoring from a project object.
#include <cstring>

#include "editor/ProjectFile.h"
#include "editor/timeline/ClipWaveform.h"

#include "tests/editor/TimelineFixture.h"

namespace {

using Blocks = std::vector<std::pair<int, int>>;

class Track : public TimelineFixture {};

TEST_F(Track, PlacesNewMaterialsBySnapAndMakesRoom) {
  struct Case {
    const char* name;
    Blocks before;
    int start, length;
    Blocks want;  // the new block among the others
  } const kCases[] = {
      {"near 0 goes to 0", {}, 80, 500, {{0, 500}}},
      {"near an end goes to it", {{0, 1000}}, 1050, 500, {{0, 1000}, {1000, 500}}},
      {"an end wins over a start", {{0, 1000}, {2000, 1000}}, 1050, 900, {{0, 1000}, {1000, 900}, {2000, 1000}}},
      {"its end snaps to a start", {{0, 1000}, {5000, 1000}}, 3950, 1000, {{0, 1000}, {4000, 1000}, {5000, 1000}}},
      {"first end in start order wins", {{0, 1000}, {1150, 100}}, 1100, 100, {{0, 1000}, {1000, 100}, {1150, 100}}},
      {"inside lands after and pushes by the overlap",
       {{0, 1000}, {1000, 1000}, {3000, 1000}},
       500,
       1500,
       {{0, 1000}, {1000, 1500}, {2500, 1000}, {4500, 1000}}},
      {"on a start pushes by its length", {{0, 1000}, {1000, 1000}}, 1000, 500, {{0, 1000}, {1000, 500}, {1500, 1000}}},
      {"in a gap wide enough stays", {{0, 1000}, {5000, 1000}}, 2000, 1000, {{0, 1000}, {2000, 1000}, {5000, 1000}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Audio()->Clear();
    Lay(Audio(), c.before);
    EXPECT_EQ(Audio()->AddAudio("/a/new.mp3", c.start, c.length, kSpeedNormal, 0), 0);
    EXPECT_EQ(BlocksOf(Audio()), c.want);
    ASSERT_NE(Audio()->GetSelected(), nullptr);
    EXPECT_EQ(Audio()->GetSelected()->GetPath(), "/a/new.mp3");
    EXPECT_EQ(list.GetRuler().GetPlayTime(), Audio()->GetSelected()->SPTime);
  }
}

TEST_F(Track, DeletingPullsLaterMaterialsOnlyWhenButtedOnBothSides) {
  struct Case {
    const char* name;
    Blocks before;
    int deleted;
    Blocks want;
  } const kCases[] = {
      {"butted both sides", {{0, 1000}, {1000, 1000}, {2000, 1000}}, 1000, {{0, 1000}, {1000, 1000}}},
      {"gap before", {{0, 1000}, {1500, 1000}, {2500, 1000}}, 1500, {{0, 1000}, {2500, 1000}}},
      {"gap after", {{0, 1000}, {1000, 1000}, {2500, 1000}}, 1000, {{0, 1000}, {2500, 1000}}},
      {"first touching the second", {{500, 1000}, {1500, 1000}, {3000, 500}}, 500, {{500, 1000}, {2000, 500}}},
      {"last one", {{0, 1000}, {1000, 1000}}, 1000, {{0, 1000}}},
      {"no material there", {{0, 1000}}, 10, {{0, 1000}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Audio()->Clear();
    Lay(Audio(), c.before);
    Audio()->DeleteAt(c.deleted);
    EXPECT_EQ(BlocksOf(Audio()), c.want);
  }
}

TEST_F(Track, SplitsTheSelectedMaterialInSourceTime) {
  ASSERT_EQ(Video()->AddVideo("/v/a.mp4", 0, 4000, 320, 240), 0);
  auto* m = static_cast<CAVMaterial*>(Video()->GetSelected());
  m->Speed = kSpeedDouble;  // 2000 ms on the timeline
  EXPECT_EQ(Video()->Split(0), 0);
  EXPECT_EQ(Video()->Split(2000), 0);
  EXPECT_EQ(Video()->Split(1000), 1);
  auto parts = Video()->GetMaterials();
  ASSERT_EQ(parts.size(), 2u);
  auto* left = static_cast<CAVMaterial*>(parts[0]);
  auto* right = static_cast<CAVMaterial*>(parts[1]);
  EXPECT_EQ(left->Dur, 2000);
  EXPECT_EQ(left->lipList, (CAVMaterial::CutList{{0, 2000}}));
  EXPECT_EQ(right->SPTime, 1000);
  EXPECT_EQ(right->Dur, 2000);
  EXPECT_EQ(right->lipList, (CAVMaterial::CutList{{2000, 2000}}));
  EXPECT_EQ(right->Speed, kSpeedDouble);
  EXPECT_EQ(right->GetWaveform()->GetSourceStart(), 2000);
}

TEST_F(Track, CutsTheHeadTheMiddleTheTailOrTheWhole) {
  struct Case {
    const char* name;
    int from, to;
    Blocks want;
    CAVMaterial::CutList wantFirstCut;
  } const kCases[] = {
      {"head", 0, 1000, {{1000, 3000}, {4000, 1000}}, {{1000, 3000}}},
      {"middle", 1000, 2000, {{0, 1000}, {2000, 2000}, {4000, 1000}}, {{0, 1000}}},
      {"tail", 3000, 5000, {{0, 3000}, {4000, 1000}}, {{0, 3000}}},
      {"whole", 0, 4000, {{0, 1000}}, {{0, 1000}}},
      {"outside", 4000, 4500, {{0, 4000}, {4000, 1000}}, {{0, 4000}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Audio()->Clear();
    Lay(Audio(), {{0, 4000}, {4000, 1000}});
    Audio()->SelectMaterial(Audio()->GetFirstMaterial());
    Audio()->CutRange(c.from, c.to);
    EXPECT_EQ(BlocksOf(Audio()), c.want);
    EXPECT_EQ(static_cast<CAVMaterial*>(Audio()->GetFirstMaterial())->lipList, c.wantFirstCut);
  }
  Audio()->Clear();
  Lay(Audio(), {{0, 4000}});
  Audio()->SelectMaterial(Audio()->GetFirstMaterial());
  Audio()->CutRange(1000, 2000);
  EXPECT_EQ(static_cast<CAVMaterial*>(Audio()->GetLastMaterial())->lipList, (CAVMaterial::CutList{{2000, 2000}}));
}

TEST_F(Track, DropPreviewGoesOneMillisecondEarlierOnATakenStart) {
  Lay(Audio(), {{0, 1000}, {1000, 1000}});
  CMaterial* preview = Audio()->InsertPreview(1020, std::make_unique<CAudioMaterial>(&list, "/a/p.mp3", 500));
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->SPTime, 999);
  EXPECT_EQ(Audio()->GetSelected(), preview);
  EXPECT_EQ(list.GetSnapGuideTime(), 1000);
  EXPECT_EQ(list.GetHistory().GetCount(), 0u);
  auto taken = Audio()->RemoveMaterial(preview);
  EXPECT_EQ(taken.get(), preview);
  EXPECT_EQ(BlocksOf(Audio()), (Blocks{{0, 1000}, {1000, 1000}}));
}

TEST_F(Track, RestoresOnlyTheKindsItTakesAndLeavesNoUndo) {
  Json::Value track;
  Json::Value list_(Json::arrayValue);
  auto add = [&](const CMaterial& m) {
    Json::Value o;
    m.WriteJson(o);
    list_.append(o);
  };
  CVideoMaterial video(nullptr, "/v/a.mp4", 4000, 320, 240, 0);
  video.SPTime = 0;
  video.Speed = kSpeedDouble;
  video.IsHaveA = 0;
  video.Volume = 90;
  video.lipList = {{500, 4000}};
  add(video);
  CPicMaterial picture(nullptr, "/v/a.png", 1000, 64, 64);
  picture.SPTime = 3000;
  add(picture);
  CTextMaterial text(nullptr, "wrong track", 1000, LOGFONTW{}, 0, 0.5f, 0.5f, 1, 1);
  text.SPTime = 5000;
  add(text);
  CAudioMaterial audio(nullptr, "/a/a.mp3", 1000);
  audio.SPTime = 6000;
  add(audio);
  CPicMaterial sameStart(nullptr, "/v/b.png", 1000, 64, 64);
  sameStart.SPTime = 3000;  // a start already taken
  add(sameStart);
  list_.append(Json::Value());
  track["materia"] = list_;
  track["IsPlaySound"] = 0;
  track["IsLayerLock"] = 1;

  Audio()->AddAudio("/a/x.mp3", 0, 100, kSpeedNormal, 0);
  list.GetHistory().Clear();  // its record holds copies of the material's states
  const int live = CMaterial::LiveCount();
  ASSERT_TRUE(Video()->ReadJson(track));
  auto kept = Video()->GetMaterials();
  ASSERT_EQ(kept.size(), 2u);
  auto* v = static_cast<CAVMaterial*>(kept[0]);
  EXPECT_EQ(v->Speed, kSpeedDouble);
  EXPECT_EQ(v->Volume, 0);
  EXPECT_EQ(v->IsHaveA, 0);
  EXPECT_EQ(v->IsPlayA, 0);
  EXPECT_EQ(v->lipList, (CAVMaterial::CutList{{500, 4000}}));
  EXPECT_EQ(kept[1]->GetPath(), "/v/a.png");
  EXPECT_NE(Video()->GetSelected(), nullptr);
  EXPECT_NE(Video()->GetSelected()->GetPath(), "/v/b.png");
  EXPECT_EQ(Video()->IsLayerLock, 1);
  EXPECT_EQ(list.GetHistory().GetCount(), 0u);
  EXPECT_FALSE(list.GetHistory().Undo());
  EXPECT_EQ(CMaterial::LiveCount(), live + 2);  // the refused one is freed
  EXPECT_FALSE(Video()->ReadJson(Json::Value()));
}

}  // namespace

// A clip trimmed out of a longer source, saved as a project and opened again, keeps the
// source's length: its cut stays inside the source, so the saved project opens again, and a
// second save writes the same tracks.
TEST_F(Track, TrimmedClipsKeepTheirSourceLengthThroughSaveAndOpen) {
  struct Case {
    const char* name;
    int type;
  };
  const Case kCases[] = {{"video", kMaterialVideo}, {"audio", kMaterialAudio}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CAVMaterial> clip;
    if (c.type == kMaterialVideo) clip = std::make_unique<CVideoMaterial>(&list, "/v/lesson.mp4", 4000, 640, 360, 1000);
    else clip = std::make_unique<CAudioMaterial>(&list, "/a/lesson.mp3", 4000);
    clip->MaxDur = 6000;
    clip->lipList = {{1000, 4000}};
    CLayer* track = c.type == kMaterialVideo ? Video() : Audio();
    track->AddMaterial(0, std::move(clip), FALSE);

    Json::Value saved(Json::objectValue);
    list.SaveTracks(saved["materias"] = Json::Value(Json::objectValue));
    std::string fault;
    ASSERT_TRUE(CheckProjectTree(saved, fault)) << fault;

    list.LoadTracks(saved["materias"]);
    Json::Value again(Json::objectValue);
    list.SaveTracks(again["materias"] = Json::Value(Json::objectValue));
    EXPECT_TRUE(CheckProjectTree(again, fault)) << fault;
    const auto* reopened = static_cast<const CAVMaterial*>(track->GetMaterials().at(0));
    EXPECT_EQ(reopened->MaxDur, 6000);
    EXPECT_EQ(reopened->lipList, (CAVMaterial::CutList{{1000, 4000}}));
    EXPECT_EQ(again, saved);
    track->Clear();
  }
}

// A hand-edited project may leave a material's length out: such a material is not restored,
// so that the project saved afterwards opens again.
TEST_F(Track, MaterialsWithoutALengthAreNotRestored) {
  Json::Value tracks;
  ASSERT_TRUE(ParseJsonText(R"({"LayName": "Layer00|Layer01",
      "Layer00": {"LayerType": 1, "materia": [{"MatT": 0, "FName": "/v/a.mp4", "SPTime": 0},
                                              {"MatT": 0, "FName": "/v/b.mp4", "Dur": 1000, "SPTime": 0}]},
      "Layer01": {"LayerType": 5, "materia": [{"MatT": 1, "FName": "/a/1.mp3"}]}})",
                            tracks));
  Json::Value project(Json::objectValue);
  project["materias"] = tracks;
  std::string fault;
  ASSERT_TRUE(CheckProjectTree(project, fault)) << fault;

  list.LoadTracks(tracks);
  ASSERT_EQ(Video()->GetMaterials().size(), 1u);
  EXPECT_EQ(Video()->GetMaterials()[0]->GetPath(), "/v/b.mp4");
  EXPECT_EQ(Audio()->GetMaterialCount(), 0);
  Json::Value saved(Json::objectValue);
  list.SaveTracks(saved["materias"] = Json::Value(Json::objectValue));
  EXPECT_TRUE(CheckProjectTree(saved, fault)) << fault;
}

// A hand-edited subtitle may leave its font height out: it reads as a new subtitle's height,
// so that the project saved afterwards opens again.
TEST_F(Track, SubtitlesWithoutAFontHeightTakeANewSubtitlesHeight) {
  Json::Value tracks;
  ASSERT_TRUE(ParseJsonText(R"({"LayName": "Layer00|Layer02|Layer03",
      "Layer03": {"LayerType": 3, "materia": [{"MatT": 3, "FName": "hello", "Dur": 1000, "SPTime": 0}]}})",
                            tracks));
  list.LoadTracks(tracks);
  CLayer* subtitles = list.FindTrack(kLayerSubtitle, FALSE);
  ASSERT_NE(subtitles, nullptr);
  ASSERT_EQ(subtitles->GetMaterials().size(), 1u);
  const auto* text = static_cast<const CTextMaterial*>(subtitles->GetMaterials()[0]);
  EXPECT_EQ(text->m_font.lfHeight, kSubtitleDefaultHeight);
  Json::Value saved(Json::objectValue);
  list.SaveTracks(saved["materias"] = Json::Value(Json::objectValue));
  std::string fault;
  EXPECT_TRUE(CheckProjectTree(saved, fault)) << fault;
}
