// The skinned controls in the shipped skins, in both languages, saved as one picture each to
// look at: a tool bar in all its looks, the sliders, both scroll bars at three positions, a
// titled panel and two numeric edits (one empty with its hint, one with Chinese text). The tool bar's skin is a test skin over the shipped sheet's tool icons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/gdi/DC.h"
#include "skin/controls/CPJEdit.h"
#include "skin/controls/ZBPanel.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBScrollBar.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/controls/ZBToolBar.h"
#include "tests/skin/ShippedSkin.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

std::string ToolItem(const char* icon, int x, const char* extra = "") {
  const std::string name = icon;
  return "<anchor name=\"" + name + "\" rect=\"" + std::to_string(x) + ",8,32,32\" normal=\"[" + name + "]\" hover=\"[" +
         name + "_hot]\" down=\"[" + name + "_down]\" disable=\"[" + name + "_off]\" " + extra + "/>";
}

// A tool bar of the program's kind: a dark strip with a title and 32-pixel tool icons.
std::string ToolBarSkin() {
  return "<windowskin><skin name=\"test_tools\" class=\"ZBToolBar\"><image name=\"[skin]\"/>"
         "<background type=\"Color\"><color value=\"[bottom_istn_back]\"/></background>"
         "<title><align value=\"Left\"/><font name=\"[common_title]\"/><color value=\"[title_text_clr]\"/></title>"
         "<anchors align=\"Center\">" +
         ToolItem("ico_select", -280) + ToolItem("ico_pen", -240) + ToolItem("ico_line", -200, "style=\"Pushdown\"") +
         ToolItem("ico_rect", -160) + ToolItem("ico_eraser", -120) + ToolItem("ico_undo", -80) +
         ToolItem("ico_redo", -40) + "</anchors></skin></windowskin>";
}

std::unique_ptr<ZBSkinLoader> ShippedWithTestToolBar(int document) {
  std::string text = ShippedDocument(document);
  const std::size_t end = text.rfind("</zbskin>");
  EXPECT_NE(end, std::string::npos);
  if (end == std::string::npos) return nullptr;
  text.insert(end, ToolBarSkin());
  auto loader = std::make_unique<ZBSkinLoader>();
  EXPECT_TRUE(loader->LoadFromBuffer(text, document));
  return loader;
}

class Board : public CWnd {
 public:
  Board() { CreateEx(0, nullptr, "controls", WS_POPUP | WS_VISIBLE, CRect(0, 0, 660, 330), nullptr, 0); }
  BOOL OnEraseBkgnd(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, RGB(20, 20, 20));
    return TRUE;
  }
};

class ControlsPicture : public testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void TearDown() override {
    ui::MouseAway();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
};

TEST_P(ControlsPicture, AllLooks) {
  const int document = GetParam();
  const bool chinese = document == 129;
  auto loader = ShippedWithTestToolBar(document);
  ASSERT_TRUE(loader);
  {
    Board board;
    std::vector<std::unique_ptr<ZBToolBar>> bars;
    // Two bars: the first shows normal, hot, pressed, pushed and disabled items; the second
    // the same items all normal, with a title in the language of the skin.
    for (int row = 0; row < 2; ++row) {
      auto bar = std::make_unique<ZBToolBar>();
      ASSERT_TRUE(bar->LoadSkin(loader.get(), "test_tools"));
      const char* title = chinese ? (row == 0 ? "\xE5\xB7\xA5\xE5\x85\xB7\xE7\x9A\x84\xE6\xA0\xB7\xE5\xAD\x90"
                                              : "\xE7\x94\xBB\xE7\xAC\x94\xE5\xB7\xA5\xE5\x85\xB7")
                                  : (row == 0 ? "Every look" : "Pen tools");
      ASSERT_TRUE(bar->Create(nullptr, title, WS_CHILD | WS_VISIBLE, CRect(0, row * 50, 660, row * 50 + 48), &board,
                              100 + row));
      bars.push_back(std::move(bar));
    }
    ZBToolBar& looks = *bars[0];
    looks.SetHotItem(8);                                                 // hot
    looks.CheckItem(9);                                                  // pushed
    looks.SetItemState(10, nullptr, 0, _ZB_ANCHOR::kEnabled);            // disabled
    looks.AddRadioGroup(11, 13);
    looks.SelectInGroup(12);                                             // pushed in a group
    looks.Invalidate();

    ZBProgressBar slider(loader.get(), "slider");
    ASSERT_TRUE(slider.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 110, 290, 140), &board, 200));
    slider.SetRange(0, 100);
    slider.SetPos(40);
    slider.SetThumbPos(40);
    slider.ShowThumb(0);
    ZBProgressBar vertical(loader.get(), "slider_ver1");
    ASSERT_TRUE(vertical.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(300, 110, 330, 320), &board, 201));
    vertical.SetRange(0, 100);
    vertical.SetPos(70);
    vertical.SetThumbPos(70);
    vertical.ShowThumb(0);

    std::vector<std::unique_ptr<ZBScrollBar>> scrollBars;
    const int positions[] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
      for (const char* skin : {"edit_layer_scrollbarh", "edit_layer_scrollbarv"}) {
        auto bar = std::make_unique<ZBScrollBar>(loader.get(), skin);
        ASSERT_TRUE(bar->IsLoaded()) << skin;
        ASSERT_TRUE(bar->Create(board.m_hWnd, 300 + i));
        const int t = bar->GetThickness();
        if (bar->IsVertical()) {
          bar->MoveWindow(345 + i * (t + 10), 110, t, 210);
        } else {
          bar->MoveWindow(10, 160 + i * (t + 10), 280, t);
        }
        SCROLLINFO info;
        info.fMask = SIF_ALL;
        info.nMin = 0;
        info.nMax = 120;
        info.nPage = 20;
        info.nPos = positions[i];
        bar->SetScrollInfo(&info);
        scrollBars.push_back(std::move(bar));
      }
    }

    ZBPanel panel(loader.get());
    ASSERT_TRUE(panel.IsLoaded());
    const char* panelTitle = chinese ? "\xE5\x9B\xBE\xE5\xB1\x82" : "Layers";
    ASSERT_TRUE(panel.Create(nullptr, panelTitle, WS_CHILD | WS_VISIBLE, CRect(420, 110, 650, 320), &board, 400));

    CPJEdit::SetSkinLoader(loader.get());
    CPJEdit hinted(&board, "", chinese ? "\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5\xE8\xAF\xBE\xE7\xA8\x8B\xE5\x90\x8D"
                                          : "Type the lesson's name");
    ASSERT_TRUE(hinted.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 250, 290, 274), &board, 500));
    CPJEdit typed(&board, chinese ? "\xE4\xBA\x94\xE5\xB9\xB4\xE7\xBA\xA7\xE6\x95\xB0\xE5\xAD\xA6 Grade 5"
                                  : "Grade 5 maths \xE6\x95\xB0\xE5\xAD\xA6");
    ASSERT_TRUE(typed.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 284, 290, 308), &board, 501));

    ui::ProcessMessages();
    const auto png = TestOutputDir("skin") / (chinese ? "controls_zh.png" : "controls_en.png");
    EXPECT_TRUE(ui::SaveWindow(board.m_hWnd, png));
    // The hot, pushed and disabled items differ from the same items in the plain bar; the
    // plain item stays the same.
    auto differs = [&](int right) {
      int n = 0;
      for (int y = 8; y < 40; ++y) {
        for (int x = 660 - right; x < 660 - right + 32; ++x) {
          n += ui::ShownPixel(board.m_hWnd, x, y) != ui::ShownPixel(board.m_hWnd, x, y + 50);
        }
      }
      return n;
    };
    EXPECT_GT(differs(240), 0);
    EXPECT_GT(differs(200), 0);
    EXPECT_GT(differs(160), 0);
    EXPECT_EQ(differs(120), 0);
    // The empty edit shows its hint in grey on its own white: its ink is the grey and its blends
    // with white, never darker (how many pixels are the pure grey depends on the font's stems).
    int hint = 0, darker = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 280; ++x) {
        const COLORREF p = ui::SurfacePixel(hinted.m_hWnd, x, y);
        const int r = GetRValue(p);
        hint += r == GetGValue(p) && r == GetBValue(p) && r >= 195 && r < 250;
        darker += r < 195 || GetGValue(p) < 195 || GetBValue(p) < 195;
      }
    }
    EXPECT_GT(hint, 10);
    EXPECT_EQ(darker, 0);
    EXPECT_EQ(ui::SurfacePixel(typed.m_hWnd, 275, 21), RGB(255, 255, 255));
  }
  CPJEdit::SetSkinLoader(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, ControlsPicture, testing::Values(129, 330));

}  // namespace
