// A stand-in for the suite's programs (main program, dog, installer) in the updater's runs: it
// appends its name, path and arguments to the file named by VELMAR_STUB_LOG and ends at once,
// or with VELMAR_STUB_STAY=1 stays 60 s, as a main program that never quits.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  const std::filesystem::path self = std::filesystem::absolute(argv[0]);
  std::string line = self.filename().string() + " " + self.string();
  for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
  if (const char* log = std::getenv("VELMAR_STUB_LOG")) std::ofstream(log, std::ios::app) << line << "\n";
  if (const char* stay = std::getenv("VELMAR_STUB_STAY"); stay && std::string(stay) == "1")
    std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}
