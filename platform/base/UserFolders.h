// The user's own folders as the Linux desktop names them (the XDG user directories). Any
// thread; every call reads the environment and the settings file afresh.
#pragma once

#include <filesystem>

namespace platform {

// The Documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs (in XDG_CONFIG_HOME, default
// ~/.config), else the variable of that name in the environment, else ~/Documents. Empty
// when no home folder is known.
std::filesystem::path DocumentsFolder();

}  // namespace platform
