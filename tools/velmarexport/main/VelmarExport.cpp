// VelmarExport: writes one export file. Reads the job from its input (EncodeExportJob), then
// says on its output what it does ("@frames", "@running", "@pos" lines) and how it ended
// ("@end <result>"). The end of its input, before the job ends, cancels the job: that is how
// the dialog cancels, and how a job stops when the program that started it has gone.
#include <atomic>
#include <cstdio>
#include <thread>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "editor/compose/ExportJob.h"
#include "media/Tramino.h"

namespace {

// Set by the input's watcher, which outlives main.
std::atomic<bool> s_cancel{false};

class Reporter final : public ExportJobEvents {
 public:
  void OnFrames(int durationMs) override { Say(exportjob::kFrames, durationMs); }
  void OnRunning() override {
    std::printf("%s\n", exportjob::kRunning);
    std::fflush(stdout);
  }
  void OnPosition(int ms) override { Say(exportjob::kPosition, ms); }
  static void Say(const char* word, int value) {
    std::printf("%s %d\n", word, value);
    std::fflush(stdout);
  }
};

}  // namespace

int main() {
  ExportJobSpec job;
  if (!DecodeExportJob(stdin, job)) {
    Reporter::Say(exportjob::kEnd, exportjob::kUnreadableJob);
    return 2;
  }
  // Blocks in its read for the life of the process: it is never joined.
  std::thread([] {
    while (std::fgetc(stdin) != EOF) {
    }
    s_cancel = true;
  }).detach();
  LogInit(GetDataFolder(FolderCreation::No));
  Tramino_RegLogCB(&LogEngineLine);
  Tramino_InitLib();
  Reporter reporter;
  const int result = RunExportJob(job, reporter, s_cancel);
  Tramino_FiniLib();
  Reporter::Say(exportjob::kEnd, result);
  return 0;
}
