#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestHome.h"
#include "updater/XmlDocument.h"

namespace {

using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

TEST(XmlDocumentTest, DecodesReferences) {
  struct Case {
    const char* name;
    const char* text;
    const char* want;
  };
  const Case kCases[] = {
      {"hex and decimal", "&#x41;&#65;", "AA"},
      {"capital O slash", "&Oslash;", "\u00D8"},
      {"small o slash is its own letter", "&oslash;", "\u00F8"},
      {"no exact spelling: any case", "&OSLASH;", "\u00D8"},
      {"apos and amp", "&apos;&amp;&lt;&gt;&quot;", "'&<>\""},
      {"Greek", "&Omega;&omega;", "\u03A9\u03C9"},
      {"name not in the table", "a&bogus;b", "a&bogus;b"},
      {"no semicolon", "fish &amp chips", "fish &amp chips"},
      {"semicolon too far", "&verylongname;", "&verylongname;"},
      {"non-ASCII inside", "&o\xC3\xA9;", "&o\xC3\xA9;"},
      {"number 0", "&#0;", "&#0;"},
      {"surrogate", "&#xD800;", "&#xD800;"},
      {"beyond Unicode", "&#1114112;", "&#1114112;"},
      {"outside the BMP", "&#x1F600;", "\xF0\x9F\x98\x80"},
      {"ampersand at the end", "a&", "a&"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CXmlDocument::DecodeText(c.text), c.want);
  }
}

TEST(XmlDocumentTest, ReportsTheFirstError) {
  struct Case {
    const char* name;
    const char* text;
    bool wellFormed;
    const char* error;  // the part of the result text after the load message
  };
  const Case kCases[] = {
      {"version file", "<?xml version=\"1.0\"?><V><a>1</a><b/></V>", true, ""},
      {"doctype with subset", "<!DOCTYPE a [ <!ENTITY x '>'> <!-- > --> ]><a/>", true, ""},
      {"empty", "", false, "Empty document"},
      {"no element", "<!-- x --> text", false, "No root element"},
      {"two roots", "<a/><b/>", false, "Root element has sibling"},
      {"outer end tag", "<a><b></a>", false, "End tag 'a' at offset 6 does not match start tag 'b' at offset 3"},
      {"stray end tag", "<a></b></a>", false, "No start tag for end tag 'b' at offset 3"},
      {"not ended", "<a><b>", false, "Element 'b' at offset 3 not ended"},
      {"bad comment", "<a><!- x --></a>", false, "Incorrect comment tag at offset 3"},
      {"bad section", "<a><![X[ ]]></a>", false, "Incorrect tag at offset 3"},
      {"bad declaration", "<a><!Q></a>", false, "Incorrect ! tag at offset 3"},
      {"bad name", "<a><1></a>", false, "Incorrect tag name character at offset 3"},
      {"open comment", "<a><!-- x", false, "Comment at offset 3 unterminated"},
      {"open section", "<a><![CDATA[ x", false, "CDATA Section at offset 3 unterminated"},
      {"open start tag", "<a x='1", false, "Element tag at offset 0 unterminated"},
      {"open end tag", "<a></a", false, "Element end tag at offset 3 unterminated"},
      {"open instruction", "<a><?p", false, "Processing instruction at offset 3 unterminated"},
      {"open doctype", "<!DOCTYPE a [", false, "Doctype at offset 0 unterminated"},
      {"long name cut at 50", "<a></bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb></a>", false,
       "No start tag for end tag 'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb' at offset 3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    doc.SetDoc(c.text);
    EXPECT_EQ(doc.ParseDoc() != FALSE, c.wellFormed);
    EXPECT_EQ(doc.GetResult(), c.error);
  }
}

TEST(XmlDocumentTest, OuterEndTagClosesTheInnerElementAsNotEnded) {
  CXmlDocument doc;
  doc.SetDoc("<a><b><c/></a>");
  EXPECT_FALSE(doc.ParseDoc());
  const auto& r = doc.Records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0].flags & CXmlDocument::kNotWellFormed);
  EXPECT_EQ(r[1].length, 14);  // a, to the end of its end tag
  EXPECT_TRUE(r[2].flags & CXmlDocument::kNotEnded);
  EXPECT_EQ(r[2].length, 3);
  // c moved up to follow b as a child of a, one level higher.
  EXPECT_EQ(r[2].firstChild, 0);
  EXPECT_EQ(r[2].nextSibling, 3);
  EXPECT_EQ(r[3].parent, 1);
  EXPECT_EQ(r[3].flags & 0xFFFF, 1u);
  EXPECT_EQ(r[r[1].firstChild].prevSibling, 3);
}

TEST(XmlDocumentTest, EmptyElementTags) {
  struct Case {
    const char* name;
    const char* text;
    int records;  // elements + the document
  };
  const Case kCases[] = {
      {"after the name", "<r><a/></r>", 3},
      {"after a quote, with > and /> quoted", "<r><a x=\"1>2\" y='/>'/></r>", 3},
      {"after white space", "<r><a x='1' /></r>", 3},
      {"slash then blank is no empty tag", "<r><a/ ></a></r>", 3},
      {"slash in an unquoted value is no empty tag", "<r><a x=y/></a></r>", 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CXmlDocument doc;
    doc.SetDoc(c.text);
    EXPECT_TRUE(doc.ParseDoc()) << doc.GetResult();
    EXPECT_EQ(static_cast<int>(doc.Records().size()), c.records);
  }
}

TEST(XmlDocumentTest, ChildrenAreFoundInOrderAfterTheLastOne) {
  CXmlDocument doc;
  doc.SetDoc(
      "<VersionInfo><Url>full</Url><Version>3.2.6</Version><Url_sp>patch</Url_sp>"
      "<Log>a <![CDATA[<b>]]> &amp; <!-- no --> c</Log><Size><x/></Size></VersionInfo>");
  ASSERT_TRUE(doc.ParseDoc());
  ASSERT_TRUE(doc.FindChild("Url_sp"));  // moves to VersionInfo first
  EXPECT_EQ(doc.GetChildText(), "patch");
  const int child = doc.Child();
  EXPECT_FALSE(doc.FindChild("Url"));  // Url stands before Url_sp
  EXPECT_EQ(doc.Child(), child);
  ASSERT_TRUE(doc.FindChild("Log"));
  EXPECT_EQ(doc.GetChildText(), "a <b> &  c");  // blanks inside text runs stay
  ASSERT_TRUE(doc.FindChild("Size"));
  EXPECT_EQ(doc.GetChildText(), "");  // has a child element

  CXmlDocument names;
  names.SetDoc("<r><Url_sp>p</Url_sp><Url>f</Url></r>");
  ASSERT_TRUE(names.ParseDoc());
  ASSERT_TRUE(names.FindChild("Url"));
  EXPECT_EQ(names.GetChildText(), "f");  // "Url" does not match the tag Url_sp
  CXmlDocument names2;
  names2.SetDoc("<r><Url>f</Url></r>");
  ASSERT_TRUE(names2.ParseDoc());
  EXPECT_FALSE(names2.FindChild("Url_sp"));
}

TEST(XmlDocumentTest, ElementTextIsRaw) {
  CXmlDocument doc;
  doc.SetDoc("<VersionInfo><Version> 3.2.6&amp;1 </Version><E/></VersionInfo>");
  ASSERT_TRUE(doc.ParseDoc());
  ASSERT_TRUE(doc.FindElement("VersionInfo"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement("Version"));
  EXPECT_EQ(doc.GetElementText(), " 3.2.6&amp;1 ");
  ASSERT_TRUE(doc.FindElement(""));
  EXPECT_EQ(doc.GetElementText(), "");
  EXPECT_FALSE(doc.FindElement(""));
}

TEST(XmlDocumentTest, LoadsFilesInTheirDeclaredEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    const char* version;
    const char* result;
  };
  const Case kCases[] = {
      {"no declaration is UTF-8", "<V>\xE4\xBD\xA0</V>", true, "\xE4\xBD\xA0", "10 bytes"},
      {"GB2312 converted", "<?xml version='1.0' encoding='GB2312'?><V>\xC4\xE3</V>", true, "\xE4\xBD\xA0", "48 bytes"},
      {"unquoted utf-8", "<?xml encoding=utf-8 ?><V>a</V>", true, "a", "31 bytes"},
      {"byte-order mark", "\xEF\xBB\xBF<V>a</V>", true, "a", "11 bytes"},
      {"broken UTF-8", "<V>\xFF</V>", true, "\xEF\xBF\xBD", "8 bytes (chars lost in conversion!)"},
      {"unknown encoding kept", "<?xml encoding='x-none'?><V>a</V>", true, "a",
       "33 bytes (chars lost in conversion!)"},
  };
  const auto folder = MakeTempDir("xml");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(folder / "v.xml", c.bytes);
    CXmlDocument doc;
    EXPECT_EQ(doc.Load(folder / "v.xml") != FALSE, c.loads);
    EXPECT_EQ(doc.GetResult(), c.result);
    ASSERT_TRUE(doc.FindElement("V"));
    EXPECT_EQ(doc.GetElementText(), c.version);
  }
  CXmlDocument missing;
  EXPECT_FALSE(missing.Load(folder / "none.xml"));
  EXPECT_EQ(missing.GetResult(), "No such file or directory");
}

}  // namespace
