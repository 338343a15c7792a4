// The main program as the socket server sees it in the recorder tests: the recorder's reports
// reach the controller, and the status window's changes are counted.
#pragma once

#include <atomic>
#include <string>

#include "core/AppServices.h"
#include "record/RecordController.h"

namespace testing_support {

class ControllerServices : public AppServices {
 public:
  explicit ControllerServices(CRecordController& controller) : m_controller(controller) {}
  bool HasMainWindow() override { return false; }
  bool IsPortraitKeyEnabled() override { return false; }
  void TogglePortraitWindow() override {}
  void QuitApplication() override {}
  void SetWarning(int, const std::string&) override {}
  void PostCpuUsage(int) override {}
  std::string GetSkinText(const std::string&) override { return {}; }
  bool IsRecordingOrPaused() override { return m_controller.IsRecordingOrPaused() != FALSE; }
  void OnRecorderTimingEvent(int event) override { m_controller.OnEngineTimingEvent(event); }
  void PostStatusWindowChange(StatusWindowChange change) override {
    if (change == StatusWindowChange::RecordingRefused) ++refusals;
    if (change == StatusWindowChange::RecordingStarted) ++starts;
  }
  void RecordDebugLog(const std::string&) override {}

  std::atomic<int> refusals{0};
  std::atomic<int> starts{0};

 private:
  CRecordController& m_controller;
};

}  // namespace testing_support
