// The help pages the build writes: their key table holds every key of the main program, in the
// table's order, with what it does and where, and the pages stand on their own (no script, no
// picture from elsewhere, every picture beside them).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/ProgramKeys.h"
#include "tests/support/TestHome.h"
#include "tools/dunmeir/help/HelpKeyTexts.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

struct Row {
  std::vector<std::string> keys;
  std::string action;
  std::string scope;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out) {
  for (const std::string& key : row.keys) *out << "[" << key << "]";
  *out << " " << row.action << " | " << row.scope;
}

std::string Unescaped(std::string text) {
  for (auto [from, to] : {std::pair{"&lt;", "<"}, std::pair{"&gt;", ">"}, std::pair{"&amp;", "&"}}) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      text.replace(at, std::string(from).size(), to);
    }
  }
  return text;
}

// The data rows of the page's key table, as a reader sees them.
std::vector<Row> KeyRowsOf(const std::string& page) {
  std::vector<Row> rows;
  const std::size_t begin = page.find("<table id=\"keys\">");
  const std::size_t end = page.find("</table>", begin);
  if (begin == std::string::npos || end == std::string::npos) return rows;
  const std::string table = page.substr(begin, end - begin);
  static const std::regex kRow("<tr><td>(.*?)</td><td>(.*?)</td><td>(.*?)</td></tr>");
  static const std::regex kKey("<kbd>(.*?)</kbd>");
  for (std::sregex_iterator row(table.begin(), table.end(), kRow), none; row != none; ++row) {
    Row r{{}, Unescaped((*row)[2]), Unescaped((*row)[3])};
    const std::string keys = (*row)[1];
    for (std::sregex_iterator key(keys.begin(), keys.end(), kKey); key != none; ++key) r.keys.push_back(Unescaped((*key)[1]));
    rows.push_back(r);
  }
  return rows;
}

// What the table says: one row per run of keys with the same action and place.
std::vector<Row> RowsOfTheProgram(HelpLanguage language) {
  std::vector<Row> rows;
  const ProgramKey* last = nullptr;
  for (const ProgramKey& key : ProgramKeys()) {
    if (!last || last->action != key.action || last->scope != key.scope) {
      const char* action = HelpKeyActionText(key.action, language);
      rows.push_back({{}, action ? action : "(no text)", HelpKeyScopeText(key.scope, language)});
    }
    rows.back().keys.push_back(key.name);
    last = &key;
  }
  return rows;
}

struct Page {
  const char* name;
  const char* file;
  HelpLanguage language;
};
constexpr Page kPages[] = {
    {"Chinese", "velmarweike.html", HelpLanguage::Chinese},
    {"English", "velmarweike_en.html", HelpLanguage::English},
};

TEST(HelpPage, TheKeyTableIsTheProgramsTable) {
  for (const Page& p : kPages) {
    SCOPED_TRACE(p.name);
    const std::vector<Row> rows = KeyRowsOf(ReadFileBytes(BinDir() / p.file));
    EXPECT_EQ(rows, RowsOfTheProgram(p.language));
    // Every hot key the main window registers is on the page.
    int hotKeys = 0;
    for (const Row& row : rows) {
      for (const std::string& key : row.keys) {
        for (const ProgramKey& programKey : ProgramKeys()) hotKeys += programKey.hotKeyId != 0 && key == programKey.name;
      }
    }
    EXPECT_EQ(hotKeys, 13);
  }
}

TEST(HelpPage, PagesWorkOfflineWithTheirPicturesBesideThem) {
  static const std::regex kSource("(src|href)=\"([^\"]*)\"");
  for (const Page& p : kPages) {
    SCOPED_TRACE(p.name);
    const std::string page = ReadFileBytes(BinDir() / p.file);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<!-- keys -->"), std::string::npos) << "the table took the template's place";
    int pictures = 0;
    for (std::sregex_iterator link(page.begin(), page.end(), kSource), none; link != none; ++link) {
      const std::string target = (*link)[2];
      SCOPED_TRACE(target);
      EXPECT_EQ(target.find("://"), std::string::npos) << "nothing from the network";
      if (target.empty() || target[0] == '#') continue;
      EXPECT_TRUE(fs::is_regular_file(BinDir() / target));
      pictures += (*link)[1] == "src";
    }
    EXPECT_GE(pictures, 4);
  }
}

}  // namespace
