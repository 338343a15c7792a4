// A presentation dropped on a camera pane on a real X server: the pane shows it in its
// document viewer and the mouse wheel turns the slides. The converted pages wait in the cache,
// so LibreOffice is not needed here; its conversions are tested in CoursewareOfficeTest.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "board/camera/LumbrixWnd.h"
#include "courseware/CoursewareSetup.h"
#include "courseware/WBOfficeWnd.h"
#include "platform/ui/testing/DropSupport.h"
#include "tests/board/BoardFixture.h"
#include "tests/platform/office/MiniPdf.h"
#include "tests/support/AvSession.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::AvSession;

namespace {

class DropOnX : public testing_support::BoardTest {
 protected:
  void SetUp() override {
    // The X server first: the toolkit connects to it when it starts.
    ASSERT_TRUE(AvSession::Get().Ok());
    BoardTest::SetUp();
    m_work = testing_support::MakeTempDir("courseware-x");
    const fs::path program = m_work / "program";
    fs::create_directories(program);
    for (const char* lib : {"libswlo.so", "libsclo.so", "libslideshowlo.so"})
      testing_support::WriteFileBytes(program / lib, "");
    // A conversion would fail: the pages must come from the cache.
    testing_support::WriteFileBytes(program / "soffice", "#!/bin/sh\nexit 1\n");
    fs::permissions(program / "soffice", fs::perms::owner_all);
    CoursewareSetup::Get().SetInstall(platform::office::OfficeInstallAt(program / "soffice"));
    CoursewareSetup::Get().SetFolders(m_work / "cache", m_work / "profile");
    fs::create_directories(m_work / "cache");
  }

  void TearDown() override {
    BoardTest::TearDown();
    CoursewareSetup::Get().Shutdown();
  }

  // One wheel notch down over the screen point, as the X server delivers it.
  static void WheelDown(POINT screen) {
    AvSession::Get().MovePointer(screen.x, screen.y);
    AvSession::Get().SetButton(5, true);
    AvSession::Get().SetButton(5, false);
  }

  fs::path m_work;
};

TEST_F(DropOnX, ADroppedPresentationOpensInThePaneAndTurnsWithTheWheel) {
  const fs::path deck = m_work / "Lesson Deck.PPTX";
  testing_support::WriteFileBytes(deck, std::string("PK\x03\x04", 4) + "deck");
  testing_support::WriteMiniPdf(CoursewareSetup::Get().CachedPdfFor(deck), 3, 720, 405);
  CLumbrixWnd* pane = MakeView(Role::Pane, CRect(0, 0, 800, 500));
  ui::RunFor(300);

  const ui::DropOutcome outcome =
      ui::DropOnWindow(pane->m_hWnd, POINT{200, 150}, {{"text/uri-list", "file://" + deck.string() + "\r\n"}});
  EXPECT_TRUE(outcome.accepted);
  ui::ProcessMessages();
  ASSERT_NE(pane->m_pOfficeWnd, nullptr) << "the pane hosts the document";
  CDocumentView* view = pane->m_pOfficeWnd->GetView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(ui::WaitFor([&] { return view->GetState() == CDocumentView::State::Showing; }, 20000));
  EXPECT_EQ(view->GetPageCount(), 3);
  EXPECT_EQ(pane->m_pOfficeWnd->GetFilePath(), deck.string());
  ui::RunFor(300);

  CRect shown;
  view->GetClientRect(&shown);
  const POINT middle = ui::ScreenPoint(view->m_hWnd, shown.Width() / 2, shown.Height() / 2);
  for (int want : {1, 2, 2}) {
    SCOPED_TRACE(want);
    WheelDown(middle);
    EXPECT_TRUE(ui::WaitFor([&] { return view->GetPage() == want; }, 5000)) << "on page " << view->GetPage();
    ui::RunFor(100);
  }
  EXPECT_EQ(view->GetPage(), 2) << "the last slide stays";
}

}  // namespace
