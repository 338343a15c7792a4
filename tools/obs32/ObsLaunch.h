// The stand-in recorder's reading of its launch line and of the texts the main program sends
// it, kept apart from the program so that the rules can be checked without a screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

// What the main program starts the recorder with (argv after the program name):
//   "l,t,rm,bm"  segment  tool-folder  kbit/s  "mouse,system,microphone"  microphone  go  fps
// The four numbers are the margins of the capture area from the screen's edges.
struct ObsLaunch {
  int left = 0;
  int top = 0;
  int rightMargin = 0;
  int bottomMargin = 0;
  std::string segmentFile;
  std::string toolFolder;  // not used: the media engine is linked in
  int bitrateKbps = 0;
  bool drawMouse = false;
  bool systemSound = false;
  bool microphone = false;
  std::string microphoneName;
  bool go = false;  // record the segment file at once
  int frameRate = 0;
};

// Strict: exactly eight arguments, whole numbers, flags 0 or 1, margins and bitrate not
// negative, frame rate 1..60. The error names the argument.
Result<ObsLaunch> ParseObsLaunch(const std::vector<std::string>& args);

// A text of the main program, decided by its first two bytes only: a path after "-s" may hold
// "-e" or "-p" anywhere.
struct ObsCommand {
  enum Kind { Start, Finish, Region, Exit, Unknown } kind = Unknown;
  std::string file;     // Start: the segment
  int margins[4] = {};  // Region: left, top, right margin, bottom margin
};
ObsCommand ParseObsCommand(std::string_view text);

// The writer's quality for a bitrate, the inverse of the recording settings' quality to
// bitrate rule (quality × 54 + 600 kbit/s), held to 0..100.
int QualityForBitrate(int kbps);

// A segment file the recorder may write: absolute, ending in ".flv" (any case) and not there
// yet, so that no recording is ever overwritten. The error says why not.
Result<void> CheckSegmentFile(const std::string& file);
