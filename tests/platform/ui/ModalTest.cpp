// Modal dialogs: the nested loop, the owner disabled meanwhile and active again after, the
// ways the loop ends (EndDialog from a handler or a timer, the window or its owner going,
// WM_QUIT), messages from other threads, nested dialogs and the owner chosen without a
// parent.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/ui/dialog/Dialog.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinApp.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::Click;
using platform::ui::testing::ProcessMessages;
using platform::ui::testing::ScreenPoint;

constexpr UINT kStep = WM_APP + 1;
constexpr int kEndButton = 100;

DialogTemplate BoxTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION;
  t.rect = RECT{300, 200, 500, 320};
  t.title = "Box";
  t.items = {DialogItemTemplate{"Button", kEndButton, RECT{10, 10, 90, 36}, WS_VISIBLE | WS_TABSTOP, 0, "End"}};
  return t;
}

// A modal dialog that runs test steps from inside its loop, one per posted message; its
// button ends it with the button's id and its timer 1 with 77.
class StepDialog : public CDialog {
 public:
  explicit StepDialog(std::vector<std::function<void(StepDialog&)>> steps, CWnd* parent = nullptr)
      : m_steps(std::move(steps)) {
    InitModalIndirect(&m_template, parent);
  }
  std::size_t Ran() const { return m_next; }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!m_steps.empty()) PostMessage(kStep);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kStep) return CDialog::WindowProc(message, wParam, lParam);
    const HWND self = m_hWnd;
    if (m_next < m_steps.size()) m_steps[m_next++](*this);
    if (::IsWindow(self) && m_next < m_steps.size()) PostMessage(kStep);
    return 0;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kEndButton) {
      EndDialog(kEndButton);
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }
  void OnTimer(UINT_PTR id) override {
    if (id == 1) EndDialog(77);
  }

 private:
  DialogTemplate m_template = BoxTemplate();
  std::vector<std::function<void(StepDialog&)>> m_steps;
  std::size_t m_next = 0;
};

class ModalTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(owner, 100, 100, 400, 300)); }
  void TearDown() override {
    owner.DestroyWindow();
    UiTest::TearDown();
  }
  CWnd owner;
};

TEST_F(ModalTest, TheOwnerIsDisabledWhileTheDialogRunsAndActiveAfter) {
  bool ownerEnabled = true;
  HWND active = nullptr;
  HWND box = nullptr;
  StepDialog dialog({[&](StepDialog& d) {
                       ownerEnabled = owner.IsWindowEnabled();
                       active = ::GetActiveWindow();
                       box = d.m_hWnd;
                       d.EndDialog(42);
                     }},
                    &owner);
  EXPECT_EQ(dialog.DoModal(), 42);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_EQ(active, box);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
  EXPECT_FALSE(::IsWindow(box)) << "the window goes when DoModal returns";
  EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(ModalTest, TheLoopEndsWithTheAnswerHoweverItComes) {
  struct Case {
    const char* name;
    std::function<void(StepDialog&)> step;
    INT_PTR want;
  };
  const Case kCases[] = {
      {"a click on a button", [](StepDialog& d) { Click(ScreenPoint(::GetDlgItem(d.m_hWnd, kEndButton), 5, 5)); },
       kEndButton},
      {"a timer", [](StepDialog& d) { d.SetTimer(1, 20); }, 77},
      {"Esc", [](StepDialog&) { platform::ui::testing::KeyDown(VK_ESCAPE); }, IDCANCEL},
      {"the window destroyed", [](StepDialog& d) { d.DestroyWindow(); }, IDCANCEL},
      {"the owner destroyed", [this](StepDialog&) { owner.DestroyWindow(); }, IDCANCEL},
      {"EndDialog by handle", [](StepDialog& d) { ::EndDialog(d.m_hWnd, 5); }, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (!owner.m_hWnd) {
      ASSERT_TRUE(CreatePopup(owner, 100, 100, 400, 300));
    }
    StepDialog dialog({c.step}, &owner);
    EXPECT_EQ(dialog.DoModal(), c.want);
    EXPECT_EQ(dialog.Ran(), 1u);
    if (owner.m_hWnd) {
      EXPECT_TRUE(owner.IsWindowEnabled());
    }
    EXPECT_EQ(GetLiveWindowCount(), owner.m_hWnd ? 1u : 0u);
  }
}

class EndsInInit : public CDialog {
 protected:
  BOOL OnInitDialog() override {
    EndDialog(3);
    return TRUE;
  }
};

TEST_F(ModalTest, EndDialogDuringInitialisationReturnsWithoutShowing) {
  const DialogTemplate t = BoxTemplate();
  EndsInInit dialog;
  dialog.InitModalIndirect(&t, &owner);
  EXPECT_EQ(dialog.DoModal(), 3);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(GetLiveWindowCount(), 1u);
  CDialog noTemplate(4711, &owner);
  EXPECT_EQ(noTemplate.DoModal(), -1) << "no such template";
}

TEST_F(ModalTest, WmQuitEndsTheDialogAndThenTheLoopOutside) {
  // The outer loop runs a posted message that opens the box; the box meets WM_QUIT.
  INT_PTR answer = 0;
  bool returned = false;
  class Opener : public CWnd {
   public:
    std::function<void()> open;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == kStep) {
        open();
        return 0;
      }
      return CWnd::WindowProc(message, wParam, lParam);
    }
  } opener;
  ASSERT_TRUE(CreatePopup(opener, 0, 0, 10, 10, 0, WS_POPUP));
  opener.open = [&] {
    StepDialog dialog({[](StepDialog&) { PostQuitMessage(9); }}, &owner);
    answer = dialog.DoModal();
    returned = true;
  };
  opener.PostMessage(kStep);
  // Should the quit get lost, the loop still ends, with a code that fails the test.
  opener.SetTimer(99, 5000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(-1); });
  EXPECT_EQ(platform::ui::RunMessageLoop(), 9) << "the quit reached the loop outside";
  EXPECT_TRUE(returned);
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_TRUE(owner.IsWindowEnabled());
  opener.DestroyWindow();
}

TEST_F(ModalTest, MessagesFromOtherThreadsReachTheDialog) {
  std::atomic<LRESULT> sent{0};
  std::vector<UINT> seen;
  class Listening : public StepDialog {
   public:
    using StepDialog::StepDialog;
    std::vector<UINT>* seen = nullptr;

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
      if (message == WM_APP + 10 || message == WM_APP + 11) {
        seen->push_back(message);
        return 31;
      }
      if (message == WM_APP + 12) {
        seen->push_back(message);
        EndDialog(12);
        return 0;
      }
      return StepDialog::WindowProc(message, wParam, lParam);
    }
  };
  std::thread worker;
  Listening dialog({[&](StepDialog& d) {
                     const HWND box = d.m_hWnd;
                     worker = std::thread([box, &sent] {
                       ::PostMessage(box, WM_APP + 10, 0, 0);
                       sent = ::SendMessage(box, WM_APP + 11, 0, 0);
                       ::PostMessage(box, WM_APP + 12, 0, 0);
                     });
                   }},
                   &owner);
  dialog.seen = &seen;
  EXPECT_EQ(dialog.DoModal(), 12);
  worker.join();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_APP + 10, WM_APP + 11, WM_APP + 12}));
  EXPECT_EQ(sent.load(), 31);
}

TEST_F(ModalTest, ADialogOverADialogDisablesItAndGivesItBackTheActivation) {
  bool firstEnabled = true;
  bool ownerEnabledInside = true;
  HWND activeAfterInner = nullptr;
  HWND first = nullptr;
  StepDialog outer({[&](StepDialog& d) {
                      first = d.m_hWnd;
                      StepDialog inner({[&](StepDialog& in) {
                                         firstEnabled = ::IsWindowEnabled(first);
                                         ownerEnabledInside = owner.IsWindowEnabled();
                                         in.EndDialog(1);
                                       }},
                                       &d);
                      EXPECT_EQ(inner.DoModal(), 1);
                      activeAfterInner = ::GetActiveWindow();
                      EXPECT_TRUE(::IsWindowEnabled(first));
                      d.EndDialog(2);
                    }},
                   &owner);
  EXPECT_EQ(outer.DoModal(), 2);
  EXPECT_FALSE(firstEnabled);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_EQ(activeAfterInner, first);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
}

TEST_F(ModalTest, TheApplicationIsNotIdleWhileADialogRuns) {
  class CountingApp : public CWinApp {
   public:
    int idle = 0;
    BOOL OnIdle(LONG) override {
      ++idle;
      return FALSE;
    }
  } app;
  StepDialog dialog({[&](StepDialog& d) {
                       app.idle = 0;
                       d.SetTimer(1, 60);  // the loop waits for it
                     }},
                    &owner);
  EXPECT_EQ(dialog.DoModal(), 77);
  EXPECT_EQ(app.idle, 0);
  platform::ui::testing::RunFor(30);
  EXPECT_GT(app.idle, 0) << "idle again once the dialog is gone";
}

TEST_F(ModalTest, WithoutAParentTheMainWindowOrTheDialogOverItIsTheOwner) {
  CWinApp app;
  app.m_pMainWnd = &owner;
  bool mainEnabled = true;
  bool firstEnabled = true;
  HWND first = nullptr;
  HWND firstOwner = nullptr;
  HWND secondOwner = nullptr;
  StepDialog outer({[&](StepDialog& d) {
                      mainEnabled = owner.IsWindowEnabled();
                      firstOwner = ::GetWindow(d.m_hWnd, GW_OWNER);
                      first = d.m_hWnd;
                      StepDialog inner({[&](StepDialog& in) {
                        firstEnabled = ::IsWindowEnabled(first);
                        secondOwner = ::GetWindow(in.m_hWnd, GW_OWNER);
                        in.EndDialog(1);
                      }});
                      inner.DoModal();
                      d.EndDialog(1);
                    }});
  outer.DoModal();
  // The main window must not take the quit that its end posts into later tests.
  app.m_pMainWnd = nullptr;
  EXPECT_FALSE(mainEnabled);
  EXPECT_EQ(firstOwner, owner.m_hWnd);
  EXPECT_FALSE(firstEnabled);
  EXPECT_EQ(secondOwner, first);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

}  // namespace
}  // namespace uitest
