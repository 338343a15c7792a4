// Starting an outside program or opening a file or web address for the teacher: the program's
// one way to hand something to the desktop. No shell ever sees the arguments.
// Thread: any.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What ShellOpen runs for `file`, or nothing when it refuses:
// - an executable file inside `programFolder` (given as its path, or as a bare name there):
//   [path] without parameters, [path, parameters] with them (one argument, as given);
// - an existing absolute path, or an http:// or https:// address: ["xdg-open", file];
// - anything else, and any target starting with "-" (it would read as an option): refused.
std::optional<std::vector<std::string>> ShellOpenArgv(std::string_view file, std::string_view parameters,
                                                      const std::filesystem::path& programFolder);

// Starts what ShellOpenArgv gives, detached (reaped when it ends). False, with a log line, when
// it refuses or the start fails.
bool ShellOpenIn(std::string_view file, std::string_view parameters, const std::filesystem::path& programFolder);

// ShellOpenIn with the program's own folder. Callers that care check the file first.
void ShellOpen(std::string_view file, std::string_view parameters);
