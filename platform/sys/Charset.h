// Text in a named character set (a version file declared "GB2312", say) turned into the
// program's UTF-8. Any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Result.h"

namespace platform::sys {

// The bytes converted from `charset` to UTF-8. An unknown character set or bytes that are not
// text of it give an error.
Result<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset);

}  // namespace platform::sys
