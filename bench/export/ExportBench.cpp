// bench_export <in> <out.mp4> <bitRate>: exports one file through a Tramino exporter to MP4 at
// the source's size and frame rate with the given video bit rate, as the main program's export
// runner does, and exits when the exporter reports the end. run.sh measures it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "media/Tramino.h"

namespace {

std::atomic<bool> g_ended{false};
std::atomic<int> g_result{0};

int32_t OnEnd(void*, int32_t result, void*, int32_t) {
  g_result = result;
  g_ended = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: bench_export <in> <out.mp4> <bitRate>\n");
    return 2;
  }
  Tramino_InitLib();
  void* exporter = nullptr;
  if (Tramino_GetNewInstance(TRAMINO_EXPORTER, &exporter) != TRAMINO_OK) return 1;
  CClip* clip = nullptr;
  if (const int r = Tramino_AddVFile(exporter, argv[1], 3, 50, &clip, 1, 1, 0); r != TRAMINO_OK) {
    std::fprintf(stderr, "AddVFile: %d\n", r);
    return 1;
  }
  OutVParam params{};
  params.recordAudio = 1;
  params.micDevice = -1;
  params.micVolume = -1;
  params.fps = 25;
  params.bitRate = std::atoi(argv[3]);
  Tramino_SetOutVParam(exporter, &params, 50, 0);
  Tramino_SetOutMediaTypeXxFileName(exporter, TRAMINO_CONTAINER_MP4, argv[2]);
  Tramino_RegTaskJsCB(exporter, &OnEnd, nullptr, 0);
  if (const int r = Tramino_Run(exporter, nullptr, 0, 0, 0, 0); r != TRAMINO_OK) {
    std::fprintf(stderr, "Run: %d\n", r);
    return 1;
  }
  while (!g_ended) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const int stop = Tramino_Stop(exporter, 0);
  Tramino_FreeInstance(&exporter);
  Tramino_FiniLib();
  if (g_result != 0 || stop != 0) {
    std::fprintf(stderr, "export ended with %d, stop %d\n", g_result.load(), stop);
    return 1;
  }
  return 0;
}
