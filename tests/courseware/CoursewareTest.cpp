// The courseware view with its drivers over a stand-in LibreOffice: the choice of driver,
// version texts, paging of every kind, automatic paging, failures and their clean-up, the open
// buttons and the whiteboard's document viewer. Converted pages come from the cache here; the
// real conversions are tested in CoursewareOfficeTest.cpp.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "courseware/MSDOCApplication.h"
#include "courseware/MSEXCELApplication.h"
#include "courseware/OfficeProcesses.h"
#include "courseware/PDFApplication.h"
#include "courseware/PPTApplication.h"
#include "courseware/WBOfficeWnd.h"
#include "platform/office/OfficeConverter.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/DropSupport.h"
#include "tests/courseware/CoursewareFixture.h"
#include "tests/skin/MessageBoxPicture.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::CoursewareTest;
using testing_support::WriteText;

namespace {

enum class Driver { None, Ppt, Doc, Excel, Pdf };

Driver KindOf(COfficeApplication* app) {
  if (!app) return Driver::None;
  if (dynamic_cast<CPPTApplication*>(app)) return Driver::Ppt;
  if (dynamic_cast<CMSDOCApplication*>(app)) return Driver::Doc;
  if (dynamic_cast<CMSEXCELApplication*>(app)) return Driver::Excel;
  if (dynamic_cast<CPDFApplication*>(app)) return Driver::Pdf;
  return Driver::None;
}


// A password-protected .docx as Office saves one: not a ZIP but a compound file holding the
// encryption's description and the encrypted package (the key here opens nothing).
std::string PasswordDocx() {
  constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
  constexpr std::size_t kSector = 512, kStreamSectors = 8;
  std::string file(kSector * (3 + 2 * kStreamSectors), '\0');
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&file[at], &v, 2); };
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&file[at], &v, 4); };
  // Header; the sectors after it: 0 the allocation table, 1 the directory, then the streams.
  std::memcpy(&file[0], "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  put16(0x18, 0x3E);
  put16(0x1A, 3);
  put16(0x1C, 0xFFFE);
  put16(0x1E, 9);
  put16(0x20, 6);
  put32(0x2C, 1);
  put32(0x30, 1);
  put32(0x38, 4096);
  put32(0x3C, kEnd);
  put32(0x44, kEnd);
  put32(0x4C, 0);
  for (std::size_t at = 0x50; at < kSector; at += 4) put32(at, kFree);
  const std::size_t fat = kSector;
  for (std::size_t i = 0; i < kSector / 4; ++i) put32(fat + 4 * i, kFree);
  put32(fat, kFatSector);
  put32(fat + 4, kEnd);
  for (std::size_t i = 2; i < 2 + 2 * kStreamSectors; ++i)
    put32(fat + 4 * i, (i - 2) % kStreamSectors == kStreamSectors - 1 ? kEnd : static_cast<std::uint32_t>(i + 1));
  auto entry = [&](int index, const std::u16string& name, std::uint8_t type, std::uint32_t child, std::uint32_t right,
                   std::uint32_t start, std::uint32_t size) {
    const std::size_t at = 2 * kSector + 128 * index;
    std::memcpy(&file[at], name.data(), 2 * name.size());
    put16(at + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    file[at + 0x42] = static_cast<char>(type);
    file[at + 0x43] = 1;  // black
    put32(at + 0x44, kFree);
    put32(at + 0x48, right);
    put32(at + 0x4C, child);
    put32(at + 0x74, start);
    put32(at + 0x78, size);
  };
  entry(0, u"Root Entry", 5, 1, kFree, kEnd, 0);
  entry(1, u"EncryptionInfo", 2, kFree, 2, 2, 4096);
  entry(2, u"EncryptedPackage", 2, kFree, kFree, 2 + kStreamSectors, 4096);
  for (int i = 3; i < 4; ++i) {
    const std::size_t at = 2 * kSector + 128 * i;
    put32(at + 0x44, kFree);
    put32(at + 0x48, kFree);
    put32(at + 0x4C, kFree);
  }
  const std::string info = std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) +
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                           "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\">"
                           "<keyData saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                           "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\"/>"
                           "</encryption>";
  std::memcpy(&file[3 * kSector], info.data(), info.size());
  const std::size_t package = (3 + kStreamSectors) * kSector;
  put32(package, 4088);
  for (std::size_t i = 8; i < 4096; ++i) file[package + i] = static_cast<char>((i * 131 + 7) & 0xFF);
  return file;
}
}  // namespace

TEST_F(CoursewareTest, TheDriverFollowsTheExtensionInAnyCaseAndWhatIsInstalled) {
  struct Case {
    const char* name;
    const char* path;
    const char* missingLib;  // removed before the call
    Driver want;
    bool errorSet;
  };
  const Case kCases[] = {
      {"upper-case presentation", "/x/Deck.PPTX", nullptr, Driver::Ppt, false},
      {"old presentation", "/x/a.ppt", nullptr, Driver::Ppt, false},
      {"WPS presentation", "/x/a.dps", nullptr, Driver::Ppt, false},
      {"mixed-case document", "/x/notes.Docx", nullptr, Driver::Doc, false},
      {"WPS document", "/x/a.wps", nullptr, Driver::Doc, false},
      {"old sheet", "/x/a.XLS", nullptr, Driver::Excel, false},
      {"WPS sheet", "/x/a.et", nullptr, Driver::Excel, false},
      {"PDF without any office", "/x/a.pdf", "all", Driver::Pdf, false},
      {"another extension", "/x/table.csv", nullptr, Driver::None, false},
      {"no dot", "/x/README", nullptr, Driver::None, false},
      {"presentation without Impress", "/x/a.pptx", "libslideshowlo.so", Driver::None, true},
      {"document without Writer", "/x/a.docx", "libswlo.so", Driver::None, true},
      {"sheet without Calc", "/x/a.xlsx", "libsclo.so", Driver::None, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    if (c.missingLib && std::string(c.missingLib) == "all") {
      CoursewareSetup::Get().SetInstall(std::nullopt);
    } else if (c.missingLib) {
      fs::remove(m_program / c.missingLib);
    }
    std::string error = "untouched";
    std::unique_ptr<COfficeApplication> app(CreateOfficeApplication(c.path, error));
    EXPECT_EQ(KindOf(app.get()), c.want);
    if (c.errorSet) {
      // The text names the LibreOffice program that is missing.
      EXPECT_NE(error.find("LibreOffice"), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, "untouched");
    }
  }
}

TEST_F(CoursewareTest, VersionTextsKeepTheirForms) {
  struct Case {
    const char* in;
    const char* normalized;
  };
  const Case kNormalize[] = {{"11.1.0", "11.01.00"},   {"11.1.0.9999", "11.01.00.9999"}, {"7.4.7.2", "07.04.07.2"},
                             {"1.2", ""},              {"1.2.3.4.5", ""},                {"", ""}};
  for (const Case& c : kNormalize) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    NormalizeVersionText(text);
    EXPECT_EQ(text, c.normalized);
  }
  const Case kPaths[] = {{"C:\\WPS\\11.1.0.9999\\office6", "11.1.0"},
                         {"/opt/kingsoft/9.1.0.4472/office6", "09.1.0"},
                         {"C:/Office6/wps.exe", ""},
                         {"wps.exe", ""}};
  for (const Case& c : kPaths) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(VersionFromInstallPath(c.in), c.normalized);
  }
  // Texts compare as texts, never as numbers.
  EXPECT_GT(CompareVersionText("11.01.00.9999", "11.01.00"), 0);
  EXPECT_LT(CompareVersionText("10.01.00", "9.01.00"), 0);
  EXPECT_EQ(CompareVersionText("ab", "AB"), 0);
  // The version of the installed LibreOffice, from its own answer.
  SetOfficeScript("echo 'LibreOffice 7.4.7.2 40(Build:2)'\n");
  EXPECT_EQ(GetFileVersionText((m_program / "soffice").string()), "07.04.07.2");
  EXPECT_EQ(GetFileVersionText("/usr/bin/other"), "");
}

TEST_F(CoursewareTest, EveryKindOpensWithItsPagesAndStopsAtBothEnds) {
  MakeWindows();
  struct Case {
    const char* name;
    const char* file;
    int pages;
    double width, height;
    COLORREF corner;  // what shows beside the page
  };
  const Case kCases[] = {
      {"presentation", "Deck.PPTX", 4, 720, 405 - 100, CDocumentView::kSlideBack},
      {"old presentation", "deck.ppt", 2, 720, 540, CDocumentView::kSlideBack},
      {"PDF", "paper.pdf", 5, 595, 842, CDocumentView::kPageBack},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::path document;
    if (std::string(c.file).ends_with(".pdf")) {
      document = m_work / c.file;
      testing_support::WriteMiniPdf(document, c.pages, c.width, c.height);
    } else {
      document = CachedDocument(c.file, c.pages, c.width, c.height);
    }
    ASSERT_TRUE(m_view.OpenCourseware(document.string()));
    ASSERT_TRUE(WaitOpened());
    CDocumentView* view = View();
    EXPECT_EQ(view->GetPageCount(), c.pages);
    EXPECT_EQ(view->GetPage(), 0);
    // The page is fitted: it touches two opposite edges of the view and is centred.
    const CRect page = view->PageRect();
    EXPECT_TRUE(page.Width() == kWidth || page.Height() == kHeight) << page.Width() << "x" << page.Height();
    EXPECT_NEAR(page.left, kWidth - page.right, 1);
    EXPECT_FALSE(view->PageUp());
    for (int i = 1; i < c.pages; ++i) {
      m_tip.OnPageItem(CKeJianParaTip::kNext);
      EXPECT_EQ(view->GetPage(), i);
    }
    EXPECT_FALSE(view->PageDown()) << "the last page stays";
    EXPECT_EQ(view->GetPage(), c.pages - 1);
    m_tip.OnPageItem(CKeJianParaTip::kPrev);
    EXPECT_EQ(view->GetPage(), c.pages - 2);
    // The picture on screen is the page's own grey; the edge shows the kind's background.
    view->UpdateWindow();
    const int grey = 20 + 20 * (c.pages - 2);
    const CPoint middle = page.CenterPoint();
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, middle.x, middle.y), RGB(grey, grey, grey));
    if (page.left > 0) {
      EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, 0, kHeight / 2), c.corner);
    }
    if (page.top > 0) {
      EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, kWidth / 2, 0), c.corner);
    }
  }
  EXPECT_EQ(testing_support::ReadFileBytes(m_work / "soffice.log").find("--convert-to"), std::string::npos)
      << "every page came from the cache";
  EXPECT_TRUE(m_host.m_errors.empty());
}

TEST_F(CoursewareTest, AResizedViewPaintsAllOfItsNewSize) {
  MakeWindows();
  // First shown small, then grown past its first size both ways.
  m_view.MoveWindow(0, 0, kWidth / 2, kHeight / 3, TRUE);
  ASSERT_TRUE(m_view.OpenCourseware(CachedDocument("deck.pptx", 2, 720, 405 - 100).string()));
  ASSERT_TRUE(WaitOpened());
  CDocumentView* view = View();
  view->UpdateWindow();
  const COLORREF grey = RGB(20, 20, 20);
  for (const CSize size : {CSize(kWidth / 2, kHeight), CSize(kWidth, kHeight / 2), CSize(kWidth, kHeight)}) {
    SCOPED_TRACE(testing::Message() << size.cx << "x" << size.cy);
    m_view.MoveWindow(0, 0, size.cx, size.cy, TRUE);
    m_view.RecalcLayout();
    view->UpdateWindow();
    CRect client;
    view->GetClientRect(&client);
    ASSERT_EQ(client.Size(), size);
    const CRect page = view->PageRect();
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, page.CenterPoint().x, page.CenterPoint().y), grey);
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, page.right - 2, page.bottom - 2), grey);
    // Beside the fitted page, on both sides, the slides' background.
    ASSERT_TRUE(page.top > 0 || page.left > 0);
    const CPoint before = page.top > 0 ? CPoint(size.cx / 2, 0) : CPoint(0, size.cy / 2);
    const CPoint after = page.top > 0 ? CPoint(size.cx / 2, size.cy - 1) : CPoint(size.cx - 1, size.cy / 2);
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, before.x, before.y), CDocumentView::kSlideBack);
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, after.x, after.y), CDocumentView::kSlideBack);
  }
}

// A Word document shows at the page's width, as its own program's page-width view does, and
// each step scrolls one view height: a page of text is read in screens, not shrunk to one.
// The refusal as the teacher reads it, in both languages.
TEST_F(CoursewareTest, PicturesOfTheRefusalBox) {
  for (const auto& [number, language] : {std::pair{330, "en"}, std::pair{129, "zh"}}) {
    LoadSkin(number);
    std::string refusal = CoursewareText("str_msg_not_courseware", "");
    ASSERT_NE(refusal.find("%s"), std::string::npos);
    refusal.replace(refusal.find("%s"), 2, "/home/teacher/Downloads/lesson.desktop");
    const std::string text = CoursewareText("str_msg_openfailed", "") + "\n" + refusal;
    EXPECT_TRUE(testing_support::SaveMessageBoxPicture(
        text, "VelmarWeiKe", MB_OK | MB_ICONERROR, &m_skinLoader,
        testing_support::TestOutputDir("courseware") / ("courseware_refused_" + std::string(language) + ".png")));
  }
}

TEST_F(CoursewareTest, AWordDocumentShowsAtPageWidthAndScrollsOneViewHeightPerStep) {
  MakeWindows();
  // A4 at the view's 960 px width is 1359 px tall: three view heights of 540, the last cut.
  struct Step {
    int page;
    int top;
  };
  const Step kDown[] = {{0, kHeight}, {0, 2 * kHeight}, {1, 0}, {1, kHeight}, {1, 2 * kHeight}};
  for (const char* name : {"notes.docx", "notes.doc", "notes.wps"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(m_view.OpenCourseware(CachedDocument(name, 2, 595, 842).string()));
    ASSERT_TRUE(WaitOpened());
    CDocumentView* view = View();
    EXPECT_EQ(view->GetKind(), DocumentKind::Text);
    const CRect page = view->PageRect();
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.Width(), kWidth);
    EXPECT_EQ(page.Height(), kHeight);
    EXPECT_FALSE(view->PageUp());
    for (const Step& s : kDown) {
      EXPECT_TRUE(view->PageDown());
      EXPECT_EQ(view->GetPage(), s.page);
      EXPECT_EQ(view->GetScrollTop(), s.top);
    }
    EXPECT_FALSE(view->PageDown()) << "the end of the last page stays";
    // The last screen of a page shows only what is left of it, on the pages' background.
    EXPECT_EQ(view->PageRect().Height(), 1359 - 2 * kHeight);
    view->UpdateWindow();
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, kWidth / 2, kHeight - 1), CDocumentView::kPageBack);
    // Back into the first page lands on its last screen.
    m_tip.OnPageItem(CKeJianParaTip::kPrev);
    m_tip.OnPageItem(CKeJianParaTip::kPrev);
    m_tip.OnPageItem(CKeJianParaTip::kPrev);
    EXPECT_EQ(view->GetPage(), 0);
    EXPECT_EQ(view->GetScrollTop(), 2 * kHeight);
  }
}

TEST_F(CoursewareTest, ASheetScrollsByTheViewHeightThenGoesOnToTheNextSheet) {
  MakeWindows();
  // 96 dpi: 300 x 1000 pt is 400 x 1333 px, so the first sheet takes three view heights.
  const fs::path book = CachedDocument("book.xlsx", 2, 300, 1000);
  ASSERT_TRUE(m_view.OpenCourseware(book.string()));
  ASSERT_TRUE(WaitOpened());
  CDocumentView* view = View();
  EXPECT_EQ(view->GetKind(), DocumentKind::Sheet);
  EXPECT_EQ(view->PageRect().Width(), 400);
  struct Step {
    int page;
    int top;
  };
  const Step kDown[] = {{0, kHeight}, {0, 2 * kHeight}, {1, 0}};
  for (const Step& s : kDown) {
    ui::KeyDown(VK_NEXT);
    ui::KeyUp(VK_NEXT);
    view->PageDown();
    EXPECT_EQ(view->GetPage(), s.page);
    EXPECT_EQ(view->GetScrollTop(), s.top);
  }
  // Back up into the first sheet lands on its last view height.
  EXPECT_TRUE(view->PageUp());
  EXPECT_EQ(view->GetPage(), 0);
  EXPECT_EQ(view->GetScrollTop(), 2 * kHeight);
  // A sheet wider than the view is made narrower to fit.
  const fs::path wide = CachedDocument("wide.xls", 1, 1200, 300);
  ASSERT_TRUE(m_view.OpenCourseware(wide.string()));
  ASSERT_TRUE(WaitOpened());
  EXPECT_EQ(View()->PageRect().Width(), kWidth);
}

TEST_F(CoursewareTest, AutoPagingTurnsEachPeriodStopsAtTheEndAndOnlyServesPresentations) {
  MakeWindows();
  const fs::path deck = CachedDocument("talk.pptx", 3, 720, 405);
  ASSERT_TRUE(m_view.OpenCourseware(deck.string()));
  ASSERT_TRUE(WaitOpened());
  EXPECT_TRUE(m_tip.GetIntervalBox().IsWindowVisible());
  EXPECT_EQ(m_tip.GetIntervalBox().GetCurSel(), CKeJianParaTip::kDefaultInterval);
  m_tip.OnPageItem(CKeJianParaTip::kPlayCheck);
  EXPECT_TRUE(m_tip.IsAutoPaging());
  EXPECT_EQ(m_view.GetAutoPagePeriod(), 3000u);
  // The first entry while paging re-arms at 1 s.
  m_tip.GetIntervalBox().SetCurSel(0);
  m_tip.OnIntervalChanged();
  EXPECT_EQ(m_view.GetAutoPagePeriod(), 1000u);
  m_view.OnAutoPageTick();
  EXPECT_EQ(View()->GetPage(), 1);
  m_view.OnAutoPageTick();
  EXPECT_EQ(View()->GetPage(), 2);
  // At the last page automatic paging ends, flag and all.
  m_view.OnAutoPageTick();
  EXPECT_EQ(View()->GetPage(), 2);
  EXPECT_EQ(m_view.GetAutoPagePeriod(), 0u);
  EXPECT_FALSE(m_tip.IsAutoPaging());

  // The real timer turns too.
  View()->PageUp();
  View()->PageUp();
  m_tip.OnPageItem(CKeJianParaTip::kPlayCheck);
  EXPECT_TRUE(ui::WaitFor([this] { return View()->GetPage() == 1; }, 5000));

  // The close button ends paging before it closes; the interval stays for the next deck.
  m_tip.OnCloseItem(CKeJianParaTip::kCloseEx);
  EXPECT_FALSE(m_tip.IsAutoPaging());
  EXPECT_EQ(m_view.GetAutoPagePeriod(), 0u);
  EXPECT_FALSE(m_view.HasDocument());
  EXPECT_EQ(m_tip.GetIntervalBox().GetCurSel(), 0);

  // A document gets no automatic paging: its interval box stays hidden.
  const fs::path notes = CachedDocument("notes.doc", 2, 595, 842);
  ASSERT_TRUE(m_view.OpenCourseware(notes.string()));
  EXPECT_FALSE(m_tip.GetIntervalBox().IsWindowVisible());
  m_view.CloseCourseware();
}

TEST_F(CoursewareTest, FailuresShowTheBoxHandTheFileOnAndLeaveNothingBehind) {
  MakeWindows();
  const fs::path random = m_work / "random.docx";
  WriteText(random, "\x13\x37 not a document at all");
  const fs::path badPdf = m_work / "random.pdf";
  WriteText(badPdf, "\x01\x02\x03 random bytes");
  const fs::path text = m_work / "readme.txt";
  WriteText(text, "hello");
  const fs::path badDeck = m_work / "cut.pptx";
  WriteText(badDeck, std::string("PK\x03\x04", 4) + "cut short");
  const fs::path locked = m_work / "locked.docx";
  WriteText(locked, PasswordDocx());
  // What the desktop would run rather than show: never handed on.
  const fs::path script = m_work / "lesson.sh";
  WriteText(script, "#!/bin/sh\necho started > started.txt\n");
  const fs::path entry = m_work / "lesson.desktop";
  WriteText(entry, "[Desktop Entry]\nType=Application\nName=Lesson\nExec=sh -c true\n");
  const fs::path program = m_work / "lesson";
  fs::copy_file("/bin/true", program);
  struct Case {
    const char* name;
    fs::path path;
    bool syncResult;     // what OpenCourseware returns
    bool handedToShell;  // presentations are not
    bool refused;        // not a courseware document: the box says so
  };
  const Case kCases[] = {
      {"random bytes as .docx are refused before any conversion", random, true, true, false},
      {"a password .docx too: its own program can ask for the password", locked, true, true, false},
      {"random bytes as .pdf", badPdf, false, true, false},
      {"a text no driver shows is no courseware document", text, false, false, true},
      {"a presentation LibreOffice cannot read", badDeck, true, false, false},
      {"a shell script", script, false, false, true},
      {"a desktop entry", entry, false, false, true},
      {"a program", program, false, false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host.m_errors.clear();
    m_host.m_shellOpens.clear();
    EXPECT_EQ(m_view.OpenCourseware(c.path.string()) != FALSE, c.syncResult);
    ASSERT_TRUE(ui::WaitFor([this] { return !m_host.m_errors.empty(); }, 20000));
    if (c.refused) {
      EXPECT_EQ(m_host.m_errors.front(), "Open failed!\nThis file is not a courseware document, so it is not handed to "
                                         "another program: " + c.path.string());
    } else {
      EXPECT_EQ(m_host.m_errors.front(), "Open failed!");
    }
    EXPECT_EQ(m_host.m_shellOpens.size(), c.handedToShell ? 1u : 0u);
    if (c.handedToShell) {
      EXPECT_EQ(m_host.m_shellOpens.front(), c.path.string());
    }
    EXPECT_FALSE(m_view.HasDocument());
    EXPECT_FALSE(m_tip.GetIntervalBox().IsWindowVisible());
  }
  EXPECT_TRUE(platform::office::RunningConversions().empty());
  for (const auto& entry : fs::directory_iterator(m_work / "cache"))
    ADD_FAILURE() << "left in the cache: " << entry.path().filename();
  // Only the presentation reached the program (it failed there); the random bytes did not.
  ASSERT_TRUE(OfficeWasStarted());
  const std::string log = testing_support::ReadFileBytes(m_work / "soffice.log");
  EXPECT_NE(log.find("cut.pptx"), std::string::npos);
  EXPECT_EQ(log.find("random.docx"), std::string::npos);
  EXPECT_EQ(log.find("locked.docx"), std::string::npos);
}

TEST_F(CoursewareTest, ClosingMidConversionEndsItThroughTheTimeOut) {
  MakeWindows();
  // Preparing the profile goes through; the conversion hangs with a helper beside it.
  SetOfficeScript("case \"$*\" in *--version*) echo 'LibreOffice 7.4.7.2'; exit 0;; *terminate_after_init*) exit 0;; esac\n"
                  "sleep 60 & echo $! > '" + (m_work / "helper.pid").string() + "'\nwait\n");
  const fs::path notes = m_work / "notes.docx";
  WriteText(notes, std::string("PK\x03\x04", 4) + "package");
  ASSERT_TRUE(m_view.OpenCourseware(notes.string()));
  EXPECT_EQ(View()->GetState(), CDocumentView::State::Converting);
  EXPECT_EQ(View()->GetMessageText(), "Opening the document…");
  ASSERT_TRUE(ui::WaitFor([this] { return fs::exists(m_work / "helper.pid") && courseware::IsProcessRunning("soffice"); }, 20000));
  DWORD helper = 0;
  ASSERT_TRUE(ui::WaitFor([&] {
    std::ifstream(m_work / "helper.pid") >> helper;
    return helper != 0;
  }));

  const auto closed = std::chrono::steady_clock::now();
  m_view.CloseCourseware();
  EXPECT_EQ(m_view.GetRememberedExe(), "soffice");
  EXPECT_TRUE(courseware::IsProcessRunning("soffice.exe")) << "it runs on until the time-out";
  ASSERT_TRUE(ui::WaitFor([] { return !courseware::IsProcessRunning("soffice"); }, 10000));
  EXPECT_GE(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(1900));
  EXPECT_EQ(m_view.GetRememberedExe(), "");
  EXPECT_TRUE(ui::WaitFor([&] { return !platform::sys::ReadProcess(helper); }, 5000));
  EXPECT_TRUE(m_host.m_errors.empty()) << "a closed document reports nothing";
}

TEST_F(CoursewareTest, OpenButtonsAskForTheirKindInAnyLetterCase) {
  MakeWindows();
  const fs::path deck = CachedDocument("DECK.PPTX", 2, 720, 405);
  std::vector<FileDialogFilter> asked;
  std::optional<std::string> answer = deck.string();
  platform::ui::SetFileDialogAnswer([&](const std::vector<FileDialogFilter>& filters) {
    asked = filters;
    return answer;
  });
  m_view.OnOpenButton(COfficeContainer::kOpenPpt);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].name, "PowerPoint Files (*.ppt;*.pptx)");
  EXPECT_TRUE(MatchesFileDialogFilter(asked[0], "DECK.PPTX"));
  EXPECT_FALSE(MatchesFileDialogFilter(asked[0], "deck.pptx.txt"));
  EXPECT_TRUE(m_view.HasDocument());

  struct Case {
    int item;
    const char* filter;
    std::vector<std::string> patterns;
  };
  const Case kCases[] = {{COfficeContainer::kOpenWord, "Word Files (*.doc; *.docx)", {"*.doc", "*.docx"}},
                         {COfficeContainer::kOpenExcel, "Excel Files (*.xls;*.xlsx)", {"*.xls", "*.xlsx"}},
                         {COfficeContainer::kOpenPdf, "PDF Files (*.pdf)", {"*.pdf"}}};
  answer.reset();  // Cancel keeps what is open
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.filter);
    m_view.OnOpenButton(c.item);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].name, c.filter);
    EXPECT_EQ(asked[0].patterns, c.patterns);
  }
  EXPECT_TRUE(m_view.HasDocument());
  platform::ui::SetFileDialogAnswer({});
  EXPECT_EQ(AnyCasePattern("*.pptx"), "*.[pP][pP][tT][xX]");
  EXPECT_TRUE(ParseFileDialogFilter("").empty());
}

TEST_F(CoursewareTest, ThePaneViewerShowsPagesClosesAndStepsAsideForADrag) {
  MakeWindows();
  m_view.ShowWindow(SW_HIDE);
  CWnd pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400), &m_frame, 1));
  auto office = std::make_unique<CWBOfficeWnd>();
  ASSERT_TRUE(office->CreateViewer(&pane));
  const fs::path deck = CachedDocument("slides.pptx", 3, 720, 405);
  ASSERT_TRUE(office->OpenDocument(deck.string()));
  EXPECT_EQ(office->GetFilePath(), deck.string());
  EXPECT_EQ(office->GetKind(), CWBOfficeWnd::kPresentation);
  ASSERT_TRUE(ui::WaitFor([&] { return office->GetView()->GetState() == CDocumentView::State::Showing; }));
  CRect whole, view;
  office->GetWindowRect(&whole);
  office->GetView()->GetWindowRect(&view);
  EXPECT_EQ(whole.Width(), 640 - 2 * CWBOfficeWnd::kInset);
  // The view begins 53 px below the pane's top, under the tool bar strip.
  EXPECT_EQ(view.top - whole.top + CWBOfficeWnd::kInset, CWBOfficeWnd::kInset + CWBOfficeWnd::kToolBarBottom);
  EXPECT_EQ(view.Width(), 640 - 2 * CWBOfficeWnd::kInset);
  ui::Wheel(ui::ScreenPoint(office->GetView()->m_hWnd, 100, 100), -120);
  EXPECT_TRUE(ui::WaitFor([&] { return office->GetView()->GetPage() == 1; }));

  office->DragEntered(nullptr);
  EXPECT_FALSE(office->GetView()->IsWindowVisible());
  EXPECT_TRUE(office->GetDropWnd()->IsWindowVisible());
  office->DragLeft();
  EXPECT_TRUE(office->GetView()->IsWindowVisible());
  EXPECT_FALSE(office->GetDropWnd()->IsWindowVisible());
  // The same through the toolkit: a file list may enter, but the open document takes no file.
  const std::string uris = "file://" + (m_work / "other.pptx").string() + "\r\n";
  const ui::DropOutcome outcome = ui::DropOnWindow(office->m_hWnd, POINT{100, 120}, {{"text/uri-list", uris}});
  EXPECT_TRUE(outcome.entered);
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.effect, 0u);
  ui::ProcessMessages();
  EXPECT_TRUE(office->GetView()->IsWindowVisible()) << "the document comes back after the drop";
  EXPECT_FALSE(office->GetDropWnd()->IsWindowVisible());
  EXPECT_EQ(office->GetView()->GetPage(), 1);

  // A document the viewer cannot show: the pane shows the failure text.
  const fs::path broken = m_work / "broken.docx";
  WriteText(broken, "random");
  ASSERT_TRUE(office->OpenDocument(broken.string()));
  ASSERT_TRUE(ui::WaitFor([&] { return office->GetView()->GetState() == CDocumentView::State::Failed; }));
  EXPECT_EQ(office->GetView()->GetMessageText(), "Open failed!");

  office->CloseViewer();
  EXPECT_EQ(office->GetView(), nullptr);
  office->DestroyWindow();
  office.reset();
  pane.DestroyWindow();
}

// Pictures to look at, in both languages: the empty view, a slide with the tip paging
// automatically, a document, a sheet and the pane viewer.
class CoursewarePictures : public CoursewareTest, public ::testing::WithParamInterface<std::pair<int, const char*>> {};

TEST_P(CoursewarePictures, OfTheViews) {
  const fs::path out = testing_support::TestOutputDir("courseware");
  const fs::path deck = CachedDocument("lesson.pptx", 3, 720, 405);
  const fs::path notes = CachedDocument("notes.docx", 2, 595, 842);
  const fs::path book = CachedDocument("marks.xlsx", 1, 300, 1200);
  {
    const auto [skin, language] = GetParam();
    LoadSkin(skin);
    MakeWindows();
    m_tip.ShowWindow(SW_SHOW);
    const std::string prefix = std::string("courseware-") + language + "-";
    ASSERT_TRUE(m_view.GetOpenBar().m_hWnd) << "the open buttons come from the skin";
    EXPECT_TRUE(m_view.GetOpenBar().IsWindowVisible());
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / (prefix + "empty.png")));

    ASSERT_TRUE(m_view.OpenCourseware(deck.string()));
    ASSERT_TRUE(WaitOpened());
    EXPECT_FALSE(m_view.GetOpenBar().IsWindowVisible());
    m_tip.OnPageItem(CKeJianParaTip::kPlayCheck);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / (prefix + "slide-autopaging.png")));
    m_tip.OnPageItem(CKeJianParaTip::kPlayNotCheck);

    ASSERT_TRUE(m_view.OpenCourseware(notes.string()));
    ASSERT_TRUE(WaitOpened());
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / (prefix + "document.png")));

    ASSERT_TRUE(m_view.OpenCourseware(book.string()));
    ASSERT_TRUE(WaitOpened());
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / (prefix + "sheet.png")));
    m_view.CloseCourseware();
    EXPECT_TRUE(m_view.GetOpenBar().IsWindowVisible());

    m_view.ShowWindow(SW_HIDE);
    CWnd pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &m_frame, 1));
    auto office = std::make_unique<CWBOfficeWnd>();
    ASSERT_TRUE(office->CreateViewer(&pane));
    ASSERT_TRUE(office->OpenDocument(deck.string()));
    ASSERT_TRUE(ui::WaitFor([&] { return office->GetView()->GetState() == CDocumentView::State::Showing; }));
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(m_frame.m_hWnd, out / (prefix + "pane.png")));
    office->DestroyWindow();
    office.reset();
    pane.DestroyWindow();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, CoursewarePictures,
                         ::testing::Values(std::pair{129, "zh"}, std::pair{330, "en"}),
                         [](const auto& info) { return std::string(info.param.second); });
