// The key under which the program caches what it learnt about a media file (thumbnail,
// duration): it changes whenever the file gets a new name, new content or a new write time.
// Any thread.
#pragma once

#include <filesystem>
#include <string>

// 32 upper-case hexadecimal digits: the MD5 digest of the path followed by
// "_YYYYMMDD hh:mm:ss" (the last-write time, local) and "_<size in bytes>". Empty when the
// file cannot be opened for reading.
std::string MakeFileKey(const std::filesystem::path& path);
