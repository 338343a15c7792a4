// The edit history: its capacity, the redo tail, empty changes, and that one undo puts back
// exactly what one edit changed (ripples and split halves included), redo exactly what it made.
#include "editor/timeline/EditHistory.h"

#include <functional>
#include <vector>

#include "tests/editor/TimelineFixture.h"

namespace {

class History : public TimelineFixture {
 protected:
  EditHistory& history = list.GetHistory();
};

TEST_F(History, KeepsTheLastThousandSteps) {
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(Audio()->AddAudio("/a/x.mp3", i * 100, 100, kSpeedNormal, 0), 0);
  EXPECT_EQ(history.GetCount(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(history.Undo()) << i;
  EXPECT_FALSE(history.Undo());
  EXPECT_EQ(BlocksOf(Audio()), (std::vector<std::pair<int, int>>{{0, 100}}));  // the first add is gone
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(history.Redo()) << i;
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(Audio()->GetMaterialCount(), 1001u);
}

TEST_F(History, ANewEditAfterUndoFreesTheRedoTail) {
  for (int i = 0; i < 5; ++i) Audio()->AddAudio("/a/x.mp3", i * 1000, 1000, kSpeedNormal, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(history.Undo());
  const int live = CMaterial::LiveCount();
  EXPECT_TRUE(history.CanRedo());
  Audio()->AddAudio("/a/y.mp3", 9000, 1000, kSpeedNormal, 0);
  EXPECT_FALSE(history.Redo());
  EXPECT_EQ(history.GetCount(), 3u);
  // Three undone materials and their three saved states went; one material and its state came.
  EXPECT_EQ(CMaterial::LiveCount(), live - 6 + 2);
  EXPECT_EQ(static_cast<size_t>(CMaterial::LiveCount()), Audio()->GetMaterialCount() + history.GetMaterialCount());
}

TEST_F(History, AChangeThatChangesNothingIsNotRecorded) {
  Lay(Audio(), {{0, 1000}});
  CMaterial* m = Audio()->GetFirstMaterial();
  const int live = CMaterial::LiveCount();
  EXPECT_FALSE(history.PushModify(Audio(), m, m->Clone()));
  EXPECT_EQ(history.GetCount(), 0u);
  EXPECT_EQ(CMaterial::LiveCount(), live);
  auto before = m->Clone();
  m->Volume = 10;
  EXPECT_TRUE(history.PushModify(Audio(), m, std::move(before)));
  EXPECT_TRUE(history.Undo());
  EXPECT_EQ(m->Volume, 50);
}

TEST_F(History, UndoAndRedoMoveTheSameObjectsAndTheirKeys) {
  Audio()->AddAudio("/a/x.mp3", 0, 1000, kSpeedNormal, 0);
  CMaterial* added = Audio()->GetFirstMaterial();
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Audio()->GetMaterialCount(), 0u);
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Audio()->GetFirstMaterial(), added);
  EXPECT_EQ(Audio()->GetSelected(), added);

  // A move as a drag ends it: taken out, placed again, recorded with the state before.
  auto before = added->Clone();
  auto held = Audio()->DetachMaterial(added);
  held->SPTime = 5000;
  ASSERT_EQ(Audio()->AttachMaterial(std::move(held)), nullptr);
  ASSERT_TRUE(history.PushModify(Audio(), added, std::move(before)));
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Audio()->GetEntries(), (std::vector<std::pair<int, CMaterial*>>{{0, added}}));
  ASSERT_TRUE(history.Redo());
  EXPECT_EQ(Audio()->GetEntries(), (std::vector<std::pair<int, CMaterial*>>{{5000, added}}));
}

TEST_F(History, OneUndoRevertsOneWholeEdit) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> blocks;
    void (*edit)(CLayer*);
  } const kCases[] = {
      {"add pushing the rest", {{0, 1000}, {1000, 1000}, {2000, 500}},
       [](CLayer* t) { t->AddAudio("/a/n.mp3", 500, 700, kSpeedNormal, 0); }},
      {"rippled delete", {{0, 1000}, {1000, 1000}, {2000, 500}, {2500, 500}}, [](CLayer* t) { t->DeleteAt(1000); }},
      {"split", {{0, 1000}, {1000, 4000}, {5000, 500}},
       [](CLayer* t) {
         t->SelectMaterial(t->GetEntries()[1].second);
         t->Split(2500);
       }},
      {"head cut", {{0, 1000}, {1000, 4000}, {5000, 500}},
       [](CLayer* t) {
         t->SelectMaterial(t->GetEntries()[1].second);
         t->CutRange(500, 2000);
       }},
      {"middle cut", {{0, 1000}, {1000, 4000}, {5000, 500}},
       [](CLayer* t) {
         t->SelectMaterial(t->GetEntries()[1].second);
         t->CutRange(2000, 3000);
       }},
      {"whole cut with ripple", {{0, 1000}, {1000, 4000}, {5000, 500}},
       [](CLayer* t) {
         t->SelectMaterial(t->GetEntries()[1].second);
         t->CutRange(800, 6000);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Audio()->Clear();
    Lay(Audio(), c.blocks);
    const std::string before = TracksText();
    const int live = CMaterial::LiveCount();
    c.edit(Audio());
    const std::string after = TracksText();
    ASSERT_NE(before, after);
    ASSERT_EQ(history.GetCount(), 1u);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(TracksText(), before);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(TracksText(), after);
    ASSERT_TRUE(history.Undo());
    history.Clear();
    EXPECT_EQ(CMaterial::LiveCount(), live);
  }
}

TEST_F(History, AnEditWithoutUndoDropsTheStepsOfItsTrackOnly) {
  Audio()->AddAudio("/a/x.mp3", 0, 1000, kSpeedNormal, 0);
  Video()->AddPicture("/v/x.png", 0, 1000, 64, 64);
  Audio()->AddAudio("/a/y.mp3", 1000, 1000, kSpeedNormal, 0);
  Audio()->Clear();
  EXPECT_EQ(history.GetCount(), 1u);
  EXPECT_EQ(static_cast<size_t>(CMaterial::LiveCount()), Video()->GetMaterialCount() + history.GetMaterialCount());
  ASSERT_TRUE(history.Undo());
  EXPECT_EQ(Video()->GetMaterialCount(), 0u);
  EXPECT_FALSE(history.Undo());
}

}  // namespace

namespace {

// "Changed since saved" comes from where the history stands: undoing back to the saved point
// reads as unchanged, any other point, an edit without undo or a cleared history as changed.
TEST_F(History, KnowsWhetherTheTimelineDiffersFromTheSavedOne) {
  const auto add = [this](int at) { ASSERT_EQ(Audio()->AddAudio("/a/x.mp3", at, 100, kSpeedNormal, 0), 0); };
  struct Case {
    const char* name;
    std::function<void()> act;
    bool changed;
  };
  const std::vector<Case> kCases = {
      {"a fresh timeline", [] {}, false},
      {"an edit", [&] { add(0); }, true},
      {"saved", [&] { history.MarkSaved(); }, false},
      {"another edit", [&] { add(1000); }, true},
      {"undone back to the saved point", [&] { history.Undo(); }, false},
      {"undone past it", [&] { history.Undo(); }, true},
      {"redone back to it", [&] { history.Redo(); }, false},
      {"a new edit after an undo, in place of the saved point's redo", [&] {
         history.Undo();
         add(2000);
       }, true},
      {"undone to where the saved point was built from", [&] { history.Undo(); }, true},
      {"saved again", [&] { history.MarkSaved(); }, false},
      {"a track's volume, without undo", [&] { list.SetTrackVolume(Audio()->LayerNo, 20); }, true},
      {"saved once more", [&] { history.MarkSaved(); }, false},
      {"the history cleared", [&] { history.Clear(); }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.act();
    EXPECT_EQ(history.IsChangedSinceSaved(), c.changed);
  }
}

// Steps that fall off the full history cannot be undone: undoing all that is left does not
// reach the saved point before them.
TEST_F(History, StepsDroppedForSpaceCannotLeadBackToTheSavedPoint) {
  history.MarkSaved();
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(Audio()->AddAudio("/a/x.mp3", i * 100, 100, kSpeedNormal, 0), 0);
  while (history.Undo()) {
  }
  EXPECT_TRUE(history.IsChangedSinceSaved());
}

}  // namespace
