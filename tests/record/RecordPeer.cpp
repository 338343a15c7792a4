// Records the screen until it is killed, as a program that dies mid-recording would.
//   velmar_record_peer <recorder> <work folder> <display> <width> <height>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "record/RecorFFMPEGApp.h"

int main(int argc, char** argv) {
  if (argc != 6) return 2;
  CRecorFFMPEGApp engine;
  RecordParams params;
  params.recordMicrophone = 0;
  params.recordSystemSound = 1;
  params.rect = RECT{0, 0, std::atoi(argv[4]), std::atoi(argv[5])};
  params.recorderPath = argv[1];
  params.toolFolder = std::string(argv[2]) + "/";
  if (engine.SetParams(params) != kRecordOk || !engine.SetWorkFolder(argv[2])) return 3;
  engine.SetScreen(SIZE{std::atoi(argv[4]), std::atoi(argv[5])}, argv[3]);
  if (engine.Start(TRUE) != kRecordOk) return 4;
  std::printf("recording\n");
  std::fflush(stdout);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
