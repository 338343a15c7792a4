// The advanced editor's project file as outside input: the bytes are read only from a regular
// file of bounded size, decoded strictly, parsed with a nesting limit, and the whole tree is
// checked (kinds, ranges, counts) before anything of the editor changes. Any fault gives a
// one-line reason for the log and no tree.
// Thread: any.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <string>

inline constexpr std::uint64_t kProjectMaxBytes = 64ull * 1024 * 1024;
inline constexpr int kProjectMaxTracks = 32;
inline constexpr int kProjectMaxMaterials = 5000;
inline constexpr int kProjectMaxBinEntries = 5000;

// Reads and checks the file; on false `root` is null and `fault` says why.
bool ReadProjectFile(const std::filesystem::path& path, Json::Value& root, std::string& fault);
// The same for bytes already read (the byte-order mark included).
bool ParseProjectBytes(const std::string& bytes, Json::Value& root, std::string& fault);
// Checks a parsed tree; true when every value the editor reads has its kind and range.
bool CheckProjectTree(const Json::Value& root, std::string& fault);
