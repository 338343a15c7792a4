// A stand-in for the program around the courseware, and a fixture with a top-level window
// holding the courseware view and its page-turn tip. LibreOffice is a stand-in script unless a
// test asks for the real one; converted documents can be put into the cache beforehand, so
// that most tests need no conversion at all. Thread: the UI thread.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/MediaFileKey.h"
#include "courseware/CoursewareHost.h"
#include "courseware/CoursewareSetup.h"
#include "courseware/OfficeContainer.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/platform/office/MiniPdf.h"
#include "tests/support/TestHome.h"

namespace testing_support {

class StandInCourseware : public CoursewareHost {
 public:
  StandInCourseware() { SetCoursewareHost(this); }
  ~StandInCourseware() override { SetCoursewareHost(nullptr); }
  ZBSkinLoader* GetSkin() override { return m_skin; }
  void ShowError(const std::string& text) override { m_errors.push_back(text); }
  void ShellOpen(const std::string& path) override { m_shellOpens.push_back(path); }
  void SelectMouseTool() override { ++m_mouseTools; }
  void AddWarning(const std::string& key) override { m_warnings.push_back(key); }

  ZBSkinLoader* m_skin = nullptr;
  std::vector<std::string> m_errors;
  std::vector<std::string> m_shellOpens;
  std::vector<std::string> m_warnings;
  int m_mouseTools = 0;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class CoursewareTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 960;
  static constexpr int kHeight = 540;
  static constexpr int kTipHeight = 50;

  void SetUp() override {
    platform::ui::testing::EnsureUiRuntime();
    m_work = MakeTempDir("courseware");
    m_program = m_work / "program";
    std::filesystem::create_directories(m_program);
    for (const char* lib : {"libswlo.so", "libsclo.so", "libslideshowlo.so"}) WriteText(m_program / lib, "");
    // The stand-in LibreOffice notes each start and fails, unless a test gives it a script.
    SetOfficeScript("echo \"$@\" >> '" + (m_work / "soffice.log").string() + "'\nexit 1\n");
    CoursewareSetup::Get().SetInstall(platform::office::OfficeInstallAt(m_program / "soffice"));
    CoursewareSetup::Get().SetFolders(m_work / "cache", m_work / "profile");
    std::filesystem::create_directories(m_work / "cache");
  }

  void TearDown() override {
    if (m_frame.m_hWnd) m_frame.DestroyWindow();
    CoursewareSetup::Get().Shutdown();
    platform::ui::testing::ProcessMessages();
    EXPECT_EQ(platform::ui::testing::LiveWindowCount(), 0u);
  }

  // Put in place whole: a thread of the program may be starting the stand-in of the moment,
  // and a script being started cannot be opened for writing (ETXTBSY), so that the old one
  // stayed.
  void SetOfficeScript(const std::string& body) {
    const std::filesystem::path next = m_program / "soffice.next";
    WriteText(next, "#!/bin/sh\n" + body);
    std::filesystem::permissions(next, std::filesystem::perms::owner_all);
    std::filesystem::rename(next, m_program / "soffice");
  }

  void LoadSkin(int number) {
    ASSERT_TRUE(m_skinLoader.LoadFromResource(AfxGetInstanceHandle(), number));
    m_host.m_skin = &m_skinLoader;
  }

  // The window with the view above the tip, as the centre pane lays them out.
  void MakeWindows() {
    ASSERT_TRUE(m_frame.CreateEx(0, nullptr, "courseware test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                 CRect(0, 0, kWidth, kHeight + kTipHeight), nullptr, 0));
    ASSERT_TRUE(m_tip.Create(&m_frame, 1006));
    ASSERT_TRUE(m_view.Create(&m_frame, 1003));
    m_view.SetTip(&m_tip);
    m_tip.SetContainer(&m_view);
    m_view.MoveWindow(0, 0, kWidth, kHeight, TRUE);
    m_tip.MoveWindow(0, kHeight, kWidth, kTipHeight, TRUE);
    m_view.ShowWindow(SW_SHOW);
    // The centre area lays the view out once it shows it.
    m_view.RecalcLayout();
    platform::ui::testing::ProcessMessages();
  }

  // A document whose converted pages are in the cache already: `pages` pages of the size.
  std::filesystem::path CachedDocument(const std::string& name, int pages, double width, double height) {
    const std::filesystem::path document = m_work / name;
    WriteText(document, std::string("PK\x03\x04", 4) + name);
    const std::filesystem::path pdf = CoursewareSetup::Get().CachedPdfFor(document);
    WriteMiniPdf(pdf, pages, width, height);
    return document;
  }

  bool OfficeWasStarted() const { return std::filesystem::exists(m_work / "soffice.log"); }

  CDocumentView* View() {
    return m_view.m_pOfficeApp ? m_view.m_pOfficeApp->GetView() : nullptr;
  }

  bool WaitOpened() {
    return platform::ui::testing::WaitFor(
        [this] { return View() && View()->GetState() == CDocumentView::State::Showing; }, 60000);
  }

  StandInCourseware m_host;
  ZBSkinLoader m_skinLoader;
  std::filesystem::path m_work;
  std::filesystem::path m_program;
  CWnd m_frame;
  COfficeContainer m_view;
  CKeJianParaTip m_tip;
};

}  // namespace testing_support
