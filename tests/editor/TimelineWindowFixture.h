// The track-list window as the editor shows it: a child of a plain top-level window, with the
// shipped skin, at "100%" (10 pixels are 100 ms, so x = 150 + t / 10), and the panel's hooks
// answered by a table of material-panel items. Rows: video 40..88, transition 88..136,
// subtitle 136..184, dubbing 184..232, audio 232..280.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "editor/EditorSkin.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/editor/FakeEditorPage.h"
#include "tests/skin/MemoryCanvas.h"

class TimelineWindowFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }

  void SetUp() override { Open(129, 1150, 400); }

  void TearDown() override {
    Close();
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), m_windowsBefore);
  }

  void Open(int skinResource, int width, int height) {
    m_windowsBefore = platform::ui::testing::LiveWindowCount();
    ASSERT_TRUE(skin.LoadFromResource(AfxGetInstanceHandle(), skinResource));
    SetEditorSkin(&skin);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "timeline", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0));
    list = std::make_unique<CLayerListWnd>(&page);
    TimelineHooks hooks;
    hooks.findItem = [this](const std::string& path, TimelineItem& item) {
      auto it = items.find(path);
      if (it == items.end()) return false;
      item = it->second;
      return true;
    };
    hooks.showError = [this](const std::string& text) { errors.push_back(text); };
    hooks.confirm = [this](const std::string& text) {
      questions.push_back(text);
      return answerYes;
    };
    list->SetHooks(hooks);
    ASSERT_TRUE(list->Create(&frame, CRect(0, 0, width, height), 100));
    list->GetRuler().SetZoom(10);
    list->UpdateScrollRange();
    platform::ui::testing::ProcessMessages();
  }

  void Close() {
    list.reset();
    if (frame.m_hWnd) frame.DestroyWindow();
    SetEditorSkin(nullptr);
    platform::ui::testing::ProcessMessages();
  }

  CLayer* Track(int type) { return list->FindTrack(type, FALSE); }
  static int X(int ms) { return 150 + ms / 10; }
  static int RowMiddle(CLayer* track) { return (track->m_row.top + track->m_row.bottom) / 2; }

  // Places blocks exactly (no snapping or pushing), then empties the history.
  template <class M, class... Args>
  CMaterial* Put(CLayer* track, int start, Args&&... args) {
    auto m = std::make_unique<M>(list.get(), std::forward<Args>(args)...);
    CMaterial* raw = m.get();
    EXPECT_EQ(track->AddMaterial(start, std::move(m), FALSE), start);
    list->GetHistory().Clear();
    return raw;
  }
  CMaterial* Picture(CLayer* track, int start, int length) {
    return Put<CPicMaterial>(track, start, "/p/" + std::to_string(start) + ".png", length, 640, 480);
  }
  CMaterial* Audio(CLayer* track, int start, int length) {
    return Put<CAudioMaterial>(track, start, "/a/" + std::to_string(start) + ".mp3", length);
  }

  static std::vector<std::pair<int, int>> Blocks(CLayer* track) {
    std::vector<std::pair<int, int>> blocks;
    for (CMaterial* m : track->GetMaterials()) blocks.push_back({m->SPTime, m->GetDisplayDuration()});
    return blocks;
  }

  // A press, moves and a release at the row's middle, as the window hears them.
  void Drag(CLayer* track, int fromX, std::vector<int> toX) {
    const int y = RowMiddle(track);
    list->HandleLButtonDown(CPoint(fromX, y));
    for (int x : toX) list->HandleMouseMove(CPoint(x, y));
    list->HandleLButtonUp(CPoint(toX.empty() ? fromX : toX.back(), y));
  }

  // Project text without the places blocks were last drawn at, which painting changes.
  static std::string WithoutDrawnPlaces(const std::string& json) {
    std::string kept;
    size_t from = 0;
    while (from < json.size()) {
      size_t end = json.find('\n', from);
      if (end == std::string::npos) end = json.size() - 1;
      const std::string line = json.substr(from, end - from + 1);
      if (line.find("\"CurRec_") == std::string::npos) kept += line;
      from = end + 1;
    }
    return kept;
  }

  // Paints as the window would; the header buttons are hit where they were drawn last.
  testing_support::MemoryCanvas& Paint() {
    canvas = std::make_unique<testing_support::MemoryCanvas>(1150, 400, RGB(0, 0, 0));
    list->DrawAll(&canvas->Dc());
    return *canvas;
  }

  ZBSkinLoader skin;
  FakeEditorPage page;
  CWnd frame;
  std::unique_ptr<CLayerListWnd> list;
  std::map<std::string, TimelineItem> items;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  bool answerYes = true;
  size_t m_windowsBefore = 0;
  std::unique_ptr<testing_support::MemoryCanvas> canvas;
};
