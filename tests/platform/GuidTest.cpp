/*
 * Checks that GUIDs survive the trip through text and that malformed text is refused.
 */
#include <gtest/gtest.h>

#include "platform/base/Guid.h"

using namespace platform;

TEST(Guid, TextRoundTripAndRejects) {
  const GUID g = NewGuid();
  const std::string text = GuidToText(g);
  // 32 hex digits, 4 hyphens and 2 braces make 38.
  ASSERT_EQ(text.size(), 38u);
  EXPECT_EQ(GuidFromText(text), g);
  EXPECT_NE(NewGuid(), g);

  const auto parsed = GuidFromText("9fb78f01-c2c4-4cb5-8031-dc63c8a36201");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(GuidToText(*parsed), "{9FB78F01-C2C4-4CB5-8031-DC63C8A36201}");

  // In order: empty, one digit short, a wrong separator, a non-hex digit.
  for (const char* bad : {"", "{9FB78F01-C2C4-4CB5-8031-DC63C8A3620}", "9FB78F01xC2C4-4CB5-8031-DC63C8A36201",
                          "{9FB78F01-C2C4-4CB5-8031-DC63C8A3620G}"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(GuidFromText(bad));
  }
}
