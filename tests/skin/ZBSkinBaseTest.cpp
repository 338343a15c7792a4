// The skin of one skinned object: binding to a Skin element and drawing its layers, checked
// pixel by pixel on a sheet of plain coloured blocks.
#include "skin/ZBSkinBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/skin/TestSkin.h"

namespace {

using namespace testing_support;

// A skin of the class the test documents use, which records what it is asked to repaint
// and which texts it draws where.
class RecordingSkin : public ZBSkinBase {
 public:
  RecordingSkin() : ZBSkinBase("TestSkin") {}

  struct Text {
    std::string text;
    CRect rect;
    COLORREF color;
    int hAlign;
  };
  void InvalidateSkin(const RECT* rect) override { invalidated.push_back(rect ? CRect(*rect) : CRect(-1, -1, -1, -1)); }
  BOOL DrawSkinText(CDC* dc, const std::string& text, const RECT* rect, HFONT font, COLORREF color, int hAlign,
                    int vAlign, BOOL prefix) override {
    texts.push_back(Text{text, CRect(*rect), color, hAlign});
    return ZBSkinBase::DrawSkinText(dc, text, rect, font, color, hAlign, vAlign, prefix);
  }
  void SetHot(int id) { m_hotId = id; }
  void SetPressed(int id) { m_pressedId = id; }
  HFONT DefaultFont() const { return m_fontDefault; }

  std::vector<CRect> invalidated;
  std::vector<Text> texts;
};

std::string WindowSkin(const std::string& skins) { return "<WindowSkin>" + skins + "</WindowSkin>"; }

class SkinBase : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
  void TearDown() override { EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u); }

  // Loads one skin named "s" of the test class with the given elements.
  bool Load(const std::string& elements) {
    m_loader = LoadTestSkin(WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\">" + elements + "</Skin>"));
    return m_skin.LoadSkin(m_loader.get(), "s") != FALSE;
  }
  COLORREF At(int x, int y) { return m_canvas.At(x, y); }
  void Clear() { m_canvas.Dc().FillSolidRect(0, 0, 120, 60, kCanvas); }

  std::unique_ptr<ZBSkinLoader> m_loader;
  RecordingSkin m_skin;
  MemoryCanvas m_canvas{120, 60, kCanvas};
  CDC& m_dc = m_canvas.Dc();
};

const std::string kNineGrid = std::string("<Image Name=\"[sheet]\"/><Parts>") +
                              "<Part Name=\"TopLeft\" Rect=\"" + kTopLeft + "\"/>" +
                              "<Part Name=\"TopRight\" Rect=\"" + kTopRight + "\"/>" +
                              "<Part Name=\"BottomLeft\" Rect=\"" + kBottomLeft + "\"/>" +
                              "<Part Name=\"BottomRight\" Rect=\"" + kBottomRight + "\"/>" +
                              "<Part Name=\"Top\" Rect=\"" + kTop + "\" Mode=\"Tile\"/>" +
                              "<Part Name=\"Left\" Rect=\"" + kLeft + "\" Mode=\"tile\"/>" +
                              "<Part Name=\"Right\" Rect=\"" + kRight + "\"/>" +
                              "<Part Name=\"Bottom\" Rect=\"" + kBottom + "\" Mode=\"Stretch\"/>" +
                              "<Part Name=\"Middle\" Rect=\"" + kMiddle + "\" Mode=\"Tile\"/>" + "</Parts>";

TEST_F(SkinBase, BindsToTheSkinOfItsNameAndClass) {
  struct Case {
    const char* name;
    std::string windowSkins;
    bool loads;
    COLORREF background;  // tells which of two skins was taken
  };
  const std::string good = "<BackGround Type=\"Color\"><Color Value=\"1,1,1\"/></BackGround>";
  const Case kCases[] = {
      {"name and class", WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\">" + good + "</Skin>"), true, RGB(1, 1, 1)},
      {"without regard to case", WindowSkin("<skin name=\"S\" class=\"testskin\">" + good + "</skin>"), true,
       RGB(1, 1, 1)},
      {"another class", WindowSkin("<Skin Name=\"s\" Class=\"ZBButton\">" + good + "</Skin>"), false, kNoColor},
      {"an empty class", WindowSkin("<Skin Name=\"s\" Class=\"\">" + good + "</Skin>"), false, kNoColor},
      {"another name", WindowSkin("<Skin Name=\"t\" Class=\"TestSkin\">" + good + "</Skin>"), false, kNoColor},
      {"the first of a section",
       WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\">" + good + "</Skin>"
                  "<Skin Name=\"s\" Class=\"TestSkin\"><BackGround Type=\"Color\"><Color Value=\"2,2,2\"/>"
                  "</BackGround></Skin>"),
       true, RGB(1, 1, 1)},
      {"a broken skin gives way to the next section",
       WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\"><Transparency Type=\"Partial\"/></Skin>") +
           WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\"><BackGround Type=\"Color\"><Color Value=\"2,2,2\"/>"
                      "</BackGround></Skin>"),
       true, RGB(2, 2, 2)},
      {"a Transparency without Value fails the skin",
       WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\">" + good + "<Transparency Type=\"Partial\"/></Skin>"), false,
       kNoColor},
      {"an unknown image fails the skin",
       WindowSkin("<Skin Name=\"s\" Class=\"TestSkin\"><Image Name=\"[nothing]\"/></Skin>"), false, kNoColor},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto loader = LoadTestSkin(c.windowSkins);
    RecordingSkin skin;
    EXPECT_EQ(skin.LoadSkin(loader.get(), "s") != FALSE, c.loads);
    EXPECT_EQ(skin.IsLoaded() != FALSE, c.loads);
    EXPECT_EQ(skin.GetSkinName(), c.loads ? "s" : "");
    EXPECT_EQ(skin.GetBackgroundColor(), c.background);
  }
  auto loader = LoadTestSkin(WindowSkin("<Skin Name=\"s\" Class=\"\"/>"));
  ZBSkinBase plain;  // no class name: never matches
  EXPECT_FALSE(plain.LoadSkin(loader.get(), "s"));
  EXPECT_FALSE(plain.LoadSkin(nullptr, "s"));
  EXPECT_FALSE(plain.LoadSkin(loader.get(), ""));
}

TEST_F(SkinBase, KeepsWhatItsSkinDescribes) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Position Rect=\"5,6,70,80\"/>"
                   "<BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
                   "<Border Style=\"Resizing\" Color=\"[line]\" Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"4\"/>"
                   "<Transparency Type=\"Partial\" Value=\"0x80\"/>"
                   "<Title><Align Value=\"Center\"/><Font Name=\"[f14b]\"/><Color Value=\"9,8,7\"/></Title>"
                   "<Anchors Align=\"Center\" TextNormal=\"1,2,3\" FontDefault=\"[f12]\">"
                   "<Anchor Name=\"a\" Rect=\"0,0,10,10\"/></Anchors>"));
  EXPECT_EQ(CRect(m_skin.GetPosition()), CRect(5, 6, 75, 86));
  EXPECT_EQ(m_skin.GetBackgroundKind(), ZBSkinBase::kColorBackground);
  EXPECT_EQ(m_skin.GetBackgroundColor(), RGB(10, 20, 30));
  EXPECT_NE(m_skin.GetBackgroundBrush(), nullptr);
  EXPECT_NE(m_skin.GetListBoxBrush(), nullptr);
  EXPECT_EQ(m_skin.GetTransparencyKind(), ZBSkinBase::kPartial);
  EXPECT_EQ(m_skin.GetTransparency(), 128);
  EXPECT_EQ(m_skin.GetTitleAlign(), ZBSkinBase::kAlignCenter);
  EXPECT_EQ(m_skin.GetTitleColor(), RGB(9, 8, 7));
  HFONT f14b = nullptr;
  ASSERT_TRUE(m_loader->GetFont("f14b", f14b));
  EXPECT_EQ(m_skin.GetTitleFont(), f14b);
  ASSERT_NE(m_skin.GetAnchor(7), nullptr);
  _ZB_IMAGEEX* sheet = nullptr;
  ASSERT_TRUE(m_loader->GetImage("sheet", sheet));
  EXPECT_EQ(m_skin.GetImage(), sheet);

  // Loading again starts afresh; releasing leaves the loader's entries alone.
  ASSERT_TRUE(m_skin.LoadSkin(m_loader.get(), "s"));
  m_skin.ReleaseSkin();
  EXPECT_FALSE(m_skin.IsLoaded());
  EXPECT_EQ(m_skin.GetAnchor(7), nullptr);
  EXPECT_EQ(m_skin.GetBackgroundBrush(), nullptr);
  EXPECT_TRUE(m_loader->OwnsFont(f14b));
  EXPECT_TRUE(m_loader->OwnsImage(sheet));
  EXPECT_FALSE(sheet->image->IsEmpty());
}

TEST_F(SkinBase, FreesWhatItsSkinDefinesInline) {
  m_loader = LoadTestSkin(WindowSkin(
      "<Skin Name=\"s\" Class=\"TestSkin\"><Image ResId=\"9001\"/>"
      "<BackGround Type=\"Color\"><Color Value=\"1,2,3\"/></BackGround><Title><Font Face=\"Arial\" Size=\"20\"/></Title>"
      "</Skin>"));
  const std::size_t before = GetLiveGdiObjectCount();
  ASSERT_TRUE(m_skin.LoadSkin(m_loader.get(), "s"));
  EXPECT_FALSE(m_loader->OwnsFont(m_skin.GetTitleFont()));
  EXPECT_FALSE(m_loader->OwnsImage(m_skin.GetImage()));
  EXPECT_GT(GetLiveGdiObjectCount(), before);
  m_skin.ReleaseSkin();
  EXPECT_EQ(GetLiveGdiObjectCount(), before);
}

TEST_F(SkinBase, MenusByReferenceStayTheLoadersAndInlineOnesAreFreed) {
  m_loader = LoadTestSkin(
      "<Public><Menus><Menu Name=\"m\"><Item ID=\"1\" Pos=\"0\" Text=\"A\" State=\"Enable\"/></Menu></Menus></Public>"
      "<WindowSkin><Skin Name=\"ref\" Class=\"TestSkin\"><Menu Name=\"[m]\"/></Skin>"
      "<Skin Name=\"inline\" Class=\"TestSkin\"><Menu><Item ID=\"2\" Pos=\"0\" Text=\"B\" State=\"Enable\"/></Menu></Skin>"
      "<Skin Name=\"missing\" Class=\"TestSkin\"><Menu Name=\"[nothing]\"/></Skin></WindowSkin>");
  HMENU shared = nullptr;
  ASSERT_TRUE(m_loader->GetMenu("m", shared));
  ASSERT_TRUE(m_skin.LoadSkin(m_loader.get(), "ref"));
  EXPECT_EQ(m_skin.GetSkinMenu(), shared);
  ASSERT_TRUE(m_skin.LoadSkin(m_loader.get(), "inline"));
  HMENU own = m_skin.GetSkinMenu();
  ASSERT_NE(own, nullptr);
  EXPECT_FALSE(m_loader->OwnsMenu(own));
  EXPECT_FALSE(m_skin.LoadSkin(m_loader.get(), "missing"));
  EXPECT_FALSE(IsMenu(own));   // released with its skin
  EXPECT_TRUE(IsMenu(shared));  // the loader's stays
}

TEST_F(SkinBase, NineGridTilesStretchesAndPlacesCorners) {
  ASSERT_TRUE(Load(kNineGrid));
  const CRect r(0, 0, 100, 40);
  ASSERT_TRUE(m_skin.DrawParts(&m_dc, m_skin.GetParts(), &r, 0));
  struct Case {
    const char* name;
    int x, y;
    COLORREF want;
  };
  const Case kCases[] = {
      {"top left", 1, 1, kRed},
      {"top right", 98, 1, kGreen},
      {"bottom left", 1, 38, kBlue},
      {"bottom right", 98, 38, kYellow},
      {"top tiles from the corner", 3, 1, kCyan},
      {"top's second half", 7, 1, kWhite},
      {"top's second copy", 11, 1, kCyan},
      {"top's last copy, cut", 95, 1, kWhite},
      {"top's last copy ends at the corner", 96, 1, kWhite},
      {"left tiles from below the corner", 1, 3, kOrange},
      {"left's second half", 1, 7, kPurple},
      {"left's second copy", 1, 11, kOrange},
      {"right stretched, upper half", 98, 5, kOrange},
      {"right stretched, lower half", 98, 34, kPurple},
      {"bottom stretched, left half", 10, 38, kCyan},
      {"bottom stretched, right half", 90, 38, kWhite},
      {"middle stretched although tiled", 10, 20, kGrey},
      {"middle's right half", 90, 20, kOlive},
      {"nothing beyond the rectangle", 100, 20, kCanvas},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(c.x, c.y), c.want);
  }
}

TEST_F(SkinBase, MiddleAloneFillsTheWholeRectangle) {
  ASSERT_TRUE(Load(std::string("<Image Name=\"[sheet]\"/><Parts><Part Name=\"Middle\" Rect=\"") + kMiddle +
                   "\" Mode=\"Tile\"/></Parts>"));
  const CRect r(10, 10, 90, 50);
  ASSERT_TRUE(m_skin.DrawParts(&m_dc, m_skin.GetParts(), &r, 0));
  EXPECT_EQ(At(10, 10), kGrey);
  EXPECT_EQ(At(89, 49), kOlive);
  EXPECT_EQ(At(9, 10), kCanvas);
  EXPECT_EQ(At(90, 49), kCanvas);
}

TEST_F(SkinBase, StateChoosesThePartVariant) {
  ASSERT_TRUE(Load(std::string("<Image Name=\"[sheet]\"/><Parts>") + "<Part Name=\"Top\" Rect=\"" + kTop + "\"/>" +
                   "<Part Name=\"TopHot\" Rect=\"" + kTopHot + "\"/><Part Name=\"TopDown\" Rect=\"" + kTopDown +
                   "\"/><Part Name=\"TopDisable\" Rect=\"" + kTopDisable + "\"/></Parts>"));
  struct Case {
    const char* name;
    UINT state;
    COLORREF want;
  };
  const Case kCases[] = {
      {"normal", 0, kCyan},
      {"hot light", ODS_HOTLIGHT, kRed},
      {"default", ODS_DEFAULT, kRed},
      {"selected", ODS_SELECTED, kBlue},
      {"checked", ODS_CHECKED, kBlue},
      {"disabled wins over pressed", ODS_DISABLED | ODS_SELECTED, kGrey},
      {"pressed wins over hot", ODS_SELECTED | ODS_HOTLIGHT, kBlue},
  };
  const CRect r(0, 0, 8, 3);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Clear();
    m_skin.DrawParts(&m_dc, m_skin.GetParts(), &r, c.state);
    EXPECT_EQ(At(1, 1), c.want);
  }

  ASSERT_TRUE(Load(std::string("<Image Name=\"[sheet]\"/><Parts><Part Name=\"Top\" Rect=\"") + kTop + "\"/></Parts>"));
  Clear();
  m_skin.DrawParts(&m_dc, m_skin.GetParts(), &r, ODS_DISABLED);
  EXPECT_EQ(At(1, 1), kCyan);  // no variant: the plain part
}

TEST_F(SkinBase, PartsNeedAnImageAndNoPartsNeedNone) {
  ASSERT_TRUE(Load(std::string("<Parts><Part Name=\"Middle\" Rect=\"") + kMiddle + "\"/></Parts>"));
  const CRect r(0, 0, 20, 20);
  EXPECT_FALSE(m_skin.DrawParts(&m_dc, m_skin.GetParts(), &r, 0));
  EXPECT_EQ(At(5, 5), kCanvas);
  EXPECT_TRUE(m_skin.DrawParts(&m_dc, ZBPartMap{}, &r, 0));
}

TEST_F(SkinBase, BorderStripsHaveTheirWidths) {
  ASSERT_TRUE(Load("<Border Color=\"[line]\" Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"4\"/>"));
  const COLORREF line = RGB(200, 100, 50);
  const CRect r(0, 0, 20, 20);
  ASSERT_TRUE(m_skin.DrawBorder(&m_dc, &r));
  struct Case {
    const char* name;
    int x, y;
    COLORREF want;
  };
  const Case kCases[] = {
      {"left", 0, 10, line},     {"inside left", 1, 10, kCanvas},    {"top", 10, 1, line},
      {"inside top", 10, 2, kCanvas}, {"right", 17, 10, line},       {"inside right", 16, 10, kCanvas},
      {"bottom", 10, 16, line},  {"inside bottom", 10, 15, kCanvas},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(c.x, c.y), c.want);
  }
}

TEST_F(SkinBase, PaintComposesTheLayersAndCopiesThemOnce) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><BackGround Type=\"Color\"><Color Value=\"[back]\"/></BackGround>"
                   "<Border Color=\"[line]\" Left=\"2\" Top=\"2\" Right=\"2\" Bottom=\"2\"/>"
                   "<Anchors Align=\"Left\"><Anchor Name=\"a\" Rect=\"-20,-20,16,16\" Normal=\"" +
                   std::string(kSpriteNormal) + "\"/></Anchors>"));
  const CRect r(0, 0, 60, 40);
  ASSERT_TRUE(m_skin.Paint(&m_dc, &r, 0));
  EXPECT_EQ(At(30, 10), RGB(10, 20, 30));   // background
  EXPECT_EQ(At(1, 10), RGB(200, 100, 50));  // border over it
  EXPECT_EQ(At(45, 25), kGreen);            // the anchor, placed from the bottom-right corner
  EXPECT_EQ(At(40, 20), RGB(10, 20, 30));   // its keyed-out frame shows the background
  EXPECT_EQ(At(60, 10), kCanvas);           // nothing beyond the rectangle
}

// Where a sprite was drawn: the first pixel of its inside (the frame is keyed out).
POINT FindSprite(MemoryCanvas& canvas, COLORREF inside) {
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 120; ++x) {
      if (canvas.At(x, y) == inside) return POINT{x - 1, y - 1};
    }
  }
  return POINT{-100, -100};
}

TEST_F(SkinBase, PlacesAnchorSpriteAndTextByTheAlignments) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Anchors FontDefault=\"[f12]\">"
                   "<Anchor Name=\"a\" Rect=\"0,0,100,20\" Normal=\"" + std::string(kSpriteNormal) +
                   "\" Text=\"Label\"/><Anchor Name=\"b\" Rect=\"0,0,100,20\" Normal=\"" + kSpriteNormal +
                   "\"/></Anchors>"));
  CFont* font = CFont::FromHandle(m_skin.DefaultFont());
  CFont* old = m_dc.SelectObject(font);
  const int w = m_dc.GetTextExtent("Label").cx;
  m_dc.SelectObject(old);
  ASSERT_GT(w, 0);

  struct Case {
    const char* name;
    int id;
    int style;
    int align, textAlign;
    int spriteX;
    int textLeft, textRight;  // ignored without text
  };
  const int l = ZBSkinBase::kAlignLeft, c = ZBSkinBase::kAlignCenter, rt = ZBSkinBase::kAlignRight;
  const Case kCases[] = {
      {"centred, text right of the sprite", 7, 0, c, rt, (100 - 16 - w) / 2, (100 - 16 - w) / 2 + 16,
       (100 - 16 - w) / 2 + 16 + w + 8},
      {"left, text left", 7, 0, l, l, 0, 26, 26 + w + 8},
      {"left, text centred keeps the whole rectangle", 7, 0, l, c, 0, 0, 100},
      {"centred, sprite after the text", 7, 0, c, l, (100 - 16 - w) / 2 + w + 8, (100 - 16 - w) / 2,
       (100 - 16 - w) / 2 + w + 8},
      {"centred, text centred", 7, 0, c, c, 42, 0, 100},
      {"right, text left", 7, 0, rt, l, 84, 0, 100},
      {"right, text right", 7, 0, rt, rt, 100 - 16 - w, 100 - w, 108},
      {"radio", 7, _ZB_ANCHOR::kRadio, rt, rt, 0, 20, 20 + w + 8},
      {"no text, left", 8, 0, l, c, 0, 0, 0},
      {"no text, centred", 8, 0, c, c, 42, 0, 0},
      {"no text, right", 8, 0, rt, c, 84, 0, 0},
  };
  const RECT origin{0, 0, 120, 60};
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Clear();
    m_skin.texts.clear();
    _ZB_ANCHOR* anchor = m_skin.GetAnchor(k.id);
    ASSERT_NE(anchor, nullptr);
    anchor->style = k.style;
    ASSERT_TRUE(m_skin.DrawAnchor(&m_dc, anchor, &origin, 0, m_skin.DefaultFont(), RGB(0, 0, 0), k.textAlign, k.align));
    const POINT sprite = FindSprite(m_canvas, kGreen);
    EXPECT_EQ(sprite.x, k.spriteX);
    EXPECT_EQ(sprite.y, 2);
    if (anchor->text.empty()) {
      EXPECT_TRUE(m_skin.texts.empty());
      continue;
    }
    ASSERT_EQ(m_skin.texts.size(), 1u);
    EXPECT_EQ(m_skin.texts[0].rect.left, k.textLeft);
    EXPECT_EQ(m_skin.texts[0].rect.right, k.textRight);
    EXPECT_EQ(m_skin.texts[0].hAlign, k.textAlign);
  }
}

TEST_F(SkinBase, FullAnchorsStretchTheirSpriteOnlyWhenFullAlone) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Anchors><Anchor Name=\"a\" Rect=\"0,0,40,40\" Style=\"Full\" Normal=\"" +
                   std::string(kSpriteNormal) + "\"/></Anchors>"));
  const RECT origin{0, 0, 120, 60};
  _ZB_ANCHOR* anchor = m_skin.GetAnchor(7);
  ASSERT_TRUE(m_skin.DrawAnchor(&m_dc, anchor, &origin, 0, nullptr, 0, 4, 1));
  EXPECT_EQ(At(20, 20), kGreen);
  EXPECT_EQ(At(30, 10), kGreen);

  Clear();
  anchor->style = _ZB_ANCHOR::kFull | _ZB_ANCHOR::kPushdown;
  ASSERT_TRUE(m_skin.DrawAnchor(&m_dc, anchor, &origin, 0, nullptr, 0, 4, 1));
  EXPECT_EQ(At(5, 20), kGreen);    // unscaled at (0, 12)
  EXPECT_EQ(At(20, 20), kCanvas);  // not stretched
}

TEST_F(SkinBase, AnchorStateChoosesSpriteColourAndFont) {
  const std::string sprites = std::string("Normal=\"") + kSpriteNormal + "\" Hover=\"" + kSpriteHover + "\" Down=\"" +
                              kSpriteDown + "\" Disable=\"" + kSpriteDisable + "\"";
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Anchors Align=\"Left\" TextAlign=\"Right\" TextNormal=\"1,1,1\" "
                   "TextHover=\"2,2,2\" TextDisable=\"3,3,3\" FontDefault=\"[f12]\" FontHover=\"[f14b]\">"
                   "<Anchor Name=\"plain\" Rect=\"0,0,30,20\" Text=\"x\" " + sprites + "/>"
                   "<Anchor Name=\"off\" Rect=\"0,20,30,20\" Text=\"x\" State=\"Disable\" " + sprites + "/>"
                   "<Anchor Name=\"pushed\" Rect=\"0,40,30,20\" Text=\"x\" State=\"PushDown\" " + sprites + "/>"
                   "<Anchor Name=\"pressed\" Rect=\"40,0,30,20\" Text=\"x\" " + sprites + "/>"
                   "<Anchor Name=\"hot\" Rect=\"40,20,30,20\" Text=\"x\" " + sprites + "/>"
                   "<Anchor Name=\"hidden\" Rect=\"40,40,30,20\" Text=\"x\" State=\"InVisible\" " + sprites + "/>"
                   "</Anchors>"));
  m_skin.SetPressed(10);
  m_skin.SetHot(11);
  const RECT origin{0, 0, 120, 60};
  ASSERT_TRUE(m_skin.DrawAnchors(&m_dc, &origin));
  struct Case {
    const char* name;
    int x, y;
    COLORREF sprite;
  };
  const Case kCases[] = {
      {"normal", 5, 5, kGreen},   {"disabled", 5, 25, kGrey}, {"pushed", 5, 45, kBlue},
      {"pressed", 45, 5, kBlue}, {"hot", 45, 25, kYellow},   {"invisible", 45, 45, kCanvas},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(c.x, c.y), c.sprite);
  }
  ASSERT_EQ(m_skin.texts.size(), 5u);
  const COLORREF colours[] = {RGB(1, 1, 1), RGB(3, 3, 3), RGB(2, 2, 2), RGB(2, 2, 2), RGB(2, 2, 2)};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(m_skin.texts[i].color, colours[i]) << "anchor " << i + 7;
}

TEST_F(SkinBase, AnchorsBeyondTheScannedIdsAreNotDrawn) {
  std::string anchors;
  for (int i = 0; i < 4; ++i) {
    anchors += "<Anchor Name=\"a" + std::to_string(i) + "\" Rect=\"" + std::to_string(i * 20) + ",0,16,16\" Normal=\"" +
               kSpriteNormal + "\"/>";
  }
  anchors += std::string("<Anchor Name=\"far\" ID=\"20\" Rect=\"0,30,16,16\" Normal=\"") + kSpriteNormal + "\"/>";
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Anchors Align=\"Left\">" + anchors + "</Anchors>"));
  ASSERT_NE(m_skin.GetAnchor(20), nullptr);
  const RECT origin{0, 0, 120, 60};
  ASSERT_TRUE(m_skin.DrawAnchors(&m_dc, &origin));
  EXPECT_EQ(At(65, 5), kGreen);     // id 10
  EXPECT_EQ(At(5, 35), kCanvas);    // id 20 > 5 anchors + 7
}

TEST_F(SkinBase, StateBackgroundsFillBorderAndMark) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Anchors>"
                   "<Anchor Name=\"a\" Rect=\"0,0,40,20\" NormalBG=\"<[back]|[line]|0,0,0,2>\"/></Anchors>"));
  _ZB_ANCHOR* anchor = m_skin.GetAnchor(7);
  anchor->markerColor = kRed;
  anchor->markerHalfSize = 3;
  const RECT origin{0, 0, 120, 60};
  ASSERT_TRUE(m_skin.DrawAnchor(&m_dc, anchor, &origin, 0, nullptr, 0, 4, 1));
  EXPECT_EQ(At(5, 5), RGB(10, 20, 30));
  EXPECT_EQ(At(5, 17), RGB(10, 20, 30));
  EXPECT_EQ(At(5, 18), RGB(200, 100, 50));
  EXPECT_EQ(At(5, 19), RGB(200, 100, 50));
  EXPECT_EQ(At(17, 7), kRed);   // the marker square 17..22 x 7..12
  EXPECT_EQ(At(22, 12), kRed);
  EXPECT_EQ(At(23, 12), RGB(10, 20, 30));
}

TEST_F(SkinBase, RepaintRequestsCarryTheirAreaAsUnsignedWords) {
  MSG msg;
  msg.message = WM_SKIN_INVALIDATE;
  EXPECT_TRUE(m_skin.HandleMessage(&msg));
  msg.wParam = static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(10, 20)));
  msg.lParam = static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(40000, 50000)));
  EXPECT_TRUE(m_skin.HandleMessage(&msg));
  ASSERT_EQ(m_skin.invalidated.size(), 2u);
  EXPECT_EQ(m_skin.invalidated[0], CRect(-1, -1, -1, -1));  // everything
  EXPECT_EQ(m_skin.invalidated[1], CRect(10, 20, 40000, 50000));
  msg.message = WM_PAINT;
  EXPECT_FALSE(m_skin.HandleMessage(&msg));
}

}  // namespace
