#include "core/ProgramLanguage.h"

namespace fs = std::filesystem;

int LanguageOfProgramFolder(const fs::path& programFolder) {
  std::error_code ec;
  if (fs::exists(programFolder / "Language_CN.isl", ec)) return kLanguageChinese;
  if (fs::exists(programFolder / "Language_EN.isl", ec)) return kLanguageEnglish;
  return kLanguageChinese;
}

const char* HelpPageOfLanguage(int language) {
  return language == kLanguageEnglish ? "velmarweike_en.html" : "velmarweike.html";
}
