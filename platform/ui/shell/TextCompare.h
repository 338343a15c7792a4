// Comparing texts the way the system's case-insensitive compare does, for UTF-8 texts: by
// Unicode case folding, so "A" and "a", "Ä" and "ä" compare equal. Any thread.
#pragma once

#include <string_view>

// Negative, 0 or positive as a sorts before, equal to or after b, case aside.
int lstrcmpi(std::string_view a, std::string_view b);
inline int lstrcmpiW(std::string_view a, std::string_view b) { return lstrcmpi(a, b); }
