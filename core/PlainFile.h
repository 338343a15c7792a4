// Whether a path names a plain file. Paths from files anyone may have written (projects,
// material lists) are opened only when this holds: reading a FIFO waits for a writer forever
// and a device never ends. Thread: any.
#pragma once

#include <filesystem>

// True only for a plain file (a link is followed): not a folder, FIFO, device or socket.
bool IsPlainFile(const std::filesystem::path& path);
