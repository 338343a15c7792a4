// Windows: creation and destruction order, geometry and the default frame, moving, sizing,
// maximizing, showing, stacking, family, subclassing, focus and activation.
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/window/WindowClass.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::ProcessMessages;

class WindowTest : public UiTest {};

TEST_F(WindowTest, CreationSendsTheWindowsMessagesInTheirOrder) {
  RecordingWnd window;
  ASSERT_TRUE(CreatePopup(window, 10, 10, 100, 80));
  EXPECT_EQ(window.Only({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
            (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  EXPECT_TRUE(window.IsWindowVisible());
}

class RefusingWnd : public CWnd {
 protected:
  int OnCreate(LPCREATESTRUCT) override { return -1; }
};

TEST_F(WindowTest, AWindowWhoseCreateRefusesIsNotMade) {
  RefusingWnd window;
  EXPECT_FALSE(CreatePopup(window, 0, 0, 10, 10));
  EXPECT_EQ(window.m_hWnd, nullptr);
  CWnd orphan;
  EXPECT_FALSE(orphan.Create(nullptr, "child", WS_CHILD, CRect(0, 0, 5, 5), nullptr, 1)) << "a child needs a parent";
  CWnd unknown;
  EXPECT_FALSE(unknown.CreateEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr));
}

// Writes every WM_DESTROY and WM_NCDESTROY into one shared log.
class DestroyLogWnd : public CWnd {
 public:
  DestroyLogWnd(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}

 protected:
  void OnDestroy() override { m_log.push_back(m_name + ".destroy"); }
  void OnNcDestroy() override { m_log.push_back(m_name + ".ncdestroy"); }

 private:
  std::vector<std::string>& m_log;
  std::string m_name;
};

TEST_F(WindowTest, DestroyingAWindowEndsItsChildrenAndOwnedWindows) {
  std::vector<std::string> log;
  DestroyLogWnd parent(log, "parent");
  DestroyLogWnd child(log, "child");
  DestroyLogWnd owned(log, "owned");
  ASSERT_TRUE(CreatePopup(parent, 0, 0, 100, 100));
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
  ASSERT_TRUE(owned.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, parent.m_hWnd, nullptr));
  EXPECT_EQ(owned.GetParent(), &parent) << "a popup's parent is its owner";
  parent.DestroyWindow();
  EXPECT_EQ(log, (std::vector<std::string>{"parent.destroy", "child.destroy", "child.ncdestroy", "owned.destroy",
                                           "owned.ncdestroy", "parent.ncdestroy"}));
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_EQ(owned.m_hWnd, nullptr);
}

class SelfDeletingWnd : public CWnd {
 public:
  explicit SelfDeletingWnd(bool& deleted) : m_deleted(deleted) {}
  ~SelfDeletingWnd() override { m_deleted = true; }

 protected:
  void PostNcDestroy() override { delete this; }

 private:
  bool& m_deleted;
};

TEST_F(WindowTest, AHeapWindowMayDeleteItselfAfterItsLastMessage) {
  bool deleted = false;
  auto* window = new SelfDeletingWnd(deleted);
  ASSERT_TRUE(CreatePopup(*window, 0, 0, 10, 10));
  window->PostMessage(WM_CLOSE);  // closing destroys by default
  ProcessMessages();
  EXPECT_TRUE(deleted);
}

struct FrameCase {
  const char* name;
  DWORD style;
  DWORD exStyle;
  RECT client;  // in window coordinates
};

TEST_F(WindowTest, TheDefaultFrameLeavesTheClientAreaTheStyleAsksFor) {
  // 200 x 150 windows; caption 23, borders 1 (thin), 3 (dialog), 4 (sizing), edge 2.
  const FrameCase cases[] = {
      {"popup", WS_POPUP, 0, {0, 0, 200, 150}},
      {"thin border", WS_POPUP | WS_BORDER, 0, {1, 1, 199, 149}},
      {"dialog frame", WS_POPUP | WS_DLGFRAME, 0, {3, 3, 197, 147}},
      {"caption", WS_POPUP | WS_CAPTION, 0, {3, 26, 197, 147}},
      {"overlapped", WS_OVERLAPPEDWINDOW, 0, {4, 27, 196, 146}},
      {"client edge", WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 198, 148}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    CWnd window;
    ASSERT_TRUE(window.CreateEx(c.exStyle, nullptr, "frame", c.style, 50, 60, 200, 150, nullptr, nullptr));
    CRect client;
    window.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, c.client.right - c.client.left, c.client.bottom - c.client.top));
    CPoint origin(0, 0);
    window.ClientToScreen(&origin);
    EXPECT_EQ(origin, CPoint(50 + c.client.left, 60 + c.client.top));
  }
}

TEST_F(WindowTest, ChildCoordinatesAreRelativeToTheParentsClientArea) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 20, 60, 50), &parent, 7));
  CRect rect;
  child.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(100 + 4 + 10, 100 + 27 + 20, 100 + 4 + 60, 100 + 27 + 50));
  POINT point{5, 5};
  child.MapWindowPoints(&parent, &point, 1);
  EXPECT_EQ(CPoint(point), CPoint(15, 25));
  EXPECT_EQ(parent.GetDlgItem(7), &child);
  EXPECT_EQ(child.GetDlgCtrlID(), 7);
  EXPECT_TRUE(parent.IsChild(&child));
  EXPECT_EQ(child.GetTopLevelParent(), &parent);
}

class ClampingWnd : public RecordingWnd {
 protected:
  void OnWindowPosChanging(WINDOWPOS* pos) override {
    if (!(pos->flags & SWP_NOSIZE)) pos->cx = std::min(pos->cx, 120);
  }
};

TEST_F(WindowTest, SetWindowPosLetsTheWindowChangeItAndReportsSizeAndMove) {
  ClampingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 100));
  window.Clear();
  window.SetWindowPos(nullptr, 30, 40, 500, 90, SWP_NOZORDER);
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(30, 40, 150, 130));
  EXPECT_EQ(window.Only({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
            (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
}

class LimitsWnd : public CWnd {
 protected:
  void OnGetMinMaxInfo(MINMAXINFO* info) override {
    info->ptMinTrackSize = POINT{200, 150};
    info->ptMaxSize = POINT{400, 300};
    info->ptMaxPosition = POINT{10, 5};
  }
};

TEST_F(WindowTest, TrackSizesBindSizableWindowsAndMaximizeUsesTheMaximumSize) {
  LimitsWnd window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr));
  window.MoveWindow(20, 20, 50, 50);
  CRect rect;
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), CSize(200, 150)) << "held at the minimum tracking size";

  window.ShowWindow(SW_MAXIMIZE);
  EXPECT_TRUE(window.IsZoomed());
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(work.left + 10, work.top + 5, work.left + 410, work.top + 305));
  window.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(window.IsZoomed());
  window.GetWindowRect(&rect);
  EXPECT_EQ(rect, CRect(20, 20, 220, 170));

  CWnd popup;  // a popup without a sizing frame is not held
  ASSERT_TRUE(CreatePopup(popup, 0, 0, 100, 100));
  popup.MoveWindow(0, 0, 30, 20);
  popup.GetWindowRect(&rect);
  EXPECT_EQ(rect.Size(), CSize(30, 20));
}

class LimitsRecordingWnd : public RecordingWnd {
 protected:
  void OnGetMinMaxInfo(MINMAXINFO* info) override {
    info->ptMaxSize = POINT{400, 300};
    info->ptMaxPosition = POINT{10, 5};
  }
};

// As on Windows, a window made maximised is maximised right after WM_CREATE, shown or not; a
// hidden one is then shown at that size, and it restores to the rectangle it was made with.
TEST_F(WindowTest, AWindowMadeMaximisedIsMaximisedAtOnceShownOrNot) {
  struct Case {
    const char* name;
    DWORD visible;
  };
  const Case kCases[] = {{"hidden", 0}, {"visible", WS_VISIBLE}};
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  const CRect maximised(work.left + 10, work.top + 5, work.left + 410, work.top + 305);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LimitsRecordingWnd window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "", WS_POPUP | WS_THICKFRAME | WS_MAXIMIZE | c.visible, 20, 20, 300, 200,
                                nullptr, nullptr));
    EXPECT_TRUE(window.IsZoomed());
    EXPECT_EQ(window.IsWindowVisible() != FALSE, c.visible != 0);
    CRect rect;
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect, maximised);
    // WM_CREATE's size first, the maximised one last.
    std::vector<WPARAM> sizeKinds;
    for (const MSG& msg : window.details) {
      if (msg.message == WM_SIZE) sizeKinds.push_back(msg.wParam);
    }
    ASSERT_GE(sizeKinds.size(), 2u);
    EXPECT_EQ(sizeKinds.front(), static_cast<WPARAM>(SIZE_RESTORED));
    EXPECT_EQ(sizeKinds.back(), static_cast<WPARAM>(SIZE_MAXIMIZED));

    window.Clear();
    window.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(window.IsWindowVisible());
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect, maximised);
    window.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(window.IsZoomed());
    window.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(20, 20, 320, 220));
  }
}

TEST_F(WindowTest, ShowWindowAnswersTheFormerVisibilityAndChildrenFollowTheirParent) {
  CWnd parent;
  ASSERT_TRUE(CreatePopup(parent, 0, 0, 100, 100, 0, WS_POPUP));
  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 1));
  EXPECT_FALSE(child.IsWindowVisible()) << "the parent is hidden";
  EXPECT_FALSE(parent.ShowWindow(SW_SHOW));
  EXPECT_TRUE(child.IsWindowVisible());
  EXPECT_TRUE(parent.ShowWindow(SW_HIDE));
  EXPECT_FALSE(child.IsWindowVisible());
  EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
}

TEST_F(WindowTest, StackingOrderOfChildrenFollowsSetWindowPos) {
  CWnd parent;
  ASSERT_TRUE(CreatePopup(parent, 0, 0, 100, 100));
  CWnd a, b, c;
  ASSERT_TRUE(a.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
  ASSERT_TRUE(b.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 2));
  ASSERT_TRUE(c.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 3));
  EXPECT_EQ(parent.GetTopWindow(), &a) << "the first child is on top, the newest at the bottom";
  EXPECT_EQ(a.GetNextWindow(), &b);
  c.BringWindowToTop();
  EXPECT_EQ(parent.GetTopWindow(), &c);
  EXPECT_EQ(c.GetNextWindow(), &a);
  a.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(b.GetNextWindow(), &a);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), c.m_hWnd);
  c.EnableWindow(FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), b.m_hWnd) << "disabled windows are passed over";
}

LRESULT CALLBACK_Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC g_previous = nullptr;
int g_seen = 0;

LRESULT CALLBACK_Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    ++g_seen;
    return 5;
  }
  return CallWindowProc(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, ASubclassingProcedureComesBeforeTheWindowObject) {
  RecordingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 10, 10));
  g_seen = 0;
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(window.m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CALLBACK_Subclass)));
  window.Clear();
  EXPECT_EQ(window.SendMessage(WM_APP), 5);
  window.SendMessage(WM_APP + 1);
  EXPECT_EQ(g_seen, 1);
  EXPECT_EQ(window.messages, std::vector<UINT>{WM_APP + 1});
  SetWindowLongPtr(window.m_hWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
  window.SendMessage(WM_APP);
  EXPECT_EQ(g_seen, 1);
}

TEST_F(WindowTest, FocusAndActivationMessagesComeInTheWindowsOrder) {
  RecordingWnd first;
  RecordingWnd second;
  ASSERT_TRUE(CreatePopup(first, 0, 0, 50, 50));
  ASSERT_TRUE(CreatePopup(second, 100, 0, 50, 50));
  EXPECT_EQ(CWnd::GetActiveWindow(), &second) << "showing activates";
  EXPECT_EQ(CWnd::GetFocus(), &second);
  RecordingWnd child;
  ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &first, 1));
  first.Clear();
  second.Clear();
  child.SetFocus();
  EXPECT_EQ(second.Only({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}),
            (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(first.Only({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
            (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}))
      << "activation focuses the window itself, then the child takes the focus";
  EXPECT_EQ(CWnd::GetFocus(), &child);
  EXPECT_TRUE(child.Saw(WM_SETFOCUS));
  child.DestroyWindow();
  EXPECT_EQ(CWnd::GetFocus(), nullptr);
}

TEST_F(WindowTest, OnlyTopLevelWindowsBecomeActive) {
  // The toolkit tells the children of a window that it became active, and some window
  // systems activate every window they show; neither may make a child, or a window that
  // takes no activation, the active one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    RecordingWnd window;
    ASSERT_TRUE(CreatePopup(window, 0, 0, 100, 100));
    RecordingWnd a, b;
    ASSERT_TRUE(a.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &window, 1));
    ASSERT_TRUE(b.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 20, 10, 30), &window, 2));
    CWnd* top = window.GetTopWindow();
    CWnd tip;
    ASSERT_TRUE(tip.CreateEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, nullptr, "", WS_POPUP | WS_VISIBLE, 50, 50, 10, 10,
                             window.m_hWnd, nullptr));
    (top == &a ? b : a).SetFocus();
    ProcessMessages();
    EXPECT_EQ(CWnd::GetActiveWindow(), &window);
    EXPECT_FALSE(a.Saw(WM_ACTIVATE) || b.Saw(WM_ACTIVATE));
    EXPECT_EQ(window.GetTopWindow(), top) << "no child was raised as an active window";
  }
}

TEST_F(WindowTest, EnableWindowAnswersWhetherItWasDisabled) {
  RecordingWnd window;
  ASSERT_TRUE(CreatePopup(window, 0, 0, 10, 10));
  EXPECT_FALSE(window.EnableWindow(FALSE));
  EXPECT_TRUE(window.EnableWindow(FALSE));
  EXPECT_FALSE(window.IsWindowEnabled());
  EXPECT_TRUE(window.EnableWindow(TRUE));
  EXPECT_EQ(window.Count(WM_ENABLE), 2u);
}

}  // namespace
}  // namespace uitest
