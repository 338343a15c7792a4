// Seam: the four system icons of message boxes (error, question, warning, information),
// which the UI layer does not provide yet. They are drawn once per process at 32 x 32.
// Thread: the UI thread.
#pragma once

#include "platform/ui/Handles.h"

namespace skin::seam {

// The icon for the MB_ICON bits (0x10 error, 0x20 question, 0x30 warning, 0x40
// information) of a message-box type; null for any other value. Shared, never destroyed.
HICON MessageBoxIcon(UINT iconBits);

}  // namespace skin::seam
