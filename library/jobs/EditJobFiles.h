// What the four simple-edit job dialogs share: the media probe, the time split, output names
// that keep the source's whole name, the dialog furniture, and the one way a job writes its
// file (a hidden part file beside the final name, renamed only when the engine finished a
// readable video).
// Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "library/jobs/EditJobRunner.h"
#include "platform/base/WinTypes.h"

class CComboBox;
class CDC;
class CWnd;
class ZBButton;
class ZBDialogFrame;
class ZBProgressBar;
class ZBSkinLoader;

// Size, frame rate (1000 / the frame period, left as it was when the engine gives none), bit
// rate and duration of a video. TRUE only when the engine read all of it; outputs already
// written stay written on failure.
BOOL ProbeVideoFile(const std::string& path, int* width, int* height, int* frameRate, int* bitRate, int* durationMs);
void SplitDurationMs(int ms, int* hours, int* minutes, int* seconds);

// One source video as probed when a job dialog opens; the jobs that keep the source's own
// format write with its size, rate and bit rate.
struct ProbedVideo {
  explicit ProbedVideo(const std::string& source);
  // A video the engine could not read has no size or length: its export would be garbage.
  bool Readable() const { return width > 0 && height > 0 && durationMs > 0; }
  // Output settings in the source's own container and format.
  EditJobOutput SameFormatOutput(int quality, int totalMs) const;

  std::string path;
  int width = 0, height = 0, fps = 25, bitRate = 0, durationMs = 0;
};

// The container code of a file's own extension (".avi" 0, ".mp4" 1, ".flv" 2, ".wmv" 3, any
// other 1), in any letter case.
int ContainerOfExtension(const std::string& path);
// The container code of the format boxes' entries "mp4", "avi", "flv", "wmv".
int ContainerOfFormatIndex(int index);
// The first free output path in `folder` (the Output folder of the save folder when empty)
// for the source's whole name put into the skin format `formatKey` ("%s_带水印"): "a.b.mp4"
// gives "a.b_带水印<ext>", then "a.b_带水印_001<ext>" ...
std::string EditJobOutputPath(const std::string& source, const std::string& formatKey, int container,
                              const std::string& folder);

// Runs the job into a hidden ".<name>.part<ext>" beside `finalPath` and, when the runner
// reports it done and the file reads as a video with a duration, renames it to `finalPath`,
// or to the next free name when a file appeared there meanwhile. Anything else removes the
// part file. A failure shows "str_msg_savefailed" once; a cancel shows nothing. The path
// written, empty when none.
std::string RunEditJobToFile(const std::string& finalPath,
                             const std::function<EditJobOutcome(const std::string& partPath)>& run);

// Dialog furniture of the job dialogs, all from the media library's skin.
ZBSkinLoader* EditJobSkin();
HFONT EditJobFont(const char* name);
// A 500 x 300 dialog-unit template of that id (registered once).
UINT RegisterEditJobTemplate(UINT id);
// The frame all job forms are laid out in (the skin's caption comes on top).
void SizeEditJobDialog(ZBDialogFrame* dialog);
// OK ("str_msg_execute") and Cancel ("str_msg_cancel") at the template's places.
void CreateEditJobButtons(ZBDialogFrame* dialog, ZBButton& ok, ZBButton& cancel);
// The quality slider 0..100 at `rect`, its thumb at `quality`.
std::unique_ptr<ZBProgressBar> CreateQualitySlider(CWnd* parent, const RECT& rect, UINT id, int quality);
// A slider notification (codes 3 and 5) from `id`: the new quality, or -1 when it is none.
int QualityFromNotify(WPARAM wParam, LPARAM lParam, UINT id, ZBProgressBar* slider);
// The format and resolution boxes of convert and merge, their first entries selected.
void FillFormatBox(CComboBox& box);
void FillResolutionBox(CComboBox& box, const char* firstKey);
// The sizes of the resolution entries: -1 (keep) for the first.
void ResolutionOfIndex(int index, int* width, int* height);
// Skin texts through the media library's host; error boxes and plain messages.
void EditJobError(const std::string& key);
void EditJobMessage(const std::string& key);
// Yes/No question; true for Yes.
bool EditJobAsk(const std::string& key);
// The log line of a finished job.
void LogEditJobEnd(const char* format, unsigned long long startTick, bool done, const std::string& output);
bool IsExistingFolder(const std::string& path);
bool IsExistingFile(const std::string& path);
// The Output folder of the save folder, made when missing.
std::string EditJobOutputFolder();
struct ThumbnailPixels;
// The picture stretched into `rect`.
void DrawPixels(CDC* dc, const ThumbnailPixels& pixels, const RECT& rect);
