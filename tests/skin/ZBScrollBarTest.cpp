// The skinned scroll bar: reading its skin, where the thumb lies, what arrows, track and
// thumb drags send to the parent, the repeat of held arrows, and long ranges.
#include "skin/controls/ZBScrollBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/TestSkin.h"

namespace {

namespace ui = platform::ui::testing;
using namespace testing_support;

std::string Buttons(const char* first, const char* second) {
  return std::string("<Button Name=\"") + first + "\" Normal=\"" + kSpriteNormal + "\" Hover=\"" + kSpriteHover +
         "\" Down=\"" + kSpriteDown + "\" Disable=\"" + kSpriteDisable + "\"/>" + "<Button Name=\"" + second +
         "\" Normal=\"" + kSpriteNormal + "\" Disable=\"" + kSpriteDisable + "\"/>";
}

std::string ThumbParts(const char* head, const char* tail) {
  return std::string("<Thumb><Part Name=\"") + head + "\" Rect=\"" + kTopLeft + "\"/><Part Name=\"" + tail +
         "\" Rect=\"" + kTopRight + "\"/><Part Name=\"Middle\" Rect=\"" + kMiddle +
         "\"/><Part Name=\"MiddleDown\" Rect=\"" + kTopDown + "\"/></Thumb>";
}

std::string BarSkin(const char* name, const std::string& attributes, const std::string& inside) {
  return std::string("<Skin Name=\"") + name + "\" Class=\"ZBScrollBar\" " + attributes +
         "><Image Name=\"[sheet]\"/><BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>" + inside +
         "</Skin>";
}

std::string Skins() {
  return "<WindowSkin>" + BarSkin("h", "Style=\"Horz\" Height=\"16\"", Buttons("Left", "Right") + ThumbParts("Left", "Right")) +
         BarSkin("v", "Style=\"vert\"", Buttons("Top", "Bottom") + ThumbParts("Top", "Bottom")) +
         BarSkin("typo", "Style=\"Horz\" Height=\"16\"", Buttons("Left", "Right") + ThumbParts("Left", "Rigth")) +
         "</WindowSkin>";
}

struct Sent {
  UINT message;
  UINT code;
  int position;  // the high word as the parent reads it
  bool operator==(const Sent&) const = default;
};

class Owner : public CWnd {
 public:
  Owner() { CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 500, 400), nullptr, 0); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
      EXPECT_EQ(reinterpret_cast<HWND>(lParam), bar);
      sent.push_back({message, LOWORD(wParam), HIWORD(wParam)});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Sent> sent;
  HWND bar = nullptr;
  int Count(UINT code) const {
    int n = 0;
    for (const Sent& s : sent) n += s.code == code;
    return n;
  }
};

class ScrollBar : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void SetUp() override { m_loader = LoadTestSkin(Skins()); }
  void TearDown() override {
    m_bar.reset();
    m_owner.reset();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  // A horizontal bar 216 x 16: 16-pixel arrows leave a track from 16 to 200. A vertical one
  // is the same on its side.
  ZBScrollBar& Make(const char* skin, int nMin, int nMax, UINT nPage, int nPos) {
    m_owner = std::make_unique<Owner>();
    m_bar = std::make_unique<ZBScrollBar>(m_loader.get(), skin);
    EXPECT_TRUE(m_bar->IsLoaded());
    EXPECT_TRUE(m_bar->Create(m_owner->m_hWnd, 1002));
    m_owner->bar = m_bar->m_hWnd;
    if (m_bar->IsVertical()) {
      m_bar->MoveWindow(0, 0, 16, 216);
    } else {
      m_bar->MoveWindow(0, 0, 216, 16);
    }
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = nMin;
    info.nMax = nMax;
    info.nPage = nPage;
    info.nPos = nPos;
    EXPECT_TRUE(m_bar->SetScrollInfo(&info));
    ui::ProcessMessages();
    return *m_bar;
  }
  POINT At(int along, int across = 8) {
    return m_bar->IsVertical() ? ui::ScreenPoint(m_bar->m_hWnd, across, along) : ui::ScreenPoint(m_bar->m_hWnd, along, across);
  }

  std::unique_ptr<ZBSkinLoader> m_loader;
  std::unique_ptr<Owner> m_owner;
  std::unique_ptr<ZBScrollBar> m_bar;
};

TEST_F(ScrollBar, ReadsItsSkin) {
  struct Case {
    const char* name;
    std::string attributes;
    std::string inside;
    bool loads;
    int thickness;
  };
  const std::string parts = ThumbParts("Left", "Right");
  const std::vector<Case> cases = {
      {"horizontal", "Style=\"HORZ\" Height=\"14\"", parts, true, 14},
      {"no thickness: the system's", "Style=\"Horz\"", parts, true, GetSystemMetrics(SM_CYHSCROLL)},
      {"another style", "Style=\"Diagonal\"", parts, false, 0},
      {"neither buttons nor thumb", "Style=\"Horz\"", "", false, 0},
      {"a button without Normal", "Style=\"Horz\"", "<Button Name=\"Left\"/>", false, 0},
      {"a look that cannot be read", "Style=\"Horz\"", "<Button Name=\"Left\" Normal=\"1,1,2,2\" Down=\"[none]\"/>", false, 0},
      {"a button of another name", "Style=\"Horz\"", "<Button Name=\"Middle\" Normal=\"1,1,2,2\"/>", true, 17},
      {"a part without a name", "Style=\"Horz\"", "<Thumb><Part Rect=\"1,1,2,2\"/></Thumb>", false, 0},
      {"a part named twice", "Style=\"Horz\"",
       "<Thumb><Part Name=\"Left\" Rect=\"1,1,2,2\"/><Part Name=\"Left\" Rect=\"1,1,2,2\"/></Thumb>", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loader = LoadTestSkin("<WindowSkin>" + BarSkin("x", c.attributes, c.inside) + "</WindowSkin>");
    ZBScrollBar bar(loader.get(), "x");
    EXPECT_EQ(bar.IsLoaded() != FALSE, c.loads);
    if (c.loads) {
      EXPECT_EQ(bar.GetThickness(), c.thickness);
    }
  }
}

TEST_F(ScrollBar, TheThumbShowsWhereThePositionIs) {
  struct Case {
    const char* name;
    const char* skin;
    int nMin, nMax;
    UINT nPage;
    int nPos;
    int start, length;  // along the bar; 0 length: no thumb
  };
  const Case cases[] = {
      {"at the start", "h", 0, 184, 46, 0, 16, 46},
      {"half way", "h", 0, 184, 46, 69, 85, 46},
      {"a range from 10 starts at the track's start", "h", 10, 194, 46, 10, 16, 46},
      {"vertical", "v", 0, 368, 92, 138, 85, 46},
      {"nothing to scroll", "h", 0, 100, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZBScrollBar& bar = Make(c.skin, c.nMin, c.nMax, c.nPage, c.nPos);
    const CRect thumb(bar.GetThumbRect());
    if (c.length == 0) {
      EXPECT_TRUE(thumb.IsRectEmpty());
      EXPECT_FALSE(bar.GetState() & ZBScrollBarSkin::kScrollable);
      EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 8, 8), kGrey);  // the arrows' Disable look
      continue;
    }
    EXPECT_EQ(bar.IsVertical() ? thumb.top : thumb.left, c.start);
    EXPECT_EQ(bar.IsVertical() ? thumb.Height() : thumb.Width(), c.length);
    EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 8, 8), kGreen);
    const POINT head = bar.IsVertical() ? POINT{7, c.start + 1} : POINT{c.start + 1, 7};
    EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, head.x, head.y), kRed);
  }
}

TEST_F(ScrollBar, OnlyAThumbPartOfTheRightNameEndsTheThumb) {
  struct Case {
    const char* name;
    const char* skin;
    bool endPiece;
  };
  const Case cases[] = {{"Right", "h", true}, {"Rigth, as a shipped skin spells it", "typo", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZBScrollBar& bar = Make(c.skin, 0, 184, 46, 0);  // thumb from 16 to 62
    EXPECT_EQ(ui::SurfacePixel(bar.m_hWnd, 60, 7) == kGreen, c.endPiece);
  }
}

TEST_F(ScrollBar, ClicksAndDragsTellTheParent) {
  struct Step {
    enum Kind { Down, Move, Up } kind;
    int along;
  };
  struct Case {
    const char* name;
    int nPos;
    std::vector<Step> steps;
    std::vector<Sent> want;
  };
  constexpr UINT H = WM_HSCROLL;
  const std::vector<Case> cases = {
      {"track before the thumb", 92, {{Step::Down, 50}, {Step::Up, 50}}, {{H, SB_PAGEUP, 0}}},
      {"track after the thumb", 0, {{Step::Down, 150}, {Step::Up, 150}}, {{H, SB_PAGEDOWN, 0}}},
      {"a press on the thumb without a move", 0, {{Step::Down, 30}, {Step::Up, 30}}, {{H, SB_ENDSCROLL, 0}}},
      {"a drag", 0, {{Step::Down, 30}, {Step::Move, 40}, {Step::Up, 50}},
       {{H, SB_THUMBTRACK, 10}, {H, SB_THUMBPOSITION, 20}, {H, SB_ENDSCROLL, 0}}},
      {"a drag past the end stops at nMax - nPage", 0, {{Step::Down, 30}, {Step::Move, 330}, {Step::Up, 400}},
       {{H, SB_THUMBTRACK, 138}, {H, SB_THUMBPOSITION, 138}, {H, SB_ENDSCROLL, 0}}},
      {"a drag before the start stops at nMin", 92, {{Step::Down, 120}, {Step::Up, -300}},
       {{H, SB_THUMBPOSITION, 0}, {H, SB_ENDSCROLL, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZBScrollBar& bar = Make("h", 0, 184, 46, c.nPos);
    for (const Step& s : c.steps) {
      if (s.kind == Step::Down) ui::MouseDown(At(s.along));
      if (s.kind == Step::Move) ui::MouseMove(At(s.along));
      if (s.kind == Step::Up) ui::MouseUp(At(s.along));
      ui::ProcessMessages();
    }
    EXPECT_EQ(m_owner->sent, c.want);
    if (c.want.size() > 1) {
      const CRect thumb(bar.GetThumbRect());
      EXPECT_GE(thumb.left, 16);
      EXPECT_LE(thumb.right, 200);
    }
  }
}

TEST_F(ScrollBar, AHeldArrowRepeatsUntilReleasedAnywhere) {
  struct Case {
    const char* name;
    int along;
    UINT code;
    bool releaseByCapture;
  };
  const Case cases[] = {
      {"first arrow, released far away", 8, SB_LINEUP, false},
      {"second arrow, capture taken away", 208, SB_LINEDOWN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing to scroll: the arrows still send their lines.
    Make("h", 0, 100, 100, 0);
    ui::MouseDown(At(c.along));
    ui::ProcessMessages();
    EXPECT_EQ(m_owner->Count(c.code), 1);  // at once
    ASSERT_TRUE(ui::WaitFor([&] { return m_owner->Count(c.code) >= 3; }));
    if (c.releaseByCapture) {
      m_owner->SetCapture();
      ui::ProcessMessages();
      ::ReleaseCapture();
    } else {
      ui::MouseUp(ui::ScreenPoint(m_owner->m_hWnd, 390, 290));
    }
    ui::ProcessMessages();
    const int stopped = m_owner->Count(c.code);
    ui::RunFor(150);
    EXPECT_EQ(m_owner->Count(c.code), stopped);
    ui::MouseUp(At(c.along));
  }
}

TEST_F(ScrollBar, PositionsAndLongRanges) {
  ZBScrollBar& bar = Make("h", 0, 100, 10, 40);
  EXPECT_EQ(bar.SetScrollPos(101), 0);
  EXPECT_EQ(bar.GetInfo().nPos, 40);
  EXPECT_EQ(bar.SetScrollPos(-1), 0);
  EXPECT_EQ(bar.SetScrollPos(60), 40);
  SCROLLINFO wrong;
  wrong.cbSize = 12;
  EXPECT_FALSE(bar.SetScrollInfo(&wrong));
  EXPECT_FALSE(bar.SetScrollInfo(nullptr));

  // Past 65535 only the low 16 bits reach the parent in the message; the bar tells the rest.
  ZBScrollBar& wide = Make("h", 0, 70000, 1000, 0);
  ui::MouseDown(At(17));
  ui::MouseMove(At(400));
  ui::ProcessMessages();
  SCROLLINFO info;
  info.fMask = SIF_TRACKPOS | SIF_RANGE;
  ASSERT_TRUE(wide.GetScrollInfo(&info));
  EXPECT_EQ(info.nTrackPos, 69000);
  EXPECT_EQ(info.nMax, 70000);
  ASSERT_FALSE(m_owner->sent.empty());
  EXPECT_EQ(m_owner->sent.back().position, 69000 & 0xFFFF);
  ui::MouseUp(At(400));
  ui::ProcessMessages();
}

}  // namespace
