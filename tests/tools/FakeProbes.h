// Probe answers fixed by a test, for the environment report and the check dialog.
#pragma once

#include <string>
#include <vector>

#include "tools/velmartool/DiagnosticsProbes.h"

// Answers each probe straight from a public field, so a test sets the fields and passes the object
// on as DiagnosticsProbes. The defaults describe a machine with Office installed, working sound
// and enough for enhanced mode, but no cameras or microphones.
struct FakeProbes : DiagnosticsProbes {
  std::string osName = "Debian GNU/Linux 12 (bookworm)";
  bool word = true, excel = true, powerPoint = true;
  bool mainCamera = false, secondCamera = false;
  bool dogRunning = false, mainRunning = false;
  int processors = 8;
  bool enhancedRecorder = true;
  std::vector<std::string> microphones;
  std::vector<std::string> speakers;
  // The failure kind only matters once the first value is false.
  AudioTestResult audio{true, 0, platform::av::SoundOpenFailure::Other};

  std::string GetOsName() override { return osName; }
  int CheckOfficeApp(int kind) override {
    // The flags turn into 1 or 0; an unknown kind counts as not installed.
    return kind == kOfficeWord ? word : kind == kOfficeExcel ? excel : kind == kOfficePowerPoint ? powerPoint : 0;
  }
  int IsExeRunning(const std::string& name) override {
    // Names are compared exactly, with case and without an extension.
    return name == "VelmarDog" ? dogRunning : name == "VelmarWeiKe" ? mainRunning : 0;
  }
  int ListCameras(int main) override { return main ? mainCamera : secondCamera; }
  std::vector<std::string> MicrophoneNames() override { return microphones; }
  std::vector<std::string> SpeakerNames() override { return speakers; }
  AudioTestResult TestAudioOutput() override { return audio; }
  int ProcessorCount() override { return processors; }
  bool EnhancedRecorderPresent() override { return enhancedRecorder; }
};
