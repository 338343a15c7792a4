// The modal progress dialog that runs one export job through an engine exporter: the
// watermark, head-and-tail, merge and convert jobs of the simple editor and the advanced
// editor's generate job. The caller sets exactly one job (and, for a watermark, the watermark
// fields), runs the dialog and reads the outcome: IDOK when the engine finished the file,
// IDCANCEL when the job failed or the teacher cancelled; GetOutcome tells which, and the
// caller shows the failure (the runner shows no box of its own).
//
// The advanced editor's job runs in this process (its timeline lives here); the others run in
// the job program (ExportJobProcess), which the dialog starts, follows and cancels.
//
// Thread: the UI thread. A job thread builds the job and starts the engine or the job
// program; the engine's threads and the job thread only post to the dialog, or draw the
// advanced editor's overlays into the frame they hand out.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DurationText.h"
#include "library/jobs/EditJobRunner.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/GdiTypes.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class ExportJobProcess;
struct ExportJobSpec;
namespace Gdiplus {
class Image;
}

class CDlgExportProgress : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 325;
  static constexpr int IDC_PROGRESS = 1009;
  static constexpr UINT WM_EXPORT_END = WM_APP + 1;
  static constexpr UINT WM_EXPORT_FRAMES = WM_APP + 2;
  // The job thread's word that the engine runs: the UI thread starts the progress timer.
  static constexpr UINT WM_EXPORT_RUNNING = WM_APP + 3;
  static constexpr UINT WM_EXPORT_CANCEL = WM_USER + 15;
  static constexpr UINT_PTR kElapsedTimer = 100;
  static constexpr UINT_PTR kProgressTimer = 111;

  enum class Mode { None, Watermark, HeadTail, Merge, Convert, Generate };
  enum class Outcome { None, Done, Cancelled, Failed };

  explicit CDlgExportProgress(CWnd* parent);
  ~CDlgExportProgress() override;

  void SetWatermarkJob(std::vector<std::string> files, std::string output, int container, int fps, int width,
                       int height, int quality, int bitRate, int totalMs);
  void SetHeadTailJob(std::vector<EditJobPiece> pieces, std::string output, int container, int fps, int width,
                      int height, int quality, int bitRate, int totalMs);
  // Merges always keep the sources' frame rate.
  void SetMergeJob(std::vector<EditJobPiece> pieces, std::string output, int container, int fps, int width,
                   int height, int quality, int bitRate, int totalMs);
  void SetConvertJob(std::vector<std::string> files, std::string output, int container, int fps, int width,
                     int height, int quality, int bitRate, int totalMs);
  // The advanced editor's timeline.
  void SetGenerateJob(std::string output, int container, int width, int height, int fps, int quality, int bitRate,
                      int totalMs);

  // The block given to the engine for the job's output.
  OutVParam BuildOutParams() const;
  Mode GetMode() const { return m_mode; }
  int GetFrameRate() const { return m_fps; }
  Outcome GetOutcome() const { return m_outcome; }
  // The engine's result of a failed job.
  int GetEngineResult() const { return m_engineResult; }
  int GetLastPercent() const { return m_lastPercent; }
  // How often Cancel was handled (once, however often it was pressed).
  int GetCancelCount() const { return m_cancelsHandled; }

  // The watermark, read by the job thread when it starts: set before DoModal.
  Gdiplus::Image* m_pWatermarkPicture = nullptr;
  float m_pictureCenterX = 0, m_pictureCenterY = 0;
  int m_pictureTransparency = 100;
  RECT m_pictureBox{};
  std::string m_watermarkText;
  LOGFONTW m_textFont{};
  COLORREF m_textColor = 0;
  float m_textX = 0, m_textY = 0;

  // The watermark of a frame of this size as the job program blends it: premultiplied 32-bit
  // rows, bottom row first.
  std::vector<uint8_t> RenderWatermark(int width, int height);
  void UpdateProgress(bool finished);

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;
  void OnOK() override {}
  void OnTimer(UINT_PTR id) override;
  void OnPaint() override;

 private:
  void SetJob(Mode mode, std::string output, int container, int fps, int width, int height, int quality, int bitRate,
              int totalMs);
  int RunJob();
  int RunJobProcess();
  // The job the program gets (not the advanced editor's).
  ExportJobSpec BuildJobSpec();
  // Onto premultiplied 32-bit rows, bottom row first.
  void DrawWatermarkOn(uint8_t* pixels, int width, int height);
  void StopJob(int result);
  void KillTimers();
  CRect ElapsedRect() const;
  CRect PercentRect() const;

  Mode m_mode = Mode::None;
  std::vector<std::string> m_files;
  std::vector<EditJobPiece> m_pieces;
  std::string m_output;
  int m_container = 1;
  int m_width = 0, m_height = 0, m_fps = 0, m_bitRate = 0, m_quality = 100, m_totalMs = 0;
  std::atomic<int> m_probedMs{0};

  void* m_exporter = nullptr;
  // The job program's run; made before the job thread starts, so the UI thread may read it.
  std::unique_ptr<ExportJobProcess> m_process;
  std::atomic<int> m_writtenMs{0};
  // Serialises the position read against stopping and freeing the exporter.
  std::mutex m_engineLock;
  std::thread m_job;
  bool m_cancelled = false;
  int m_cancelsHandled = 0;
  int m_lastPercent = 0;
  int m_engineResult = 0;
  Outcome m_outcome = Outcome::None;
  unsigned long long m_startTick = 0;
  ZBButton m_btnCancel;
};
