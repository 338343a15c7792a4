// What the board benchmarks share: the application's side of the board as far as a view or a
// whiteboard page needs it, a compositing manager started on the benchmark's display, and the
// readings of their times and of the screen.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/window/WinStyles.h"

namespace bench {

class BenchBoardHost : public BoardHost {
 public:
  // `program` names the benchmark in the messages it prints.
  BenchBoardHost(const char* program, int workMode, bool documentCamera)
      : m_program(program), m_workMode(workMode), m_documentCamera(documentCamera) {
    SetBoardHost(this);
  }
  ~BenchBoardHost() override { SetBoardHost(nullptr); }

  CCameraPicture& GetLivePicture() override { return m_live; }
  int GetWorkMode() override { return m_workMode; }
  int GetDefaultAngle() override { return 0; }
  void StoreDefaultAngle(int) override {}
  std::filesystem::path GetSavePath() override { return m_savePath; }
  int ShowSkinBox(UINT, const std::string& key) override {
    std::fprintf(stderr, "%s: message %s\n", m_program, key.c_str());
    return IDNO;
  }
  std::string GetSkinText(const std::string& key) override { return key; }
  ZBSkinLoader* GetBoardSkin() override { return nullptr; }
  void OnLiveScaleChanged(float) override {}
  bool IsMainWindowStarting() override { return false; }
  void OpenMainCamera() override {}
  void RefillCameraLists() override {}
  void ClearMainCameraName() override {}
  bool IsDocumentCameraPresent() override { return m_documentCamera; }
  bool IsDocumentOpenOnWhiteboard(const std::string&) override { return false; }
  void AfterDropOnView(bool) override {}
  bool IsActivePaneFramed(const void*) override { return false; }

  CCameraPicture m_live{PictureKind::DocumentCamera};
  std::filesystem::path m_savePath;

 private:
  const char* m_program;
  int m_workMode;
  bool m_documentCamera;
};

// xcompmgr on the display, given half a second to take over; nothing when it did not start.
inline std::optional<platform::sys::ChildProcess> StartCompositor() {
  namespace sys = platform::sys;
  auto started = sys::ChildProcess::Start({"xcompmgr"}, {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
  if (!started) {
    std::printf("xcompmgr did not start\n");
    return std::nullopt;
  }
  usleep(500000);
  return std::move(*started);
}

// The q-quantile (0..1) of the values; 0 for none.
inline double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

// One pixel as the X server has it; asking also waits for everything sent before.
inline COLORREF RootPixel(platform::av::ScreenGrabber& grabber, int x, int y) {
  std::uint8_t bgrx[4] = {};
  if (!grabber.Grab(x, y, 1, 1, bgrx, 4)) return CLR_INVALID;
  return RGB(bgrx[2], bgrx[1], bgrx[0]);
}

}  // namespace bench
