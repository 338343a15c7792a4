#include <gtest/gtest.h>

#include <string>

#include "skin/parse/ZBSkinLoader.h"

namespace {

// A loader with a few public entries that the parsers below refer to.
class SkinParsers : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_loader.LoadFromBuffer(
        "<zbskin><public>"
        "<colors><color name=\"fill\" value=\"1,2,3\"/><color name=\"line\" value=\"4,5,6\"/></colors>"
        "<rects><rect name=\"knob\" value=\"10,20,30,40\"/></rects>"
        "<sizes><size name=\"bar\" value=\"640,48\"/></sizes>"
        "</public></zbskin>"));
  }
  std::unique_ptr<ZBXMLElement> Element(const std::string& text) { return ZBXMLElement::Parse(text); }

  ZBSkinLoader m_loader;
};

TEST_F(SkinParsers, ReadsStateBackgrounds) {
  struct Case {
    const char* name;
    std::string value;
    BOOL result;
    CRect sprite;
    COLORREF fill, border;
    int left, top, right, bottom;
  };
  const Case kCases[] = {
      {"nothing", "", TRUE, {}, kNoColor, kNoColor, 0, 0, 0, 0},
      {"fill reference alone", "<[fill]>", TRUE, {}, RGB(1, 2, 3), kNoColor, 0, 0, 0, 0},
      {"fill, border and one width", "<[fill]|[line]|2>", TRUE, {}, RGB(1, 2, 3), RGB(4, 5, 6), 2, 2, 2, 2},
      {"bottom border only", "<[fill]|[line]|0,0,0,2>", TRUE, {}, RGB(1, 2, 3), RGB(4, 5, 6), 0, 0, 0, 2},
      {"written colours", "<9,8,7|6,5,4>", TRUE, {}, RGB(9, 8, 7), RGB(6, 5, 4), 0, 0, 0, 0},
      {"missing colour", "<[nothing]>", FALSE, {}, kNoColor, kNoColor, 0, 0, 0, 0},
      {"sprite reference", "[knob]", TRUE, {10, 20, 40, 60}, kNoColor, kNoColor, 0, 0, 0, 0},
      {"sprite written out", "1,2,3,4", TRUE, {1, 2, 4, 6}, kNoColor, kNoColor, 0, 0, 0, 0},
      {"missing sprite", "[nothing]", FALSE, {}, kNoColor, kNoColor, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    _ZB_STATEBG bg;
    EXPECT_EQ(m_loader.ParseStateBackground(c.value, bg), c.result);
    EXPECT_EQ(CRect(bg.sprite), c.sprite);
    EXPECT_EQ(bg.fill, c.fill);
    EXPECT_EQ(bg.border, c.border);
    EXPECT_EQ(bg.borderLeft, c.left);
    EXPECT_EQ(bg.borderTop, c.top);
    EXPECT_EQ(bg.borderRight, c.right);
    EXPECT_EQ(bg.borderBottom, c.bottom);
  }
}

TEST_F(SkinParsers, ReadsParts) {
  ZBPartMap parts;
  auto good = Element(
      "<parts><part name=\"Top\" rect=\"[knob]\" mode=\"tile\"/><part name=\"top\" rect=\"0,0,8,8\" mode=\"Stretch\"/>"
      "<other name=\"x\"/><part name=\"Middle\" rect=\"1,1,2,2\"/></parts>");
  ASSERT_TRUE(m_loader.ParseParts(good.get(), parts));
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts.at("Top").mode, _ZB_PART::kTile);
  EXPECT_EQ(CRect(parts.at("Top").rect), CRect(10, 20, 40, 60));
  EXPECT_EQ(parts.at("top").mode, _ZB_PART::kStretch);
  EXPECT_EQ(parts.at("Middle").mode, _ZB_PART::kStretch);

  for (const char* bad : {"<parts><part name=\"A\" rect=\"1,1,1,1\"/><part name=\"A\" rect=\"2,2,2,2\"/></parts>",
                          "<parts><part rect=\"1,1,1,1\"/></parts>", "<parts><part name=\"A\"/></parts>",
                          "<parts><part name=\"A\" rect=\"[nothing]\"/></parts>"}) {
    SCOPED_TRACE(bad);
    ZBPartMap fresh;
    EXPECT_FALSE(m_loader.ParseParts(Element(bad).get(), fresh));
  }
  // Whatever is not a Parts element is left to other parsers.
  EXPECT_TRUE(m_loader.ParseParts(nullptr, parts));
  EXPECT_TRUE(m_loader.ParseParts(Element("<border/>").get(), parts));
}

TEST_F(SkinParsers, ReadsBorders) {
  BOOL resizing = FALSE;
  COLORREF color = 99;
  int left = 7, top = 7, right = 7, bottom = 7;
  ASSERT_TRUE(m_loader.ParseBorder(Element("<Border Style=\"resizing\" Color=\"[line]\" Left=\"2\" Bottom=\"0x3\"/>").get(),
                                   resizing, color, left, top, right, bottom));
  EXPECT_TRUE(resizing);
  EXPECT_EQ(color, RGB(4, 5, 6));
  EXPECT_EQ(left, 2);
  EXPECT_EQ(bottom, 3);
  EXPECT_EQ(top, 7);  // not mentioned: left as the caller set it
  EXPECT_FALSE(m_loader.ParseBorder(Element("<Border Color=\"[nothing]\"/>").get(), resizing, color, left, top, right,
                                    bottom));
  EXPECT_TRUE(m_loader.ParseBorder(nullptr, resizing, color, left, top, right, bottom));
}

TEST_F(SkinParsers, ReadsLayoutSizes) {
  SIZE size{};
  EXPECT_TRUE(m_loader.ParseLayout(Element("<layout size=\"[bar]\"/>").get(), size));
  EXPECT_EQ(CSize(size), CSize(640, 48));
  EXPECT_TRUE(m_loader.ParseLayout(Element("<layout size=\"300,30\"/>").get(), size));
  EXPECT_EQ(CSize(size), CSize(300, 30));
  EXPECT_FALSE(m_loader.ParseLayout(Element("<layout size=\"[nothing]\"/>").get(), size));
  EXPECT_FALSE(m_loader.ParseLayout(Element("<layout/>").get(), size));
  EXPECT_FALSE(m_loader.ParseLayout(Element("<sizes size=\"1,1\"/>").get(), size));
  EXPECT_FALSE(m_loader.ParseLayout(nullptr, size));
}

}  // namespace
