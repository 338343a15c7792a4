// The stand-in recorder's segments: each is an H.264 and AAC FLV file of the capture area, with
// the mouse, the microphone and the system sound as the launch line asked, written by one screen
// recorder of the media engine. Between segments (a paused lesson) the recorder keeps the screen
// and the sound sources open, so that the next segment records as soon as its file is open;
// it lets them go after a while without one (the lesson most likely ended: the main program
// ends a lesson with the same "-p" as a pause). Thread: the recorder's main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "media/Tramino.h"
#include "tools/obs32/ObsLaunch.h"

class ObsSegments {
 public:
  // screenWidth/Height: the screen the margins are measured on.
  ObsSegments(const ObsLaunch& launch, int screenWidth, int screenHeight);
  ~ObsSegments();  // finishes the running segment
  ObsSegments(const ObsSegments&) = delete;
  ObsSegments& operator=(const ObsSegments&) = delete;

  // Starts recording into the file (checked by CheckSegmentFile). False, with a log line, when
  // it cannot; StartFailure then gives the engine's code.
  bool Start(const std::string& file);
  int StartFailure() const { return m_startFailure; }
  // Finishes the running segment, so that its file plays. Nothing runs: nothing happens.
  void Finish();
  bool IsRecording() const { return !m_file.empty(); }
  // Opens the screen and the sound sources for a segment that is to come, as the outside
  // recorder has its sources running while it is open: the segment then records as soon as
  // its file is open. `scratch` is written and removed meanwhile (the engine opens its
  // sources with a file). Kept at most warmKeepMs without a segment. False when they cannot be
  // opened (the first segment opens them then).
  bool Warm(const std::string& scratch, std::uint64_t warmKeepMs);
  // Lets the screen and the sound sources go once no segment ran for keepOpenMs (at nowMs, a
  // GetTickCount64 time).
  void ReleaseIdle(std::uint64_t nowMs, std::uint64_t keepOpenMs);
  // Lets the screen and the sound sources go (finishing the running segment first).
  void Release();
  const std::string& CurrentFile() const { return m_file; }
  // Margins for the next segment.
  void SetMargins(int left, int top, int rightMargin, int bottomMargin);

 private:
  // The engine's number of the launch line's microphone; kDefaultSource when the sound server
  // lists microphones but not that one (unplugged, perhaps mid-lesson), kNoMicrophone when it
  // lists none.
  static constexpr int kDefaultSource = -1;
  static constexpr int kNoMicrophone = -2;
  int MicrophoneDevice() const;
  // The capture area and the picture settings of the launch line, without the microphone;
  // w or h below 4 when the margins leave no area.
  OutVParam Area() const;
  // Records into the file with the recorder kept from the last segment; false when it cannot
  // (the recorder is then let go).
  bool ResumeInto(const std::string& file, const OutVParam& params);

  ObsLaunch m_launch;
  int m_screenWidth;
  int m_screenHeight;
  void* m_recorder = nullptr;  // a media engine handle while a segment runs and between segments
  int m_recorderMicrophone = 0;  // the microphone the recorder hears (MicrophoneDevice)
  std::string m_file;            // the running segment; empty between segments
  std::uint64_t m_idleSinceMs = 0;
  // While the recorder was only warmed: how long it is kept without a segment (0: the caller's
  // keep time).
  std::uint64_t m_warmKeepMs = 0;
  int m_startFailure = TRAMINO_OK;  // of the last Start
};
