// Test isolation: every test process runs with a fresh, empty HOME (so the Documents folder
// and the data folder land in it) and never sees the developer's own files.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// The temporary HOME of this test process; created before the first test runs.
const std::filesystem::path& TestHome();

// A fresh folder below the test HOME, unique per call.
std::filesystem::path MakeTempDir(const std::string& stem = "tmp");

// Where tests leave files meant to be looked at (PNGs, logs): <build>/test-output/<subfolder>.
std::filesystem::path TestOutputDir(const std::string& subfolder);

// The folder holding the built programs and libraries.
inline std::filesystem::path BinDir() { return VELMAR_BIN_DIR; }

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testing_support
