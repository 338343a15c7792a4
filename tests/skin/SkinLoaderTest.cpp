/*
 * Checks how ZBSkinLoader reads a skin document and answers lookups, and how ZBParseBase and
 * OffsetSkinRect turn attribute texts into values. Most loader tests pass XML text through
 * LoadedSkin, check that it loaded, then query colours, rectangles, sizes, strings or window
 * texts. Expansion of [name] references gets the closest look, with cycles, fan-out and limits on
 * size and count. The value tests call the parsers directly, with clamping at the int edges. The
 * last tests choose a skin file by language and load it from a program folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>

#include "skin/parse/ZBSkinLoader.h"
#include "tests/support/TestHome.h"

namespace {

// A loader over a small document given as text.
struct LoadedSkin {
  // A refused document only clears the flag, so tests of bad input can still query the loader.
  explicit LoadedSkin(const std::string& text) { loaded = loader.LoadFromBuffer(text) != FALSE; }
  ZBSkinLoader loader;
  bool loaded = false;
};

TEST(SkinLoader, ReadsTablesWhateverTheLetterCaseOfTheirElements) {
  // The spellings differ in both element and attribute names, while the looked-up name "red" is
  // the same in each.
  for (const char* text : {
           "<ZBSkin><Public><Colors><Color Name=\"red\" Value=\"255,0,0\"/></Colors></Public></ZBSkin>",
           "<zbskin><public><colors><color name=\"red\" value=\"255,0,0\"/></colors></public></zbskin>",
       }) {
    SCOPED_TRACE(text);
    LoadedSkin skin(text);
    ASSERT_TRUE(skin.loaded);
    COLORREF color = 0;
    EXPECT_TRUE(skin.loader.GetColor("red", color));
    EXPECT_EQ(color, RGB(255, 0, 0));
    EXPECT_FALSE(skin.loader.IsFileMode());
  }
}

// Colours, rectangles and sizes keep the first value for a repeated name; strings take the last.
// The repeats sit in a second public section after another element, except the size, which is
// repeated within one section.
TEST(SkinLoader, KeepsTheFirstDefinitionAndTheLastText) {
  LoadedSkin skin(
      "<zbskin>"
      "<public><colors><color name=\"c\" value=\"1,2,3\"/></colors>"
      "<rects><rect name=\"r\" value=\"1,2,3,4\"/></rects>"
      "<sizes><size name=\"s\" value=\"5,6\"/><size name=\"s\" value=\"7,8\"/></sizes>"
      "<strings><string name=\"t\" value=\"first\"/></strings></public>"
      "<windowskin/>"
      "<public><colors><color name=\"c\" value=\"9,9,9\"/></colors>"
      "<rects><rect name=\"r\" value=\"9,9,9,9\"/></rects>"
      "<strings><string name=\"t\" value=\"second\"/></strings></public>"
      "</zbskin>");
  ASSERT_TRUE(skin.loaded);
  COLORREF color = 0;
  RECT rect{};
  SIZE size{};
  EXPECT_TRUE(skin.loader.GetColor("c", color));
  EXPECT_EQ(color, RGB(1, 2, 3));
  EXPECT_TRUE(skin.loader.GetRect("r", rect));
  // Stored as edges: x 1 plus width 3 gives 4, y 2 plus height 4 gives 6.
  EXPECT_EQ(CRect(rect), CRect(1, 2, 4, 6));
  EXPECT_TRUE(skin.loader.GetSize("s", size));
  EXPECT_EQ(CSize(size), CSize(5, 6));
  EXPECT_EQ(skin.loader.GetString("t"), "second");
}

TEST(SkinLoader, AnswersMissingNamesWithoutTouchingTheOutput) {
  LoadedSkin skin(
      "<zbskin><public><colors><color name=\"Main\" value=\"1,1,1\"/></colors>"
      "<strings><string name=\"empty\" value=\"\"/></strings></public></zbskin>");
  ASSERT_TRUE(skin.loaded);
  // An arbitrary start value, so a failed lookup that wrote to the output would be noticed.
  COLORREF color = 77;
  EXPECT_FALSE(skin.loader.GetColor("main", color));  // names are exact
  EXPECT_EQ(color, 77u);
  RECT rect{5, 5, 5, 5};
  EXPECT_FALSE(skin.loader.GetRect("none", rect));
  EXPECT_EQ(CRect(rect), CRect(5, 5, 5, 5));
  EXPECT_EQ(skin.loader.GetString("missing", "fallback"), "fallback");
  EXPECT_EQ(skin.loader.GetString("missing"), "");
  // The fallback is for missing names only; a string defined as empty is returned as empty.
  EXPECT_EQ(skin.loader.GetString("empty", "fallback"), "");
}

TEST(SkinLoader, RefusesDocumentsWithBadItems) {
  struct Case {
    const char* name;
    const char* text;
  };
  // One bad item refuses the whole document. An empty value attribute, as on size "s", is as bad
  // as an absent one.
  const Case kCases[] = {
      {"unreadable", "<zbskin><public>"},
      {"other root", "<skin><public/></skin>"},
      {"item without name", "<zbskin><public><colors><color value=\"1,1,1\"/></colors></public></zbskin>"},
      {"item without value", "<zbskin><public><rects><rect name=\"r\"/></rects></public></zbskin>"},
      {"bad item after good ones",
       "<zbskin><public><colors><color name=\"a\" value=\"1,1,1\"/></colors>"
       "<sizes><size name=\"s\" value=\"\"/></sizes></public></zbskin>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LoadedSkin skin(c.text);
    EXPECT_FALSE(skin.loaded);
    EXPECT_FALSE(skin.loader.IsLoaded());
    // With nothing loaded the loader stays in file mode; only a successful buffer load leaves it.
    EXPECT_TRUE(skin.loader.IsFileMode());
    COLORREF color = 0;
    EXPECT_FALSE(skin.loader.GetColor("a", color));  // tables filled before the bad item are gone
  }
}

TEST(SkinLoader, AcceptsTextsWithoutNameAndSkipsUnknownSections) {
  LoadedSkin skin(
      "<zbskin><public><strings><string value=\"nameless\"/><other name=\"x\"/></strings>"
      "<unknown><thing/></unknown><colors><other/><color name=\"c\" value=\"0x10,010,16\"/></colors>"
      "</public></zbskin>");
  ASSERT_TRUE(skin.loaded);
  // A string without a name is stored under the empty name, while a colour without one refuses the
  // document.
  EXPECT_EQ(skin.loader.GetString(""), "nameless");
  COLORREF color = 0;
  EXPECT_TRUE(skin.loader.GetColor("c", color));
  // Numbers follow C prefixes: 0x10 is hexadecimal 16, 010 is octal 8, and 16 is decimal.
  EXPECT_EQ(color, RGB(16, 8, 16));
}

TEST(SkinLoader, ExpandsTextReferences) {
  LoadedSkin skin(
      "<zbskin><public><strings>"
      "<string name=\"str_save_path\" value=\"Save folder\"/>"
      "<string name=\"empty\" value=\"\"/>"
      "<string name=\"outer\" value=\"(&lt;[inner]&gt;)\"/>"
      "<string name=\"inner\" value=\"in\"/>"
      "<string name=\"self\" value=\"x[self]y\"/>"
      "<string name=\"ping\" value=\"p[pong]\"/>"
      "<string name=\"pong\" value=\"q[ping]\"/>"
      "<string name=\"double\" value=\"[twice][twice]\"/>"
      "<string name=\"twice\" value=\"[double]\"/>"
      "</strings></public></zbskin>");
  ASSERT_TRUE(skin.loaded);
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  // A reference back to a text still being expanded stays as written, which ends cycles: [ping]
  // gives "p[pong]", [pong] gives "q[ping]", and that inner [ping] is left, making "pq[ping]". In
  // "[[inner]]" only the inner pair is a reference, so the outer brackets remain.
  const Case kCases[] = {
      {"a key", "Path: [str_save_path]", "Path: Save folder"},
      {"every occurrence", "[inner]-[inner]", "in-in"},
      {"missing key stays", "[nothing] here", "[nothing] here"},
      {"empty text stays", "[empty]", "[empty]"},
      {"unclosed bracket", "[str_save_path", "[str_save_path"},
      {"bracket inside a bracket", "[[inner]]", "[in]"},
      {"nested reference", "[outer]", "(<in>)"},
      {"text naming itself", "[self]", "x[self]y"},
      {"two texts naming each other", "[ping]", "pq[ping]"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string text = c.text;
    skin.loader.ExpandStringRefs(text);
    EXPECT_EQ(text, c.want);
  }
  // Texts that double at each level stay bounded by the depth limit.
  std::string text = "[double]";
  skin.loader.ExpandStringRefs(text);
  // Only an upper bound is checked, so the exact text left at the stop is not fixed by this test.
  EXPECT_LT(text.size(), 100000u);
}

// Texts that each name the next level several times: depth alone would let one reference
// grow to fanOut^8 characters.
std::string FanOutDocument(int fanOut) {
  // Builds s0 to s7. Each of s0 to s6 names the next level fanOut times and s7 holds fanOut 'x'
  // characters, so a full expansion of [s0] has fanOut^8 characters.
  std::string document = "<zbskin><public><strings>";
  for (int level = 0; level < 8; ++level) {
    std::string value;
    for (int i = 0; i < fanOut; ++i) value += level == 7 ? "x" : "[s" + std::to_string(level + 1) + "]";
    document += "<string name=\"s" + std::to_string(level) + "\" value=\"" + value + "\"/>";
  }
  return document + "</strings></public></zbskin>";
}

TEST(SkinLoader, BoundsTheExpansionOfTextsThatFanOut) {
  struct Case {
    const char* name;
    int fanOut;
    std::string text;
    std::size_t least, most;  // the expanded size
    char last;
  };
  // Fan-out two needs 255 references and gives 2^8 = 256 characters, within both limits. Six would
  // give 1,679,616; 10,000 references reach about 8,300 last-level texts of six characters, near
  // 50,000. At sixteen those references would allow about 150,000 characters, so the size limit
  // near 65,536 stops it first, and the slack up to 70,000 leaves room for references kept as
  // written.
  const Case kCases[] = {
      {"small fan-out expands whole", 2, "[s0]", 256, 256, 'x'},
      {"fan-out six stops at the reference limit", 6, "[s0]", 40000, 70000, ']'},
      {"fan-out sixteen, twice in one text", 16, "a[s0]b[s0]c", 65536, 70000, 'c'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LoadedSkin skin(FanOutDocument(c.fanOut));
    ASSERT_TRUE(skin.loaded);
    std::string text = c.text;
    const auto start = std::chrono::steady_clock::now();
    skin.loader.ExpandStringRefs(text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_GE(text.size(), c.least);
    EXPECT_LE(text.size(), c.most);
    // A ']' at the end shows that unexpanded references remain, and 'c' shows that the caller's
    // own tail survives the stop.
    EXPECT_EQ(text.back(), c.last);  // what follows the stop stays as written
  }

  // The reference count bounds texts that add no characters: a text naming one empty-ish
  // text many times over.
  std::string document = "<zbskin><public><strings><string name=\"a\" value=\"[b]\"/><string name=\"b\" value=\"[c]\"/>"
                         "<string name=\"c\" value=\"[d]\"/><string name=\"d\" value=\"y\"/>";
  LoadedSkin skin(document + "</strings></public></zbskin>");
  ASSERT_TRUE(skin.loaded);
  std::string many;
  // Each [a] uses four references, through a, b, c and d, and ends as a single 'y'. The limit of
  // 10,000 therefore pays for 2,500 of them, and the other 2,500 keep their three characters.
  for (int i = 0; i < 5000; ++i) many += "[a]";
  skin.loader.ExpandStringRefs(many);
  EXPECT_EQ(many.substr(0, 2500), std::string(2500, 'y'));
  EXPECT_EQ(many.size(), 2500u + 2500u * 3u);  // 10 000 references: 2 500 texts, the rest as written
}

TEST(SkinLoader, GivesWindowTexts) {
  LoadedSkin skin(
      "<zbskin><public><strings><string name=\"ok\" value=\"OK\"/></strings></public>"
      "<public><windowres>"
      "<wnd name=\"other\" text=\"no\"/>"
      "<wnd name=\"Dlg_About\" text=\"About\"><res id=\"1\" text=\"[ok]\"/><res id=\"2\" text=\"a\"/>"
      "<res id=\"2\" text=\"b\"/></wnd>"
      "<wnd name=\"dlg_about\" text=\"second\"/>"
      "</windowres></public></zbskin>");
  ASSERT_TRUE(skin.loaded);
  // Key -1 holds the window's own text and the other keys are res ids. Window names match in any
  // letter case and the first match wins, so "second" is ignored, whereas a repeated res id takes
  // the last text, "b". References such as [ok] come back expanded.
  const std::map<int, std::string> want{{-1, "About"}, {1, "OK"}, {2, "b"}};
  EXPECT_EQ(skin.loader.GetWindowRes("dlg_about"), want);
  EXPECT_TRUE(skin.loader.GetWindowRes("missing").empty());
  EXPECT_TRUE(ZBSkinLoader().GetWindowRes("dlg_about").empty());
}

TEST(SkinValues, ParsesRectanglesColoursAndBrackets) {
  RECT rect{};
  EXPECT_TRUE(ZBParseBase::ParseRectValue("-30,5,20,20", rect));
  // The last two numbers are width and height: -30 + 20 = -10 and 5 + 20 = 25. Negative positions
  // are kept here; OffsetSkinRect gives them their meaning.
  EXPECT_EQ(CRect(rect), CRect(-30, 5, -10, 25));
  EXPECT_TRUE(ZBParseBase::ParseRectValue("1,2", rect));
  // Missing numbers count as 0, which leaves a rectangle without width or height. Only a wholly
  // empty text is refused.
  EXPECT_EQ(CRect(rect), CRect(1, 2, 1, 2));
  EXPECT_FALSE(ZBParseBase::ParseRectValue("", rect));

  // Each number is held to the int range; so are the right and bottom edges made from them.
  struct RectCase {
    const char* text;
    CRect want;
  };
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  // Results are held at the edge instead of wrapping: 2147483000 + 1000 exceeds 2147483647 and
  // becomes kMax, and -1 + -2147483648 falls below the minimum and becomes kMin.
  const RectCase kRects[] = {
      {"4325555555,8,3", {kMax, 8, kMax, 8}},
      {"2147483000,2147483000,1000,1000", {2147483000, 2147483000, kMax, kMax}},
      {"-4325555555,-1,-5,-2147483648", {kMin, -1, kMin, kMin}},
      {"0x7fffffff,0,0x7fffffff,1", {kMax, 0, kMax, 1}},
  };
  for (const RectCase& c : kRects) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(ZBParseBase::ParseRectValue(c.text, rect));
    EXPECT_EQ(CRect(rect), c.want);
  }

  COLORREF color = 0;
  EXPECT_TRUE(ZBParseBase::ParseColorValue("256,257,-1", color));
  // Colour parts keep their low byte and are not clamped: 256 gives 0, 257 gives 1 and -1 gives
  // 255.
  EXPECT_EQ(color, RGB(0, 1, 255));
  EXPECT_TRUE(ZBParseBase::ParseColorValue("12,x", color));
  // Both the unreadable "x" and the missing third part count as 0.
  EXPECT_EQ(color, RGB(12, 0, 0));
  EXPECT_FALSE(ZBParseBase::ParseColorValue("", color));

  struct Case {
    const char* text;
    BOOL isReference;
    const char* after;
  };
  // Brackets count only when they enclose the whole trimmed text. Outer spaces are removed even
  // when the answer is FALSE, as " [a] b" shows.
  const Case kCases[] = {
      {" [main_back] ", TRUE, "main_back"}, {"[]", TRUE, ""}, {"main_back", FALSE, "main_back"},
      {"[open", FALSE, "[open"},            {"", FALSE, ""},   {" [a] b", FALSE, "[a] b"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(ZBParseBase::StripBrackets(text), c.isReference);
    EXPECT_EQ(text, c.after);
  }
}

TEST(SkinValues, PlacesRectanglesInTheirOwner) {
  struct Case {
    const char* name;
    CRect owner, rect, want;
  };
  // A negative left or top counts from the owner's far edge: 400 - 30 = 370 and 310 - 40 = 270.
  // Other positions are added to the near edge, 10 + 5 = 15. An owner without width leaves the
  // rectangle as it was, and 100 + 2147483600 is held at the int maximum.
  const Case kCases[] = {
      {"from the right edge", {0, 0, 400, 300}, {-30, 5, -10, 25}, {370, 5, 390, 25}},
      {"from the bottom edge", {10, 10, 410, 310}, {5, -40, 25, -20}, {15, 270, 35, 290}},
      {"from the top left", {10, 20, 410, 320}, {5, 5, 25, 25}, {15, 25, 35, 45}},
      {"empty owner", {0, 0, 0, 300}, {-30, 5, -10, 25}, {-30, 5, -10, 25}},
      {"huge rectangle stays at the int edge", {100, 100, 400, 300}, {2147483600, 0, 2147483647, 10},
       {2147483647, 100, 2147483647, 110}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    RECT rect = c.rect;
    OffsetSkinRect(c.owner, rect);
    EXPECT_EQ(CRect(rect), c.want);
  }
}

TEST(SkinValues, NamesTheSkinFileOfALanguage) {
  const std::filesystem::path program = "/opt/velmar";
  // The language folder is four lowercase hex digits, and British English 0x0809 shares the 0409
  // folder. A relative skin folder goes below the program folder; an absolute one replaces it.
  EXPECT_EQ(ZBParseBase::GetSkinFilePath("", 0x0809, program), "/opt/velmar/0409/skin.xml");
  EXPECT_EQ(ZBParseBase::GetSkinFilePath("skins", 0x0804, program), "/opt/velmar/skins/0804/skin.xml");
  EXPECT_EQ(ZBParseBase::GetSkinFilePath("/srv/skin", 0x0C04, program), "/srv/skin/0c04/skin.xml");
  setenv("LANG", "zh_CN.UTF-8", 1);
  // LC_ALL and LC_MESSAGES take precedence over LANG, so both must be cleared for LANG to decide.
  // Language 0 asks the environment.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(ZBParseBase::GetSkinFilePath("", 0, program), "/opt/velmar/0804/skin.xml");
  setenv("LANG", "en_AU.UTF-8", 1);
  EXPECT_EQ(ZBParseBase::GetSkinFilePath("", 0, program), "/opt/velmar/0409/skin.xml");
}

TEST(SkinLoader, ReadsTheSkinFileWhileNothingIsLoaded) {
  ZBSkinLoader loader;
  // Without a program folder there is no file to open, and this failure must not prevent the later
  // successful attempt.
  EXPECT_FALSE(loader.OpenDocument());
  const auto program = testing_support::MakeTempDir("program");
  std::filesystem::create_directories(program / "0409");
  testing_support::WriteFileBytes(
      program / "0409" / "skin.xml",
      "<zbskin><public><windowres><wnd name=\"w\" text=\"from file\"/></windowres></public></zbskin>");
  // Selects the 0409 folder written above, so it must be set before OpenDocument looks for the
  // file.
  setenv("LANG", "en_US.UTF-8", 1);
  loader.SetProgramFolder(program);
  EXPECT_TRUE(loader.OpenDocument());
  EXPECT_EQ(loader.GetWindowRes("w").at(-1), "from file");
}

}  // namespace
