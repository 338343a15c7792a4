// The warnings the main program shows in the bottom bar's ticker: a small number each, with a
// skin text. Adding a warning of a number that is shown already replaces its text.
#pragma once

#include <string>
#include <vector>

#include "core/AppServices.h"

enum WarningId : int {
  kWarningTheme = 1,  // no compositing manager runs ("desktop effects" are off)
  kWarningPptOpenSlow = 2,
  kWarningNoSpeaker = 4,
  kWarningDiskInsufficient = 5,
  kWarningComputerTooLow = 6,
  kWarningMicVolumeTooLow = 7,
  kWarningTooManyVideos = 8,
  kWarningMoreAdapters = 9,
  kWarningHotKeysFocusOnly = 10,  // a Wayland desktop that does not bind the hot keys: they reach the program only while it has the focus
};

// The skin key of a warning ("str_msg_disk_insufficient"); empty for an unknown id.
const char* WarningSkinKey(int id);

// Looks the text up in the skin and hands it to the bottom bar. Any thread.
void AddStartupWarning(AppServices& app, const std::string& skinKey, int id);
void AddStartupWarning(AppServices& app, WarningId id);

// What start-up measured, for its warnings.
struct StartupFacts {
  bool hasSpeaker = true;       // a default output device can be used for system sound
  int cpuCount = 0;             // 0: unknown
  int cpuMhz = 0;               // 0: unknown
  double physicalGb = 0;        // 0: unknown
  int appliedMicVolume = 0;     // the microphone volume start-up applied
  int recordedVideos = 0;       // CountRecordedVideos
  int displayAdapters = 0;
  bool compositing = true;      // a compositing manager runs, or the display cannot tell
  bool waylandDesktop = false;  // the program runs under Xwayland on a Wayland desktop
  bool desktopShortcuts = false;  // the desktop binds the hot keys (its GlobalShortcuts portal)
};

// The warnings start-up raises, in the order they are added. Processor or memory values that
// are unknown raise no computer warning.
std::vector<WarningId> ChooseStartupWarnings(const StartupFacts& facts);
