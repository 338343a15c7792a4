// The folder chooser: the toolkit's own directory dialog, modal over its owner (the owner is
// disabled while it runs). Thread: the UI thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/WinTypes.h"

// The folder chosen (UTF-8), or nothing when the teacher cancelled. `start` is the folder the
// dialog opens in (the home folder when empty).
std::optional<std::string> BrowseForFolder(HWND owner, const std::string& title = {}, const std::string& start = {});

namespace platform::ui {

// Answers BrowseForFolder instead of the dialog while set (tests); an empty function brings
// the dialog back.
using FolderChooser = std::function<std::optional<std::string>(HWND owner, const std::string& start)>;
void SetFolderChooser(FolderChooser chooser);

}  // namespace platform::ui
