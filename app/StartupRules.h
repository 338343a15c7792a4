// The decisions the start-up of the main program takes from what it finds: the language, the
// pen tablet, a too quick restart, an install folder the recorders cannot use, and the
// recording settings read from the configuration store. Pure functions; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramLanguage.h"
#include "platform/base/Tick.h"
#include "platform/base/WinTypes.h"

class CRecordController;

// The skin document of the language: 330 English, 129 otherwise.
int SkinResourceOfLanguage(int language);

// Tablet kinds: 0 none, 1 vendor 28BD, 2 vendor 2FEB; the first identifier (in list order)
// naming either vendor decides.
int PenTabletKindOf(const std::vector<std::string>& usbDeviceIds);

// TRUE when no UTF-16 unit of the path is above 128. The recorders' command lines cannot
// carry other characters.
BOOL IsInstallPathAscii(std::string_view path);

// The local time of "YYYY-MM-DD hh:mm:ss"; nothing for a text that is not such a date.
std::optional<SYSTEMTIME> ParseExitTime(std::string_view text);
// A start less than this many whole seconds before or after the recorded exit is refused: it
// is a restart the user did not mean (a double click on the way out, a clock put back).
inline constexpr int kMinSecondsAfterExit = 3;
// TRUE when the recorded exit time lies less than kMinSecondsAfterExit before or after now.
// An empty or unreadable text is no recorded exit.
bool IsTooSoonAfterExit(std::string_view lastExit, const SYSTEMTIME& now);

// Integer values of stored settings, as the C library reads them ("35", " 40", "-5"; anything
// else 0).
int StoredInt(std::string_view text);

// "RECORD_QUALITY" and "RECORD_FRAMERATE": a non-empty quality is clamped to 0..100 and sets
// the bit rate with it, a non-empty frame rate is clamped to 10..30; empty ones leave the
// controller as it is.
void ApplyStoredRecordQuality(CRecordController& controller, std::string_view quality, std::string_view frameRate);

// "RECORD_MOUSE", "RECORD_SPEAKER", "RECORD_PHONE" (each off only for exactly "0") and
// "RECORD_VOLUME": the stored volume v is kept as read; the applied volume is v + 1 when v is
// above 0, else the system's default (91 on Windows 10, 71 elsewhere).
void ApplyStoredRecordFlags(CRecordController& controller, std::string_view mouse, std::string_view speaker,
                            std::string_view phone, std::string_view volume);
