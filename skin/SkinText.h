// Small text helpers of the skin framework: the skin document reads numbers the way the C
// library's "%i" and atoi read them (its names and keywords compare without regard to ASCII
// letter case: platform/base/AsciiCase.h). Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace skin {

// Blanks are space, tab, CR and LF, the white space of a hand-written document.
bool IsBlank(char c);
std::string_view TrimBlanks(std::string_view text);

// Reads one integer as "%i" does (leading white space, optional sign, decimal, "0x"
// hexadecimal or "0" octal) starting at pos and moves pos past it. False, with pos
// unchanged, when no digit follows. Values beyond the int range saturate.
bool ScanInt(std::string_view text, std::size_t& pos, int& value);

// Reads up to `count` integers separated by single commas ("%i,%i,..."): the scan stops at
// the first field that does not convert or the first separator that is not a comma.
// Returns how many fields were converted; the others are left untouched.
int ScanIntList(std::string_view text, int* values, int count);

// The integer at the start of text as atoi reads it: decimal only, 0 when none.
int ToInt(std::string_view text);

// The longest start of text that fits into maxUnits UTF-16 units, ending on a whole character.
std::string_view TruncateToUtf16Units(std::string_view text, std::size_t maxUnits);

}  // namespace skin
