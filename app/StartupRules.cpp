#include "app/StartupRules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "core/db/ConfigKeys.h"
#include "core/SystemUtils.h"
#include "platform/base/Utf.h"
#include "record/RecordController.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinQuality = 0;
constexpr int kMaxQuality = 100;
constexpr int kMinFrameRate = 10;
constexpr int kMaxFrameRate = 30;
constexpr int kWindows10MicVolume = 91;

// Seconds since an arbitrary origin of a wall-clock date and time, for differences only.
long long CivilSeconds(const SYSTEMTIME& time) {
  using namespace std::chrono;
  const sys_days day = year{time.wYear} / month{time.wMonth} / std::chrono::day{time.wDay};
  return day.time_since_epoch().count() * 86400LL + time.wHour * 3600LL + time.wMinute * 60LL + time.wSecond;
}

}  // namespace

int SkinResourceOfLanguage(int language) { return language == kLanguageEnglish ? 330 : 129; }

int PenTabletKindOf(const std::vector<std::string>& usbDeviceIds) {
  for (const std::string& id : usbDeviceIds) {
    if (id.find("VID_28BD&") != std::string::npos) return 1;
    if (id.find("VID_2FEB&") != std::string::npos) return 2;
  }
  return 0;
}

BOOL IsInstallPathAscii(std::string_view path) {
  const std::u16string units = platform::Utf8ToUtf16(path);
  return std::all_of(units.begin(), units.end(), [](char16_t unit) { return unit <= 128; }) ? TRUE : FALSE;
}

std::optional<SYSTEMTIME> ParseExitTime(std::string_view text) {
  const std::string copy(text);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &used) !=
          6 ||
      static_cast<std::size_t>(used) != copy.size()) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok() || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  return SYSTEMTIME{.wYear = static_cast<WORD>(year),
                    .wMonth = static_cast<WORD>(month),
                    .wDay = static_cast<WORD>(day),
                    .wHour = static_cast<WORD>(hour),
                    .wMinute = static_cast<WORD>(minute),
                    .wSecond = static_cast<WORD>(second)};
}

bool IsTooSoonAfterExit(std::string_view lastExit, const SYSTEMTIME& now) {
  const std::optional<SYSTEMTIME> exit = ParseExitTime(lastExit);
  if (!exit) return false;
  return std::llabs(CivilSeconds(now) - CivilSeconds(*exit)) < kMinSecondsAfterExit;
}

int StoredInt(std::string_view text) {
  const std::string copy(text);
  const long value = std::strtol(copy.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

void ApplyStoredRecordQuality(CRecordController& controller, std::string_view quality, std::string_view frameRate) {
  if (!quality.empty()) {
    controller.m_quality = std::clamp(StoredInt(quality), kMinQuality, kMaxQuality);
    controller.m_videoBitrate = BitrateForQuality(controller.m_quality);
  }
  if (!frameRate.empty()) controller.m_frameRate = std::clamp(StoredInt(frameRate), kMinFrameRate, kMaxFrameRate);
}

void ApplyStoredRecordFlags(CRecordController& controller, std::string_view mouse, std::string_view speaker,
                            std::string_view phone, std::string_view volume) {
  controller.m_recordMouse = mouse == "0" ? FALSE : TRUE;
  controller.m_recordSystemSound = speaker == "0" ? FALSE : TRUE;
  controller.m_recordMicrophone = phone == "0" ? FALSE : TRUE;
  controller.m_storedMicVolume = StoredInt(volume);
  if (controller.m_storedMicVolume > 0) {
    controller.m_micVolume = controller.m_storedMicVolume + 1;
  } else {
    controller.m_micVolume = IsWindows10() ? kWindows10MicVolume : kDefaultRecordVolume;
  }
}
