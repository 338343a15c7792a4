// The lexical layer of the skin XML reader: encoding detection and the primitives the parser
// is built from. The reader works on UTF-8: whatever encoding a document arrives in is
// converted once, and every rule of the grammar looks at ASCII characters only, so it reads
// the same on UTF-8 as on UTF-16. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace skin::xml {

// The document text as UTF-8, from raw bytes: a UTF-16 big- or little-endian or UTF-8
// byte-order mark decides; without one, a buffer that looks like UTF-16 by its zero bytes is
// read as such, anything else as UTF-8 (the system's code page). Malformed sequences become
// U+FFFD. The text ends at its first NUL character, as a NUL-terminated buffer would.
std::string DecodeDocumentBytes(std::string_view bytes);

// Skips blanks; when the text there starts with `token` (case-sensitive), moves pos past the
// blanks and the token and returns true; otherwise pos is unchanged.
bool MatchToken(std::string_view text, std::size_t& pos, std::string_view token);

// Skips blanks and reads the longest run of name characters (letters and digits of any
// script, "-", ".", ":", "_"). False, pos unchanged, for an empty run.
bool ReadName(std::string_view text, std::size_t& pos, std::string& name);

// Decodes the `count` bytes at pos (white-space runs folded, references resolved) and
// appends the result to `out`. Returns the position where decoding stopped: pos + count when
// the whole segment was read, less when it met a malformed character reference.
std::size_t DecodeText(std::string_view text, std::size_t pos, std::size_t count, std::string& out);

}  // namespace skin::xml
