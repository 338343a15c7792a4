// What the rest of the program asks of the recording subsystem outside a recording: whether
// the OBS engine can be used, whether system sound can be recorded, the camera light through
// VelmarDog and the recorder's debug trace. Any thread.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"

// TRUE when the enhanced mode can record here: at least 3 processors (the recorder encodes
// while the teacher works) and the recorder program obs/32bit/obs32 below the program folder.
// FALSE: the program records with the FFmpeg engine.
BOOL IsObsUsable();

// TRUE when the sound server has a default output whose sound can be recorded (the monitor of
// the default sink).
BOOL HasDefaultRenderEndpoint();

// Starts VelmarDog of the program folder with "on" or "off" to switch the document camera's
// light, when the program is there.
void RunVelmarDogLed(BOOL on);

// "【Record_Info】" and the trimmed text as a line of the daily log.
void RecordDebugLog(const std::string& text);

// Asks every recorder of this user left from an earlier run to finish its segment (Quorbel of
// the program folder) and waits up to waitMs for them to end, so that the crash repair finds
// finished files. Thread: the application thread, during start-up.
void StopLeftoverRecorders(DWORD waitMs = 10000);
