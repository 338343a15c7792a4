#include "core/JsonFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "core/StyledJsonUtf16.h"
#include "core/TextConvert.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

class JsonFileTest : public testing::Test {
 protected:
  fs::path m_folder = MakeTempDir("json");
};

Json::Value Project() {
  Json::Value value;
  value["name"] = "高级编辑：第一课 \U0001F600";
  value["tracks"][0]["clips"] = 3;
  value["tracks"][1]["file"] = "视频/一.mp4";
  value["ratio"] = 0.5;
  return value;
}

TEST_F(JsonFileTest, ValueWithChineseTextSurvivesTheFile) {
  const fs::path file = m_folder / "project.vmv";
  Json::Value longer = Project();
  longer["padding"] = std::string(1000, 'x');
  ASSERT_TRUE(WriteJsonFile(file, longer));
  ASSERT_TRUE(WriteJsonFile(file, Project())) << "overwrites the longer file";

  const std::string bytes = ReadFileBytes(file);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE{\0", 4));
  EXPECT_EQ(Utf16LeBytesToUtf8(bytes.substr(2)), JsonToText(Project()));

  Json::Value read;
  EXPECT_TRUE(ReadJsonFile(file, read));
  EXPECT_EQ(read, Project());
  EXPECT_EQ(read["name"].asString(), "高级编辑：第一课 \U0001F600");
}

TEST_F(JsonFileTest, ReadsWhatTheFileHolds) {
  struct Case {
    const char* name;
    std::string bytes;
    BOOL result;
    Json::Value want;
  };
  Json::Value one;
  one["a"] = 1;
  const std::string bom = "\xFF\xFE";
  const Case kCases[] = {
      {"only the byte-order mark", bom, TRUE, Json::Value()},
      {"CR LF line ends", bom + Utf8ToUtf16LeBytes("{\r\n\"a\" : 1\r\n}\r\n"), TRUE, one},
      {"comment line before the object", bom + Utf8ToUtf16LeBytes("// note\n{\"a\":1}"), TRUE, one},
      {"not JSON", bom + Utf8ToUtf16LeBytes("{\"a\":"), FALSE, Json::Value()},
      {"UTF-8 without a mark", "{\"a\":1}", FALSE, Json::Value()},
      // The library throws past its nesting limit; the file is just unreadable.
      {"1 000 open brackets", bom + Utf8ToUtf16LeBytes(std::string(1000, '[')), FALSE, Json::Value()},
      {"10 000 nested objects", bom + Utf8ToUtf16LeBytes([] {
         std::string deep;
         for (int i = 0; i < 10000; ++i) deep += "{\"a\":";
         return deep + "1" + std::string(10000, '}');
       }()),
       FALSE, Json::Value()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const fs::path file = m_folder / "case.json";
    WriteFileBytes(file, c.bytes);
    Json::Value read = "stale";
    EXPECT_EQ(ReadJsonFile(file, read), c.result);
    EXPECT_EQ(read, c.want);
  }
}

TEST_F(JsonFileTest, MissingPlacesReportFailure) {
  Json::Value read;
  EXPECT_FALSE(ReadJsonFile(m_folder / "absent.json", read));
  EXPECT_FALSE(WriteJsonFile(m_folder / "absent" / "x.json", Project()));
  EXPECT_FALSE(WriteJsonFile(m_folder, Project())) << "a folder is no file";
}

TEST(JsonTextTest, ParsesAndWritesStyledText) {
  Json::Value value;
  EXPECT_TRUE(ParseJsonText("{\"b\":[1,2],\"a\":\"中\"}", value));
  EXPECT_EQ(value["a"].asString(), "中");
  EXPECT_EQ(JsonToText(value), "{\n   \"a\" : \"\\u4e2d\",\n   \"b\" : [ 1, 2 ]\n}\n");
  EXPECT_FALSE(ParseJsonText("[1,", value));
}

// The file's bytes come straight from the tree; they must be the library's styled text,
// converted, for every layout rule and every escape. One buffer serves all rows, larger rows
// first, so that a row that leaves room over from the one before shows any tail it keeps.
TEST(StyledJsonUtf16Test, BytesAreTheLibrarysStyledTextConverted) {
  struct Case {
    const char* name;
    Json::Value value;
  };
  auto parsed = [](const std::string& text) {
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text, value)) << text;
    return value;
  };
  auto array = [](std::initializer_list<Json::Value> items) {
    Json::Value value(Json::arrayValue);
    for (const Json::Value& item : items) value.append(item);
    return value;
  };
  Json::Value big(Json::objectValue);
  for (int i = 0; i < 2000; ++i) {
    Json::Value& item = big["materia"][i];
    item["FName"] = "/课程/视频_" + std::to_string(i) + ".mp4";
    item["Dur"] = i * 40;
    item["BottomCenter_X"] = 0.9f;
    item["lipList"][0]["start"] = i;
  }
  Json::Value holes(Json::arrayValue);
  holes[3] = 1;
  Json::Value nulInKey(Json::objectValue);
  nulInKey[std::string("a\0b", 3)] = 1;
  Json::Value literals(Json::objectValue);
  literals[Json::StaticString("describe")] = Json::StaticString("视频");
  const std::string nearMargin(31, 'x');  // two of them and the brackets reach the margin
  const Case kCases[] = {
      {"a large project-like tree", big},
      {"null root", Json::Value()},
      {"empty object", Json::Value(Json::objectValue)},
      {"empty array", Json::Value(Json::arrayValue)},
      {"scalar roots", array({true, false, 0, -1, Json::Value(Json::UInt(4294967295u))})},
      {"64-bit ends", array({Json::Value(Json::Int64(INT64_MIN)), Json::Value(Json::UInt64(UINT64_MAX))})},
      {"doubles", array({0.5, 0.1, 1e300, -0.0, 1.0, 0.9f, 123456789.125})},
      {"array of empty containers stays on one line",
       array({Json::Value(Json::arrayValue), Json::Value(Json::objectValue), 1})},
      {"array under the margin", array({nearMargin.substr(1), nearMargin.substr(1)})},
      {"array at the margin", array({nearMargin, nearMargin})},
      {"25 short items break the line", parsed("[" + [] {
                                                 std::string items = "0";
                                                 for (int i = 1; i < 25; ++i) items += "," + std::to_string(i);
                                                 return items;
                                               }() + "]")},
      {"24 short items stay on one line", parsed("[0,1,2,3,4,5,6,7,8,9,0,1,2,3,4,5,6,7,8,9,0,1,2,3]")},
      {"nested arrays and objects", parsed(R"({"a":[[1,2],[[]],{"b":[{}]}],"c":{"d":{"e":[1,[2]]}}})")},
      {"array of objects inside an array on one line's neighbour", parsed(R"([[1],[{"x":[3,4]}],[5]])")},
      {"escapes", array({"quote \" backslash \\ tab \t nl \n cr \r bs \b ff \f", std::string("\x01\x1f\x7f"),
                         "中文 ✓ \U0001F600", std::string("bad \xff\xc3 utf-8"), "/slash/"})},
      {"Chinese keys", parsed(R"({"名字":"值","键":{"子":1}})")},
      {"member names are sorted as the library keeps them", parsed(R"({"b":1,"a":2,"ab":3,"B":4,"":5})")},
      {"an array with a hole reads null there", holes},
      {"a member name ends at a NUL", nulInKey},
      {"text with a NUL in it", array({std::string("a\0b", 3)})},
      {"literal names and text", literals},
      {"comments", parsed("// before\n{\"a\" : 1, // after a\n\"b\" : [1, 2] /* after b */\n}\n")},
  };
  std::string buffer;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string want = "\xFF\xFE" + Utf8ToUtf16LeBytes(JsonToText(c.value));
    EXPECT_EQ(std::string(StyledJsonUtf16LeFile(c.value, buffer)), want);
  }
}

TEST_F(JsonFileTest, AWriterKeptBetweenFilesWritesEachExactly) {
  Json::Value longer = Project();
  longer["padding"] = std::string(100000, 'x');
  JsonFileWriter writer;
  const fs::path first = m_folder / "first.json";
  const fs::path second = m_folder / "second.json";
  ASSERT_TRUE(writer.Write(first, longer));
  ASSERT_TRUE(writer.Write(second, Project()));
  EXPECT_EQ(ReadFileBytes(first), "\xFF\xFE" + Utf8ToUtf16LeBytes(JsonToText(longer)));
  EXPECT_EQ(ReadFileBytes(second), "\xFF\xFE" + Utf8ToUtf16LeBytes(JsonToText(Project())));
}

}  // namespace
