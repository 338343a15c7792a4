// The settings of the main program: the keys of section "TOTAL" of the configuration store,
// what an empty value stands for, and the shortcuts that read and write the capture regions,
// the exit bookkeeping and the material-index marker.
//
// Every value is text; a key without a row reads as the empty text, which every reader
// takes as "not set" and replaces with the default given here.
//
// Thread: any (the store serialises its callers).
#pragma once

#include <string>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

inline constexpr char kConfigSection[] = "TOTAL";

// Folder under which recordings, outputs, images, audio and imports go; kept with history.
// Default: the data folder.
inline constexpr char kCfgSavePath[] = "SAVE_PATH";
// File-name prefix of recordings; kept with history.
inline constexpr char kCfgNameFmt[] = "NAME_FMT";
inline constexpr char kDefaultNameFmt[] = "QM";
// "FFMPEG" (normal mode) or "OBS" (enhanced mode); empty: enhanced.
inline constexpr char kCfgRecordMode[] = "RECORD_MODE";
inline constexpr char kRecordModeFfmpeg[] = "FFMPEG";
inline constexpr char kRecordModeObs[] = "OBS";
// ".avi", ".wmv", ".flv" or ".mp4"; anything else means ".mp4".
inline constexpr char kCfgRecordFmt[] = "RECORD_FMT";
inline constexpr char kDefaultRecordFmt[] = ".mp4";
// 0..100; the bitrate is quality / 100 * 5400 + 600.
inline constexpr char kCfgRecordQuality[] = "RECORD_QUALITY";
inline constexpr int kDefaultRecordQuality = 35;
// 10..30 frames per second.
inline constexpr char kCfgRecordFrameRate[] = "RECORD_FRAMERATE";
inline constexpr int kDefaultRecordFrameRate = 25;
// Microphone volume; 0 means the applied default.
inline constexpr char kCfgRecordVolume[] = "RECORD_VOLUME";
inline constexpr int kDefaultRecordVolume = 71;
// "1" or "0", on when empty: record system sound, the microphone, the mouse pointer.
inline constexpr char kCfgRecordSpeaker[] = "RECORD_SPEAKER";
inline constexpr char kCfgRecordPhone[] = "RECORD_PHONE";
inline constexpr char kCfgRecordMouse[] = "RECORD_MOUSE";
// "0".."4": 480P, 720P, 1080P, adaptive, custom region.
inline constexpr char kCfgQingxiIndex[] = "QINGXI_INDEX";
inline constexpr int kDefaultQingxiIndex = 3;
// "0".."3": the recording effect (the ConfigEffcient row of the same ID).
inline constexpr char kCfgTexiaoIndex[] = "TEXIAO_INDEX";
inline constexpr int kDefaultTexiaoIndex = 0;
// "0".."2": voice choice of the recording settings.
inline constexpr char kCfgVoiceIndex[] = "VOICE_INDEX";
inline constexpr int kDefaultVoiceIndex = 0;
// Integer, at least 10; written, never read.
inline constexpr char kCfgSystemVolume[] = "SYSTEM_VOLUME";
// Pen-tablet model: "YouJi" or "HuiKe"; empty: none chosen.
inline constexpr char kCfgHandboard[] = "HANDBOARD";
inline constexpr char kHandboardYouJi[] = "YouJi";
inline constexpr char kHandboardHuiKe[] = "HuiKe";
// Document-camera rotation in degrees; empty: no stored rotation (-1).
inline constexpr char kCfgDefaultAngle[] = "WK_DEFAULT_ANGLE";
inline constexpr int kNoDefaultAngle = -1;
// Address shown by the upload page.
inline constexpr char kCfgSecUrlSelf[] = "SEC_URL_SELF";
inline constexpr char kDefaultSecUrlSelf[] = "about:blank";
// Web address of the video platform the upload dialog offers; empty: none is set up.
inline constexpr char kCfgUploadSiteUrl[] = "UPLOAD_SITE_URL";
// Capture regions "rect(l,t,r,b)" of the lesson view and of the desktop mode.
inline constexpr char kCfgWeikeRecordRect[] = "WEIKERECORDRECT";
inline constexpr char kCfgDesktopRecordRect[] = "DESKTOPRECORDRECT";
// "TRUE" once the material library was imported.
inline constexpr char kCfgLoadedState[] = "LOADED_STATE";
// Local time of the last clean exit, "YYYY-MM-DD hh:mm:ss".
inline constexpr char kCfgExit[] = "Exit";
// "ERROR" while the program runs, "OK" after a clean exit.
inline constexpr char kCfgExitState[] = "Exit_State";
// The Wayland desktop's permission to record the screen: the ScreenCast portal's restore token.
// A token serves once; each recording stores the next. Empty: the desktop asks.
inline constexpr char kCfgScreenCastToken[] = "SCREENCAST_TOKEN";
// Day of the month of the last start that found the desktop effects off.
inline constexpr char kCfgCurrentDate[] = "current_date";

// The camera effect values the store starts with and the colour-adjust reset restores,
// per effect ID (100 is neutral).
struct EffectDefault {
  int id;
  int brightness;
  int saturation;
  int contrast;
};
inline constexpr EffectDefault kDefaultEffects[] = {
    {0, 100, 100, 100},
    {1, 120, 140, 140},
    {2, 100, 70, 130},
    {3, 100, 20, 120},
};

// Start-up defaults: "SAVE_PATH" becomes the data folder and "NAME_FMT" "QM" (both with
// history) when empty. FALSE when one could not be stored.
BOOL StoreConfigDefaults();
// Stores the default row of each effect ID that has none; rows present stay as they are.
BOOL StoreMissingEffectDefaults();

// TRUE and a normalised rectangle for text of the form "rect(l,t,r,b)" (white space around
// it allowed, "rect(" in small letters); FALSE, rectangle untouched, otherwise.
BOOL ParseRectText(std::string_view text, CRect& rect);

// TRUE when a region was stored and read.
BOOL LoadWeikeRecordRect(CRect& rect);
BOOL SaveWeikeRecordRect(LONG left, LONG top, LONG right, LONG bottom);
BOOL LoadDesktopRecordRect(CRect& rect);
BOOL SaveDesktopRecordRect(LONG left, LONG top, LONG right, LONG bottom);

// TRUE when "LOADED_STATE" holds more than white space.
BOOL IsMaterialIndexLoaded();
BOOL SetMaterialIndexLoaded();
// Empties the material index's module table.
BOOL ClearResourceModules();

// The stored exit time; empty when none.
std::string GetLastExitTime();
// Callers format the time "YYYY-MM-DD hh:mm:ss" (local).
BOOL SetLastExitTime(const std::string& time);
// "OK" for a clean exit, "ERROR" while running.
BOOL SetExitState(BOOL clean);
// FALSE only when "Exit_State" is "ERROR" in any letter case.
BOOL WasLastExitClean();
