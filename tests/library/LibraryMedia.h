// Media files made for the library's tests: short recordings and pictures made by ffmpeg,
// and files of random bytes that only look like media by their names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace testing_support {

// A test-pattern video of `seconds` at width x height; false when ffmpeg failed.
bool MakeTestVideo(const std::filesystem::path& path, int seconds, int width = 320, int height = 240);
// A picture of one colour ("red", "blue", ...) or, with `bottom`, two halves (top, bottom).
bool MakeTestPicture(const std::filesystem::path& path, int width, int height, const std::string& top,
                     const std::string& bottom = {});
// `size` bytes that are no media of any kind.
void WriteRandomBytes(const std::filesystem::path& path, std::size_t size);

}  // namespace testing_support
