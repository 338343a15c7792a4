// The small modal dialog shown while a recording is finished: a worker thread stops the
// engine and joins its segments into the output file, while the dialog shows "generating the
// video" with moving dots. The joining program's output lines arrive here; each "frame=" line
// tells the engine that the join still makes progress.
//
// Thread: the UI thread; RecordStopThread runs the stop on its own thread, which writes the
// result and then posts WM_CLOSE. The dialog ignores Enter, Esc and its close box until then,
// so the object outlives the worker, and joins the worker before its window goes.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "record/RecordApp.h"
#include "skin/frame/ZBDialogFrame.h"

// What the finishing dialog asks of the recording controller.
class RecordFinisher {
 public:
  virtual ~RecordFinisher() = default;
  // Where the engine posts its texts (a heap std::string* in wParam); null stops them.
  virtual void SetOwnerWindow(HWND owner, UINT message) = 0;
  // Stops the engine and joins the recording; 0 when the output file is ready. Blocks; runs
  // on the worker thread.
  virtual int StopRecordVideo() = 0;
  // The join made progress now (its silence watchdog starts again). Any thread.
  virtual void StampProgress() = 0;
};

class CDlgRecordProcess : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 328;
  static constexpr COLORREF kTextColor = RGB(0x0A, 0x7B, 0xAD);

  explicit CDlgRecordProcess(RecordFinisher& finisher);
  ~CDlgRecordProcess() override;

  BOOL OnInitDialog() override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The main line: the skin text and dots that move with every text received.
  std::string MainLine() const;

  // The result of the stop; -1 until the worker finished.
  std::atomic<int> m_nResult{-1};
  int m_nDots = 1;
  std::string m_strSecondLine;

 protected:
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;

 private:
  static void RecordStopThread(CDlgRecordProcess* dialog);
  LRESULT OnRecorderText(WPARAM wParam, LPARAM lParam);
  int DialogWidth();

  RecordFinisher& m_finisher;
  std::jthread m_worker;
  std::atomic<bool> m_workerDone{false};
};
