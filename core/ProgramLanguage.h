// The language of the suite's user interface, which the installer marks with a file beside the
// programs, and the help page written in it. Pure functions; any thread.
#pragma once

#include <filesystem>

// 0 Chinese, 1 English.
enum AppLanguage : int { kLanguageChinese = 0, kLanguageEnglish = 1 };

// The marker files beside the executable: "Language_CN.isl" gives Chinese, otherwise
// "Language_EN.isl" English; without either, Chinese.
int LanguageOfProgramFolder(const std::filesystem::path& programFolder);

// The help page of a language, a file beside the programs: "velmarweike.html" in Chinese,
// "velmarweike_en.html" in English.
const char* HelpPageOfLanguage(int language);
