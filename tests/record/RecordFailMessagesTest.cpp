// The message a failed start shows: a Wayland desktop that refuses the screen or has no
// ScreenCast portal says so in both languages, with pictures of the boxes.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "record/RecordApp.h"
#include "record/RecordControllerLink.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MessageBoxPicture.h"
#include "tests/support/TestHome.h"

TEST(RecordFailMessages, TheScreenOfAWaylandDesktopIsNamedInBothLanguages) {
  platform::ui::testing::EnsureUiRuntime();
  struct Case {
    const char* name;
    int result;
    const char* key;
  };
  const Case kCases[] = {
      {"refused", kRecordScreenRefused, "str_msg_record_screen_refused"},
      {"no_screencast", kRecordNoScreenCast, "str_msg_record_no_screencast"},
      {"recorder", kRecordNotSpawned, "str_msg_record_fail"},
  };
  // Each skin document holds one language, so the whole check runs once for each; the language
  // also goes into the picture names, which keeps the second run from overwriting the first.
  for (const auto& [document, language] : {std::pair{330, "en"}, std::pair{129, "zh"}}) {
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromResource(AfxGetInstanceHandle(), document));
    // The general failure text is the yardstick: a screen message that merely repeated it would
    // not tell the user what went wrong.
    const std::string plain = loader.GetString("str_msg_record_fail");
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(language) + " " + c.name);
      EXPECT_STREQ(RecordFailMessageKey(c.result), c.key);
      const std::string text = loader.GetString(RecordFailMessageKey(c.result));
      // An empty text has to stop the test here, since it would differ from the general one and
      // pass the comparison below.
      ASSERT_FALSE(text.empty());
      // This case is the general text itself, so comparing it with plain would fail.
      if (c.result == kRecordNotSpawned) continue;
      EXPECT_NE(text, plain);
      EXPECT_TRUE(testing_support::SaveMessageBoxPicture(
          text, "VelmarWeiKe", MB_OK | MB_ICONERROR, &loader,
          testing_support::TestOutputDir("record") / ("screencast_" + std::string(c.name) + "_" + language + ".png")));
    }
    EXPECT_FALSE(loader.GetString("str_msg_hotkeys_focus_only").empty());
  }
}
