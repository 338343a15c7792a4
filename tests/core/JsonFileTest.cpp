#include "core/JsonFile.h"

#include <gtest/gtest.h>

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

}  // namespace
