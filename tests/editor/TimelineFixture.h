// A track list with a recording editor page, at "100%" (10 pixels are 100 ms), and helpers to
// lay out and read a track.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/JsonFile.h"
#include "editor/timeline/LayerListWnd.h"
#include "tests/editor/FakeEditorPage.h"

class TimelineFixture : public testing::Test {
 protected:
  void SetUp() override {
    // Clearing a track asks first; here the answer is always yes.
    TimelineHooks hooks;
    hooks.confirm = [](const std::string&) { return true; };
    list.SetHooks(hooks);
    list.SetClientSize(1150, 400);
    list.GetRuler().SetZoom(10);
  }

  CLayer* Audio() { return list.FindTrack(kLayerAudio, FALSE); }
  CLayer* Video() { return list.FindTrack(kLayerVideo, FALSE); }

  // Audio blocks placed exactly (no snapping, no pushing), then an empty history.
  void Lay(CLayer* track, const std::vector<std::pair<int, int>>& blocks) {
    for (auto [start, length] : blocks) {
      track->AddMaterial(start, std::make_unique<CAudioMaterial>(&list, "/a/" + std::to_string(start) + ".mp3", length),
                         FALSE);
    }
    list.GetHistory().Clear();
  }

  // start → display length of every block.
  static std::vector<std::pair<int, int>> BlocksOf(CLayer* track) {
    std::vector<std::pair<int, int>> blocks;
    for (CMaterial* m : track->GetMaterials()) blocks.push_back({m->SPTime, m->GetDisplayDuration()});
    return blocks;
  }

  std::string TracksText() {
    Json::Value all(Json::arrayValue);
    for (CLayer* track : list.GetTracks()) {
      Json::Value object;
      track->WriteJson(object);
      all.append(object);
    }
    return JsonToText(all);
  }

  FakeEditorPage page;
  CLayerListWnd list{&page};
};
