/*
 * Feeds the XML reader texts, raw bytes and files and checks the decoded values, the tree, and
 * which input is refused. Parse takes text, ParseBuffer takes bytes whose encoding must be found
 * first, and ParseFile takes a path and also limits the size. Refused input shows as a null root.
 * The tables run each row under SCOPED_TRACE, so a failure names its row.
 */
#include <gtest/gtest.h>

#include <string>

#include "skin/parse/XmlText.h"
#include "skin/parse/ZBXMLElement.h"
#include "tests/support/TestHome.h"

namespace {

// The argument brings its own quotes, because it is placed straight after "v=". A refused document
// gives a marker text that differs from each expected value, so it cannot pass for an empty
// attribute.
std::string ValueOf(const std::string& attributeText) {
  auto root = ZBXMLElement::Parse("<a v=" + attributeText + "/>");
  return root ? root->GetAttribute("v") : std::string("<unreadable>");
}

TEST(XmlReader, DecodesAttributeValues) {
  struct Case {
    const char* name;
    std::string written;  // the attribute value with its quotes
    std::string want;
  };
  // The numbers sit at the edges of Unicode: 55296 is 0xD800, the first surrogate, and 1114112 is
  // 0x110000, one past the last code point. Both, like 0, become U+FFFD, the bytes EF BF BD. 20320
  // is U+4F60, in UTF-8 E4 BD A0. White space at the start vanishes, while a run inside or at the
  // end leaves one blank.
  const Case kCases[] = {
      {"markup characters stand unescaped", "\"a<b>&c;\"", "a<b>&c;"},
      {"apostrophe quotes hold double quotes", "'say \"hi\"'", "say \"hi\""},
      {"named references", "\"&amp;&lt;&gt;&quot;&apos;\"", "&<>\"'"},
      {"named references in capitals", "\"&AMP;&LT;&GT;&QUOT;&APOS;x&NBSP;y\"", "&<>\"'x y"},
      {"non-breaking space is a plain blank", "\"a&nbsp;b\"", "a b"},
      {"decimal reference", "\"&#20320;\"", "\xE4\xBD\xA0"},
      {"decimal reference above the first plane", "\"&#128512;\"", "\xF0\x9F\x98\x80"},
      {"decimal reference without semicolon at the end", "\"&#65\"", "A"},
      {"reference without semicolon drops the rest", "\"&#65bc\"", "A"},
      {"reference to no character", "\"&#0;x\"", "\xEF\xBF\xBDx"},
      {"reference beyond the code space", "\"&#1114112;\"", "\xEF\xBF\xBD"},
      {"reference to a surrogate", "\"&#55296;\"", "\xEF\xBF\xBD"},
      {"unknown reference stays literal", "\"&copy;\"", "&copy;"},
      {"ampersand at the end is dropped", "\"ab&\"", "ab"},
      {"number sign at the end is dropped", "\"ab&#\"", "ab"},
      {"white space folds and leads nothing", "\"  two   words  \"", "two words "},
      {"tabs and line breaks fold too", "\"a\t\r\n b\"", "a b"},
      {"ideographic space folds", "\"a\xE3\x80\x80\xE3\x80\x80" "b\"", "a b"},
      {"empty value", "\"\"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ValueOf(c.written), c.want);
  }
}

TEST(XmlReader, AcceptsAndRejectsDocuments) {
  struct Case {
    const char* name;
    std::string text;
    bool readable;
  };
  // End tags must repeat the start tag's letter case, although lookups by name ignore case. A
  // hexadecimal reference makes the whole document unreadable, unlike an unknown named one, which
  // stays as literal text.
  const Case kCases[] = {
      {"bare root", "<a/>", true},
      {"declaration, comments and doctype", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- c -->\n"
                                            "<!DOCTYPE zbskin>\n<!-- d --><a></a>", true},
      {"declaration with apostrophes", "<?xml version='1.0'?><a/>", false},
      {"declaration without end", "<?xml version=\"1.0\" <a/>", false},
      {"comment without end", "<!-- never closed <a/>", false},
      {"doctype without end", "<!DOCTYPE a", false},
      {"end tag in other letter case", "<Skin></skin>", false},
      {"blank inside the end tag", "<Skin></Skin >", false},
      {"blanks inside an empty-element tag", "<a x=\"1\" /  >", true},
      {"blanks around the equals sign", "<a x  =  \"1\"/>", true},
      {"missing equals sign", "<a x \"1\"/>", false},
      {"unquoted value", "<a x=1/>", false},
      {"unclosed quote", "<a x=\"1/>", false},
      {"missing end tag", "<a><b/>", false},
      {"hexadecimal reference", "<a>&#x41;</a>", false},
      {"hexadecimal reference in a value", "<a x=\"&#x41;\"/>", false},
      {"greater-than sign in text", "<a>1 > 0</a>", true},
      {"comment inside an element", "<a><!-- x --><b/></a>", true},
      {"CDATA section", "<a><![CDATA[x]]></a>", false},
      {"processing instruction inside", "<a><?pi x?></a>", false},
      {"names of other scripts", "<\xE7\x9A\xAE\xE8\x82\xA4 \xE5\x90\x8D=\"1\"/>", true},
      {"empty text", "", false},
      {"text after the root is ignored", "<a/>trailing", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZBXMLElement::Parse(c.text) != nullptr, c.readable);
  }
}

TEST(XmlReader, RefusesNestingBeyondTheLimit) {
  // Each start tag gets its end tag, so depth is the only ground for refusing the text.
  auto nest = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
  };
  // A chain of kMaxDepth + 1 elements is still read, which fits a limit that counts the levels
  // below the root.
  EXPECT_NE(ZBXMLElement::Parse(nest(ZBXMLElement::kMaxDepth + 1)), nullptr);
  // The call has to come back with null; a recursive reader without a limit could run out of stack
  // at this depth.
  EXPECT_EQ(ZBXMLElement::Parse(nest(100000)), nullptr);
}

TEST(XmlReader, BuildsTheTree) {
  auto root = ZBXMLElement::Parse(
      "<ZBSkin Name=\"first\" NAME=\"second\">\n"
      "  <Public><Colors/></Public>\n"
      "  <public/>\n"
      "  <Text>x<Empty/>y</Text>\n"
      "  <Spaced> x <Empty/> y </Spaced>\n"
      "</ZBSkin>");
  // The checks below dereference the root, so the test must stop here if it is null.
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_TRUE(root->NameIs("zbskin"));
  // GetName keeps the spelling of the document, while NameIs compares without regard to case.
  EXPECT_EQ(root->GetName(), "ZBSkin");
  // The later of two spellings of one attribute wins, and any spelling finds it.
  EXPECT_EQ(root->GetAttribute("name"), "second");
  EXPECT_EQ(root->GetAttribute("Name"), "second");
  // A missing attribute reads as an empty string, so this call cannot tell it from an empty one.
  EXPECT_EQ(root->GetAttribute("missing"), "");

  // The four are Public, public, Text and Spaced. The two spellings stay separate children, and
  // FindChild returns the first that matches.
  ASSERT_EQ(root->Children().size(), 4u);
  const ZBXMLElement* firstPublic = root->FindChild("PUBLIC");
  EXPECT_EQ(firstPublic, root->Children()[0].get());
  EXPECT_EQ(firstPublic->Parent(), root.get());
  EXPECT_EQ(firstPublic->Children().size(), 1u);
  EXPECT_EQ(root->FindChild("nothing"), nullptr);
  // Text split by a child joins with one blank; the root's own white space adds nothing.
  EXPECT_EQ(root->FindChild("Text")->Value(), "x y");
  // The pieces " x " and " y " lose their leading blank but keep one at the end, hence "x y ".
  EXPECT_EQ(root->FindChild("Spaced")->Value(), "x y ");
  EXPECT_EQ(root->Value(), "");
}

TEST(XmlReader, DetectsTheEncoding) {
  const std::string utf8 = "<a t=\"\xE4\xBD\xA0\xE5\xA5\xBD\"/>";  // 你好
  const std::u16string utf16 = u"<a t=\"\u4F60\u597D\"/>";
  // Writes each UTF-16 unit as two bytes by shifting, so the result does not depend on the
  // machine's byte order. "<" becomes 3C 00 in little-endian and 00 3C in big-endian order.
  auto bytes16 = [&](bool bigEndian, bool mark) {
    std::string out;
    if (mark) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : utf16) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      // The braces build a string of exactly two characters, so the zero bytes are kept.
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Every row holds the same document, so one expected value serves all six.
  const Case kCases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF" + utf8},
      {"UTF-8 without mark", utf8},
      {"UTF-16 little-endian with mark", bytes16(false, true)},
      {"UTF-16 big-endian with mark", bytes16(true, true)},
      {"UTF-16 little-endian without mark", bytes16(false, false)},
      {"UTF-16 big-endian without mark", bytes16(true, false)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto root = ZBXMLElement::ParseBuffer(c.bytes);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetAttribute("t"), "\xE4\xBD\xA0\xE5\xA5\xBD");
  }
}

TEST(XmlReader, EndsTheTextAtItsFirstNul) {
  // The length 9 counts four bytes of markup, the NUL and four bytes of "junk". Without it the
  // string would end at the NUL before the decoder saw the rest.
  EXPECT_EQ(skin::xml::DecodeDocumentBytes(std::string("<a/>\0junk", 9)), "<a/>");
  // The byte order mark is dropped and the invalid byte FF becomes U+FFFD. The literals are split
  // because "a" and "b" are hex digits and would join the escape before them.
  EXPECT_EQ(skin::xml::DecodeDocumentBytes("\xEF\xBB\xBF" "a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(XmlReader, ReadsFilesWithinTheSizeLimits) {
  const auto dir = testing_support::MakeTempDir("xml");
  // A valid document padded with blanks to an exact size.
  auto writeSized = [&](const char* name, std::size_t size) {
    std::string text = "<a/>";
    text.resize(size, ' ');
    const auto path = dir / name;
    testing_support::WriteFileBytes(path, text);
    return path;
  };
  struct Case {
    const char* name;
    std::size_t size;
    bool readable;
  };
  // The four-byte file holds the complete "<a/>", which Parse accepts as text, so it is refused
  // for its size alone.
  const Case kCases[] = {
      {"four bytes", 4, false},
      {"five bytes", 5, true},
      {"exactly the limit", ZBXMLElement::kMaxFileBytes, true},
      {"one byte over the limit", ZBXMLElement::kMaxFileBytes + 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The row's name is also the file name, so each row writes its own file.
    EXPECT_EQ(ZBXMLElement::ParseFile(writeSized(c.name, c.size)) != nullptr, c.readable);
  }
  EXPECT_EQ(ZBXMLElement::ParseFile(dir / "missing.xml"), nullptr);
}

}  // namespace
