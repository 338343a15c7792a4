// Fonts, icons, titles and anchors of the skin, which need the UI layer's drawing objects.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

class SkinWithUi : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void TearDown() override { EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u); }

  BOOL Load(const std::string& publicTables) {
    return m_loader.LoadFromBuffer("<zbskin><public>" + publicTables + "</public></zbskin>");
  }
  static std::unique_ptr<ZBXMLElement> Element(const std::string& text) { return ZBXMLElement::Parse(text); }
  static LOGFONT Describe(HFONT font) {
    LOGFONT lf;
    GetObject(font, sizeof lf, &lf);
    return lf;
  }

  ZBSkinLoader m_loader;
};

TEST_F(SkinWithUi, MakesFontsFromTheirDescription) {
  struct Case {
    const char* name;
    const char* element;
    bool made;
    LONG height, weight;
    BYTE italic, underline;
  };
  const Case kCases[] = {
      {"defaults", "<font face=\"Arial\"/>", true, -12, FW_NORMAL, 0, 0},
      {"bold in small letters", "<font face=\"Arial\" size=\"14\" weight=\"bold\"/>", true, -14, FW_BOLD, 0, 0},
      {"italic and underlined", "<font face=\"Arial\" italic=\"TRUE\" underline=\"true\"/>", true, -12, FW_NORMAL, 1, 1},
      {"other weight words", "<font face=\"Arial\" weight=\"heavy\" italic=\"yes\"/>", true, -12, FW_NORMAL, 0, 0},
      {"no face", "<font size=\"12\"/>", false, 0, 0, 0, 0},
      // Sizes are negated on their way to the font: the smallest int has no negative.
      {"smallest int size", "<font face=\"Arial\" size=\"-2147483648\"/>", true, 1000, FW_NORMAL, 0, 0},
      {"size past the int range", "<font face=\"Arial\" size=\"99999999999\"/>", true, -1000, FW_NORMAL, 0, 0},
      {"negative size kept", "<font face=\"Arial\" size=\"-16\"/>", true, 16, FW_NORMAL, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    HFONT font = nullptr;
    ASSERT_EQ(m_loader.ParseFont(Element(c.element).get(), font) != FALSE, c.made);
    if (!c.made) continue;
    const LOGFONT lf = Describe(font);
    EXPECT_EQ(lf.lfHeight, c.height);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfUnderline, c.underline);
    EXPECT_FALSE(m_loader.OwnsFont(font));  // made for the caller
    DeleteObject(font);
  }
}

TEST_F(SkinWithUi, KeepsTheFirstFontOfANameAndOwnsIt) {
  ASSERT_TRUE(Load("<fonts><font name=\"f\" face=\"Arial\" size=\"20\"/></fonts>"
                   "<fonts><font name=\"f\" face=\"Arial\" size=\"30\"/></fonts>"));
  HFONT font = nullptr;
  ASSERT_TRUE(m_loader.GetFont("f", font));
  EXPECT_EQ(Describe(font).lfHeight, -20);
  EXPECT_TRUE(m_loader.OwnsFont(font));
  EXPECT_FALSE(m_loader.OwnsFont(nullptr));
  HFONT untouched = nullptr;
  EXPECT_FALSE(m_loader.GetFont("F", untouched));
  EXPECT_EQ(untouched, nullptr);

  const std::size_t before = GetLiveGdiObjectCount();
  m_loader.Reset();
  EXPECT_LT(GetLiveGdiObjectCount(), before);  // the table's fonts are deleted
  EXPECT_FALSE(m_loader.GetFont("f", font));
}

TEST_F(SkinWithUi, RefusesAFontOrIconThatCannotBeMade) {
  EXPECT_FALSE(Load("<fonts><font name=\"f\"/></fonts>"));
  EXPECT_FALSE(Load("<icons><icon name=\"i\"/></icons>"));
  EXPECT_FALSE(Load("<icons><icon name=\"i\" resid=\"4711\"/></icons>"));  // no such resource
}

TEST_F(SkinWithUi, ReadsTitles) {
  ASSERT_TRUE(Load("<fonts><font name=\"t\" face=\"Arial\" size=\"13\"/></fonts>"
                   "<colors><color name=\"white\" value=\"255,255,255\"/></colors>"));
  int align = 0;
  HFONT font = nullptr;
  COLORREF color = kNoColor;
  ASSERT_TRUE(m_loader.ParseTitle(
      Element("<title><align value=\"center\"/><font name=\"[t]\"/><color value=\"[white]\"/></title>").get(), align,
      font, color));
  EXPECT_EQ(align, 2);
  EXPECT_TRUE(m_loader.OwnsFont(font));
  EXPECT_EQ(color, RGB(255, 255, 255));

  // A title without children is left-aligned and black; other alignment words change nothing.
  ASSERT_TRUE(m_loader.ParseTitle(Element("<title><align value=\"middle\"/></title>").get(), align, font, color));
  EXPECT_EQ(align, 1);
  EXPECT_EQ(color, 0u);

  EXPECT_FALSE(m_loader.ParseTitle(Element("<title><font name=\"[missing]\"/></title>").get(), align, font, color));
  EXPECT_FALSE(m_loader.ParseTitle(Element("<title><color value=\"[missing]\"/></title>").get(), align, font, color));
  HFONT own = nullptr;
  ASSERT_TRUE(m_loader.ParseTitle(Element("<title><font face=\"Arial\" size=\"9\"/></title>").get(), align, own, color));
  EXPECT_FALSE(m_loader.OwnsFont(own));
  DeleteObject(own);
  EXPECT_TRUE(m_loader.ParseTitle(Element("<border/>").get(), align, font, color));
}

class SkinAnchors : public SkinWithUi {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Load("<fonts><font name=\"normal\" face=\"Arial\"/><font name=\"bold\" face=\"Arial\" weight=\"bold\"/>"
                     "</fonts><colors><color name=\"text\" value=\"200,200,200\"/></colors>"
                     "<rects><rect name=\"spr\" value=\"0,0,16,16\"/></rects>"
                     "<strings><string name=\"str_save_path\" value=\"Save folder\"/></strings>"));
  }
  BOOL Parse(const std::string& attributes, const std::string& anchors) {
    m_anchors.clear();
    m_look = ZBSkinLoader::AnchorLook{};
    return m_loader.ParseAnchors(Element("<anchors " + attributes + ">" + anchors + "</anchors>").get(), m_look,
                                 m_anchors);
  }
  const _ZB_ANCHOR& At(int id) { return *m_anchors.at(id); }

  ZBSkinLoader::AnchorLook m_look;
  ZBAnchorMap m_anchors;
};

TEST_F(SkinAnchors, NumbersAnchors) {
  ASSERT_TRUE(Parse("", "<anchor name=\"close\" id=\"40\" rect=\"1,1,1,1\"/>"
                        "<anchor name=\"a\" rect=\"1,1,1,1\"/><anchor name=\"b\" rect=\"1,1,1,1\"/>"
                        "<anchor name=\"MINIMIZE\" rect=\"1,1,1,1\"/><anchor name=\"c\" rect=\"1,1,1,1\"/>"
                        "<anchor name=\"d\" id=\"20\" rect=\"1,1,1,1\"/>"));
  EXPECT_EQ(At(6).name, "close");
  EXPECT_EQ(At(2).name, "MINIMIZE");
  EXPECT_EQ(At(7).name, "a");
  EXPECT_EQ(At(8).name, "b");
  EXPECT_EQ(At(9).name, "c");
  EXPECT_EQ(At(20).name, "d");

  // An id taken twice fails the whole element; the anchors before it stay.
  EXPECT_FALSE(Parse("", "<anchor name=\"a\" rect=\"1,1,1,1\"/><anchor name=\"b\" rect=\"1,1,1,1\"/>"
                         "<anchor name=\"c\" rect=\"1,1,1,1\"/><anchor name=\"x\" id=\"7\" rect=\"1,1,1,1\"/>"));
  EXPECT_EQ(m_anchors.size(), 3u);
  EXPECT_FALSE(Parse("", "<anchor rect=\"1,1,1,1\"/>"));
  EXPECT_FALSE(Parse("", "<anchor name=\"a\"/>"));
  EXPECT_FALSE(Parse("", "<anchor name=\"a\" rect=\"[missing]\"/>"));
  EXPECT_FALSE(m_loader.ParseAnchors(nullptr, m_look, m_anchors));
}

TEST_F(SkinAnchors, ReadsStylesAndStates) {
  struct Case {
    const char* attributes;
    int style, state;
  };
  const Case kCases[] = {
      {"", 0, 3},
      {"style=\"radio\"", 16, 3},
      {"style=\"full|pushdown\"", 1, 3},
      {"style=\"Label Seperator\"", 4, 3},
      {"state=\"invisible\"", 0, 2},
      {"state=\"disable\"", 0, 1},
      {"state=\"enable\"", 0, 3},
      {"state=\"pushdown&amp;disable\"", 0, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Parse("", std::string("<anchor name=\"a\" rect=\"1,1,1,1\" ") + c.attributes + "/>"));
    EXPECT_EQ(At(7).style, c.style);
    EXPECT_EQ(At(7).state, c.state);
  }
}

TEST_F(SkinAnchors, FallsBackBetweenLooks) {
  struct Case {
    const char* attributes;
    CRect hover, down, disable;
  };
  const CRect n(0, 0, 16, 16), h(1, 1, 2, 2), d(3, 3, 4, 4), x(5, 5, 6, 6);
  const Case kCases[] = {
      {"", n, n, n},
      {"hover=\"1,1,1,1\"", h, h, n},
      {"down=\"3,3,1,1\"", n, d, n},
      {"hover=\"[missing]\" disable=\"5,5,1,1\"", n, n, x},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Parse("", std::string("<anchor name=\"a\" rect=\"0,0,20,20\" normal=\"[spr]\" ") + c.attributes + "/>"));
    EXPECT_EQ(CRect(At(7).normal), n);
    EXPECT_EQ(CRect(At(7).hover), c.hover);
    EXPECT_EQ(CRect(At(7).down), c.down);
    EXPECT_EQ(CRect(At(7).disable), c.disable);
    EXPECT_EQ(CRect(At(7).hotspot), CRect(0, 0, 20, 20));  // the rectangle when not given
  }
  // The normal look, when given, must be readable.
  EXPECT_FALSE(Parse("", "<anchor name=\"a\" rect=\"0,0,20,20\" normal=\"[missing]\"/>"));
}

TEST_F(SkinAnchors, ReadsTheLookOfTheWholeSet) {
  ASSERT_TRUE(Parse("textnormal=\"[text]\" fontdefault=\"[normal]\"", ""));
  EXPECT_EQ(m_look.align, 1);
  EXPECT_EQ(m_look.textAlign, 4);  // right when not said
  EXPECT_EQ(m_look.textNormal, RGB(200, 200, 200));
  EXPECT_EQ(m_look.textHover, m_look.textNormal);
  EXPECT_EQ(m_look.textDisable, m_look.textNormal);
  EXPECT_TRUE(m_loader.OwnsFont(m_look.fontDefault));
  EXPECT_EQ(m_look.fontHover, m_look.fontDefault);

  ASSERT_TRUE(Parse("align=\"center\" textalign=\"left\" texthover=\"1,2,3\" fonthover=\"[bold]\" fontdefault=\"Arial\"",
                    ""));
  EXPECT_EQ(m_look.align, 2);
  EXPECT_EQ(m_look.textAlign, 1);
  EXPECT_EQ(m_look.textHover, RGB(1, 2, 3));
  EXPECT_EQ(m_look.fontDefault, nullptr);  // a font that is not a reference is ignored
  EXPECT_NE(m_look.fontHover, nullptr);

  EXPECT_FALSE(Parse("fontdefault=\"[missing]\"", ""));
  EXPECT_FALSE(Parse("textnormal=\"[missing]\"", ""));
}

TEST_F(SkinAnchors, ReadsTextsCursorsPartsAndLayout) {
  const std::string longText(100, 'x');
  ASSERT_TRUE(Parse("", "<anchor name=\"a\" rect=\"1,1,1,1\" text=\"[str_save_path]: [none]\" tip=\"" + longText +
                            "\" cursor=\"hand\" layoutmode=\"offsetx\" layoutvalue=\"50\" hoverbg=\"&lt;[text]&gt;\">"
                            "<parts><part name=\"Middle\" rect=\"0,0,4,4\" mode=\"tile\"/></parts></anchor>"
                            "<anchor name=\"b\" rect=\"1,1,1,1\" cursor=\"wait\" layoutmode=\"sideways\"/>"));
  EXPECT_EQ(At(7).text, "Save folder: [none]");
  EXPECT_EQ(At(7).tip.size(), _ZB_ANCHOR::kMaxText);
  EXPECT_EQ(At(7).cursor, LoadCursor(nullptr, IDC_HAND));
  EXPECT_EQ(At(7).layoutMode, _ZB_ANCHOR::kOffsetX);
  EXPECT_EQ(At(7).layoutValue, 50);
  EXPECT_EQ(At(7).hoverBg.fill, RGB(200, 200, 200));
  EXPECT_EQ(At(7).parts.at("Middle").mode, _ZB_PART::kTile);
  EXPECT_EQ(At(8).cursor, nullptr);
  EXPECT_EQ(At(8).layoutMode, _ZB_ANCHOR::kNoLayout);

  EXPECT_FALSE(Parse("", "<anchor name=\"a\" rect=\"1,1,1,1\"><parts><part name=\"M\" rect=\"1,1,1,1\"/>"
                         "<part name=\"M\" rect=\"1,1,1,1\"/></parts></anchor>"));
}

TEST_F(SkinWithUi, GivesWindowsTheirTexts) {
  ASSERT_TRUE(m_loader.LoadFromBuffer(
      "<zbskin><public><strings><string name=\"ok\" value=\"OK\"/></strings>"
      "<windowres><wnd name=\"dlg\" text=\"Settings\"><res id=\"1\" text=\"[ok]\"/><res id=\"5\" text=\"Deep\"/>"
      "</wnd></windowres></public></zbskin>"));
  CWnd dialog, button, group, inner;
  const RECT none{0, 0, 10, 10};
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, "untitled", WS_POPUP, none, nullptr, 0));
  ASSERT_TRUE(button.Create(nullptr, "button", WS_CHILD, none, &dialog, 1));
  ASSERT_TRUE(group.Create(nullptr, "group", WS_CHILD, none, &dialog, 2));
  ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD, none, &group, 5));

  m_loader.ApplyWindowRes("DLG", dialog);
  EXPECT_EQ(dialog.GetWindowText(), "Settings");
  EXPECT_EQ(button.GetWindowText(), "OK");
  EXPECT_EQ(group.GetWindowText(), "group");
  EXPECT_EQ(inner.GetWindowText(), "Deep");
  m_loader.ApplyWindowRes("dlg", nullptr);  // nothing to do, and no harm
  dialog.DestroyWindow();
}

}  // namespace
