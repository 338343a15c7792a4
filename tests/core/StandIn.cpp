// A stand-in for a side program of the suite (VelmarDog, OBS) in the supervision tests. The
// tests copy it into a temporary program folder under the name it plays. Each start appends
// its process id to "starts.log" beside it; it then lives for the milliseconds written in
// "lifetime_ms" beside it (for good when that file is missing) and ends.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int main() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  {
    std::ifstream self("/proc/self/stat");
    std::string pid;
    self >> pid;
    std::ofstream(folder / "starts.log", std::ios::app) << pid << std::endl;
  }
  long lifetimeMs = -1;
  std::ifstream(folder / "lifetime_ms") >> lifetimeMs;
  if (lifetimeMs < 0) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(lifetimeMs));
  return 0;
}
