// The job program (VelmarExport of the program folder) running one export for the progress
// dialog: starts it, hands it the job, relays what it says and ends it on a cancel.
// Thread: Run on one job thread; Cancel from any thread while the object lives.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include "editor/compose/ExportJob.h"
#include "platform/sys/ChildProcess.h"

class ExportJobProcess {
 public:
  // How long a cancelled program may take to stop its engine before it is ended.
  static constexpr unsigned kStopGraceMs = 10000;

  explicit ExportJobProcess(std::filesystem::path program);
  // The program the suite installs beside the main program.
  static std::filesystem::path DefaultProgram();

  // Blocks until the job ended: the engine's result (0 when the file is complete),
  // exportjob::kCancelled after Cancel, kProgramMissing when the program cannot be started,
  // kProgramLost when it ended without saying how the job went. The program has ended when
  // this returns, so it writes nothing after.
  int Run(const ExportJobSpec& job, ExportJobEvents& events);
  void Cancel();

 private:
  int Relay(platform::sys::ChildProcess& child, ExportJobEvents& events);
  // Closes the program's input and waits for its end, ending it after the grace time.
  void End(platform::sys::ChildProcess& child);

  std::filesystem::path m_program;
  std::mutex m_lock;
  // Guarded by m_lock:
  platform::sys::ChildProcess* m_child = nullptr;
  bool m_cancelled = false;
};
