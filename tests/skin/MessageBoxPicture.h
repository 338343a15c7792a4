// The program's message box as a picture, for tests that show what a teacher reads.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/WinTypes.h"

class ZBSkinLoader;

namespace testing_support {

// Shows the program's message box with this text and skin, saves its picture and closes it
// with Esc. False when no picture was saved.
bool SaveMessageBoxPicture(const std::string& text, const std::string& caption, UINT type, ZBSkinLoader* skin,
                           const std::filesystem::path& picture);

}  // namespace testing_support
