#include "skin/ClipboardFormats.h"

#include <string>

#include "platform/ui/shell/Clipboard.h"

namespace skin {

UINT RegisterClipboardFormatName(std::string_view name) { return ::RegisterClipboardFormat(std::string(name).c_str()); }

}  // namespace skin

namespace {
// Registered by static initialisation, before the application object runs.
const UINT s_listDragFormat = skin::RegisterClipboardFormatName(kListDragFormatName);
}  // namespace

UINT GetListDragClipboardFormat() { return s_listDragFormat; }
