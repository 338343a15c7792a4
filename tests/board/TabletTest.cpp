// The pen tablet on a canvas, with the simulated tablet played through a FIFO: pressure
// strokes, repeated samples, pen up and down, the tablet's keys in both bindings, the tool
// leaving the tablet, removal and arrival, and a tablet without ranges.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/DrawObj.h"
#include "board/HandBoardYouJi.h"
#include "tests/board/BoardFixture.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;

constexpr UINT kKeyCommand = 0x2AA2;

// The main frame as far as the tablet's keys go.
class KeyWindow : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> commands;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message == kKeyCommand) commands.emplace_back(wParam, lParam);
    return CWnd::OnWndMsg(message, wParam, lParam, result);
  }
};

class TabletTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    m_fifo = testing_support::MakeTempDir("tablet") / "pen";
    ASSERT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
    setenv("VELMAR_FAKE_TABLET", ("28BD:0905=" + m_fifo.string()).c_str(), 1);
    ASSERT_TRUE(m_keys.CreateEx(0, nullptr, "keys", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    m_pane = MakeView(Role::Pane, CRect(0, 0, 400, 300));
    m_tool.kind = DRAWKIND_HANDBOARD;
    m_tool.settings = &m_settings;
    m_pane->ShowView(SW_SHOW);
    Canvas().SetTool(&m_tool, TRUE);
    ASSERT_EQ(Canvas().m_toolKind, DRAWKIND_HANDBOARD);
    ui::ProcessMessages();
  }

  void TearDown() override {
    SetHandBoard(nullptr);
    m_board.reset();
    m_keys.DestroyWindow();
    unsetenv("VELMAR_FAKE_TABLET");
    BoardTest::TearDown();
  }

  template <typename Binding>
  CHandBoardBinding& OpenBinding() {
    m_board = std::make_unique<Binding>();
    m_board->SetKeyWindow(m_keys.m_hWnd);
    EXPECT_TRUE(m_board->Open());
    SetHandBoard(m_board.get());
    m_script.open(m_fifo);
    return *m_board;
  }

  CDrawWnd& Canvas() { return m_pane->GetCanvas(); }
  void Play(const std::string& lines) {
    m_script << lines << std::flush;
  }
  // A press with the tablet tool arms the canvas and points the tablet at it.
  void Press() { Canvas().OnLButtonDown(0, CPoint(5, 5)); }
  // The script ends with a marker key, so waiting for it waits for everything before it.
  // Plays the lines and a marker key after them, and waits for the marker's command: the
  // lines' own commands may come first, so only the marker says they have all come.
  void PlayAndSettle(const std::string& lines) {
    const std::size_t before = m_keys.commands.size();
    const std::pair<WPARAM, LPARAM> marker{1, 1009};
    Play(lines + "key 9 down\n");
    ASSERT_TRUE(ui::WaitFor([&] {
      return m_keys.commands.size() > before && m_keys.commands.back() == marker;
    }));
    m_keys.commands.pop_back();
    ui::ProcessMessages();
  }

  std::filesystem::path m_fifo;
  std::ofstream m_script;
  KeyWindow m_keys;
  CLumbrixWnd* m_pane = nullptr;
  tagDrawTool m_tool;
  tagDrawSettings m_settings;
  std::unique_ptr<CHandBoardBinding> m_board;
};

TEST_F(TabletTest, PressureStrokesBecomeTabletObjects) {
  OpenBinding<YouJi::CHandBoardYouJi>();
  PlayAndSettle("range 4000 3000 1000\n");
  EXPECT_EQ(m_board->Mode(), 3) << "the pen is a pointer until a canvas takes it";
  Press();
  EXPECT_EQ(m_board->Mode(), 2);
  PlayAndSettle(
      "pen 1000 1000 500\n"   // pen down: a new stroke, no point yet
      "pen 2000 1500 600\n"
      "pen 2000 1500 600\n"   // the same spot again adds nothing
      "pen 3000 2000 800\n"
      "pen 3000 2000 0\n"     // pen up
      "pen 1000 2500 400\n"   // down again: a second stroke
      "pen 1200 2500 1000\n"
      "pen 1200 2500 0\n");
  ASSERT_EQ(Canvas().m_objects.size(), 2u);
  CDrawObj* first = Canvas().m_objects[0];
  EXPECT_EQ(first->m_kind, DRAWKIND_HANDBOARD);
  ASSERT_EQ(first->GetHandBoardPointCount(), 2);
  EXPECT_FLOAT_EQ(first->GetHandBoardPointAt(0).pressure, 6.0f);
  EXPECT_FLOAT_EQ(first->GetHandBoardPointAt(1).pressure, 8.0f);
  // The tablet covers the screen and the screen is shrunk onto the canvas: half the tablet's
  // width is half the canvas's.
  const std::vector<CDrawObj::HandPoint> points = first->GetHandBoardPoints();
  EXPECT_NEAR(points[0].x, 200, 2);
  EXPECT_NEAR(points[0].y, 150, 2);
  EXPECT_NEAR(points[1].x, 300, 2);
  CDrawObj* second = Canvas().m_objects[1];
  ASSERT_EQ(second->GetHandBoardPointCount(), 1);
  EXPECT_FLOAT_EQ(second->GetHandBoardPointAt(0).pressure, 10.0f);
  EXPECT_TRUE(Canvas().m_selection.empty()) << "a pen-up lets go of the stroke";
}

TEST_F(TabletTest, AStrokeRepaintsOnlyWhereItBeginsAndShowsAsItsRepaintDrawsIt) {
  // A full repaint of a busy canvas takes longer than many samples' time: neither the pen
  // going down nor it lifting may ask for one.
  OpenBinding<YouJi::CHandBoardYouJi>();
  PlayAndSettle("range 4000 3000 1000\n");
  Press();
  ui::ProcessMessages();
  CDrawWnd& canvas = Canvas();
  // One sample as the binding posts it, handled at once.
  auto sample = [&](int x, int y, int pressure) {
    canvas.OnHandBoardData(kHandBoardSampleTag, reinterpret_cast<LPARAM>(new HandBoardSample{x, y, pressure, 0}));
  };
  CRect update;
  sample(1000, 1000, 500);
  canvas.GetUpdateRect(&update);
  EXPECT_LT(update.Width(), 200) << "the pen going down repaints around the new stroke only";
  EXPECT_LT(update.Height(), 200);
  ui::ProcessMessages();
  for (int i = 1; i <= 10; ++i) sample(1000 + 200 * i, 1000 + 100 * i, 600);
  ui::ProcessMessages();
  sample(3000, 2000, 0);
  EXPECT_FALSE(canvas.GetUpdateRect(&update)) << "lifting the pen repaints nothing";
  EXPECT_TRUE(canvas.m_selection.empty());

  // What the segments left on the window is what the stroke's own drawing gives.
  CRect client;
  canvas.GetClientRect(&client);
  std::vector<COLORREF> drawn;
  for (int y = 0; y < client.Height(); ++y) {
    for (int x = 0; x < client.Width(); ++x) drawn.push_back(ui::SurfacePixel(canvas.m_hWnd, x, y));
  }
  canvas.Invalidate(FALSE);
  canvas.UpdateWindow();
  ui::ProcessMessages();
  int differing = 0, ink = 0;
  for (int y = 0; y < client.Height(); ++y) {
    for (int x = 0; x < client.Width(); ++x) {
      const COLORREF now = ui::SurfacePixel(canvas.m_hWnd, x, y);
      differing += now != drawn[static_cast<std::size_t>(y * client.Width() + x)];
      ink += now == m_settings.color;
    }
  }
  EXPECT_GT(ink, 500);
  EXPECT_EQ(differing, 0);
}

TEST_F(TabletTest, AnotherToolStopsTheSamples) {
  OpenBinding<YouJi::CHandBoardYouJi>();
  PlayAndSettle("range 4000 3000 1000\n");
  Press();
  PlayAndSettle("pen 1000 1000 500\npen 1500 1000 500\n");
  const int points = Canvas().m_objects.back()->GetHandBoardPointCount();
  m_board->ClearTarget();
  EXPECT_EQ(m_board->Mode(), 3);
  PlayAndSettle("pen 2000 1000 500\npen 2500 1000 500\n");
  EXPECT_EQ(Canvas().m_objects.back()->GetHandBoardPointCount(), points);
}

TEST_F(TabletTest, KeysBecomeKeyCommandsAsEachBindingMapsThem) {
  struct Case {
    const char* name;
    bool youJi;
    std::string line;
    std::vector<std::pair<WPARAM, LPARAM>> want;
  };
  const std::vector<Case> cases = {
      {"physical key 3", true, "key 3 down\nkey 3 up\n", {{1, 1003}, {0, 1003}}},
      {"a YouJi virtual key through the table", true, "vkey 1 down\n", {{1, 20}}},
      {"a YouJi virtual key without a command", true, "vkey 13 down\n", {}},
      {"a HuiKe virtual key as it is", false, "vkey 13 down\n", {{1, 13}}},
      {"a HuiKe physical key", false, "key 1 up\n", {{0, 1001}}},
      {"a pad's first button through the YouJi table", true, "pad 1 down\npad 1 up\n", {{1, 20}, {0, 20}}},
      {"a pad's button 8 is its fourth key", false, "pad 8 down\n", {{1, 4}}},
      {"a pad's scroll buttons are no keys", true, "pad 5 down\npad 5 up\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_script.close();
    if (c.youJi) {
      OpenBinding<YouJi::CHandBoardYouJi>();
    } else {
      OpenBinding<HuiKe::CHandBoardYouJi>();
    }
    m_keys.commands.clear();
    PlayAndSettle(c.line);
    EXPECT_EQ(m_keys.commands, c.want);
  }
}

TEST_F(TabletTest, RemovalAndArrivalAreFollowed) {
  OpenBinding<HuiKe::CHandBoardYouJi>();
  PlayAndSettle("range 4000 3000 1000\n");
  Press();
  Play("unplug\n");
  ASSERT_TRUE(ui::WaitFor([&] { return !m_board->IsOpened(); }));
  // Nothing arrives from a tablet that is gone.
  Play("pen 1000 1000 500\npen 1500 1000 500\n");
  ui::RunFor(300);
  EXPECT_TRUE(Canvas().m_objects.empty());
  PlayAndSettle("plug\npen 1000 1000 500\npen 1500 1000 500\n");
  EXPECT_TRUE(m_board->IsOpened());
  EXPECT_EQ(m_board->Mode(), 3);
  EXPECT_TRUE(Canvas().m_objects.empty()) << "the arrived tablet waits for a canvas";
  Press();
  PlayAndSettle("pen 1000 1000 500\npen 1500 1000 500\n");
  EXPECT_EQ(Canvas().m_objects.size(), 1u);
}

TEST_F(TabletTest, ATabletWithoutRangesIsDroppedAndSaidOnce) {
  OpenBinding<YouJi::CHandBoardYouJi>();
  Press();
  PlayAndSettle("pen 1000 1000 500\npen 1500 1000 500\n");
  EXPECT_TRUE(Canvas().m_objects.empty());
  EXPECT_TRUE(LogHas("手写板  ：设备量程为零，丢弃数据"));
}

TEST_F(TabletTest, SamplesForAnotherToolAreFreedAndIgnored) {
  OpenBinding<YouJi::CHandBoardYouJi>();
  PlayAndSettle("range 4000 3000 1000\n");
  Press();
  m_tool.kind = DRAWKIND_PEN;
  Canvas().SetTool(&m_tool, TRUE);
  PlayAndSettle("pen 1000 1000 500\npen 1500 1000 500\n");
  EXPECT_TRUE(Canvas().m_objects.empty());
}

}  // namespace
