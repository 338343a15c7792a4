// What the simple-edit jobs ask of the export runner, which lives above the media library:
// write one output file from a timeline of pieces (head and tail, merge) or from whole files
// (convert, watermark), modally over `parent`, and say how it ended. The program registers the
// runner at start; without one every job fails.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/GdiTypes.h"

class CWnd;

// A video's first `lengthMs`, or a picture shown that long, placed at `startMs`.
struct EditJobPiece {
  std::string path;
  bool picture = false;
  int startMs = 0;
  int lengthMs = 0;
  int width = 0;
  int height = 0;
};

// The output block: -1 keeps the source's (or the first clip's) value.
struct EditJobOutput {
  std::string path;
  int container = 1;  // 0 avi, 1 mp4, 2 flv, 3 wmv
  int fps = -1;
  int width = -1;
  int height = -1;
  int quality = 100;
  int bitRate = -1;
  int totalMs = 0;
};

// A watermark drawn into every frame: a picture whose centre sits at a fraction of the frame,
// `transparency` percent see-through, the size of `pictureBox` in frame pixels, and a text
// placed at a fraction of the frame.
struct EditJobWatermark {
  std::string picturePath;  // empty: no picture
  float pictureCenterX = 0, pictureCenterY = 0;
  int transparency = 100;
  RECT pictureBox{};
  std::string text;   // empty: no text
  LOGFONTW font{};
  COLORREF color = 0;
  float textX = 0, textY = 0;
};

enum class EditJobOutcome { Done, Cancelled, Failed };

class EditJobRunner {
 public:
  virtual ~EditJobRunner() = default;
  // `merge`: the pieces keep their own frame rate and `out.fps` is not used.
  virtual EditJobOutcome RunTimeline(CWnd* parent, bool merge, const std::vector<EditJobPiece>& pieces,
                                     const EditJobOutput& out) = 0;
  // `mark` null: a plain conversion.
  virtual EditJobOutcome RunFiles(CWnd* parent, const std::vector<std::string>& files, const EditJobOutput& out,
                                  const EditJobWatermark* mark) = 0;
};

// Not owned; null removes it.
void SetEditJobRunner(EditJobRunner* runner);
EditJobRunner* GetEditJobRunner();
