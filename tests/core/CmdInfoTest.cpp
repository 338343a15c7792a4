/*
 * Checks how a command line becomes a mode, a file name and flag values. Parse builds a new
 * CCmdInfo for each text, so no case sees what another left behind, and the tables compare the
 * resulting fields. The remaining tests cover the limits of the argument table and the work
 * buffer, and the URL prefix taken from the executable's path.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ipc/CmdInfo.h"

namespace {

const std::filesystem::path kModule = "/opt/velmar/VelmarWeiKe";

CCmdInfo Parse(const std::string& text) {
  CCmdInfo info(kModule);
  info.ParseCommandLine(text);
  return info;
}

}  // namespace

TEST(CmdInfo, ModesAndTheirRanks) {
  struct Case {
    const char* name;
    std::string text;
    int mode;
    std::string file = {};
  };
  // Pairs of flags show that rank decides and not position: x wins before or after a, and n holds
  // against o both ways. A plain word is a file and sets mode o, which a later -n replaces while
  // the file stays.
  const Case cases[] = {
      {"x", "-x", kCmdModeX},
      {"slash flag", "/a", kCmdModeA},
      {"x beats a that follows", "-x -a", kCmdModeX},
      {"x beats a that came first", "-a -x", kCmdModeX},
      {"x beats active", "-active -x", kCmdModeX},
      {"test beats a", "-a -test", kCmdModeTest},
      {"x beats test", "-test -x", kCmdModeX},
      {"active alone", "-active", kCmdModeActive},
      {"anything beats active", "-active -o", kCmdModeO},
      {"active loses to n", "-n -active", kCmdModeN},
      {"n beats o", "-o -n", kCmdModeN},
      {"o cannot replace n", "-n -o", kCmdModeN},
      {"file then n", "lesson.mp4 -n", kCmdModeN, "lesson.mp4"},
      {"file word", "lesson.mp4", kCmdModeO, "lesson.mp4"},
      {"only the first file counts", "one.mp4 two.mp4", kCmdModeO, "one.mp4"},
      {"quoted file", "\"my lesson.mp4\" -a", kCmdModeA, "my lesson.mp4"},
      {"flags are case-sensitive", "-X", kCmdModeNone},
      {"unknown flag", "-zzz", kCmdModeNone},
      {"url prefix removed", "VelmarWeiKe://-a", kCmdModeA},
      {"url prefix in any case, quoted rest", "velmarweike://\"-x\"", kCmdModeX},
      {"double blank names no file", "-active  ", kCmdModeActive},
      {"leading blank names no file", " -active", kCmdModeActive},
      {"missing closing quote makes one word", "\"open -x", kCmdModeO, "\"open -x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CCmdInfo info = Parse(c.text);
    EXPECT_EQ(info.m_mode, c.mode);
    EXPECT_EQ(info.m_fileParam, c.file);
  }
}

TEST(CmdInfo, FlagValues) {
  struct Case {
    const char* name;
    std::string text;
    int mode;
    // A pointer to member lets one table check a different field in each case.
    std::string CCmdInfo::*field;
    std::string value;
  };
  // In the last case "-so:n:q" loses its dash and then "so", which leaves ":n:q"; "-t:10" gives
  // "10" the same way. The d, t and s values leave the mode unset.
  const Case cases[] = {
      {"n: with a quoted path", "-n:\"/home/t/my lessons/a.mp4\"", kCmdModeN, &CCmdInfo::m_n, "/home/t/my lessons/a.mp4"},
      {"o: value", "-o:b.mp4", kCmdModeO, &CCmdInfo::m_o, "b.mp4"},
      {"a: value unquoted", "-a:\"v\"", kCmdModeA, &CCmdInfo::m_a, "v"},
      {"d: keeps quotes and the mode", "-d:\"x y\"", kCmdModeNone, &CCmdInfo::m_d, "\"x y\""},
      {"t: value", "-t:10", kCmdModeNone, &CCmdInfo::m_t, "10"},
      {"s: value", "-s:3", kCmdModeNone, &CCmdInfo::m_s, "3"},
      // n: is searched first wherever it stands; the value is what follows the first two characters.
      {"first searched text decides", "-so:n:q", kCmdModeN, &CCmdInfo::m_n, ":n:q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CCmdInfo info = Parse(c.text);
    EXPECT_EQ(info.m_mode, c.mode);
    EXPECT_EQ(info.*c.field, c.value);
  }
}

TEST(CmdInfo, ArgumentTableKeepsNineteenWordsButAllAreParsed) {
  std::string text;
  // With the final -x this makes 25 words, more than the table holds. The mode still becomes x, so
  // a full table does not end the parsing.
  for (int i = 0; i < 24; ++i) text += "-o ";
  text += "-x";
  const CCmdInfo info = Parse(text);
  EXPECT_EQ(info.m_mode, kCmdModeX);
  ASSERT_EQ(info.Args().size(), CCmdInfo::kMaxArgs);
  EXPECT_EQ(info.Args()[0], kModule.string());
  EXPECT_EQ(info.Args()[1], "-o");

  // Two blanks in a row leave an empty word between them, and the table keeps the quotes.
  const CCmdInfo blanks = Parse("-x  \"a b\"");
  EXPECT_EQ(blanks.Args(), (std::vector<std::string>{kModule.string(), "-x", "", "\"a b\""}));
}

TEST(CmdInfo, TextBeyondTheWorkBufferIsNotParsed) {
  // Here -x ends at character 2043 and is seen. In the next text it ends at 2053, beyond the
  // buffer, so only the file word counts and gives mode o.
  EXPECT_EQ(Parse(std::string(2040, 'f') + " -x").m_mode, kCmdModeX);
  EXPECT_EQ(Parse(std::string(2050, 'f') + " -x").m_mode, kCmdModeO);
}

TEST(CmdInfo, UrlPrefixIsTheExecutablesName) {
  EXPECT_EQ(GetUrlPrefix(kModule), "VelmarWeiKe://");
  EXPECT_EQ(GetUrlPrefix("/usr/lib/velmar/VelmarDog"), "VelmarDog://");
}
