// Real conversions through LibreOffice: documents of every office format, made at test time
// from small flat ODF files, open with their page counts and come from the cache the second
// time. Slow (LibreOffice loads each document for seconds), so each format is converted once.
#include <gtest/gtest.h>

#include "platform/office/OfficeConverter.h"
#include "platform/sys/ChildProcess.h"
#include "tests/courseware/CoursewareFixture.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::CoursewareTest;

namespace {

// The shared fixtures: the prepared profile and the office files, made once per build folder.
fs::path Fixtures() { return testing_support::TestOutputDir("courseware-fixtures"); }

bool MakeFixture(const platform::office::OfficeInstall& install, const fs::path& source, const std::string& format) {
  const fs::path target = Fixtures() / (source.stem().string() + "." + format);
  if (fs::exists(target)) return true;
  platform::sys::StartOptions quiet;
  quiet.output = platform::sys::ChildOutput::Discard;
  auto child = platform::sys::ChildProcess::Start(
      {install.soffice.string(), "--headless", "--norestore", "--nolockcheck",
       "-env:UserInstallation=" + platform::office::FileUrl(Fixtures() / "profile"), "--convert-to", format, "--outdir",
       Fixtures().string(), source.string()},
      quiet);
  if (!child || child->Wait(300000) != WAIT_OBJECT_0) return false;
  return fs::exists(target);
}

class CoursewareOffice : public CoursewareTest {
 protected:
  static void SetUpTestSuite() {
    s_install = platform::office::FindOfficeInstall();
    if (!s_install) return;
    const auto prepared = platform::office::PrepareProfile(Fixtures() / "profile", *s_install);
    s_ready = prepared.has_value();
    const fs::path data = fs::path(VELMAR_SOURCE_DIR) / "tests" / "courseware" / "data";
    for (const auto& [source, formats] :
         {std::pair{"deck.fodp", std::vector<std::string>{"pptx", "ppt"}},
          std::pair{"notes.fodt", std::vector<std::string>{"docx", "doc"}},
          std::pair{"sheet.fods", std::vector<std::string>{"xlsx", "xls"}}}) {
      for (const auto& format : formats) s_ready = s_ready && MakeFixture(*s_install, data / source, format);
    }
    // The WPS names carry the older binary formats; they open by content.
    std::error_code ec;
    fs::copy_file(Fixtures() / "deck.ppt", Fixtures() / "deck.dps", fs::copy_options::skip_existing, ec);
    fs::copy_file(Fixtures() / "notes.doc", Fixtures() / "notes.wps", fs::copy_options::skip_existing, ec);
    fs::copy_file(Fixtures() / "sheet.xls", Fixtures() / "sheet.et", fs::copy_options::skip_existing, ec);
  }

  void SetUp() override {
    if (!s_install) GTEST_SKIP() << "no LibreOffice here";
    ASSERT_TRUE(s_ready) << "the fixtures could not be made";
    CoursewareTest::SetUp();
    // A profile of this process's own: two runs of LibreOffice never share one.
    fs::copy(Fixtures() / "profile", m_work / "profile", fs::copy_options::recursive);
    CoursewareSetup::Get().SetInstall(s_install);
  }

  static inline std::optional<platform::office::OfficeInstall> s_install;
  static inline bool s_ready = false;
};

}  // namespace

TEST_F(CoursewareOffice, EveryFormatOpensWithItsPagesAndTheSecondTimeFromTheCache) {
  MakeWindows();
  struct Case {
    const char* file;
    int pages;  // the hidden slide is left out; each sheet is one page
    DocumentKind kind;
  };
  const Case kCases[] = {
      {"deck.pptx", 3, DocumentKind::Slides},  {"deck.dps", 3, DocumentKind::Slides},
      {"notes.docx", 3, DocumentKind::Text},     {"notes.wps", 3, DocumentKind::Text},
      {"sheet.xlsx", 2, DocumentKind::Sheet},    {"sheet.et", 2, DocumentKind::Sheet},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const fs::path document = m_work / c.file;
    fs::copy_file(Fixtures() / c.file, document);
    ASSERT_TRUE(m_view.OpenCourseware(document.string()));
    ASSERT_TRUE(ui::WaitFor(
        [this] { return View() && View()->GetState() != CDocumentView::State::Converting; }, 240000));
    ASSERT_EQ(View()->GetState(), CDocumentView::State::Showing) << "errors: " << m_host.m_errors.size();
    EXPECT_EQ(View()->GetKind(), c.kind);
    EXPECT_EQ(View()->GetPageCount(), c.pages);
    if (c.kind == DocumentKind::Sheet) {
      // The long sheet is taller than the view: it scrolls before the next sheet comes.
      EXPECT_TRUE(View()->PageDown());
      EXPECT_EQ(View()->GetPage(), 0);
      EXPECT_EQ(View()->GetScrollTop(), kHeight);
    }
    m_view.CloseCourseware();
    // Opened again: straight from the cache.
    ASSERT_TRUE(m_view.OpenCourseware(document.string()));
    EXPECT_EQ(View()->GetState(), CDocumentView::State::Showing);
    m_view.CloseCourseware();
  }
  EXPECT_TRUE(m_host.m_errors.empty());
  EXPECT_TRUE(platform::office::RunningConversions().empty());
  int pdfs = 0;
  for (const auto& entry : fs::directory_iterator(m_work / "cache")) {
    EXPECT_EQ(entry.path().extension(), ".pdf") << "left behind: " << entry.path().filename();
    ++pdfs;
  }
  EXPECT_EQ(pdfs, 6);
}

namespace {

// A real Word document as the teacher sees it: at the page's width, a step scrolls one screen.
TEST_F(CoursewareOffice, AWordDocumentIsReadAtPageWidthOneScreenPerStep) {
  const fs::path document = m_work / "notes.docx";
  fs::copy_file(Fixtures() / "notes.docx", document);
  const fs::path out = testing_support::TestOutputDir("courseware");
  for (const auto& [number, language] : {std::pair{330, "en"}, std::pair{129, "zh"}}) {
    SCOPED_TRACE(language);
    LoadSkin(number);
    MakeWindows();
    ASSERT_TRUE(m_view.OpenCourseware(document.string()));
    ASSERT_TRUE(ui::WaitFor(
        [this] { return View() && View()->GetState() != CDocumentView::State::Converting; }, 240000));
    ASSERT_EQ(View()->GetState(), CDocumentView::State::Showing);
    EXPECT_EQ(View()->PageRect().Width(), kWidth);
    m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / ("word_view_" + std::string(language) + "_before.png")));
    m_tip.OnPageItem(CKeJianParaTip::kNext);
    EXPECT_EQ(View()->GetPage(), 0);
    EXPECT_EQ(View()->GetScrollTop(), kHeight);
    m_frame.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / ("word_view_" + std::string(language) + "_after.png")));
    m_view.CloseCourseware();
    m_frame.DestroyWindow();
    ui::ProcessMessages();
  }
  EXPECT_TRUE(m_host.m_errors.empty());
}

}  // namespace
