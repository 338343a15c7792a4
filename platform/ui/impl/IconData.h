// Conversions of icon and cursor objects for the toolkit. Only platform/ui includes this
// header. Thread: the UI thread (QIcon and QCursor).
#pragma once

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <cstdint>

#include "platform/ui/window/Handles.h"

namespace platform::ui::detail {

QIcon IconToQIcon(HICON icon);
QCursor CursorFor(HCURSOR cursor);
HICON AddIcon(QImage image, QPoint hotspot, bool cursor);
// A system icon (IDI_ values) of that size, drawn once and shared; null for other ids.
HICON SystemIcon(std::uintptr_t id, int size);
// Decodes an .ico or .cur file; the entry nearest the size (0 x 0: the largest).
HICON DecodeIconFile(const QByteArray& bytes, QSize size, bool cursor);

}  // namespace platform::ui::detail
