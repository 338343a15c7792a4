// What the tool mends: the main program restarted cleanly, and the suite's run-time packages
// installed when the computer lacks them. Thread: the caller's; both block while they wait.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velmartool/ToolTexts.h"

// The main program's file in the program folder.
inline constexpr const char* kMainProgram = "VelmarWeiKe";
// The list of run-time packages, beside the tool: one Debian package name a line.
inline constexpr const char* kRuntimePackagesFile = "runtime-packages";

// Ends this user's main program, background program and enhanced recorder, waits (at most 3 s)
// until they are gone, and starts the main program of the folder again. False, with the text
// to show, when that file is missing; the programs are ended all the same.
bool RestartMainProgram(const std::filesystem::path& programFolder, ToolLanguage language, std::string& errorText);

// A Debian package name: lower-case letters, digits, "+", "-" and ".", two or more, starting
// with a letter or digit. Nothing else ever reaches the package tools.
bool IsDebianPackageName(std::string_view name);
// The valid names of the list file, in its order; blank lines and "#" comments skipped.
std::vector<std::string> ReadRuntimePackages(const std::filesystem::path& file);
// The names that dpkg does not report as installed.
std::vector<std::string> MissingPackages(const std::vector<std::string>& names);

// Runs the command with administrator rights through pkexec and waits for it. False when it
// could not start, the user declined (or no agent could ask), or the command failed.
bool RunElevated(const std::vector<std::string>& command);
// TRUE when pkexec is found on the PATH.
bool HasPkexec();

// The DirectX runtime has no counterpart here: nothing is needed.
int RepairDirectX();
// Installs the missing run-time packages of the list beside the tool in one elevated
// apt-get call. 1 in every case, as a declined prompt leaves no trace. Without pkexec nothing
// can be installed: `problem` (when given) gets the text that says so in the language.
int RepairVcRuntimes(const std::filesystem::path& programFolder, std::string* problem = nullptr,
                     ToolLanguage language = ToolLanguage::English);
