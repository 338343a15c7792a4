// Showing files to the teacher in the desktop's file manager: the file selected in its folder
// through the freedesktop file-manager interface on the session bus, or, where no file manager
// answers there, the folder opened with xdg-open.
// Thread: any (the bus call blocks the caller for at most the time-out below).
#pragma once

#include <filesystem>
#include <string>

namespace platform::ui {

// How a request was served.
enum class FileManagerRoute {
  None,        // nothing could be started
  ShowItems,   // a file manager on the session bus selected the file
  OpenFolder,  // xdg-open was started on the folder
};

// The "file://" address of an absolute path, percent-encoded as file managers expect.
std::string FileUri(const std::filesystem::path& path);

// A folder is opened; anything else is shown selected in its folder. The bus call waits at
// most `busTimeoutMs` before falling back to the folder.
FileManagerRoute ShowInFileManager(const std::filesystem::path& path, int busTimeoutMs = 3000);

}  // namespace platform::ui
