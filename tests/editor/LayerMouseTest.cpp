// Editing the timeline with the mouse (trims, moves, also across tracks), the clip and track
// menus, and the track commands with the tracks of a project file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/JsonFile.h"
#include "platform/ui/menu/Menu.h"
#include "tests/editor/TimelineWindowFixture.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;

using BlockList = std::vector<std::pair<int, int>>;

class TimelineMouse : public TimelineWindowFixture {
 protected:
  void SetUp() override {
    TimelineWindowFixture::SetUp();
    Paint();
  }

  // The menu the next right release opens, item by item: command ids, -1 for a sub-menu;
  // empty when none opened.
  std::vector<int> MenuAt(int x, int y) {
    std::vector<int> ids;
    ui::WhenMenuOpens([&](HMENU menu) {
      for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(static_cast<int>(GetMenuItemID(menu, i)));
      EndMenu();
    });
    list->HandleRButtonUp(CPoint(x, y));
    ui::WhenMenuOpens(nullptr);
    ui::ProcessMessages();
    return ids;
  }

  std::string TracksText() {
    Json::Value all(Json::arrayValue);
    for (CLayer* track : list->GetTracks()) {
      Json::Value object;
      track->WriteJson(object);
      object["hidden"] = track->m_hidden;
      all.append(object);
    }
    return WithoutDrawnPlaces(JsonToText(all));
  }
};

TEST_F(TimelineMouse, TrimsStopAtNeighboursSnapToThemAndKeepFivePixels) {
  struct Case {
    const char* name;
    int firstVisibleSecond;
    int pressX;
    int toX;
    BlockList after;
    bool guideWhileDragging;
  };
  // Pictures at [3000, 5000) and [6000, 9000); 10 pixels are 100 ms.
  const Case cases[] = {
      {"left edge snaps to the previous end", 0, X(6000) + 2, X(5080), {{3000, 2000}, {5000, 4000}}, true},
      {"left edge stops at the previous end", 0, X(6000) + 2, X(1000), {{3000, 2000}, {5000, 4000}}, true},
      {"left edge keeps five pixels", 0, X(6000) + 2, X(8990), {{3000, 2000}, {8950, 50}}, false},
      {"left edge free between", 0, X(6000) + 2, X(5500), {{3000, 2000}, {5500, 3500}}, false},
      {"first left edge stops at the view", 2, X(3000 - 2000) + 2, 150 - 40, {{2000, 3000}, {6000, 3000}}, false},
      {"right edge snaps to the next start", 0, X(5000) - 2, X(5950), {{3000, 3000}, {6000, 3000}}, true},
      {"right edge keeps five pixels", 0, X(5000) - 2, X(2000), {{3000, 50}, {6000, 3000}}, false},
      {"a click on an edge moves it there", 0, X(5000) - 3, X(5000) - 3, {{3000, 1970}, {6000, 3000}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->ClearAllTracks();
    list->GetHistory().Clear();
    list->SetHScrollPos(0);
    CLayer* video = Track(kLayerVideo);
    Picture(video, 3000, 2000);
    Picture(video, 6000, 3000);
    list->SetHScrollPos(c.firstVisibleSecond);
    const std::string before = TracksText();
    const int y = RowMiddle(video);
    list->HandleLButtonDown(CPoint(c.pressX, y));
    ASSERT_TRUE(list->GetPressCode() == CLayer::kPressLeftEdge || list->GetPressCode() == CLayer::kPressRightEdge);
    list->HandleMouseMove(CPoint(c.toX, y));
    EXPECT_EQ(list->GetSnapGuideTime() >= 0, c.guideWhileDragging);
    list->HandleLButtonUp(CPoint(c.toX, y));
    EXPECT_EQ(Blocks(video), c.after);
    EXPECT_LT(list->GetSnapGuideX(), 0);
    const bool changed = Blocks(video) != BlockList{{3000, 2000}, {6000, 3000}};
    EXPECT_EQ(list->GetHistory().GetCount(), changed ? 1u : 0u);
    if (changed) {
      ASSERT_TRUE(list->GetHistory().Undo());
      EXPECT_EQ(TracksText(), before);
    }
  }
}

TEST_F(TimelineMouse, VideoAndAudioBlocksMoveByTheirEdgesToo) {
  CLayer* video = Track(kLayerVideo);
  Put<CVideoMaterial>(video, 1000, "/v/a.mp4", 4000, 1280, 720, 0);
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 1000, 4000);
  for (CLayer* track : {video, audio}) {
    list->HandleLButtonDown(CPoint(X(1000) + 2, RowMiddle(track)));
    EXPECT_EQ(list->GetPressCode(), CLayer::kPressBody);
    list->HandleMouseMove(CPoint(X(3000) + 2, RowMiddle(track)));
    list->HandleLButtonUp(CPoint(X(3000) + 2, RowMiddle(track)));
    EXPECT_EQ(Blocks(track), (BlockList{{3000, 4000}}));
  }
  EXPECT_EQ(list->GetHistory().GetCount(), 2u);
}

TEST_F(TimelineMouse, MovesLandBesideOthersPushAndCloseTheGapTheyLeave) {
  struct Case {
    const char* name;
    BlockList before;
    int grabAt;  // ms inside the block that moves (the last one unless said)
    int block;   // index of the block that moves
    int toMs;    // where the grabbed point goes
    BlockList whileDragging;
    BlockList after;
  };
  const Case cases[] = {
      {"onto a start: 1 ms before while dragging, then pushes",
       {{0, 1000}, {2500, 1000}, {5000, 1000}}, 3000, 1, 5500,
       {{0, 1000}, {4999, 1000}, {5000, 1000}},
       {{0, 1000}, {5000, 1000}, {6000, 1000}}},
      {"inside another: after it",
       {{0, 1000}, {2500, 1000}, {5000, 1000}}, 3000, 1, 5750,
       {{0, 1000}, {5000, 1000}, {5250, 1000}},
       {{0, 1000}, {5000, 1000}, {6000, 1000}}},
      {"before its predecessor: the hole closes",
       {{0, 1000}, {1500, 1000}, {3000, 1000}, {4500, 500}}, 3500, 2, 1750,
       {{0, 1000}, {1250, 1000}, {1500, 1000}, {4500, 500}},
       {{0, 1000}, {1250, 1000}, {2250, 1000}, {4250, 500}}},
      {"to the right: the old place stays empty",
       {{0, 1000}, {1500, 1000}, {4500, 500}}, 2000, 1, 3000,
       {{0, 1000}, {2500, 1000}, {4500, 500}},
       {{0, 1000}, {2500, 1000}, {4500, 500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->ClearAllTracks();
    list->GetHistory().Clear();
    CLayer* audio = Track(kLayerAudio);
    for (auto [start, length] : c.before) Audio(audio, start, length);
    const std::string before = TracksText();
    const int y = RowMiddle(audio);
    list->HandleLButtonDown(CPoint(X(c.grabAt), y));
    ASSERT_EQ(list->GetPressCode(), CLayer::kPressBody);
    list->HandleMouseMove(CPoint(X(c.toMs), y));
    EXPECT_EQ(Blocks(audio), c.whileDragging);
    list->HandleLButtonUp(CPoint(X(c.toMs), y));
    EXPECT_EQ(Blocks(audio), c.after);
    EXPECT_EQ(list->GetHistory().GetCount(), 1u);
    ASSERT_TRUE(list->GetHistory().Undo());
    EXPECT_EQ(TracksText(), before);
  }
}

TEST_F(TimelineMouse, AClickWithoutMovingChangesNothing) {
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 0, 2000);
  Audio(audio, 3000, 2000);
  const std::string before = TracksText();
  // Away and back to the pressed point before the release.
  Drag(audio, X(4000), {X(1000), X(4000)});
  Drag(audio, X(4000), {});
  EXPECT_EQ(TracksText(), before);
  EXPECT_EQ(list->GetHistory().GetCount(), 0u);
  EXPECT_EQ(audio->GetSelected(), audio->GetMaterials()[1]);
}

TEST_F(TimelineMouse, AnAudioBlockMovesAcrossAudioTracksAsOneStep) {
  list->OnAddAudioTrack();
  std::vector<CLayer*> audio;
  for (CLayer* track : list->GetTracks()) {
    if (!track->m_hidden && track->LayerType == kLayerAudio) audio.push_back(track);
  }
  ASSERT_EQ(audio.size(), 2u);
  Audio(audio[0], 1000, 2000);
  CLayer* video = Track(kLayerVideo);
  Put<CVideoMaterial>(video, 0, "/v/a.mp4", 4000, 1280, 720, 0);
  const std::string before = TracksText();

  list->HandleLButtonDown(CPoint(X(2000), RowMiddle(audio[0])));
  list->HandleMouseMove(CPoint(X(2500), RowMiddle(audio[0])));
  list->HandleMouseMove(CPoint(X(5000), RowMiddle(audio[1])));
  EXPECT_EQ(audio[0]->GetMaterialCount(), 0u);
  list->HandleLButtonUp(CPoint(X(5000), RowMiddle(audio[1])));
  EXPECT_EQ(Blocks(audio[1]), (BlockList{{4000, 2000}}));
  EXPECT_EQ(list->GetHistory().GetCount(), 1u);

  // A video block dragged over the audio track stays on the video track.
  Drag(video, X(1000), {X(1500), X(1500)});
  list->HandleLButtonDown(CPoint(X(1500), RowMiddle(video)));
  list->HandleMouseMove(CPoint(X(3000), RowMiddle(audio[0])));
  list->HandleLButtonUp(CPoint(X(3000), RowMiddle(audio[0])));
  EXPECT_EQ(video->GetMaterialCount(), 1u);
  EXPECT_EQ(audio[0]->GetMaterialCount(), 0u);

  while (list->GetHistory().Undo()) {
  }
  EXPECT_EQ(TracksText(), before);
  while (list->GetHistory().Redo()) {
  }
  EXPECT_EQ(Blocks(audio[1]), (BlockList{{4000, 2000}}));
}

TEST_F(TimelineMouse, HeaderButtonsToggleSoundAndLockWhereTheyWereDrawn) {
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 0, 2000);
  Paint();
  int code = 0;
  const int y = audio->m_row.bottom - 8;
  ASSERT_TRUE(audio->HitHeader(POINT{140, y}, code));
  ASSERT_EQ(code, CLayer::kPressLock);
  list->HandleLButtonDown(CPoint(140, y));
  list->HandleLButtonUp(CPoint(140, y));
  EXPECT_EQ(audio->IsLayerLock, 1);
  // A locked track takes no edits and offers no menu.
  Drag(audio, X(1000), {X(3000)});
  EXPECT_EQ(Blocks(audio), (BlockList{{0, 2000}}));
  EXPECT_TRUE(MenuAt(X(1000), RowMiddle(audio)).empty());
  list->HandleLButtonDown(CPoint(140, y));
  list->HandleLButtonUp(CPoint(140, y));
  EXPECT_EQ(audio->IsLayerLock, 0);

  ASSERT_TRUE(audio->HitHeader(POINT{140, audio->m_row.top + 6}, code));
  ASSERT_EQ(code, CLayer::kPressSound);
  list->HandleLButtonDown(CPoint(140, audio->m_row.top + 6));
  list->HandleLButtonUp(CPoint(140, audio->m_row.top + 6));
  EXPECT_EQ(audio->IsPlaySound, 0);
  EXPECT_EQ(audio->GetFirstMaterial()->IsPlayA, 0);
}

TEST_F(TimelineMouse, ClipMenusOfferWhatTheKindAllows) {
  const std::filesystem::path folder = testing_support::TestOutputDir("editor");
  const std::string usable = (folder / "menu-usable.mp4").string();
  std::ofstream(usable, std::ios::binary) << std::string(70000, 'x');
  CLayer* video = Track(kLayerVideo);
  Put<CVideoMaterial>(video, 0, usable, 4000, 1280, 720, 0);
  CMaterial* silent = Put<CVideoMaterial>(video, 5000, usable, 4000, 1280, 720, 0);
  silent->IsHaveA = 0;
  Put<CVideoMaterial>(video, 9200, "/missing/gone.mp4", 500, 1280, 720, 0);
  LOGFONTW font{};
  Put<CTextMaterial>(Track(kLayerSubtitle), 0, "hello", 4000, font, RGB(255, 0, 0), 0.5f, 1.0f, 100, 30);
  Put<CZhuanChangMaterial>(Track(kLayerTransition), 0, "/fx/msk.mp4", kMaterialMosaic, 4000);
  const int sub = -1;
  struct Case {
    const char* name;
    CLayer* track;
    int ms;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"video with sound", video, 1000, {sub, kCmdSeparateAudio, kCmdLocate, kCmdDelete, kCmdClearTrack}},
      {"video without sound", video, 6000, {sub, kCmdLocate, kCmdDelete, kCmdClearTrack}},
      {"unusable source", video, 9400, {kCmdDelete, kCmdClearTrack}},
      {"subtitle", Track(kLayerSubtitle), 1000, {kCmdChangeSubtitle, kCmdDelete, kCmdClearTrack}},
      {"transition", Track(kLayerTransition), 1000, {kCmdDelete, kCmdClearTrack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MenuAt(X(c.ms), RowMiddle(c.track)), c.ids);
  }
  ui::WhenMenuOpens([](HMENU) { ui::ChooseMenuItem(kCmdDelete); });
  list->HandleRButtonUp(CPoint(X(6000), RowMiddle(video)));
  ui::WhenMenuOpens(nullptr);
  ui::ProcessMessages();
  EXPECT_EQ(video->GetMaterialCount(), 2u);
}

TEST_F(TimelineMouse, HalfSpeedDoublesTheBlockAndPushesTheNextOneAsOneStep) {
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 0, 2000);
  Audio(audio, 3000, 2000);
  const std::string before = TracksText();
  MenuAt(X(1000), RowMiddle(audio));
  list->RunCommand(kCmdSpeedFirst + static_cast<int>(kSpeedHalf));
  EXPECT_EQ(Blocks(audio), (BlockList{{0, 4000}, {4000, 2000}}));
  list->RunCommand(kCmdSpeedFirst + static_cast<int>(kSpeedNormal));
  EXPECT_EQ(Blocks(audio), (BlockList{{0, 2000}, {4000, 2000}}));  // the gap stays
  ASSERT_TRUE(list->GetHistory().Undo());
  ASSERT_TRUE(list->GetHistory().Undo());
  EXPECT_EQ(TracksText(), before);
}

TEST_F(TimelineMouse, TrackMenusOfferClearingAndDeletingByTheRules) {
  CLayer* video = Track(kLayerVideo);
  CLayer* audio = Track(kLayerAudio);
  EXPECT_TRUE(MenuAt(X(1000), RowMiddle(video)).empty());
  Audio(audio, 0, 2000);
  EXPECT_EQ(MenuAt(X(5000), RowMiddle(audio)), (std::vector<int>{kCmdClearTrack}));
  list->OnAddAudioTrack();
  EXPECT_EQ(MenuAt(X(5000), RowMiddle(audio)), (std::vector<int>{kCmdClearTrack, kCmdDeleteTrack}));
  EXPECT_TRUE(MenuAt(X(5000), RowMiddle(list->GetTracks().back())).size() == 1u);
}

TEST_F(TimelineMouse, ClearingAndDeletingATrackAskFirstAndCanBeUndone) {
  list->OnAddAudioTrack();
  CLayer* audio = Track(kLayerAudio);
  Audio(audio, 0, 2000);
  Audio(audio, 3000, 2000);
  const std::string before = TracksText();

  answerYes = false;
  list->DeleteTrack(audio->LayerNo);
  EXPECT_EQ(questions.back(), skin.GetString("str_delete_layer_warn"));
  EXPECT_EQ(audio->m_hidden, 0);

  answerYes = true;
  list->DeleteTrack(audio->LayerNo);
  EXPECT_EQ(audio->m_hidden, 1);
  Json::Value saved;
  list->SaveTracks(saved);
  EXPECT_FALSE(saved.isMember("Layer05"));
  ASSERT_TRUE(list->GetHistory().Undo());
  EXPECT_EQ(TracksText(), before);
  EXPECT_EQ(audio->m_row.bottom - audio->m_row.top, 48);

  list->ClearTrack(audio->LayerNo);
  EXPECT_EQ(questions.back(), skin.GetString("str_delete_layer_material_warn"));
  EXPECT_EQ(audio->GetMaterialCount(), 0u);
  ASSERT_TRUE(list->GetHistory().Undo());
  EXPECT_EQ(TracksText(), before);
}

TEST_F(TimelineMouse, SavedTracksLoadBackOntoTheirTracks) {
  Picture(Track(kLayerVideo), 0, 3000);
  Put<CZhuanChangMaterial>(Track(kLayerTransition), 0, "/fx/drdc.mp4", kMaterialFade, 1000);
  Audio(Track(kLayerDubbing), 500, 1000);
  Audio(Track(kLayerAudio), 2000, 1500);
  Json::Value saved;
  list->SaveTracks(saved);
  EXPECT_EQ(saved["LayName"].asString(), "Layer00|Layer02|Layer03|Layer04|Layer05");
  const std::string before = TracksText();
  list->ClearAllTracks();
  list->LoadTracks(saved);
  EXPECT_EQ(TracksText(), before);
  EXPECT_EQ(list->GetSeparateAudioTrack()->m_hidden, 1);

  // The separate-audio object stands in second place; more audio than four tracks.
  Json::Value project;
  std::string names;
  auto add = [&](const std::string& key, int type, int start) {
    Json::Value object;
    object["LayerType"] = type;
    Json::Value m;
    CAudioMaterial audio(nullptr, "/a/" + key + ".mp3", 1000);
    audio.SPTime = start;
    audio.WriteJson(m);
    if (type == kLayerAudio || type == kLayerDubbing) object["materia"].append(m);
    project[key] = object;
    names += (names.empty() ? "" : "|") + key;
  };
  add("Layer00", kLayerVideo, 0);
  add("Layer01", kLayerAudio, 700);
  add("Layer02", kLayerTransition, 0);
  add("Layer03", kLayerSubtitle, 0);
  add("Layer04", kLayerDubbing, 0);
  for (int i = 5; i < 11; ++i) add("Layer" + std::to_string(i + 10), kLayerAudio, i * 1000);
  project["LayName"] = names;
  list->LoadTracks(project);
  EXPECT_EQ(list->GetSeparateAudioTrack()->m_hidden, 0);
  EXPECT_EQ(Blocks(list->GetSeparateAudioTrack()), (BlockList{{700, 1000}}));
  EXPECT_EQ(list->CountAudioTracks(), 7);  // the separate-audio track and six more
  EXPECT_EQ(list->GetHistory().GetCount(), 0u);
}

TEST(SplitLayName, CutsAtEveryBar) {
  struct Case {
    const char* text;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"", {""}}, {"Layer00", {"Layer00"}}, {"Layer00|Layer02", {"Layer00", "Layer02"}}, {"a|", {"a", ""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitLayName(c.text), c.keys);
  }
}

}  // namespace
