// The folders the suite finds by meaning rather than by path: the user's home and Documents
// folder and the program folder. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::sys {

// $HOME, else the home folder of the user's account; empty when neither is known.
std::filesystem::path HomeFolder();

// The user's Documents folder: XDG_DOCUMENTS_DIR of the user-dirs.dirs file in the XDG
// configuration folder, else "Documents" in the home folder. Empty when there is no home
// folder. The folder is not created.
std::filesystem::path DocumentsFolder();

// The Documents folder named by the text of a user-dirs.dirs file, with "$HOME" standing for
// home; nothing when the file does not name one (or names it in a form the format forbids).
std::optional<std::filesystem::path> DocumentsFolderFromUserDirs(std::string_view fileText,
                                                                 const std::filesystem::path& home);

// The running executable and the folder holding it. The suite's programs and companions are
// looked up in that folder. Empty when the system does not tell.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();

}  // namespace platform::sys
