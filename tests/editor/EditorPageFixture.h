// The advanced editor page as the editing area shows it: a child of a plain top-level window
// at 1366×768, with the shipped skin, and a program host that records its boxes and answers
// questions. The preview is a black view whose engine is a script: what is open, paused,
// where it stands and how long it is.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/AdvanceEditWnd.h"
#include "editor/EditorHost.h"
#include "editor/EditorSkin.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/SolidWnd.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/library/LibraryTestHost.h"

class FakePreview : public EditorPreview {
 public:
  explicit FakePreview(std::vector<std::string>* log) : m_log(log) {}
  ~FakePreview() override {
    if (view.m_hWnd) view.DestroyWindow();
  }
  CWnd* Window() override { return &view; }
  bool IsOpen() override { return open; }
  bool HoldsTimeline() override { return open && timeline; }
  bool IsPaused() override { return paused; }
  bool HasEngine() override { return open; }
  bool OpenTimeline(int startMs, bool) override {
    m_log->push_back("open " + std::to_string(startMs));
    if (refuseOpen) return false;
    open = timeline = true;
    paused = false;
    position = startMs;
    return true;
  }
  void Resume(int seekMs) override {
    m_log->push_back("resume " + std::to_string(seekMs));
    paused = false;
  }
  void PauseEngine() override {
    m_log->push_back("pause");
    paused = true;
  }
  void StopEngine() override {
    m_log->push_back("stop");
    open = false;
  }
  void Close() override {
    if (open) m_log->push_back("close");
    open = false;
  }
  void SeekTo(int ms) override {
    m_log->push_back("seek " + std::to_string(ms));
    position = ms;
  }
  bool ReadTimes(int& p, int& t) override {
    if (!open) return false;
    p = position;
    t = total;
    return true;
  }
  void OpenFile(const std::string& path) override {
    m_log->push_back("file " + path);
    open = true;
    timeline = false;
    paused = true;
  }

  CSolidWnd view{RGB(0, 0, 0)};
  bool open = false;
  bool timeline = false;
  bool paused = false;
  bool refuseOpen = false;
  int position = 0;
  int total = 0;

 private:
  std::vector<std::string>* m_log;
};

class FakeEditorHost : public EditorHost {
 public:
  void ShowError(const std::string& text) override {
    log.push_back("error " + text);
    if (whileErrorShows) whileErrorShows();
  }
  void ShowInfo(const std::string& text) override { log.push_back("info " + text); }
  int ShowMessageBox(UINT, const std::string& text) override {
    log.push_back("ask " + text);
    return answer;
  }
  int& ModalCount() override { return modal; }
  std::string ChooseMicrophone() override { return microphone; }
  void LeaveEditingArea() override { log.push_back("leave"); }
  void ShowSimpleEditPage() override { log.push_back("simple edit"); }
  std::unique_ptr<EditorPreview> CreatePreview(CWnd* parent, CWnd*, UINT id) override {
    auto made = std::make_unique<FakePreview>(&log);
    if (!made->view.CreateSolid(0, "preview", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id)) return nullptr;
    preview = made.get();
    return made;
  }

  std::vector<std::string> log;
  FakePreview* preview = nullptr;
  int answer = IDYES;
  int modal = 0;
  std::string microphone = "velmar_mic";
  // The program's box runs the message loop while it shows; a test that needs that sets this.
  std::function<void()> whileErrorShows;
};

class EditorPageFixture : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }

  void SetUp() override { Open(129, 1366, 768); }

  void TearDown() override {
    Close();
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), m_windowsBefore);
  }

  void Open(int skinResource, int width, int height) {
    m_windowsBefore = platform::ui::testing::LiveWindowCount();
    ASSERT_TRUE(skin.LoadFromResource(AfxGetInstanceHandle(), skinResource));
    // The material lists draw with the library's host: its skin and texts.
    library = std::make_unique<librarytest::StandInLibraryHost>(skinResource);
    SetEditorSkin(&skin);
    SetEditorHost(&host);
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "editing area", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, height), nullptr, 0));
    page = std::make_unique<CAdvanceEditWnd>();
    ASSERT_TRUE(page->Create(&frame, CRect(0, 0, width, height), 11003));
    ASSERT_NE(host.preview, nullptr);
    platform::ui::testing::ProcessMessages();
  }

  void Close() {
    platform::ui::SetFileDialogAnswer({});
    page.reset();
    host.preview = nullptr;
    if (frame.m_hWnd) frame.DestroyWindow();
    SetEditorHost(nullptr);
    SetEditorSkin(nullptr);
    library.reset();
    platform::ui::testing::ProcessMessages();
  }

  CLayerListWnd& Timeline() { return page->GetTimeline(); }
  CLayer* Track(int type) { return Timeline().FindTrack(type, FALSE); }
  FakePreview& Preview() { return *host.preview; }
  std::string Text(const char* key) { return skin.GetString(key); }

  ZBSkinLoader skin;
  std::unique_ptr<librarytest::StandInLibraryHost> library;
  FakeEditorHost host;
  CWnd frame;
  std::unique_ptr<CAdvanceEditWnd> page;
  size_t m_windowsBefore = 0;
};
