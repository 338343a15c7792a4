// A long random run of timeline edits (files dropped and dragged away included), undos and
// redos on three tracks. After every step: each map key is its material's start, no two
// materials overlap, every material lives in exactly one place (a track or the history) and,
// over every stretch of undoable edits, undoing them gives back the tracks as they were and
// redoing them the tracks as they became.
#include <algorithm>
#include <deque>
#include <random>
#include <set>

#include "editor/timeline/EditHistory.h"
#include "tests/editor/TimelineFixture.h"

namespace {

class RandomEdits : public TimelineFixture {
 protected:
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }

  CLayer* Track(int i) { return i == 0 ? Video() : i == 1 ? Audio() : list.FindTrack(kLayerSubtitle, FALSE); }

  CMaterial* PickMaterial(CLayer* track) {
    auto all = track->GetMaterials();
    return all.empty() ? nullptr : all[Pick(0, static_cast<int>(all.size()) - 1)];
  }

  // One undoable edit; false when the chosen edit had nothing to act on.
  void UndoableEdit() {
    CLayer* track = Track(Pick(0, 2));
    int end = track->GetEndTime();
    switch (Pick(0, 10)) {
      case 0: {  // add
        int start = Pick(0, end + 3000);
        int length = Pick(1, 40) * 100;
        if (track->LayerType == kLayerVideo) {
          if (Pick(0, 1)) {
            track->AddVideo("/v/" + std::to_string(Pick(0, 9)) + ".mp4", start, length, 320, 240);
          } else {
            track->AddPicture("/v/p.png", start, length, 64, 64);
          }
        } else if (track->LayerType == kLayerAudio) {
          track->AddAudio("/a/a.mp3", start, length, Pick(0, 6), Pick(0, 5) * 100);
        } else {
          track->AddText("text " + std::to_string(start), start, length, LOGFONTW{}, RGB(255, 255, 0), 0.5f, 0.9f,
                         100, 20);
        }
        break;
      }
      case 1:
        track->SelectMaterial(PickMaterial(track));
        track->DeleteSelected();
        break;
      case 2:
        if (CMaterial* m = PickMaterial(track)) track->DeleteAt(m->SPTime);
        break;
      case 3:
        if (CMaterial* m = PickMaterial(track)) {
          track->SelectMaterial(m);
          track->Split(m->SPTime + Pick(0, m->GetDisplayDuration()));
        }
        break;
      case 4:
      case 5:
        if (CMaterial* m = PickMaterial(track)) {
          track->SelectMaterial(m);
          int from = m->SPTime + Pick(-500, m->GetDisplayDuration() + 500);
          int to = from + Pick(1, 3000);
          // The tail cut has no undo: it counts among the edits without.
          if (!(from > m->SPTime && to >= m->SPTime + m->GetDisplayDuration())) track->CutRange(from, to);
        }
        break;
      case 6:
        if (CMaterial* m = PickMaterial(track)) MoveToAGap(track, m);
        break;
      case 7:
        DragAFile(track, true);
        break;
      case 8:
        DragAFile(track, false);
        break;
      case 9:
        list.ClearTrack(track->LayerNo);
        break;
      case 10:
        if (CMaterial* m = PickMaterial(track)) DragWithTheMouse(track, m);
        break;
    }
  }

  // A press on the block (an edge or its body), a few moves and the release, as the track
  // list hears them; blocks out of view are left alone.
  void DragWithTheMouse(CLayer* track, CMaterial* m) {
    CLayerRulerBar& ruler = list.GetRuler();
    const RECT& body = list.GetBody();
    const int left = std::max(ruler.XFromTime(m->SPTime), static_cast<int>(body.left));
    const int right = std::min(ruler.XFromTime(m->SPTime + m->GetDisplayDuration()), static_cast<int>(body.right) - 1);
    if (right <= left) return;
    const int y = (track->m_row.top + track->m_row.bottom) / 2;
    list.HandleLButtonDown(CPoint(Pick(left, right), y));
    for (int move = Pick(0, 3); move >= 0; --move) list.HandleMouseMove(CPoint(Pick(body.left, body.right), y));
    list.HandleLButtonUp(CPoint(Pick(body.left, body.right), y));
  }

  // A file dragged over the track, the preview following the pointer a few times; dropped
  // (one undo step) or taken away again (nothing changes).
  void DragAFile(CLayer* track, bool drop) {
    const int end = track->GetEndTime();
    const int length = Pick(1, 40) * 100;
    track->BackupMaterials();
    CMaterial* preview = track->LayerType == kLayerVideo ? track->CreateVideoPreview("/v/d.mp4", Pick(0, end), length, 320, 240)
                                                         : track->CreateAudioPreview("/a/d.mp3", Pick(0, end), length);
    if (!preview) return;
    for (int move = Pick(0, 3); move > 0; --move) {
      auto left = track->RestoreMaterials();
      ASSERT_EQ(left.size(), 1u);
      track->InsertPreview(Pick(0, end + 1000), std::move(left[0]));
    }
    if (drop) {
      track->CommitDrop(Pick(0, end + 1000), preview);
    } else {
      ASSERT_EQ(track->RestoreMaterials().size(), 1u);
    }
  }

  // A move as a drag ends it, to a place where the material fits.
  void MoveToAGap(CLayer* track, CMaterial* m) {
    const int length = m->GetDisplayDuration();
    int target = track->GetEndTime() + Pick(0, 2000);
    auto entries = track->GetEntries();
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
      int gapStart = entries[i].second->SPTime + entries[i].second->GetDisplayDuration();
      if (entries[i + 1].first - gapStart >= length && entries[i].second != m && entries[i + 1].second != m) {
        target = gapStart;
        break;
      }
    }
    auto before = m->Clone();
    auto held = track->DetachMaterial(m);
    ASSERT_NE(held, nullptr);
    held->SPTime = target;
    ASSERT_EQ(track->AttachMaterial(std::move(held)), nullptr);
    list.GetHistory().PushModify(track, m, std::move(before));
  }

  void EditWithoutUndo() {
    CLayer* track = Track(Pick(0, 2));
    switch (Pick(0, 3)) {
      case 0:
        track->Clear();
        break;
      case 1:
        track->ToggleSound();
        break;
      case 2:
        if (CMaterial* m = PickMaterial(track)) {
          track->SelectMaterial(m);
          track->CutRange(m->SPTime + 1 + Pick(0, std::max(0, m->GetDisplayDuration() - 2)),
                          m->SPTime + m->GetDisplayDuration() + 100);
        }
        break;
      case 3: {
        list.GetRuler().SetPlayPosition(Pick(0, track->GetEndTime()), TRUE);
        track->SetVolumeAtPlayPosition(Pick(0, 100));
        break;
      }
    }
  }

  void CheckTracks(const char* after) {
    SCOPED_TRACE(after);
    std::set<CMaterial*> seen;
    size_t onTracks = 0;
    for (int i = 0; i < 3; ++i) {
      auto entries = Track(i)->GetEntries();
      for (size_t k = 0; k < entries.size(); ++k) {
        ASSERT_EQ(entries[k].first, entries[k].second->SPTime);
        ASSERT_TRUE(seen.insert(entries[k].second).second);
        if (k + 1 < entries.size()) {
          ASSERT_LE(entries[k].first + entries[k].second->GetDisplayDuration(), entries[k + 1].first)
              << "track " << i << " at " << entries[k].first;
        }
      }
      onTracks += entries.size();
    }
    ASSERT_EQ(static_cast<size_t>(CMaterial::LiveCount()), onTracks + list.GetHistory().GetMaterialCount());
  }

  std::mt19937 m_random{20261214};
};

TEST_F(RandomEdits, TenThousandStepsKeepEveryMaterialInOnePlaceAndUndoExact) {
  EditHistory& history = list.GetHistory();
  // states[k]: the tracks when the history's index was base + k, as far as this run saw them.
  std::deque<std::string> states{TracksText()};
  size_t base = 0;
  int undos = 0, redos = 0, edits = 0;
  for (int step = 0; step < 10000; ++step) {
    const int what = Pick(0, 99);
    if (what < 50) {
      const size_t index = history.GetIndex();
      const size_t count = history.GetCount();
      UndoableEdit();
      ++edits;
      if (history.GetIndex() == index && history.GetCount() == count) {
        ASSERT_EQ(TracksText(), states[index - base]) << "an edit that recorded nothing changed the tracks";
      } else {
        states.resize(index - base + 1);
        if (history.GetIndex() == index) {  // full: the oldest step went
          if (base > 0) {
            --base;
          } else {
            states.pop_front();
          }
        }
        states.push_back(TracksText());
      }
    } else if (what < 75) {
      if (history.Undo()) {
        ++undos;
        const size_t index = history.GetIndex();
        if (index >= base) {
          ASSERT_EQ(TracksText(), states[index - base]) << "undo at step " << step;
        } else {
          base = index;
          states.push_front(TracksText());
        }
      }
    } else if (what < 95) {
      if (history.Redo()) {
        ++redos;
        const size_t index = history.GetIndex();
        if (index - base < states.size()) {
          ASSERT_EQ(TracksText(), states[index - base]) << "redo at step " << step;
        } else {
          states.push_back(TracksText());
        }
      }
    } else {
      EditWithoutUndo();
      states.assign(1, TracksText());
      base = history.GetIndex();
    }
    CheckTracks(("step " + std::to_string(step)).c_str());
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(undos, 1000);
  EXPECT_GT(redos, 500);
  EXPECT_GT(edits, 4000);
}

}  // namespace
