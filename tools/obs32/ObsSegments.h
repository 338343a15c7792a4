// The stand-in recorder's segments: each is one screen recorder of the media engine writing an
// H.264 and AAC FLV file of the capture area, with the mouse, the microphone and the system
// sound as the launch line asked. Thread: the recorder's main thread only.
#pragma once

#include <string>

#include "tools/obs32/ObsLaunch.h"

class ObsSegments {
 public:
  // screenWidth/Height: the screen the margins are measured on.
  ObsSegments(const ObsLaunch& launch, int screenWidth, int screenHeight);
  ~ObsSegments();  // finishes the running segment
  ObsSegments(const ObsSegments&) = delete;
  ObsSegments& operator=(const ObsSegments&) = delete;

  // Starts recording into the file (checked by CheckSegmentFile). False, with a log line, when
  // it cannot.
  bool Start(const std::string& file);
  // Finishes the running segment, so that its file plays. Nothing runs: nothing happens.
  void Finish();
  bool IsRecording() const { return m_recorder != nullptr; }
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

  ObsLaunch m_launch;
  int m_screenWidth;
  int m_screenHeight;
  void* m_recorder = nullptr;  // a media engine handle while a segment runs
  std::string m_file;
};
