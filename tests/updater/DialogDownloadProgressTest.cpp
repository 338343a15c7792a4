#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinStyles.h"
#include "tests/support/TestHome.h"
#include "updater/DialogDownloadProgress.h"
#include "updater/DownloadFile.h"

namespace {

namespace ui = platform::ui::testing;

std::string ItemText(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->GetWindowText(); }

// The dialog fed the worker's messages by hand, in both languages.
TEST(DialogDownloadProgressTest, ShowsProgressSizeSpeedAndTheEnd) {
  struct Case {
    const char* name;
    const char* locale;
    const char* running;
    const char* size;
    const char* speed;
    const char* failed;
    const char* exitButton;
  };
  const Case kCases[] = {
      {"zh", "zh_CN.UTF-8", "正在下载软件，请稍候...", "大小：1.00MB / 4.00MB", "下载速度：512.00 KB/s \n", "下载失败!", "退出"},
      {"en", "en_US.UTF-8", "Downloading the software, please wait...", "Size: 1.00MB / 4.00MB",
       "Speed: 512.00 KB/s \n", "Download failed!", "Exit"},
  };
  ui::EnsureUiRuntime();
  const std::size_t windowsBefore = ui::LiveWindowCount();
  const auto out = testing_support::TestOutputDir("updater");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    setenv("LC_ALL", c.locale, 1);
    {
      CDialogDownloadProgress dialog(nullptr);
      ASSERT_TRUE(dialog.Create(IDD_DOWNLOAD_PROGRESS));
      dialog.ShowWindow(SW_SHOW);
      ui::ProcessMessages();
      EXPECT_EQ(ItemText(dialog, IDC_DL_STATUS), c.running);
      const HWND hwnd = dialog.GetSafeHwnd();
      // No length: the bar stays at 0 while the size counts up.
      ::PostMessage(hwnd, WM_DL_TOTAL, 1, 0);
      ::PostMessage(hwnd, WM_DL_PROGRESS, 1, 3 * 1048576 / 2);
      ui::ProcessMessages();
      EXPECT_EQ(dialog.Progress().GetPos(), 0);
      EXPECT_EQ(ItemText(dialog, IDC_DL_SIZE).substr(0, 6), std::string(c.size).substr(0, 6));
      ::PostMessage(hwnd, WM_DL_TOTAL, 1, 4 * 1048576);
      ::PostMessage(hwnd, WM_DL_RESUMED, 1, 1048576 / 2);
      ::PostMessage(hwnd, WM_DL_PROGRESS, 1, 1048576 / 2 + 1000);
      ::PostMessage(hwnd, WM_DL_SPEED, 1, 512);
      ui::ProcessMessages();
      EXPECT_EQ(dialog.Progress().GetPos(), 25);
      EXPECT_EQ(ItemText(dialog, IDC_DL_SIZE), c.size);
      EXPECT_EQ(ItemText(dialog, IDC_DL_SPEED), c.speed);
      // Enter changes nothing.
      dialog.SendMessage(WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(dialog.IsWindowVisible());
      EXPECT_TRUE(ui::SaveWindow(hwnd, out / (std::string("download-running-") + c.name + ".png")));

      ::PostMessage(hwnd, WM_DL_DONE, kDownloadFailed, reinterpret_cast<LPARAM>(new std::string("/x")));
      ui::ProcessMessages();
      EXPECT_EQ(ItemText(dialog, IDC_DL_STATUS), c.failed);
      EXPECT_EQ(ItemText(dialog, IDCANCEL), c.exitButton);
      EXPECT_FALSE(dialog.CancelEnabled());
      EXPECT_TRUE(ui::SaveWindow(hwnd, out / (std::string("download-failed-") + c.name + ".png")));
      // After the end the button leaves without a question.
      dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
      EXPECT_FALSE(dialog.IsWindowVisible());
      dialog.DestroyWindow();
    }
    ui::ProcessMessages();
  }
  EXPECT_EQ(ui::LiveWindowCount(), windowsBefore);
}

TEST(DialogDownloadProgressTest, DialogUnitsFollowTheFont) {
  ui::EnsureUiRuntime();
  const SIZE small = DialogBaseUnits("Noto Sans CJK SC", 13);
  const SIZE large = DialogBaseUnits("Noto Sans CJK SC", 26);
  EXPECT_GT(small.cx, 3);
  EXPECT_GT(large.cx, small.cx);
  EXPECT_GT(large.cy, small.cy);
  const RECT r = MapDialogUnits(RECT{0, 0, 248, 79}, small);
  EXPECT_EQ(r.right, (248 * small.cx + 2) / 4);
  EXPECT_EQ(r.bottom, (79 * small.cy + 4) / 8);
}

}  // namespace
