// A stand-in for the application behind the teaching board, and a fixture with the engine
// started, fake cameras and a top-level window holding views. Thread: the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "core/Log.h"
#include "core/TextConvert.h"
#include "media/Tramino.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/support/TestHome.h"

namespace testing_support {

class StandInBoard : public BoardHost {
 public:
  StandInBoard() { SetBoardHost(this); }
  ~StandInBoard() override { SetBoardHost(nullptr); }

  CCameraPicture& GetLivePicture() override { return m_live; }
  int GetWorkMode() override { return m_workMode; }
  int GetDefaultAngle() override { return m_defaultAngle; }
  void StoreDefaultAngle(int angle) override {
    m_storedAngles.push_back(std::to_string(angle));
    m_defaultAngle = angle;
  }
  std::filesystem::path GetSavePath() override { return m_savePath; }
  int ShowSkinBox(UINT type, const std::string& key) override {
    (void)type;
    m_boxes.push_back(key);
    return m_answer;
  }
  std::string GetSkinText(const std::string& key) override {
    return m_skin ? m_skin->GetString(key, key.c_str()) : key;
  }
  ZBSkinLoader* GetBoardSkin() override { return m_skin; }
  void OnLiveScaleChanged(float scale) override { m_sliderScale = scale; }
  bool IsMainWindowStarting() override { return false; }
  void OpenMainCamera() override {
    ++m_mainCameraOpens;
    if (!m_holdCameraOpen) OpenAskedCamera();
  }
  // What the view's request to open the camera does; a test that holds the request calls it
  // when it wants the picture to go live.
  void OpenAskedCamera() {
    if (m_mainView) m_live.ShowCamera(m_cameraName, m_mainView, kFitInside);
  }
  void RefillCameraLists() override { ++m_refills; }
  void ClearMainCameraName() override { ++m_nameClears; }
  bool IsDocumentCameraPresent() override { return m_cameraPresent; }
  bool IsDocumentOpenOnWhiteboard(const std::string& path) override { return path == m_openOnWhiteboard; }
  void AfterDropOnView(bool ownsLive) override {
    (void)ownsLive;
    ++m_afterDrops;
  }
  bool IsActivePaneFramed(const void* canvas) override { return canvas && canvas == m_framedCanvas; }
  CLumbrixWnd* GetMainCameraView() override { return m_mainView; }

  CCameraPicture m_live{PictureKind::DocumentCamera};
  int m_workMode = 1;
  int m_defaultAngle = -1;
  std::vector<std::string> m_storedAngles;
  std::filesystem::path m_savePath;
  std::vector<std::string> m_boxes;
  int m_answer = IDNO;
  ZBSkinLoader* m_skin = nullptr;
  float m_sliderScale = 0.0f;
  int m_mainCameraOpens = 0;
  // The view's request to open the camera is only counted: a busy start, on which the view
  // paints before the camera's picture is live.
  bool m_holdCameraOpen = false;
  int m_refills = 0;
  int m_nameClears = 0;
  bool m_cameraPresent = true;
  std::string m_openOnWhiteboard;
  int m_afterDrops = 0;
  std::string m_cameraName = "Doc Camera";
  CLumbrixWnd* m_mainView = nullptr;
  const void* m_framedCanvas = nullptr;
};

class BoardTest : public ::testing::Test {
 protected:
  // Cameras as the engine would find them; set before SetUp.
  static void UseCameras(const char* list) { setenv("VELMAR_FAKE_CAMERAS", list, 1); }

  void SetUp() override {
    if (!std::getenv("VELMAR_FAKE_CAMERAS")) UseCameras("Doc Camera=testsrc2");
    platform::ui::testing::EnsureUiRuntime();
    LogInit(TestHome());
    ASSERT_EQ(Tramino_InitLib(), 0);
    m_host.m_savePath = MakeTempDir("save");
    ASSERT_TRUE(m_top.CreateEx(0, nullptr, "top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1030, 572), nullptr, 0));
  }

  void TearDown() override {
    m_host.m_live.Close(FALSE);
    for (auto& view : m_views) {
      view->m_picture.Close(FALSE);
      if (view->m_hWnd) view->DestroyWindow();
    }
    m_views.clear();
    // The live picture's render window lives in whichever view it was last.
    if (m_host.m_live.GetRenderWnd().m_hWnd) m_host.m_live.GetRenderWnd().DestroyWindow();
    if (m_top.m_hWnd) m_top.DestroyWindow();
    platform::ui::testing::ProcessMessages();
    Tramino_FiniLib();
    unsetenv("VELMAR_FAKE_CAMERAS");
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u);
  }

  enum class Role { MainView, Pane, EditorPreview };

  CLumbrixWnd* MakeView(Role role, CRect rect = CRect(0, 0, 1030, 572), CWnd* editor = nullptr) {
    auto view = std::make_unique<CLumbrixWnd>(role == Role::EditorPreview ? editor : nullptr);
    view->m_bMainView = role == Role::MainView ? TRUE : FALSE;
    if (role == Role::EditorPreview) view->m_bInteractive = FALSE;
    CLumbrixWnd* made = view.get();
    m_views.push_back(std::move(view));
    // The camera watch may open the camera as soon as the view exists.
    if (role == Role::MainView) m_host.m_mainView = made;
    EXPECT_TRUE(made->Create(&m_top, 1001, WS_CHILD | WS_VISIBLE));
    made->MoveWindow(&rect, TRUE);
    platform::ui::testing::ProcessMessages();
    return made;
  }

  // The document camera live in `view`.
  void OpenLive(CLumbrixWnd* view) {
    ASSERT_TRUE(m_host.m_live.ShowCamera(m_host.m_cameraName, view, kFitInside));
    ASSERT_TRUE(m_host.m_live.IsLiveIn(view));
    platform::ui::testing::ProcessMessages();
  }

  // The program's log of today holds this line (the log is UTF-16LE).
  static bool LogHas(const std::string& utf8) {
    std::string wanted;
    for (wchar_t c : Utf8ToWide(utf8.c_str())) {
      wanted.push_back(static_cast<char>(c & 0xFF));
      wanted.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(TestHome() / "log", ec)) {
      if (ReadFileBytes(entry.path()).find(wanted) != std::string::npos) return true;
    }
    return false;
  }

  StandInBoard m_host;
  CWnd m_top;
  std::vector<std::unique_ptr<CLumbrixWnd>> m_views;
};

}  // namespace testing_support
