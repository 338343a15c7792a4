// The LibreOffice and Poppler stand-ins: content sniffing, the converter's command line and its
// ending of a program that hangs, the component check and the PDF pages.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/office/DocumentSniffer.h"
#include "platform/office/OfficeConverter.h"
#include "platform/office/OfficeInstall.h"
#include "platform/office/PdfDocument.h"
#include "platform/sys/ChildProcess.h"
#include "platform/sys/Processes.h"
#include "tests/platform/SysTestUtil.h"
#include "tests/platform/office/MiniPdf.h"

namespace fs = std::filesystem;
using namespace platform::office;
using testing_support::MakeTempDir;

namespace {

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void WriteScript(const fs::path& path, const std::string& body) {
  WriteFile(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace

TEST(DocumentSniffer, OnlyContentThatFitsTheExtensionGoesOn) {
  const std::string zip("PK\x03\x04rest", 8);
  const std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest", 12);
  struct Case {
    const char* name;
    const char* extension;
    std::string bytes;
    ContentFit want;
  };
  const Case kCases[] = {
      {"package as .pptx", ".pptx", zip, ContentFit::Fits},
      {"package as upper-case .DOCX", ".DOCX", zip, ContentFit::Fits},
      {"compound file as .pptx", ".pptx", ole, ContentFit::Refused},
      {"random bytes as .docx", ".docx", "\x13\x37random garbage", ContentFit::Refused},
      {"compound file as .doc", ".doc", ole, ContentFit::Fits},
      {"RTF as .doc", ".doc", "{\\rtf1 hello}", ContentFit::Fits},
      {"HTML as .xls", ".xls", "\xEF\xBB\xBF  <!DOCTYPE HTML><table>", ContentFit::Fits},
      {"XML as .xls", ".xls", "<?xml version=\"1.0\"?><Workbook/>", ContentFit::Fits},
      {"plain text as .ppt", ".ppt", "just some words", ContentFit::Refused},
      {"package as .doc", ".doc", zip, ContentFit::Refused},
      {"package as .wps", ".wps", zip, ContentFit::Fits},
      {"compound file as .et", ".et", ole, ContentFit::Fits},
      {"text as .dps", ".dps", "slides?", ContentFit::Refused},
      {"PDF", ".pdf", "%PDF-1.7\n", ContentFit::Fits},
      {"random bytes as .pdf", ".pdf", "\x01\x02\x03", ContentFit::Refused},
      {"another extension", ".csv", "a,b\n", ContentFit::Refused},
      {"empty file", ".docx", "", ContentFit::Unreadable},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SniffBytes(c.extension, c.bytes), c.want);
  }
  EXPECT_EQ(SniffContent(MakeTempDir("sniff") / "missing.docx"), ContentFit::Unreadable);
}

TEST(OfficeConverter, CommandLineIsAnArgumentVectorWithThePrivateProfile) {
  ConvertRequest request;
  request.source = "/data/My Deck 课件.pptx";
  request.install = {"/usr/bin/soffice", "/usr/lib/libreoffice/program"};
  request.profile = "/data/teacher/.VMWK/office profile";
  const auto argv = ConvertArguments(request, "/tmp/out", "");
  const std::vector<std::string> want = {"/usr/bin/soffice", "--headless", "--norestore", "--nolockcheck",
                                         "-env:UserInstallation=file:///data/teacher/.VMWK/office%20profile",
                                         "--convert-to", "pdf", "--outdir", "/tmp/out", "/data/My Deck 课件.pptx"};
  EXPECT_EQ(argv, want);

  request.source = "/data/Book.XLSX";
  const auto sheet = ConvertArguments(request, "/tmp/out", "");
  ASSERT_GE(sheet.size(), 7u);
  EXPECT_EQ(sheet[6], "pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\",\"value\":\"true\"}}");

  request.source = "/data/old.wps";
  EXPECT_EQ(RetryFilterFor(request.source), "MS Word 97");
  const auto retry = ConvertArguments(request, "/tmp/out", RetryFilterFor(request.source));
  EXPECT_EQ(retry[5], "--infilter=MS Word 97");
  EXPECT_EQ(RetryFilterFor("/data/x.ET"), "MS Excel 97");
  EXPECT_EQ(RetryFilterFor("/data/x.dps"), "MS PowerPoint 97");
  EXPECT_EQ(RetryFilterFor("/data/x.docx"), "");
}

// A stand-in soffice that starts a helper and hangs: the time limit ends the whole group, the
// temporary folder goes, nothing enters the destination, and a program named soffice that
// this test started itself runs on.
TEST(OfficeConverter, AHangingConversionEndsItsGroupAndLeavesNothing) {
  const fs::path bin = MakeTempDir("hang-bin");
  const fs::path work = MakeTempDir("hang-work");
  const fs::path helperPid = work / "helper.pid";
  WriteScript(bin / "soffice", "sleep 60 & echo $! > '" + helperPid.string() + "'\nwait\n");
  platform::sys::StartOptions own;
  own.ownProcessGroup = true;
  auto bystander = platform::sys::ChildProcess::Start({(bin / "soffice").string()}, own);
  ASSERT_TRUE(bystander);
  const DWORD bystanderPid = bystander->Pid();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fs::remove(helperPid);

  const fs::path source = work / "deck.pptx";
  WriteFile(source, std::string("PK\x03\x04", 4) + "not really a package");
  const fs::path cache = work / "cache";
  fs::create_directories(cache);
  ConvertRequest request;
  request.source = source;
  request.destination = cache / "KEY.pdf";
  request.install = OfficeInstallAt(bin / "soffice");
  request.profile = work / "profile";
  request.limitMs = 800;
  const auto result = ConvertToPdf(request);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, kConvertTimedOut);
  DWORD helper = 0;
  std::ifstream(helperPid) >> helper;
  ASSERT_NE(helper, 0u);
  EXPECT_TRUE(testing_support::WaitUntilGone(helper, std::chrono::seconds(5)));
  EXPECT_TRUE(FilesIn(cache).empty());
  EXPECT_TRUE(RunningConversions().empty());
  EXPECT_EQ(bystander->Wait(0), static_cast<DWORD>(WAIT_TIMEOUT)) << "our own soffice " << bystanderPid;
  bystander->EndGroup(100);

  // Refused content never reaches the program.
  WriteFile(source, "\x13\x37 random bytes");
  const auto refused = ConvertToPdf(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, kConvertRefused);

  // A program that ends well but makes no PDF is a failure, not a success.
  WriteScript(bin / "soffice", "exit 0\n");
  WriteFile(source, std::string("PK\x03\x04", 4) + "package");
  const auto empty = ConvertToPdf(request);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().code, kConvertFailed);
  EXPECT_TRUE(FilesIn(cache).empty());
}

TEST(OfficeConverter, CancellingEndsTheConversionAtOnce) {
  const fs::path bin = MakeTempDir("cancel-bin");
  const fs::path work = MakeTempDir("cancel-work");
  WriteScript(bin / "soffice", "trap '' TERM\nwhile :; do sleep 0.05; done\n");
  const fs::path source = work / "notes.docx";
  WriteFile(source, std::string("PK\x03\x04", 4) + "package");
  ConvertRequest request;
  request.source = source;
  request.destination = work / "out.pdf";
  request.install = OfficeInstallAt(bin / "soffice");
  request.profile = work / "profile";
  std::stop_source stop;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.request_stop();
  });
  const auto started = std::chrono::steady_clock::now();
  const auto result = ConvertToPdf(request, stop.get_token());
  canceller.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, kConvertCancelled);
  // SIGTERM is ignored: SIGKILL follows after the grace time.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_TRUE(RunningConversions().empty());
  for (const auto& name : FilesIn(work)) EXPECT_EQ(name.rfind(".convert-", 0), std::string::npos) << name;
}

TEST(OfficeInstall, ComponentsCountByTheirLibraries) {
  const fs::path program = MakeTempDir("office-install");
  WriteScript(program / "soffice", "echo 'LibreOffice 7.4.7.2 40(Build:2)'\n");
  WriteFile(program / "libswlo.so", "");
  const OfficeInstall install = OfficeInstallAt(program / "soffice");
  EXPECT_TRUE(HasComponent(install, OfficeComponent::Writer));
  EXPECT_FALSE(HasComponent(install, OfficeComponent::Calc));
  EXPECT_FALSE(HasComponent(install, OfficeComponent::Impress));
  EXPECT_EQ(OfficeVersion(install), "7.4.7.2");
  EXPECT_FALSE(HasComponent(OfficeInstall{}, OfficeComponent::Writer));

  struct Case {
    const char* line;
    const char* want;
  };
  const Case kCases[] = {{"LibreOffice 7.4.7.2 40(Build:2)", "7.4.7.2"},
                         {"LibreOffice 24.2.1.2 420(Build:2)\n", "24.2.1.2"},
                         {"garbage", ""},
                         {"", ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ParseOfficeVersionLine(c.line), c.want);
  }
}

TEST(PdfDocument, PagesRenderAtTheAskedSizeAndBadFilesAreRefused) {
  const fs::path folder = MakeTempDir("pdf");
  testing_support::WriteMiniPdf(folder / "three.pdf", 3, 400, 300);
  auto document = PdfDocument::Open(folder / "three.pdf");
  ASSERT_TRUE(document) << document.error().text;
  EXPECT_EQ(document->PageCount(), 3);
  EXPECT_DOUBLE_EQ(document->PageSize(1).width, 400);
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(document->RenderPage(1, 80, 60, pixels));
  ASSERT_EQ(pixels.size(), 80u * 60u);
  // Page 1 is filled with grey 40: every pixel is that grey, opaque.
  EXPECT_EQ(pixels[0], 0xFF282828u);
  EXPECT_EQ(pixels[80 * 60 - 1], 0xFF282828u);
  ASSERT_TRUE(document->RenderBand(2, 80, 60, 50, 10, pixels));
  EXPECT_EQ(pixels.size(), 80u * 10u);
  EXPECT_EQ(pixels[0], 0xFF3C3C3Cu);
  EXPECT_FALSE(document->RenderPage(3, 80, 60, pixels));
  EXPECT_FALSE(document->RenderPage(0, 0, 60, pixels));

  WriteFile(folder / "random.pdf", "\x01\x02 random bytes named .pdf");
  WriteFile(folder / "cut.pdf", testing_support::MiniPdf(2, 100, 100).substr(0, 40));
  for (const char* name : {"random.pdf", "cut.pdf", "missing.pdf"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(PdfDocument::Open(folder / name));
  }
}
