// The MIME types that the clipboard and drag and drop share. Only platform/ui includes this
// header. Thread: any.
#pragma once

#include <QString>

#include "platform/ui/window/Handles.h"

namespace platform::ui::detail {

inline QString TextMime() { return QStringLiteral("text/plain"); }
inline QString FilesMime() { return QStringLiteral("text/uri-list"); }
// The private MIME type of a registered format; empty for a format that is not one.
QString MimeOfRegisteredFormat(UINT format);

}  // namespace platform::ui::detail
