// bench_update [MiB] [rounds]: the updater's downloader beside `curl -o`, both fetching the same
// file (200 MiB by default) over loopback HTTPS from the tests' server, in turns, three rounds.
// Prints each wall time, the medians and our speed as a share of curl's (target: at least 0.9).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"
#include "updater/DownloadFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::sys::ChildProcess;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int mib = argc > 1 ? std::atoi(argv[1]) : 200;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const fs::path folder = fs::temp_directory_path() / ("bench_update." + std::to_string(std::random_device()()));
  fs::create_directories(folder / "www");
  {
    // Random bytes: nothing on the way may make the transfer smaller.
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 17);
    std::ofstream out(folder / "www/package.zip", std::ios::binary);
    for (int i = 0; i < mib; ++i) {
      for (std::uint64_t& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Pipe;
  options.input = platform::sys::ChildInput::Pipe;
  Result<ChildProcess> server =
      ChildProcess::Start({"python3", std::string(VELMAR_SOURCE_DIR) + "/tests/support/https-server.py", folder.string()},
                          options);
  if (!server) {
    std::fprintf(stderr, "cannot start the HTTPS server: %s\n", server.error().text.c_str());
    return 1;
  }
  std::string line;
  while (line.find('\n') == std::string::npos) {
    if (server->ReadOutput(line, 20000) != ChildProcess::ReadStatus::Data) {
      std::fprintf(stderr, "the HTTPS server did not start\n");
      return 1;
    }
  }
  const std::string url = "https://127.0.0.1:" + std::to_string(std::atoi(line.c_str())) + "/package.zip";
  const std::string ca = (folder / "cert.pem").string();

  std::vector<double> ours, curl;
  for (int round = 0; round < rounds; ++round) {
    fs::remove(folder / "curl.zip");
    Clock::time_point start = Clock::now();
    Result<ChildProcess> child = ChildProcess::Start({"curl", "-sS", "--cacert", ca, "-o", (folder / "curl.zip").string(), url});
    if (!child || child->Wait(INFINITE) != WAIT_OBJECT_0 || child->ExitCode().value_or(1) != 0) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    curl.push_back(Seconds(start));

    fs::remove(folder / "ours.zip");
    CDownloadFile download;
    download.m_caFile = ca;
    start = Clock::now();
    if (download.Download(url, folder / "ours.zip") != kDownloadComplete) {
      std::fprintf(stderr, "our download failed\n");
      return 1;
    }
    ours.push_back(Seconds(start));
    if (fs::file_size(folder / "ours.zip") != fs::file_size(folder / "curl.zip")) {
      std::fprintf(stderr, "the two downloads differ in size\n");
      return 1;
    }
    std::printf("round %d: curl %.3f s, ours %.3f s\n", round + 1, curl.back(), ours.back());
  }
  const double c = Median(curl), o = Median(ours);
  std::printf("%d MiB over loopback HTTPS, medians: curl %.3f s (%.0f MiB/s), ours %.3f s (%.0f MiB/s)\n", mib, c,
              mib / c, o, mib / o);
  std::printf("our speed / curl's: %.2f (target >= 0.90)\n", c / o);
  server->CloseInput();
  server->Wait(3000);
  fs::remove_all(folder);
  return 0;
}
