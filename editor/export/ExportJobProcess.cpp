#include "editor/export/ExportJobProcess.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/Log.h"
#include "platform/sys/Folders.h"

namespace {

// The number after a word of the program's, or nullopt when the line is another word.
std::optional<int> ValueOf(const std::string& line, const char* word) {
  const size_t n = std::strlen(word);
  if (line.compare(0, n, word) != 0 || line.size() <= n + 1 || line[n] != ' ') return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(line.c_str() + n + 1, &end, 10);
  if (*end != '\0') return std::nullopt;
  return static_cast<int>(v);
}

}  // namespace

ExportJobProcess::ExportJobProcess(std::filesystem::path program) : m_program(std::move(program)) {}

std::filesystem::path ExportJobProcess::DefaultProgram() { return platform::sys::ProgramFolder() / "VelmarExport"; }

int ExportJobProcess::Run(const ExportJobSpec& job, ExportJobEvents& events) {
  platform::sys::StartOptions options;
  options.input = platform::sys::ChildInput::Pipe;
  options.output = platform::sys::ChildOutput::Pipe;
  auto started = platform::sys::ChildProcess::Start({m_program.string()}, options);
  if (!started) {
    Log(kLogError, "导出    ：导出程序无法启动(%d): %s", started.error().code, m_program.c_str());
    return exportjob::kProgramMissing;
  }
  platform::sys::ChildProcess child = std::move(*started);
  {
    std::lock_guard guard(m_lock);
    m_child = &child;
    if (m_cancelled) child.InterruptRead();
  }
  // A program that stops reading has ended: what it said, or its end, follows on its output.
  child.WriteInput(EncodeExportJob(job));
  const int result = Relay(child, events);
  {
    std::lock_guard guard(m_lock);
    m_child = nullptr;
  }
  return result;
}

void ExportJobProcess::End(platform::sys::ChildProcess& child) {
  child.CloseInput();
  if (child.Wait(kStopGraceMs) == WAIT_OBJECT_0) return;
  Log(kLogWarning, "导出    ：导出程序未能停止，已结束: %s", m_program.c_str());
  child.Kill();
  child.Wait(INFINITE);
}

int ExportJobProcess::Relay(platform::sys::ChildProcess& child, ExportJobEvents& events) {
  std::string pending;
  std::optional<int> result;
  for (;;) {
    const auto status = child.ReadOutput(pending, INFINITE);
    if (status == platform::sys::ChildProcess::ReadStatus::Interrupted) {
      // The end of its input is the program's word to stop: it stops the engine and ends.
      End(child);
      return exportjob::kCancelled;
    }
    if (status != platform::sys::ChildProcess::ReadStatus::Data) break;
    size_t end = 0;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (auto ms = ValueOf(line, exportjob::kPosition)) {
        events.OnPosition(*ms);
      } else if (auto frames = ValueOf(line, exportjob::kFrames)) {
        events.OnFrames(*frames);
      } else if (line == exportjob::kRunning) {
        events.OnRunning();
      } else if (auto r = ValueOf(line, exportjob::kEnd)) {
        result = r;
      }
    }
  }
  End(child);
  if (result) return *result;
  const std::optional<int> code = child.ExitCode();
  Log(kLogError, "导出    ：导出程序意外结束(%d): %s", code ? *code : -1, m_program.c_str());
  return exportjob::kProgramLost;
}

void ExportJobProcess::Cancel() {
  std::lock_guard guard(m_lock);
  m_cancelled = true;
  if (m_child) m_child->InterruptRead();
}
