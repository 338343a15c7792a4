// One simple-edit export (watermark, head and tail, merge, convert) as a self-contained job:
// what it writes, how it is handed to the job program, and running it with the engine.
//
// The simple-edit jobs run in a program of their own (VelmarExport) that holds the engine and
// nothing of the interface: a job then costs the memory of the engine alone, and a file that
// brings the decoder down ends that job, not the teacher's program. The progress dialog writes
// the job to the program's input; the program answers with lines of its own (below).
//
// Thread: any; RunExportJob blocks its caller until the job ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "library/jobs/EditJobRunner.h"
#include "media/Tramino.h"

struct ExportJobSpec {
  enum class Mode : int { Watermark = 1, HeadTail = 2, Merge = 3, Convert = 4 };

  Mode mode = Mode::Convert;
  std::vector<std::string> files;     // watermark, convert: whole files end to end
  std::vector<EditJobPiece> pieces;   // head and tail, merge
  std::string output;
  int container = 1;
  int fps = 0, width = 0, height = 0, quality = 100, bitRate = 0;
  // A watermark drawn once and blended into every frame: premultiplied 32-bit pixels (blue,
  // green, red, alpha) of the frame size, bottom row first as the engine's frames. Empty: none.
  int overlayWidth = 0, overlayHeight = 0;
  std::vector<uint8_t> overlay;
};

// What the job program says on its output, a line each; other lines are not the job's.
namespace exportjob {
inline constexpr const char* kFrames = "@frames";    // <ms>: a source's length became known
inline constexpr const char* kRunning = "@running";  // the engine writes the file
inline constexpr const char* kPosition = "@pos";     // <ms>: written so far
inline constexpr const char* kEnd = "@end";          // <result>: 0 when the file is complete
// Results of our own beside the engine's.
inline constexpr int kCancelled = -100;
inline constexpr int kUnreadableJob = -101;
inline constexpr int kProgramMissing = -102;
inline constexpr int kProgramLost = -103;  // the program ended without saying how the job went
}  // namespace exportjob

// Every field as a record "<key> <length>\n<bytes>": paths may hold any character.
std::string EncodeExportJob(const ExportJobSpec& job);
// Reads the records up to the closing one. False on a malformed or cut-off job.
bool DecodeExportJob(std::FILE* in, ExportJobSpec& job);

// The output block the engine gets for a job of this size, rate and bit rate (sizes rounded to
// what the engine takes).
OutVParam ExportOutParams(int width, int height, int fps, int bitRate);

// Blends the job's overlay into one frame (24-bit rows, bottom row first). A frame of another
// size than the overlay gets the overlay scaled to it.
void BlendExportOverlay(const ExportJobSpec& job, uint8_t* pixels, int width, int height);

class ExportJobEvents {
 public:
  virtual ~ExportJobEvents() = default;
  virtual void OnFrames(int durationMs) = 0;
  virtual void OnRunning() = 0;
  virtual void OnPosition(int ms) = 0;
};

// Runs the job with an exporter of this process until the file is written, the engine fails
// or `cancel` turns true; the engine's result, or exportjob::kCancelled.
int RunExportJob(const ExportJobSpec& job, ExportJobEvents& events, const std::atomic<bool>& cancel);
