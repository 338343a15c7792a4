// The probes of the environment check, each answering one question about this computer, behind
// one interface so that the report can be built over fixed answers. SystemProbes asks the
// system; every one of its answers comes within a few seconds, whatever hangs.
// Thread: the dialog's thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/av/SoundOutput.h"

// The Office programs of CheckOfficeApp.
inline constexpr int kOfficePowerPoint = 1;
inline constexpr int kOfficeWord = 2;
inline constexpr int kOfficeExcel = 3;

struct AudioTestResult {
  bool opened = false;
  int errorNumber = 0;  // the sound server's error number
  platform::av::SoundOpenFailure failure = platform::av::SoundOpenFailure::Other;
};

class DiagnosticsProbes {
 public:
  virtual ~DiagnosticsProbes() = default;
  // The system's name; empty when it cannot be told.
  virtual std::string GetOsName() = 0;
  // Nonzero when the Office program of that kind can be used here.
  virtual int CheckOfficeApp(int kind) = 0;
  // 1 when a process of this user runs the program.
  virtual int IsExeRunning(const std::string& name) = 0;
  // 1 when a document camera of that kind (1 main, 0 second) is plugged in.
  virtual int ListCameras(int main) = 0;
  // Device names as the sound server gives them, in its order, before any is left out.
  virtual std::vector<std::string> MicrophoneNames() = 0;
  virtual std::vector<std::string> SpeakerNames() = 0;
  virtual AudioTestResult TestAudioOutput() = 0;
  virtual int ProcessorCount() = 0;
  // The enhanced recorder is installed beside the program.
  virtual bool EnhancedRecorderPresent() = 0;
};

class SystemProbes : public DiagnosticsProbes {
 public:
  explicit SystemProbes(std::filesystem::path programFolder);

  std::string GetOsName() override;
  int CheckOfficeApp(int kind) override;
  int IsExeRunning(const std::string& name) override;
  int ListCameras(int main) override;
  std::vector<std::string> MicrophoneNames() override;
  std::vector<std::string> SpeakerNames() override;
  AudioTestResult TestAudioOutput() override;
  int ProcessorCount() override;
  bool EnhancedRecorderPresent() override;

 private:
  std::filesystem::path m_programFolder;
};

// The enhanced recorder's place below the program folder.
inline constexpr const char* kEnhancedRecorderPath = "obs/32bit/obs32";

// 1 when one of the USB device ids ("USB\VID_0AC8&PID_C498\...") is a camera of that kind:
// PID C497 and C499 are second cameras, C498 the main one, all of vendor 0AC8.
int FindCamera(const std::vector<std::string>& usbIds, int main);
