// What VelmarDog's frame asks of its application object and of the system: the socket client,
// the restart, the presence of the cameras and of the main program, and its debug lines.
// Thread: any.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

inline constexpr const char* kDogClientName = "abc";
inline constexpr const char* kMainProgramName = "VelmarWeiKe.exe";
inline constexpr const char* kRecorderStopperName = "Quorbel.exe";

// The USB instance ids of the two camera models.
inline constexpr const char* kC497DeviceId = "VID_0AC8&PID_C497";
inline constexpr const char* kC498DeviceId = "VID_0AC8&PID_C498";

BOOL IsUsbC497Present();
BOOL IsUsbC498Present();
// A process of this user runs the main program.
BOOL IsMainProgramRunning();

// True when the program `name` ("VelmarWeiKe.exe") lies beside this executable.
bool IsProgramBesideMe(std::string_view name);
// Starts that program with the arguments and lets it run on; FALSE when it is missing or
// does not start.
BOOL StartProgramBesideMe(std::string_view name, const std::string& argument = {});

// A line of the program's debug channel: the daily log (nobody reads a system debug-string
// channel here, and standard error belongs to the crash handler).
void DogDebugOutput(std::string_view text);

// The application's side of the frame. Thread: any.
class DogAppServices {
 public:
  virtual ~DogAppServices() = default;
  // Sends the text to the main program through the socket client.
  virtual void SendToMainProgram(const std::string& text) = 0;
  // Starts a fresh copy of the program and ends this one; returns only while the program
  // exits anyway.
  virtual void Restart() = 0;
};
