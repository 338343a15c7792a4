// The presentation driver (.ppt, .pptx, .dps): LibreOffice Impress converts the slides to
// pages on a thread of its own, so the open returns at once; the view then turns slides.
// What a slide show would add (animations, transitions, media, timings) is not shown: each
// slide shows its final state, and hidden slides are left out as a show leaves them out.
// Thread: the UI thread.
#pragma once

#include <chrono>

#include "courseware/OfficeApplication.h"

class CPPTApplication : public COfficeApplication {
 public:
  static constexpr int kSlowOpenMs = 10000;
  static constexpr int kSlowOpensForWarning = 5;

  using COfficeApplication::COfficeApplication;

  // The courseware view tells the driver how its open ended (the view's WM_DOCVIEW_OPENED).
  void OnOpenEnded(BOOL opened) override;
  // Consecutive opens of more than 10 s in this run.
  static int SlowOpenCount();
  static void ResetSlowOpenCount();

 protected:
  void Prepare() override;
  void SetExeName() override;
  BOOL DoOpen() override;
  void DoClose() override;

 private:
  std::chrono::steady_clock::time_point m_openStart;
};
