// The bytes of a JSON file (see JsonFile.h) written straight from the tree: the same bytes as
// the library's styled writer followed by a UTF-8 to UTF-16LE conversion, without the text in
// between. A project file runs to megabytes; going through the styled text costs two copies of
// it, a growing string and a conversion buffer faulted in afresh on every save.
//
// Thread: any; nothing is shared between calls.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

// Writes the byte-order mark and the styled text of `value` as UTF-16LE into `buffer` from its
// start and returns the bytes written, which live in `buffer`. The buffer is never shrunk: its
// size is the room the next call writes into, so a writer that keeps it touches no fresh memory
// when it writes a file no larger than one before.
std::string_view StyledJsonUtf16LeFile(const Json::Value& value, std::string& buffer);
