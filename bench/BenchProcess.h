// What the benchmarks that run outside programs share: processor time and a program's output.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/sys/ChildProcess.h"

namespace bench {

// Processor time (user and system) in seconds of RUSAGE_SELF or RUSAGE_CHILDREN (the children
// waited for).
inline double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the program to its end; what it wrote (output and errors).
inline std::string RunForOutput(const std::vector<std::string>& argv) {
  namespace sys = platform::sys;
  auto child = sys::ChildProcess::Start(argv, {sys::ChildOutput::Pipe, sys::ChildInput::Null, {}});
  if (!child) return {};
  std::string text;
  while (child->ReadOutput(text, INFINITE) == sys::ChildProcess::ReadStatus::Data) {
  }
  child->Wait(INFINITE);
  return text;
}

}  // namespace bench
