#include "core/StartupWarnings.h"

#include "platform/sys/SystemFacts.h"

namespace {

// A computer below this is too weak to record smoothly: at most 4 processors whose clocks add
// up to no more than this many MHz, or less than 2 GB of memory.
constexpr int kWeakProcessorCount = 4;
constexpr long kWeakTotalMhz = 8192;
constexpr double kWeakMemoryGb = 2.0;
constexpr int kTooManyVideos = 50;

struct Entry {
  int id;
  const char* key;
};
constexpr Entry kCatalogue[] = {
    {kWarningTheme, "str_msg_theme_warning"},
    {kWarningPptOpenSlow, "str_msg_ppt_open_slow"},
    {kWarningNoSpeaker, "str_msg_no_speaker"},
    {kWarningDiskInsufficient, "str_msg_disk_insufficient"},
    {kWarningComputerTooLow, "str_msg_Computer_too_low"},
    {kWarningMicVolumeTooLow, "str_msg_mic_volume_too_low"},
    {kWarningTooManyVideos, "str_msg_video_list_too_many"},
    {kWarningMoreAdapters, "str_msg_more_adapter"},
    {kWarningHotKeysFocusOnly, "str_msg_hotkeys_focus_only"},
};

}  // namespace

const char* WarningSkinKey(int id) {
  for (const Entry& entry : kCatalogue) {
    if (entry.id == id) return entry.key;
  }
  return "";
}

void AddStartupWarning(AppServices& app, const std::string& skinKey, int id) {
  app.SetWarning(id, app.GetSkinText(skinKey));
}

void AddStartupWarning(AppServices& app, WarningId id) { AddStartupWarning(app, WarningSkinKey(id), id); }

std::vector<WarningId> ChooseStartupWarnings(const StartupFacts& facts) {
  std::vector<WarningId> warnings;
  if (!facts.compositing) warnings.push_back(kWarningTheme);
  if (!facts.hasSpeaker) warnings.push_back(kWarningNoSpeaker);
  if (facts.cpuCount != 0 && facts.cpuMhz != 0 && facts.physicalGb > 0) {
    const bool weakProcessor = facts.cpuCount <= kWeakProcessorCount &&
                               static_cast<long>(facts.cpuCount) * facts.cpuMhz <= kWeakTotalMhz;
    if (weakProcessor || facts.physicalGb < kWeakMemoryGb) warnings.push_back(kWarningComputerTooLow);
  }
  const int quietBelow = platform::sys::IsWindows10() ? 90 : 50;
  if (facts.appliedMicVolume - 1 < quietBelow) warnings.push_back(kWarningMicVolumeTooLow);
  if (facts.recordedVideos > kTooManyVideos) warnings.push_back(kWarningTooManyVideos);
  if (facts.displayAdapters > 1) warnings.push_back(kWarningMoreAdapters);
  // The X server of a Wayland desktop hands a grabbed key only to its own programs' windows;
  // only the desktop itself can report keys pressed in other programs.
  if (facts.waylandDesktop && !facts.desktopShortcuts) warnings.push_back(kWarningHotKeysFocusOnly);
  return warnings;
}
