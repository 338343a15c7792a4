// Writes a help page from its template, putting the key table of the main program where the
// template has the line "<!-- keys -->". Run by the build:
//   velmar-help-page <zh|en> <template> <page>
// Ends with 1, writing nothing, when a key has no text or the template no place for the table.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/ProgramKeys.h"
#include "tools/dunmeir/help/HelpKeyTexts.h"

namespace {

constexpr std::string_view kPlace = "<!-- keys -->";

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c;
    }
  }
  return out;
}

// One row per run of keys with the same action and scope.
bool KeyTable(HelpLanguage language, std::string& html) {
  const bool english = language == HelpLanguage::English;
  html += "<table id=\"keys\">\n<tr><th>";
  html += english ? "Key" : "按键";
  html += "</th><th>";
  html += english ? "What it does" : "作用";
  html += "</th><th>";
  html += english ? "Where it works" : "何处有效";
  html += "</th></tr>\n";
  const auto keys = ProgramKeys();
  for (std::size_t i = 0; i < keys.size();) {
    const ProgramKey& first = keys[i];
    const char* action = HelpKeyActionText(first.action, language);
    if (!action) {
      std::fprintf(stderr, "velmar-help-page: no text for the action of %s\n", first.name);
      return false;
    }
    html += "<tr><td>";
    std::size_t j = i;
    for (; j < keys.size() && keys[j].action == first.action && keys[j].scope == first.scope; ++j) {
      if (j > i) html += " ";
      html += "<kbd>" + Escaped(keys[j].name) + "</kbd>";
    }
    html += "</td><td>" + Escaped(action) + "</td><td>" + Escaped(HelpKeyScopeText(first.scope, language)) +
            "</td></tr>\n";
    i = j;
  }
  html += "</table>\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: velmar-help-page <zh|en> <template> <page>\n");
    return 2;
  }
  const HelpLanguage language = std::string_view(argv[1]) == "en" ? HelpLanguage::English : HelpLanguage::Chinese;
  std::ifstream in(argv[2], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string page = text.str();
  const std::size_t place = page.find(kPlace);
  if (!in || place == std::string::npos) {
    std::fprintf(stderr, "velmar-help-page: %s has no line %s\n", argv[2], std::string(kPlace).c_str());
    return 1;
  }
  std::string table;
  if (!KeyTable(language, table)) return 1;
  page.replace(place, kPlace.size(), table);
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << page;
  out.close();
  if (!out) {
    std::fprintf(stderr, "velmar-help-page: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
