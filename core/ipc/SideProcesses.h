// The main program's side processes: starting the suite's programs from the program folder,
// keeping VelmarDog running and stopping the OBS recorder. Programs are found by executable
// name (with or without ".exe", any case) among this user's processes started from the program
// folder or a folder below it: those of another install or test run are not ours.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/sys/Folders.h"

inline constexpr const char* kDogProgramName = "VelmarDog";
inline constexpr const char* kObsProgramName = "obs32";

// TRUE when a process of this user runs the program of programFolder (or of a folder below
// it). Any thread.
BOOL IsProgramRunning(std::string_view name,
                      const std::filesystem::path& programFolder = platform::sys::ProgramFolder());
// Starts the program `name` of `folder` with the arguments, when that file exists, and lets it
// run on by itself. TRUE when it was started. Any thread.
BOOL StartProgramInFolder(const std::filesystem::path& folder, std::string_view name,
                          const std::vector<std::string>& args = {});

BOOL IsDogRunning();
// VelmarDog of the program folder, without arguments.
BOOL StartDog();
BOOL IsObsRunning();

// Asks OBS to end ("-e" through SendSocketText) and ends it by name when it still runs after
// graceMs; OBS is the program of that name below programFolder. Thread: any; it waits up to
// graceMs.
void StopObsRecorder(std::string_view program = kObsProgramName, DWORD graceMs = 2000,
                     const std::filesystem::path& programFolder = platform::sys::ProgramFolder());

// Keeps a program running: after a first delay, looks every interval whether it runs and
// starts it from the program folder when it does not. Thread: Start and Stop on the owner's
// thread; the checks run on the keeper's own thread ("dog-keeper").
class DogKeeper {
 public:
  struct Options {
    std::filesystem::path programFolder;  // empty: the running executable's folder
    std::string program = kDogProgramName;
    DWORD firstDelayMs = 4000;  // the start-up has just started the program itself
    DWORD intervalMs = 2000;
  };

  DogKeeper();
  explicit DogKeeper(Options options);
  ~DogKeeper();  // stops
  DogKeeper(const DogKeeper&) = delete;
  DogKeeper& operator=(const DogKeeper&) = delete;

  void Start();
  void Stop();

 private:
  void KeepAlive(std::stop_token stop);

  Options m_options;
  // Only the keeper thread waits here; a stop request wakes it.
  std::mutex m_lock;
  std::condition_variable_any m_wake;
  std::jthread m_thread;
};
