// Dunmeir: opens the suite's help page, which lies beside the program, with the desktop's
// program for it, and ends. Any thread.
#pragma once

#include <filesystem>

inline constexpr const char* kHelpFile = "velmarweike.html";

// Opens programFolder/velmarweike.html through xdg-open, the path as one argument; a missing
// page opens nothing. True when the opener was started.
bool OpenHelpFile(const std::filesystem::path& programFolder);
