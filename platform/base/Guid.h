// GUIDs and their registry text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

struct GUID {
  DWORD Data1 = 0;
  WORD Data2 = 0;
  WORD Data3 = 0;
  BYTE Data4[8] = {};
  friend bool operator==(const GUID&, const GUID&) = default;
};

namespace platform {

// A new random (version 4) GUID.
GUID NewGuid();
// Upper-case text with braces, as StringFromGUID2 writes it.
std::string GuidToText(const GUID& guid);
// Accepts the text with or without braces, any case; nothing for anything else.
std::optional<GUID> GuidFromText(std::string_view text);

}  // namespace platform
