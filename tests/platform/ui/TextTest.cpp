// Text: DrawText boxes and formats, measuring, the face mapping to installed fonts, TextOut.
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/shell/TextCompare.h"
#include "tests/platform/ui/UiTest.h"

namespace uitest {
namespace {

using platform::ui::testing::BitmapPixel;
using platform::ui::testing::SaveBitmap;

constexpr COLORREF kWhite = RGB(255, 255, 255);

class TextCanvas {
 public:
  TextCanvas(int width, int height, const char* face = "Arial", int height_px = -16) : m_width(width), m_height(height) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    oldBitmap = dc.SelectObject(&bitmap);
    font.CreateFont(height_px, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
    oldFont = dc.SelectObject(&font);
    Clear();
  }
  ~TextCanvas() {
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBitmap);
  }
  void Clear() { dc.FillSolidRect(0, 0, m_width, m_height, kWhite); }
  // The box around every pixel that is not white.
  CRect Ink() const { return InkBox(bitmap, m_width, m_height); }

  CDC dc;
  CBitmap bitmap;
  CFont font;

 private:
  int m_width;
  int m_height;
  CBitmap* oldBitmap = nullptr;
  CFont* oldFont = nullptr;
};

class TextTest : public UiTest {};

struct AlignCase {
  const char* name;
  UINT format;
  int horizontal;  // -1 left, 0 centre, 1 right
  int vertical;    // -1 top, 0 centre, 1 bottom
};

TEST_F(TextTest, DrawTextPlacesASingleLineWhereItsFormatSays) {
  const AlignCase cases[] = {
      {"left top", DT_LEFT | DT_TOP | DT_SINGLELINE, -1, -1},
      {"centre centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, 0},
      {"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 1, 1},
      {"left centre", DT_LEFT | DT_VCENTER | DT_SINGLELINE, -1, 0},
  };
  TextCanvas c(200, 60);
  c.dc.SetBkMode(TRANSPARENT);
  const CSize extent = c.dc.GetTextExtent("Hello");
  const CRect box(10, 5, 190, 55);
  for (const AlignCase& a : cases) {
    SCOPED_TRACE(a.name);
    c.Clear();
    CRect rect = box;
    c.dc.DrawText("Hello", &rect, a.format);
    const CRect ink = c.Ink();
    ASSERT_FALSE(ink.IsRectEmpty());
    // The glyphs lie inside the text's cell: extent wide, a line high.
    int cellLeft = box.left;
    if (a.horizontal == 0) cellLeft = box.left + (box.Width() - extent.cx) / 2;
    if (a.horizontal == 1) cellLeft = box.right - extent.cx;
    int cellTop = box.top;
    if (a.vertical == 0) cellTop = box.top + (box.Height() - extent.cy) / 2;
    if (a.vertical == 1) cellTop = box.bottom - extent.cy;
    EXPECT_GE(ink.left, cellLeft);
    EXPECT_LE(ink.left, cellLeft + 3);
    EXPECT_LE(ink.right, cellLeft + extent.cx + 1);
    EXPECT_GE(ink.right, cellLeft + extent.cx - 3);
    EXPECT_GE(ink.top, cellTop);
    EXPECT_LE(ink.bottom, cellTop + extent.cy);
  }
}

TEST_F(TextTest, CalcRectMeasuresAndWordBreaksWrapAlsoBetweenChineseCharacters) {
  TextCanvas c(300, 200, "宋体", -12);
  TEXTMETRIC tm;
  ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
  EXPECT_EQ(tm.tmHeight, 12) << "the Chinese system face keeps its one-em line";
  EXPECT_EQ(tm.tmAscent, 10);

  CRect single(0, 0, 300, 100);
  EXPECT_EQ(c.dc.DrawText("微课录制", &single, DT_SINGLELINE | DT_CALCRECT), 12);
  EXPECT_EQ(single.Width(), c.dc.GetTextExtent("微课录制").cx);
  EXPECT_EQ(single.Height(), 12);

  CRect wrapped(0, 0, 30, 100);  // room for two or three characters per line
  const int height = c.dc.DrawText("微课录制老师", &wrapped, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_GE(height, 24);
  EXPECT_EQ(height % 12, 0);
  EXPECT_LE(wrapped.Width(), 30);

  CRect words(0, 0, 60, 100);
  EXPECT_EQ(c.dc.DrawText("one two three", &words, DT_WORDBREAK | DT_CALCRECT), 24) << "two lines";
  const std::string word = "Donaudampfschifffahrtsgesellschaft";
  CRect overflowing(0, 0, 60, 100);
  EXPECT_EQ(c.dc.DrawText(word, &overflowing, DT_WORDBREAK | DT_CALCRECT), 12)
      << "a word wider than the line runs past the edge";
  EXPECT_GT(overflowing.Width(), 60);
  CRect broken(0, 0, 60, 100);
  EXPECT_GT(c.dc.DrawText(word, &broken, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT), 24)
      << "as in an edit box, it breaks at the edge";
  EXPECT_LE(broken.Width(), 60);
  CRect lines(0, 0, 300, 100);
  EXPECT_EQ(c.dc.DrawText("a\nb\r\nc", &lines, DT_CALCRECT), 36);
  EXPECT_EQ(c.dc.DrawText("a\nb", &lines, DT_CALCRECT | DT_SINGLELINE), 12) << "a single line ignores breaks";
}

TEST_F(TextTest, EllipsisAndClippingKeepTextInsideItsRectangle) {
  TextCanvas c(200, 40);
  c.dc.SetBkMode(TRANSPARENT);
  const std::string longText = "A rather long title that does not fit";
  CRect clipped(10, 5, 80, 35);
  c.dc.DrawText(longText, &clipped, DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(c.Ink().right, 80);
  c.Clear();
  CRect unclipped(10, 5, 80, 35);
  c.dc.DrawText(longText, &unclipped, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(c.Ink().right, 80);
  CRect measured(10, 5, 80, 35);
  c.dc.DrawText(longText, &measured, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
  EXPECT_LE(measured.Width(), 70);
}

TEST_F(TextTest, APrefixUnderlinesItsLetterAndNoprefixShowsTheAmpersand) {
  TextCanvas c(120, 40);
  c.dc.SetBkMode(TRANSPARENT);
  EXPECT_EQ(c.dc.GetTextExtent("&File").cx > c.dc.GetTextExtent("File").cx, true);
  CRect noPrefix(0, 0, 120, 40);
  c.dc.DrawText("&File", &noPrefix, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  EXPECT_EQ(noPrefix.Width(), c.dc.GetTextExtent("&File").cx);
  CRect prefixed(0, 0, 120, 40);
  c.dc.DrawText("&File", &prefixed, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(prefixed.Width(), c.dc.GetTextExtent("File").cx);

  CRect shown(0, 0, 120, 40);
  c.dc.DrawText("&File", &shown, DT_SINGLELINE);
  const CRect withLine = c.Ink();
  c.Clear();
  CRect hidden(0, 0, 120, 40);
  c.dc.DrawText("&File", &hidden, DT_SINGLELINE | DT_HIDEPREFIX);
  const CRect withoutLine = c.Ink();
  EXPECT_GT(withLine.bottom, withoutLine.bottom) << "the underline lies below the letters";
  SaveBitmap(c.bitmap, Png("text-hidden-prefix"));
}

TEST_F(TextTest, VerticalCentringAnswersTheOffsetToTheTextBottom) {
  TextCanvas c(100, 100);
  CRect rect(0, 0, 100, 60);
  const int lineHeight = c.dc.GetTextExtent("x").cy;
  EXPECT_EQ(c.dc.DrawText("x", &rect, DT_SINGLELINE | DT_VCENTER), (60 - lineHeight) / 2 + lineHeight);
  EXPECT_EQ(c.dc.DrawText("x", &rect, DT_SINGLELINE), lineHeight);
}

struct FaceCase {
  const char* face;
  const char* family;
};

TEST_F(TextTest, WindowsFaceNamesMapToInstalledFonts) {
  const FaceCase cases[] = {
      {"宋体", "Noto Serif CJK SC"},        {"SimSun", "Noto Serif CJK SC"},
      {"", "Noto Serif CJK SC"},            {"@宋体", "Noto Serif CJK SC"},
      {"微软雅黑", "Noto Sans CJK SC"},      {"Microsoft YaHei", "Noto Sans CJK SC"},
      {"黑体", "Noto Sans CJK SC"},          {"Arial", "Liberation Sans"},
      {"tahoma", "DejaVu Sans"},            {"Times New Roman", "DejaVu Serif"},
      {"Courier New", "DejaVu Sans Mono"},
  };
  for (const FaceCase& f : cases) {
    SCOPED_TRACE(f.face);
    CFont font;
    ASSERT_TRUE(font.CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, f.face));
    EXPECT_EQ(GetResolvedFontFamily(font), f.family);
  }
}

TEST_F(TextTest, TextOutAlignsOnItsReferencePointAndPaintsAnOpaqueBackground) {
  // A face whose "t" stays inside its advance, so that the ink box is the background's box
  // (Arial's stand-in lets the "t" reach one pixel past it, as glyphs may).
  TextCanvas c(200, 60, "Tahoma");
  c.dc.SetBkMode(OPAQUE);
  c.dc.SetBkColor(RGB(255, 255, 0));
  c.dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
  c.dc.TextOut(150, 40, "Right");
  const CSize extent = c.dc.GetTextExtent("Right");
  TEXTMETRIC tm;
  c.dc.GetTextMetrics(&tm);
  EXPECT_EQ(c.Ink(), CRect(150 - extent.cx, 40 - tm.tmAscent, 150, 40 - tm.tmAscent + extent.cy));
  EXPECT_EQ(BitmapPixel(c.bitmap, 150 - extent.cx, 40 - tm.tmAscent), RGB(255, 255, 0));
}

TEST_F(TextTest, ChineseTextDrawsWithTheMappedFace) {
  TextCanvas c(260, 60, "宋体", -24);
  c.dc.SetBkMode(TRANSPARENT);
  c.dc.SetTextColor(RGB(0, 90, 170));
  CRect rect(0, 0, 260, 60);
  c.dc.DrawText("录制微课 Record", &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_FALSE(c.Ink().IsRectEmpty());
  SaveBitmap(c.bitmap, Png("text-chinese"));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST(TextCompare, CaseAsideInPlainAndChineseTextAndAcrossTheShortcut) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"equal but for case", "Lesson One", "lesson one", 0},
      {"first ASCII difference decides", "abc", "ABD", -1},
      {"case is no tie breaker", "B", "a", 1},
      {"a start sorts first", "ab", "ABC", -1},
      {"empty texts", "", "", 0},
      {"empty first", "", "a", -1},
      {"folded letters beyond ASCII", "Äb", "äB", 0},
      {"ASCII before a letter beyond it", "a", "ä", -1},
      {"Chinese after an equal prefix", "数学 第1讲", "数学 第2讲", -1},
      {"characters that share their first bytes", "中a", "丰a", -1},
      {"equal Chinese, then case", "课件A", "课件a", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.expected);
    EXPECT_EQ(lstrcmpiW(c.b, c.a), -c.expected);
  }
}

}  // namespace
}  // namespace uitest
