// The clipboard: format names and their ids, the open-empty-set-close discipline, and what
// text, file lists and private formats look like when they come back.
#include <cstring>

#include "platform/ui/shell/Clipboard.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

TEST(ClipboardFormats, ANameGivesOneIdWhateverItsCase) {
  const UINT id = RegisterClipboardFormat("Velmar Test Format");
  EXPECT_GE(id, 0xC000u);
  EXPECT_LE(id, 0xFFFFu);
  EXPECT_EQ(RegisterClipboardFormat("Velmar Test Format"), id);
  EXPECT_EQ(RegisterClipboardFormat("VELMAR test FORMAT"), id) << "names compare without case";
  // The id comes from the name alone (FNV-1a of the lower-case name), so another process
  // that registers the name gets this very number.
  EXPECT_EQ(RegisterClipboardFormat("a"), 0xC000u + (0xE40C292Cu % 0x4000u));
  EXPECT_NE(RegisterClipboardFormat("Another format"), id);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(RegisterClipboardFormat(nullptr), 0u);

  char name[64];
  EXPECT_EQ(GetClipboardFormatName(id, name, sizeof name), 18);
  EXPECT_STREQ(name, "Velmar Test Format") << "the first spelling";
  EXPECT_EQ(GetClipboardFormatName(id, name, 7), 6);
  EXPECT_STREQ(name, "Velmar");
  EXPECT_EQ(GetClipboardFormatName(CF_UNICODETEXT, name, sizeof name), 0) << "not a registered format";
}

class ClipboardTest : public UiTest {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePopup(window, 10, 10, 100, 100)); }
  void TearDown() override {
    CloseClipboard();
    window.DestroyWindow();
    other.DestroyWindow();
    UiTest::TearDown();
  }
  // Puts one set of data on the clipboard as the list's Ctrl+C and its drags do.
  void Put(const std::function<void()>& fill) {
    ASSERT_TRUE(OpenClipboard(window));
    ASSERT_TRUE(EmptyClipboard());
    fill();
    ASSERT_TRUE(CloseClipboard());
  }

  CWnd window;
  CWnd other;
};

TEST_F(ClipboardTest, OneWindowAtATimeAndOnlyWhileOpen) {
  EXPECT_FALSE(SetClipboardData(CF_UNICODETEXT, "x")) << "not open";
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_FALSE(GetClipboardData(CF_UNICODETEXT).has_value());

  ASSERT_TRUE(CreatePopup(other, 200, 10, 100, 100));
  ASSERT_TRUE(OpenClipboard(window));
  EXPECT_TRUE(OpenClipboard(window)) << "the same window again";
  EXPECT_FALSE(OpenClipboard(other));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), window.m_hWnd);
  EXPECT_FALSE(SetClipboardData(0x1234, "x")) << "an unknown format";
  EXPECT_FALSE(SetClipboardData(CF_HDROP, "x")) << "files go as a list";
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(other));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(0x7777))) << "a window that does not exist";
}

TEST_F(ClipboardTest, TextFilesAndPrivateFormatsComeBackAsTheyWent) {
  const UINT marker = RegisterClipboardFormat("ZavadOvove_3BCFE9D1_6D61_4cb6_9D0B_3BB3F643CA82");
  const std::string bytes("\0\x01\xFF", 3);
  const std::vector<std::filesystem::path> files{"/home/teacher/视频/lesson one.mp4", "/media/usb/a#b%c.flv"};
  Put([&] {
    EXPECT_TRUE(SetClipboardData(CF_UNICODETEXT, "第一课 — lesson"));
    EXPECT_TRUE(SetClipboardFiles(files));
    EXPECT_TRUE(SetClipboardData(marker, bytes));
  });
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "no need to open for this";
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
  EXPECT_TRUE(IsClipboardFormatAvailable(marker));
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Never put")));

  ASSERT_TRUE(OpenClipboard(window));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), std::optional<std::string>("第一课 — lesson"));
  EXPECT_EQ(GetClipboardFiles(), std::optional<std::vector<std::filesystem::path>>(files));
  EXPECT_EQ(GetClipboardData(marker), std::optional<std::string>(bytes));
  EXPECT_FALSE(GetClipboardData(RegisterClipboardFormat("Never put")).has_value());
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, EmptyingReplacesWhatWasThereAndAddingKeepsIt) {
  Put([] { SetClipboardData(CF_UNICODETEXT, "old"); });
  const UINT marker = RegisterClipboardFormat("Velmar marker");

  // Data put in without emptying joins what the clipboard holds.
  ASSERT_TRUE(OpenClipboard(window));
  EXPECT_TRUE(SetClipboardData(marker, "m"));
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(marker));

  Put([] { SetClipboardData(CF_UNICODETEXT, "new"); });
  EXPECT_FALSE(IsClipboardFormatAvailable(marker));
  ASSERT_TRUE(OpenClipboard(window));
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), std::optional<std::string>("new"));
  ASSERT_TRUE(CloseClipboard());

  Put([] {});
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "emptied and left empty";
}

}  // namespace
}  // namespace uitest
