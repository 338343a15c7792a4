// Dunmeir: opens the suite's help page in the language of the suite, which lies beside the
// program, with the desktop's program for it, and ends. Any thread.
#pragma once

#include <filesystem>

// Opens the help page of the language the program folder is marked with (see
// core/ProgramLanguage.h) through xdg-open, the path as one argument; a missing page opens
// nothing. True when the opener was started.
bool OpenHelpFile(const std::filesystem::path& programFolder);
