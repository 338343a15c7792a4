// A recorder for the bottom bar that does at once what it is asked and counts it.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "mainwnd/BottomWnd.h"
#include "record/RecordApp.h"

namespace testing_support {

// Each call counts itself and changes state before it returns, so a test can check the bar without
// waiting. The public fields choose the results and may be set between calls. No call checks the
// state it starts from.
class FakeRecorder : public CBottomWnd::Recorder {
 public:
  int GetState() override { return state; }
  BOOL Begin() override {
    ++begins;
    // A refused start is still counted, but leaves state as it was.
    if (beginFails) return FALSE;
    state = CRecordApp::kRecording;
    return TRUE;
  }
  int Pause() override {
    ++pauses;
    state = CRecordApp::kPaused;
    return 0;
  }
  int Resume() override {
    ++resumes;
    // A non-zero result keeps the recorder paused.
    if (resumeResult == 0) state = CRecordApp::kRecording;
    return resumeResult;
  }
  void GetRecordTexts(std::string& timeText, std::string& sizeText) override {
    timeText = "00:00:07";
    sizeText = " 1.25MB";
  }
  int Finish() override {
    ++finishes;
    // Goes idle even when finishResult reports a failure.
    state = CRecordApp::kIdle;
    return finishResult;
  }
  std::string GetOutputFile() override { return "Video/QM_0001.mp4"; }
  void ShowRecordFailMessage() override { ++failMessages; }
  void SetLamp(BOOL on) override { lamps.push_back(on); }

  int state = 3;
  bool beginFails = false;
  int resumeResult = 0;
  int finishResult = 0;
  int begins = 0, pauses = 0, resumes = 0, finishes = 0, failMessages = 0;
  // Every lamp call in order, repeats included; the last entry is the lamp's present state.
  std::vector<BOOL> lamps;
};

}  // namespace testing_support
