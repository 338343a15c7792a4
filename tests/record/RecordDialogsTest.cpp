/*
 * Tests two recording dialogs against real windows: the prefix dialog with its name check, and the
 * dialog shown while a recording is being finished. DoModal blocks its caller, so a test hands its
 * actions to DuringModal first; those steps type, press keys, read controls and end the dialog,
 * and the results left in locals are checked once DoModal returns. The fixture opens the shared
 * settings database for each dialog test and fails it if a window is left alive. Instead of a
 * recording engine, a fake finisher holds the finishing dialog open until a step releases it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

#include "core/MediaFileNames.h"
#include "core/db/SqliteDb.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/DlgAttri.h"
#include "record/DlgRecordProcess.h"
#include "tests/record/RecordWindowsHost.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace ui = platform::ui::testing;
using testing_support::DuringModal;
using testing_support::RecordWindowsHost;
using testing_support::TestOutputDir;

namespace {

// The refusals name their skin keys.
class NameMessages {
 public:
  NameMessages() {
    SetNameCheckMessages([](const std::string& key) { return "<" + key + ">"; });
  }
  // The lookup is process-wide, so it is reset here to keep later tests from getting the bracketed
  // keys.
  ~NameMessages() { SetNameCheckMessages(nullptr); }
};

TEST(PrefixRulesTest, BlanksAreTrimmedAndTheNameCheckDecides) {
  NameMessages messages;
  struct Case {
    const char* name;
    std::string typed;
    std::string wantMessage;  // empty: accepted
    // Refused text comes back too, trimmed but not shortened: 241 characters stay 241, one over
    // the longest accepted length.
    std::string wantText;
  };
  const Case kCases[] = {
      {"blanks only", "   \t ", "<str_msg_nameempty>", ""},
      {"a colon", "QM:1", "<str_msg_namechar>", "QM:1"},
      {"241 characters", std::string(241, 'a'), "<str_msg_namelong>", std::string(241, 'a')},
      {"240 characters", std::string(240, 'a'), "", std::string(240, 'a')},
      {"blanks around", "  Lesson  ", "", "Lesson"},
      {"Chinese", " 语文 ", "", "语文"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text;
    EXPECT_EQ(CDlgAttri::CheckPrefix(c.typed, &text), c.wantMessage);
    EXPECT_EQ(text, c.wantText);
  }
}

class RecordDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(GetSqliteDb().Open());
  }
  void TearDown() override {
    GetSqliteDb().Close();
    // Messages still queued are handled before the count, so a window whose destruction is pending
    // is not taken for a leak.
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
};

// Opens the prefix dialog, types `typed` and presses Enter; the steps after it run while the
// dialog may still be open.
INT_PTR RunPrefixDialog(const std::string& typed, std::vector<std::function<void()>> more = {}) {
  CDlgAttri dialog;
  std::vector<std::function<void()>> steps = {[&] {
    CWnd* edit = dialog.GetDlgItem(CDlgAttri::IDC_EDIT_PREFIX);
    // Inside a lambda a failed ASSERT leaves only this step, not RunPrefixDialog.
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(typed);
    ui::KeyDown(VK_RETURN);
    ui::KeyUp(VK_RETURN);
  }};
  for (auto& step : more) steps.push_back(std::move(step));
  steps.push_back([&] {
    // Makes the return value tell the outcomes apart: refused text leaves the window for this step
    // to end with IDCANCEL, while an accepted prefix has already closed it with IDOK.
    if (dialog.m_hWnd) dialog.EndDialog(IDCANCEL);
  });
  DuringModal during(std::move(steps));
  return dialog.DoModal();
}

TEST_F(RecordDialogsTest, PrefixDialogShowsTheStoredPrefixAndStoresOnlyValidOnes) {
  RecordWindowsHost host(330);
  NameMessages messages;
  GetSqliteDb().SetConfigValue("TOTAL", "NAME_FMT", "");
  {
    CDlgAttri dialog;
    std::string shown;
    DWORD selection = 0;
    DuringModal during({[&] {
      // The edit control exists only while the dialog is open, so its state is copied out here and
      // compared after DoModal.
      shown = dialog.GetDlgItemText(CDlgAttri::IDC_EDIT_PREFIX);
      selection = static_cast<DWORD>(dialog.GetDlgItem(CDlgAttri::IDC_EDIT_PREFIX)->SendMessage(EM_GETSEL));
      EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, TestOutputDir("record") / "prefix_en.png"));
      dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_EQ(shown, "QM");
    // EM_GETSEL packs the start in the low word and the end in the high word: 0 and 2 mean that
    // both letters of "QM" are selected.
    EXPECT_EQ(selection, MAKELONG(0, 2));
  }

  // Refused: the dialog stays open with the message shown; nothing is stored.
  EXPECT_EQ(RunPrefixDialog("   "), IDCANCEL);
  EXPECT_EQ(RunPrefixDialog(std::string(241, 'x')), IDCANCEL);
  EXPECT_EQ(RunPrefixDialog("a:b"), IDCANCEL);
  // Fatal, because the next lines index the list; each refusal must have reported exactly once.
  ASSERT_EQ(host.errors.size(), 3u);
  EXPECT_EQ(host.errors[0], "<str_msg_nameempty>");
  EXPECT_EQ(host.errors[1], "<str_msg_namelong>");
  EXPECT_EQ(host.errors[2], "<str_msg_namechar>");
  EXPECT_EQ(GetSqliteDb().GetConfigValue("TOTAL", "NAME_FMT"), "");

  // Stored, trimmed, and each prefix once in the history.
  EXPECT_EQ(RunPrefixDialog(std::string(240, 'y')), IDOK);
  EXPECT_EQ(RunPrefixDialog(" Math "), IDOK);
  EXPECT_EQ(RunPrefixDialog("MATH"), IDOK);
  EXPECT_EQ(RunPrefixDialog("Math"), IDOK);
  EXPECT_EQ(GetSqliteDb().GetConfigValue("TOTAL", "NAME_FMT"), "Math");
  std::vector<HCA_CFG_HISTORY> history;
  // Four accepted prefixes leave two entries: the 240 letters, and one for "Math" and "MATH",
  // which differ only in case.
  EXPECT_EQ(GetSqliteDb().GetConfigHistory("TOTAL", "NAME_FMT", history), 2);
  EXPECT_EQ(host.errors.size(), 3u);
}

TEST_F(RecordDialogsTest, PrefixDialogPictureInChinese) {
  RecordWindowsHost host(129);
  GetSqliteDb().SetConfigValue("TOTAL", "NAME_FMT", "微课");
  CDlgAttri dialog;
  DuringModal during({[&] {
    EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, TestOutputDir("record") / "prefix_zh.png"));
    EXPECT_GT(ui::GrabShown(dialog.m_hWnd).Colours(), 8u) << "the skin, its text and its field are drawn";
    dialog.EndDialog(IDCANCEL);
  }});
  dialog.DoModal();
}

// Stops as the engine would: blocks until the test lets it finish.
class FakeFinisher : public RecordFinisher {
 public:
  void SetOwnerWindow(HWND owner, UINT message) override {
    owners.push_back(owner);
    messages.push_back(message);
  }
  int StopRecordVideo() override {
    // A promise gives out its future once, so each FakeFinisher can serve a single StopRecordVideo
    // call; a second would throw.
    release.get_future().wait();
    return result;
  }
  void StampProgress() override { ++stamps; }

  std::vector<HWND> owners;
  std::vector<UINT> messages;
  std::promise<void> release;
  std::atomic<int> stamps{0};
  int result = 0;
};

// The message is handled after this returns, so the text travels as a heap string whose ownership
// goes to the dialog.
void PostText(HWND dialog, const std::string& text) {
  ::PostMessage(dialog, WM_RECORDER_TEXT, reinterpret_cast<WPARAM>(new std::string(text)), 0);
}

TEST_F(RecordDialogsTest, FinishingDialogWaitsForTheWorkerAndCountsItsTexts) {
  for (int document : {129, 330}) {
    RecordWindowsHost host(document);
    const std::string lang = document == 129 ? "zh" : "en";
    FakeFinisher finisher;
    // One round finishes with 0 and the other with 12, so m_nResult is checked for both a zero and
    // a non-zero result.
    finisher.result = document == 129 ? 0 : 12;
    CDlgRecordProcess dialog(finisher);
    bool openAfterKeys = false;
    std::string lineAfterTexts;
    DuringModal during({
        [&] {
          // Enter, Esc and the close box while the join runs.
          ui::KeyDown(VK_ESCAPE);
          ui::KeyUp(VK_ESCAPE);
          ui::KeyDown(VK_RETURN);
          ui::KeyUp(VK_RETURN);
          dialog.SendMessage(WM_CLOSE);
          dialog.SendMessage(WM_COMMAND, IDCANCEL);
        },
        [&] {
          // Checked one step after the keys and close requests, none of which may end the dialog
          // before the worker is done.
          openAfterKeys = ::IsWindow(dialog.m_hWnd) && dialog.IsWindowVisible();
          PostText(dialog.m_hWnd, "【开始】\r\n");
          PostText(dialog.m_hWnd, "size=     512kB time=00:00:01.00");
          PostText(dialog.m_hWnd, "abc frame=  120 fps= 60 q=-1.0 size=  2048kB\nmore");
        },
        [&] {
          lineAfterTexts = dialog.MainLine();
          EXPECT_TRUE(ui::SaveWindow(dialog.m_hWnd, TestOutputDir("record") / ("finishing_" + lang + ".png")));
          // Comes last, after the line and picture are taken, because the dialog closes once
          // StopRecordVideo returns.
          finisher.release.set_value();
        },
    });
    const INT_PTR ended = dialog.DoModal();
    SCOPED_TRACE(lang);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(ended, IDCANCEL);
    EXPECT_EQ(dialog.m_nResult, finisher.result);
    EXPECT_EQ(finisher.stamps, 1);  // only the text that holds "frame="
    EXPECT_EQ(dialog.m_nDots, 4);
    // The line carries one dot more than m_nDots: five for a count of 4.
    EXPECT_EQ(lineAfterTexts, host.GetSkinText("str_text_recording") + ".....");  // four texts counted
    ASSERT_EQ(finisher.owners.size(), 2u);
    EXPECT_NE(finisher.owners[0], nullptr);
    EXPECT_EQ(finisher.messages[0], 0x401u);
    EXPECT_EQ(finisher.owners[1], nullptr);  // cleared when the window went
    ASSERT_FALSE(::IsWindow(dialog.m_hWnd));
  }
}

}  // namespace
