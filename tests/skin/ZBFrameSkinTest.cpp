// The frame skin without a window: what it reads, the geometry it computes for a window
// size, how it draws the frame and how radio groups of anchors stay consistent.
#include "skin/frame/ZBFrameSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/skin/TestSkin.h"

namespace {

using namespace testing_support;

class RecordingFrame : public ZBFrameSkin {
 public:
  void InvalidateSkin(const RECT*) override { ++repaints; }
  BOOL DrawSkinText(CDC* dc, const std::string& text, const RECT* rect, HFONT font, COLORREF color, int hAlign,
                    int vAlign, BOOL prefix) override {
    texts.push_back(Text{text, CRect(*rect)});
    return ZBFrameSkin::DrawSkinText(dc, text, rect, font, color, hAlign, vAlign, prefix);
  }
  struct Text {
    std::string text;
    CRect rect;
  };
  int repaints = 0;
  std::vector<Text> texts;
};

class FrameSkin : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }

  bool Load(const std::string& elements) {
    m_loader = LoadTestSkin("<WindowSkin><Skin Name=\"f\" Class=\"ZBFrame\">" + elements + "</Skin></WindowSkin>");
    return m_skin.LoadSkin(m_loader.get(), "f") != FALSE;
  }
  CSize FrameSize(int width, int height) {
    SIZE size{};
    EXPECT_EQ(m_skin.GetFrameSize(&size, width, height), &size);
    return size;
  }

  std::unique_ptr<ZBSkinLoader> m_loader;
  RecordingFrame m_skin;
};

TEST_F(FrameSkin, SizeComesFromPictureRequestMinimumOrDefault) {
  struct Case {
    const char* name;
    std::string elements;
    SIZE requested;
    SIZE want;
  };
  const Case kCases[] = {
      {"the background picture", "<BackGround Type=\"Image\"><Image Name=\"[picture]\"/></BackGround>", {500, 400},
       {40, 30}},
      {"the request", "<MinSize Size=\"300,200\"/>", {500, 400}, {500, 400}},
      {"the minimum size", "<MinSize Size=\"300,200\"/>", {0, 400}, {300, 200}},
      {"a minimum size with a zero", "<MinSize Size=\"300,0\"/>", {0, 0}, {800, 700}},
      {"nothing", "", {0, 0}, {800, 700}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.elements));
    EXPECT_EQ(FrameSize(c.requested.cx, c.requested.cy), CSize(c.want));
  }
}

TEST_F(FrameSkin, GeometryFollowsBordersShadowCaptionAndButtons) {
  struct Case {
    const char* name;
    std::string elements;
    SIZE size;
    RECT left, top, right, bottom, caption, client;
  };
  const std::string close = "<Caption><Height Value=\"27\"/><Anchors><Anchor Name=\"Close\" Rect=\"-30,6,20,20\"/>"
                            "</Anchors></Caption>";
  const Case kCases[] = {
      {"default borders of 3", "", {800, 700}, {0, 0, 3, 700}, {0, 0, 800, 3}, {797, 0, 800, 700}, {0, 697, 800, 700},
       {3, 3, 797, 3}, {3, 3, 797, 697}},
      {"a shadow of 10 all round", "<Shadow Rect=\"10,10,10,10\"/>", {500, 400}, {10, 10, 13, 390}, {10, 10, 490, 13},
       {487, 10, 490, 390}, {10, 387, 490, 390}, {13, 13, 487, 13}, {13, 13, 487, 387}},
      {"caption of 27 under a top border of 2", "<Border Top=\"2\"/><Caption><Height Value=\"27\"/></Caption>",
       {400, 300}, {0, 0, 3, 300}, {0, 0, 400, 2}, {397, 0, 400, 300}, {0, 297, 400, 300}, {3, 2, 397, 27},
       {3, 27, 397, 297}},
      {"a close button ends the caption", close, {400, 300}, {0, 0, 3, 300}, {0, 0, 400, 3}, {397, 0, 400, 300},
       {0, 297, 400, 300}, {3, 3, 370, 27}, {3, 27, 397, 297}},
      {"part widths where the border has none",
       std::string("<Image Name=\"[sheet]\"/><Parts><Part Name=\"Left\" Rect=\"") + kMiddle + "\"/><Part Name=\"Bottom\" "
           "Rect=\"" + kSpriteNormal + "\"/></Parts><Border Right=\"5\"/>",
       {100, 100}, {0, 0, 4, 100}, {0, 0, 100, 3}, {95, 0, 100, 100}, {0, 84, 100, 100}, {4, 3, 95, 3},
       {4, 3, 95, 84}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load(c.elements));
    FrameSize(c.size.cx, c.size.cy);
    EXPECT_EQ(CRect(m_skin.GetLeftBorderRect()), CRect(c.left));
    EXPECT_EQ(CRect(m_skin.GetTopBorderRect()), CRect(c.top));
    EXPECT_EQ(CRect(m_skin.GetRightBorderRect()), CRect(c.right));
    EXPECT_EQ(CRect(m_skin.GetBottomBorderRect()), CRect(c.bottom));
    EXPECT_EQ(CRect(m_skin.GetCaptionRect()), CRect(c.caption));
    EXPECT_EQ(CRect(m_skin.GetSkinClientRect()), CRect(c.client));
  }
}

TEST_F(FrameSkin, ReadsItsOwnElements) {
  ASSERT_TRUE(Load("<Icon Name=\"[nothing]\"/>") == false);
  ASSERT_TRUE(Load("<Client><Font Name=\"[f14b]\"/><Color Value=\"[line]\"/><Rect Value=\"1,2,3,4\"/></Client>"
                   "<MaxSize Size=\"900,800\"/><AutoClose Seconds=\"3\"/>"
                   "<Caption><Height Value=\"0x20\" Color=\"[back]\"/><Title><Align Value=\"Right\"/></Title></Caption>"));
  HFONT f14b = nullptr;
  m_loader->GetFont("f14b", f14b);
  EXPECT_EQ(m_skin.GetClientFont(), f14b);
  EXPECT_EQ(m_skin.GetClientColor(), RGB(200, 100, 50));
  EXPECT_EQ(CRect(m_skin.GetSkinClientRect()), CRect(1, 2, 4, 6));
  EXPECT_EQ(CSize(m_skin.GetMaxSize()), CSize(900, 800));
  EXPECT_EQ(m_skin.GetAutoCloseSeconds(), 3);
  EXPECT_EQ(m_skin.GetCaptionHeight(), 32);
  EXPECT_EQ(m_skin.GetCaptionColor(), RGB(10, 20, 30));
  EXPECT_EQ(m_skin.GetTitleAlign(), ZBSkinBase::kAlignRight);

  struct Case {
    const char* name;
    const char* elements;
  };
  const Case kFailing[] = {
      {"a client without children", "<Client/>"},
      {"a client starting with an unknown child", "<Client><Size/><Color Value=\"1,1,1\"/></Client>"},
      {"a caption height without value", "<Caption><Height/></Caption>"},
      {"a caption colour that is not known", "<Caption><Height Value=\"20\" Color=\"[nothing]\"/></Caption>"},
      {"an AutoClose without seconds", "<AutoClose/>"},
      {"a shadow without rectangle", "<Shadow/>"},
  };
  for (const Case& c : kFailing) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Load(c.elements));
  }
  EXPECT_TRUE(Load("<Client><Color Value=\"1,1,1\"/><Size/></Client>"));  // unknown after a known child
}

TEST_F(FrameSkin, CaptionAnchorsFollowTheMaximizedState) {
  const std::string sprite = std::string(" Normal=\"") + kSpriteNormal + "\"";
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Caption><Height Value=\"20\"/><Anchors Align=\"Left\">"
                   "<Anchor Name=\"Maximize\" Rect=\"0,0,16,16\"" + sprite + "/>"
                   "<Anchor Name=\"Restore\" Rect=\"20,0,16,16\"" + sprite + "/></Anchors></Caption>"));
  const RECT origin{0, 0, 60, 20};
  for (const BOOL maximized : {FALSE, TRUE}) {
    SCOPED_TRACE(maximized ? "maximized" : "restored");
    MemoryCanvas canvas(60, 20, kCanvas);
    ASSERT_TRUE(m_skin.DrawCaptionAnchors(&canvas.Dc(), &origin, maximized));
    EXPECT_EQ(canvas.At(5, 5), maximized ? kCanvas : kGreen);   // Maximize
    EXPECT_EQ(canvas.At(25, 5), maximized ? kGreen : kCanvas);  // Restore
  }
}

TEST_F(FrameSkin, InactiveWindowsTakeTheInactiveTopRow) {
  const std::string top = std::string("<Part Name=\"Top\" Rect=\"") + kTop + "\"/>";
  const std::string topIa = std::string("<Part Name=\"TopIA\" Rect=\"") + kTopDown + "\"/>";
  struct Case {
    const char* name;
    std::string parts;
    UINT state;
    COLORREF want;
  };
  const Case kCases[] = {
      {"active", top + topIa, ODS_HOTLIGHT, kCyan},
      {"inactive", top + topIa, 0, kBlue},
      {"inactive without an inactive part", top, 0, kCyan},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Parts>" + c.parts + "</Parts>"));
    FrameSize(40, 20);
    MemoryCanvas canvas(40, 20, kCanvas);
    const RECT r{0, 0, 40, 20};
    ASSERT_TRUE(m_skin.DrawParts(&canvas.Dc(), m_skin.GetParts(), &r, c.state));
    EXPECT_EQ(canvas.At(1, 1), c.want);
  }
}

TEST_F(FrameSkin, SidesWithoutPartsTakeCaptionAndBorderColours) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Border Color=\"[line]\" Left=\"2\" Top=\"2\" Right=\"2\" Bottom=\"2\"/>"
                   "<Caption><Height Value=\"20\" Color=\"[back]\"/></Caption>"));
  FrameSize(60, 40);
  MemoryCanvas canvas(60, 40, kCanvas);
  const RECT r{0, 0, 60, 40};
  ASSERT_TRUE(m_skin.DrawParts(&canvas.Dc(), m_skin.GetParts(), &r, ODS_HOTLIGHT));
  const COLORREF line = RGB(200, 100, 50);
  EXPECT_EQ(canvas.At(30, 1), line);              // top border
  EXPECT_EQ(canvas.At(30, 10), RGB(10, 20, 30));  // caption
  EXPECT_EQ(canvas.At(1, 30), line);              // left border
  EXPECT_EQ(canvas.At(58, 30), line);             // right border
  EXPECT_EQ(canvas.At(30, 38), line);             // bottom border
  EXPECT_EQ(canvas.At(30, 30), kCanvas);          // the client is not the frame's
}

TEST_F(FrameSkin, NonClientDrawsIconAndTitleAfterTheIndent) {
  ASSERT_TRUE(Load("<Image Name=\"[sheet]\"/><Icon ResId=\"128\"/><Caption><Height Value=\"30\"/>"
                   "<Title><Font Name=\"[f12]\"/></Title></Caption>"));
  FrameSize(200, 100);
  MemoryCanvas canvas(200, 100, kCanvas);
  const RECT r{0, 0, 200, 100};
  EXPECT_TRUE(m_skin.DrawNonClient(&canvas.Dc(), &r, "Title", TRUE, FALSE));
  ASSERT_EQ(m_skin.texts.size(), 1u);
  // Caption from x 3: the icon takes 16 and the title starts 8 further.
  EXPECT_EQ(m_skin.texts[0].rect, CRect(3 + 16 + 8, 3, 197, 30));
  m_skin.texts.clear();
  EXPECT_TRUE(m_skin.DrawNonClient(&canvas.Dc(), &r, "", TRUE, FALSE));
  EXPECT_TRUE(m_skin.texts.empty());
}

TEST_F(FrameSkin, RadioGroupsKeepOneAnchorPushed) {
  ASSERT_TRUE(Load("<Anchors><Anchor Name=\"a\" Rect=\"0,0,1,1\" Style=\"Pushdown\"/>"
                   "<Anchor Name=\"b\" Rect=\"0,0,1,1\" Style=\"Pushdown\"/>"
                   "<Anchor Name=\"c\" Rect=\"0,0,1,1\" Style=\"TabButton\"/>"
                   "<Anchor Name=\"d\" Rect=\"0,0,1,1\"/></Anchors>"));
  m_skin.AddRadioGroup(7, 9);
  auto pushed = [&](int id) { return AnchorHasState(m_skin.GetAnchor(id), _ZB_ANCHOR::kPushed) != FALSE; };
  m_skin.SetItemState(7, _ZB_ANCHOR::kPushed, 0);
  EXPECT_TRUE(pushed(7));
  EXPECT_EQ(m_skin.RadioGroups()[0].selectedId, 7);
  m_skin.SetItemState(9, _ZB_ANCHOR::kPushed, 0);
  EXPECT_FALSE(pushed(7));
  EXPECT_TRUE(pushed(9));
  EXPECT_EQ(m_skin.RadioGroups()[0].selectedId, 9);
  EXPECT_TRUE(m_skin.UncheckItem(9));
  EXPECT_FALSE(m_skin.UncheckItem(9));
  EXPECT_EQ(m_skin.RadioGroups()[0].selectedId, -1);
  // Outside a group, or without a pushable style, only the anchor itself changes.
  m_skin.SetItemState(10, _ZB_ANCHOR::kPushed, 0);
  EXPECT_TRUE(pushed(10));
  m_skin.SetItemState(7, 0, _ZB_ANCHOR::kVisible);
  EXPECT_FALSE(AnchorHasState(m_skin.GetAnchor(7), _ZB_ANCHOR::kVisible));
  EXPECT_GT(m_skin.repaints, 0);
  m_skin.SetItemState(42, _ZB_ANCHOR::kPushed, 0);  // no such anchor: nothing
  EXPECT_FALSE(AnchorHasState(nullptr, 0));
}

}  // namespace
