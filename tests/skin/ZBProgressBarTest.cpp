// The skinned progress bar and slider: reading its skin, range and positions, the values
// that clicks, drags and hovering report, and what it draws.
#include "skin/controls/ZBProgressBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/TestSkin.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

constexpr int kBarId = 42;

std::string Progress(const std::string& attributes, const std::string& inside = {}) {
  return "<Progress " + attributes + ">" +
         "<Background Type=\"Color\"><Color Value=\"0,0,255\"/></Background>"
         "<Foreground Type=\"Color\"><Color Value=\"255,0,0\"/></Foreground>" +
         inside + "</Progress>";
}

std::string Thumb(const char* name) {
  return std::string("<Thumb Name=\"") + name + "\" Normal=\"" + kSpriteNormal + "\" Hover=\"" + kSpriteHover + "\"/>";
}

std::string BarSkin(const char* name, const std::string& progresses, const std::string& extra = {}) {
  return std::string("<Skin Name=\"") + name + "\" Class=\"ZBProgressBar\"><Image Name=\"[sheet]\"/>"
         "<BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
         "<Title><Font Name=\"[f12]\"/><Color Value=\"255,255,255\"/></Title>"
         "<Progresses>" + progresses + "</Progresses>" + extra + "</Skin>";
}

std::string Skins() {
  const std::string thumbs = "<Thumbs>" + Thumb("t") + "</Thumbs>";
  return "<WindowSkin>" +
         BarSkin("h", Progress("Name=\"p\" Style=\"horz ShowPercent\" TextFont=\"[f12]\" TextClr=\"255,255,255\"", thumbs),
                 std::string("<Spot Normal=\"") + kSpriteDisable + "\" Active=\"" + kSpriteDown + "\"/><Tip Frame=\"tip\"/>") +
         BarSkin("v", Progress("Name=\"p\" Style=\"vert\"", thumbs)) +
         "<Skin Name=\"tip\" Class=\"ZBPanel\"><BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround></Skin>"
         "</WindowSkin>";
}

struct Note {
  UINT code;
  int pos;
  void* item;
};

class Owner : public CWnd {
 public:
  Owner() { CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      const auto* n = reinterpret_cast<const ZBProgressNotify*>(lParam);
      EXPECT_EQ(wParam, static_cast<WPARAM>(kBarId));
      notes.push_back({n->hdr.code, n->pos, n->item});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Note> notes;
};

// Records the texts drawn inside the bars.
class Probe : public ZBProgressBar {
 public:
  using ZBProgressBar::ZBProgressBar;
  BOOL DrawSkinText(CDC* dc, const std::string& text, const RECT* rect, HFONT font, COLORREF color, int hAlign,
                    int vAlign, BOOL prefix) override {
    texts.push_back(text);
    return ZBProgressBar::DrawSkinText(dc, text, rect, font, color, hAlign, vAlign, prefix);
  }
  std::vector<std::string> texts;
};

class ProgressBar : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override { m_loader = LoadTestSkin(Skins()); }
  void TearDown() override {
    m_bar.reset();
    m_owner.reset();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  // A horizontal bar's fill runs from x 7 to 207 at y 5..25; a vertical one's from y 207 up
  // to 7 at x 5..25: 200 pixels for 0..100 either way.
  Probe& Make(const char* skin, int range = 100) {
    m_owner = std::make_unique<Owner>();
    m_bar = std::make_unique<Probe>(m_loader.get(), skin);
    EXPECT_TRUE(m_bar->IsLoaded());
    const bool vertical = std::string(skin) == "v";
    EXPECT_TRUE(m_bar->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, vertical ? CRect(0, 0, 30, 214) : CRect(0, 0, 214, 30),
                              m_owner.get(), kBarId));
    if (range >= 0) m_bar->SetRange(0, range);
    m_bar->SetThumbPos(50);
    m_bar->ShowThumb(0);
    ui::ProcessMessages();
    return *m_bar;
  }
  POINT At(int x, int y) { return ui::ScreenPoint(m_bar->m_hWnd, x, y); }

  std::unique_ptr<ZBSkinLoader> m_loader;
  std::unique_ptr<Owner> m_owner;
  std::unique_ptr<Probe> m_bar;
};

TEST_F(ProgressBar, ReadsItsSkin) {
  struct Case {
    const char* name;
    std::string progresses;
    std::string extra;
    bool loads;
  };
  const std::string ok = Progress("Name=\"a\"");
  const std::vector<Case> cases = {
      {"one progress", ok, "", true},
      {"two of one name", ok + ok, "", false},
      {"a progress without a name", Progress(""), "", false},
      {"a thumb without Normal", Progress("Name=\"a\"", "<Thumbs><Thumb Name=\"t\"/></Thumbs>"), "", false},
      {"two thumbs of one name", Progress("Name=\"a\"", "<Thumbs>" + Thumb("t") + Thumb("t") + "</Thumbs>"), "", false},
      {"a font that is not in the table", Progress("Name=\"a\" TextFont=\"[none]\""), "", false},
      {"a font written out means the title's", Progress("Name=\"a\" TextFont=\"Arial\""), "", true},
      {"a colour that is not in the table", Progress("Name=\"a\" TextClr=\"[none]\""), "", false},
      {"a spot without Normal", ok, "<Spot Active=\"1,1,2,2\"/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loader = LoadTestSkin("<WindowSkin>" + BarSkin("x", c.progresses, c.extra) + "</WindowSkin>");
    ZBProgressBar bar(loader.get(), "x");
    EXPECT_EQ(bar.IsLoaded() != FALSE, c.loads);
    EXPECT_EQ(bar.Progresses().empty(), !c.loads);
  }

  auto loader = LoadTestSkin("<WindowSkin>" +
                             BarSkin("x", Progress("Name=\"a\" Style=\"Vert\" State=\"invisible showtitle ShowTip\" "
                                                   "Title=\"" + std::string(100, 'z') + "\"",
                                                   "<Thumbs>" + Thumb("t") + "</Thumbs>")) +
                             "</WindowSkin>");
  ZBProgressBar bar(loader.get(), "x");
  const _ZB_PROGRESS* p = bar.FindProgress(nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->orientation, _ZB_PROGRESS::kVertical);
  EXPECT_EQ(p->flags, _ZB_PROGRESS::kEnabled | _ZB_PROGRESS::kShowTitle | _ZB_PROGRESS::kShowText | _ZB_PROGRESS::kShowNumber);
  EXPECT_EQ(p->title.size(), 79u);
  EXPECT_EQ(p->minimum, -1);
  const _ZB_THUMB* t = ZBProgressBarSkin::FindThumb(p, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->flags, _ZB_THUMB::kEnabled);
  EXPECT_EQ(CRect(t->down), CRect(t->hover));
  EXPECT_EQ(CRect(t->disable), CRect(t->normal));
}

TEST_F(ProgressBar, RangeAndPositions) {
  Probe& bar = Make("h", -1);
  const _ZB_PROGRESS* p = bar.FindProgress("p");
  EXPECT_EQ(p->minimum, -1);
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 100, 15), RGB(10, 20, 30));  // nothing of the progress before a range
  bar.SetRange(55, 100);
  EXPECT_EQ(p->minimum, 0);
  EXPECT_EQ(p->maximum, 100);

  struct Case {
    const char* name;
    int position;
    int want;
  };
  const Case cases[] = {
      {"first position: the previous was unset", 10, -1},
      {"above the range: the maximum is kept", 150, 10},
      {"the same again", 150, -1},
      {"below the range", -20, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bar.SetPos(c.position), c.want);
  }
  EXPECT_EQ(bar.GetPos(), 0);

  EXPECT_EQ(bar.SetThumbPos(500), -1);  // held at -1 while the range was -1..-1
  EXPECT_EQ(ZBProgressBarSkin::FindThumb(p, "t")->position, 100);
  EXPECT_EQ(bar.SetThumbPos(100), -1);
  EXPECT_EQ(bar.SetThumbPos(3, "none"), -1);
  EXPECT_EQ(bar.SetThumbPos(3, nullptr, "none"), -1);
  EXPECT_TRUE(bar.ShowThumb(0));  // shown already
}

TEST_F(ProgressBar, AHiddenThumbIsPlacedButNotDrawn) {
  Probe& bar = Make("h");
  _ZB_THUMB* thumb = ZBProgressBarSkin::FindThumb(bar.FindProgress(nullptr), nullptr);
  bar.SetThumbFlags(thumb, 0, _ZB_THUMB::kVisible);
  bar.SetThumbPos(20);
  ui::ProcessMessages();
  EXPECT_NE(ui::SurfacePixel(bar.m_hWnd, 47, 15), kGreen);
  EXPECT_FALSE(bar.ShowThumb(0));
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 47, 15), kGreen);  // centred on 7 + 20 x 2
}

TEST_F(ProgressBar, FillsAndPercentage) {
  Probe& bar = Make("h", 200);
  bar.SetPos(0);
  bar.SetThumbFlags(ZBProgressBarSkin::FindThumb(bar.FindProgress(nullptr), nullptr), 0, _ZB_THUMB::kVisible);
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 8, 6), RGB(0, 0, 255));  // at the minimum: no foreground
  bar.texts.clear();
  bar.SetPos(33);
  ui::ProcessMessages();
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 8, 6), RGB(255, 0, 0));
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 40, 6), RGB(0, 0, 255));  // 33 of 200 is 33 px
  EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 3, 6), RGB(10, 20, 30));
  ASSERT_FALSE(bar.texts.empty());
  EXPECT_EQ(bar.texts.back(), "16%");
}

TEST_F(ProgressBar, ClicksAndDragsReportValues) {
  struct Step {
    enum Kind { Down, Move, Up } kind;
    POINT at;
  };
  struct Case {
    const char* name;
    const char* skin;
    int range;
    std::vector<Step> steps;
    std::vector<std::pair<UINT, int>> want;
  };
  const std::vector<Case> cases = {
      {"a click 51 px in rounds 25.5 up", "h", 100, {{Step::Down, {58, 15}}, {Step::Up, {58, 15}}}, {{3, 26}}},
      {"vertical bars grow upwards", "v", 100, {{Step::Down, {15, 156}}, {Step::Up, {15, 156}}}, {{3, 26}}},
      {"a thumb dragged and released past the end", "h", 100,
       {{Step::Down, {107, 15}}, {Step::Move, {127, 15}}, {Step::Move, {230, 15}}, {Step::Up, {237, 15}}},
       {{4, 50}, {5, 60}, {6, 100}}},
      {"released 30 px above a vertical bar", "v", 100, {{Step::Down, {15, 107}}, {Step::Up, {15, -23}}}, {{4, 50}, {6, 100}}},
      {"released below a vertical bar", "v", 100, {{Step::Down, {15, 107}}, {Step::Up, {15, 240}}}, {{4, 50}, {6, 0}}},
      {"a spot", "h", 100, {{Step::Down, {167, 15}}, {Step::Up, {167, 15}}}, {{7, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe& bar = Make(c.skin, c.range);
    _ZB_PROGRESS* progress = bar.FindProgress(nullptr);
    progress->spots[1] = _ZB_SPOT{80, _ZB_SPOT::kVisible | _ZB_SPOT::kEnabled, RECT{}};
    bar.Invalidate();
    ui::ProcessMessages();
    for (const Step& s : c.steps) {
      const POINT p = At(s.at.x, s.at.y);
      if (s.kind == Step::Down) ui::MouseDown(p);
      if (s.kind == Step::Move) ui::MouseMove(p);
      if (s.kind == Step::Up) ui::MouseUp(p);
      ui::ProcessMessages();
    }
    std::vector<std::pair<UINT, int>> got;
    for (const Note& n : m_owner->notes) {
      if (n.code != ZBProgressNotify::kLeave) got.emplace_back(n.code, n.pos);
    }
    EXPECT_EQ(got, c.want);
    ui::MouseAway();
    ui::ProcessMessages();
  }
}

TEST_F(ProgressBar, AnEmptyRangeReportsTheMinimum) {
  Probe& bar = Make("h");
  bar.SetRange(0, 0);
  ui::Click(At(58, 15));
  ui::ProcessMessages();
  ASSERT_FALSE(m_owner->notes.empty());
  EXPECT_EQ(m_owner->notes.back().code, static_cast<UINT>(ZBProgressNotify::kClick));
  EXPECT_EQ(m_owner->notes.back().pos, 0);
}

TEST_F(ProgressBar, HoverFillsTheTipAndLeavingEndsIt) {
  Probe& bar = Make("h");
  ASSERT_NE(bar.GetTip().m_hWnd, nullptr);
  EXPECT_EQ(bar.GetTip().GetClassName(), "ZBPanel");
  ui::MouseMove(At(57, 15));
  ASSERT_TRUE(ui::WaitFor([&] { return !m_owner->notes.empty(); }));
  EXPECT_EQ(m_owner->notes[0].code, static_cast<UINT>(ZBProgressNotify::kHover));
  EXPECT_EQ(m_owner->notes[0].pos, 25);
  EXPECT_EQ(m_owner->notes[0].item, bar.FindProgress(nullptr));
  EXPECT_EQ(bar.GetTip().m_position, 25);
  EXPECT_EQ(bar.GetTip().m_point.x, 57);
  ui::MouseAway();
  ui::ProcessMessages();
  EXPECT_EQ(m_owner->notes.back().code, static_cast<UINT>(ZBProgressNotify::kLeave));
  EXPECT_EQ(m_owner->notes.back().pos, -1);

  Probe& vertical = Make("v");
  EXPECT_EQ(vertical.GetTip().m_hWnd, nullptr);  // no tip named by the skin
}

}  // namespace
