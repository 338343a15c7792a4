// The check dialog on the offscreen display: the report lands in the box with its line
// breaks, can be selected and copied, the buttons tell what they cannot do, the system menu
// opens the about box; and how the dialog and the about box look in both languages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"
#include "tests/tools/FakeProbes.h"
#include "tools/velmartool/DiagnosticsReport.h"
#include "tools/velmartool/VelmarToolDlg.h"

namespace ui = platform::ui::testing;
using testing_support::ActiveTopLevel;
using testing_support::DuringModal;

namespace {

class VelmarToolDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_windowsBefore = ui::LiveWindowCount();
    m_probes.microphones = {"USB Mic", "Webcam Mic"};
    m_probes.speakers = {"Speakers"};
  }
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), m_windowsBefore);
  }

  // A modeless dialog whose boxes are written down instead of shown.
  std::unique_ptr<CVelmarToolDlg> Open(ToolLanguage language) {
    auto dialog = std::make_unique<CVelmarToolDlg>(m_probes, testing_support::MakeTempDir("tool"), language);
    dialog->SetMessageBox([this](CWnd*, const std::string& text) { m_boxes.push_back(text); });
    EXPECT_TRUE(dialog->Create(IDD_VELMARTOOL_DIALOG));
    ui::ProcessMessages();
    return dialog;
  }

  static void Click(CWnd& dialog, int id) {
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)->GetSafeHwnd()));
  }

  FakeProbes m_probes;
  std::vector<std::string> m_boxes;
  std::size_t m_windowsBefore = 0;
};

TEST_F(VelmarToolDlgTest, TheCheckPutsTheReportInTheBoxWhereItCanBeCopied) {
  auto dialog = Open(ToolLanguage::Chinese);
  Click(*dialog, IDC_CHECK);
  const std::string want = BuildDiagnosticsReport(m_probes, ToolLanguage::Chinese);
  EXPECT_EQ(dialog->GetDlgItemText(IDC_REPORT), want) << "the box keeps \\r\\n as it was given";
  EXPECT_EQ(m_boxes, std::vector<std::string>{"检测完成"});

  CWnd* box = dialog->GetDlgItem(IDC_REPORT);
  box->SetFocus();
  ui::KeyDown('A', false, true);
  ui::KeyUp('A', false, true);
  ui::KeyDown('C', false, true);
  ui::KeyUp('C', false, true);
  ui::ProcessMessages();
  ASSERT_TRUE(OpenClipboard(dialog->GetSafeHwnd()));
  const std::optional<std::string> copied = GetClipboardData(CF_UNICODETEXT);
  CloseClipboard();
  ASSERT_TRUE(copied);
  EXPECT_EQ(*copied, want);

  // A second press builds the report again from fresh answers.
  m_probes.mainCamera = true;
  Click(*dialog, IDC_CHECK);
  EXPECT_NE(dialog->GetDlgItemText(IDC_REPORT).find("主摄\t\t 已检测到\r\n"), std::string::npos);
  dialog->DestroyWindow();
}

TEST_F(VelmarToolDlgTest, TheAeroButtonsRefuseEverySystemHere) {
  auto dialog = Open(ToolLanguage::Chinese);
  Click(*dialog, IDC_AERO_OFF);
  Click(*dialog, IDC_AERO_ON);
  EXPECT_EQ(m_boxes, (std::vector<std::string>{"非win7系统，不能执行此操作！", "非win7系统，不能执行此操作！"}));
  dialog->DestroyWindow();
}

TEST_F(VelmarToolDlgTest, TheSystemMenuOpensTheAboutBox) {
  auto dialog = Open(ToolLanguage::Chinese);
  const HMENU menu = GetSystemMenu(dialog->GetSafeHwnd(), FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), IDM_ABOUTBOX);
  char text[64] = {};
  GetMenuString(menu, IDM_ABOUTBOX, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "关于 VelmarTool(&A)...");

  std::string aboutTitle;
  DuringModal driver({[&] {
    CWnd* about = CWnd::FromHandle(ActiveTopLevel());
    ASSERT_NE(about, nullptr);
    aboutTitle = about->GetWindowText();
    if (CWnd* okButton = about->GetDlgItem(IDOK)) okButton->SendMessage(BM_CLICK);
  }});
  dialog->SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_EQ(aboutTitle, "关于 VelmarTool");
  dialog->DestroyWindow();
}

TEST_F(VelmarToolDlgTest, LooksRightInBothLanguages) {
  const std::filesystem::path out = testing_support::TestOutputDir("tools");
  for (ToolLanguage language : {ToolLanguage::Chinese, ToolLanguage::English}) {
    const std::string suffix = language == ToolLanguage::Chinese ? "zh" : "en";
    SCOPED_TRACE(suffix);
    auto dialog = Open(language);
    Click(*dialog, IDC_CHECK);
    ui::ProcessMessages();
    EXPECT_TRUE(ui::SaveWindow(dialog->GetSafeHwnd(), out / ("velmartool-report-" + suffix + ".png")));

    CAboutDlg about(language, dialog.get());
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, dialog.get()));
    about.ShowWindow(SW_SHOW);
    ui::ProcessMessages();
    // The icon label shows the tool's icon at the icon size.
    HWND icon = nullptr;
    for (HWND child = ::GetWindow(about.GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if ((::GetWindowLongPtr(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) icon = child;
    }
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(::SendMessage(icon, STM_GETICON, 0, 0), 0);
    CRect iconRect;
    ::GetClientRect(icon, &iconRect);
    EXPECT_EQ(iconRect.Width(), GetSystemMetrics(SM_CXICON));
    EXPECT_TRUE(ui::SaveWindow(about.GetSafeHwnd(), out / ("velmartool-about-" + suffix + ".png")));
    about.DestroyWindow();
    dialog->DestroyWindow();
  }
}

}  // namespace
