// Private clipboard formats of the program. The ids come from the UI layer's registry,
// which makes a name's id from the name itself, so every process of the suite gets the same
// id for it. Thread: any.
#pragma once

#include <string_view>

#include "platform/base/WinTypes.h"

namespace skin {

// The id of a named format, 0xC000 to 0xFFFF; the same name always gives the same id.
UINT RegisterClipboardFormatName(std::string_view name);

}  // namespace skin

// The format that marks a drag as coming from one of the program's own lists; registered
// before the program's first window exists.
inline constexpr const char* kListDragFormatName = "ZavadOvove_3BCFE9D1_6D61_4cb6_9D0B_3BB3F643CA82";
UINT GetListDragClipboardFormat();
