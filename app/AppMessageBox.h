// The message boxes of the main program: every box carries the program's title and version as
// its caption, and its text is at most what a Windows message buffer of 1024 units holds.
// Any thread for the text helpers; boxes are shown on the UI thread.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

#include "platform/base/WinTypes.h"
#include "platform/ui/window/Handles.h"

inline constexpr char kAppVersionText[] = "V3.2.6.006";
// Longest box text in UTF-16 units.
inline constexpr std::size_t kMessageBoxMaxUnits = 1023;

// The skin's "str_title" followed directly by the version: "Velmar微课  V3.2.6.006".
std::string MessageBoxCaption(const std::string& title);

// The formatted text, cut to kMessageBoxMaxUnits UTF-16 units on a whole character.
std::string FormatMessageBoxText(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Shows one box and returns the id of the button that ended it (IDOK, IDCANCEL, ...).
using MessageBoxPresenter =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
