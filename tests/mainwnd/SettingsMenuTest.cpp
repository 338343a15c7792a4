// The settings menu and the about box: the histories with the current value ticked, the
// choices, the launchers of the program folder (a stub updater writes what it was given), the
// exit question, and the about box's texts, ellipsis and link. Pictures of both in both
// languages.
#include "mainwnd/SettingsMenu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/DlgAbout.h"
#include "mainwnd/MainFrame.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/shell/BrowseForFolder.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/controls/CPjMenu.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/mainwnd/StandInHost.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::DuringModal;
using testing_support::TestOutputDir;

namespace {

class SettingsMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    ASSERT_TRUE(GetSqliteDb().Open());
    // Stored before Open, so the value is already in place while the frame is being built.
    GetSqliteDb().SetConfig(kCfgQingxiIndex, "3");
    Open(129);
    // The name depends only on the test seed, so tests of one run share it and a later run may get
    // it again. Emptying the folder first keeps an old updater-args file from satisfying the
    // launcher test's wait.
    m_folder = fs::path(testing::TempDir()) / ("settings-menu-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    SetLauncherFolder(m_folder);
    // The sink captures this fixture, so it must be taken out before the fixture goes.
    SetVideoListFolderSink([this](const std::string& folder) { m_listFolders.push_back(folder); });
  }

  void Open(int document) {
    Close();
    m_loader.emplace();
    ASSERT_TRUE(m_loader->LoadFromResource(AfxGetInstanceHandle(), document));
    m_host.m_loader = &*m_loader;
    m_frame.emplace(&*m_loader, "main");
    ASSERT_TRUE(m_frame->LoadFrame(IDR_MAINFRAME));
    // The host receives plain pointers into m_frame. They are good only for this frame, which is
    // why Close sets them to null.
    m_host.Attach(&m_frame->GetCenterPane().m_centerWnd, &m_frame->GetBottomWnd().m_videoParaTip, &*m_frame);
    m_frame->MoveWindow(0, 0, 1280, 800);
    m_frame->ShowWindow(SW_SHOW);
    ui::ProcessMessages();
  }

  // Also works when no frame exists, as on the first Open. The window is destroyed before its C++
  // object, and the messages left over are processed so that TearDown can count zero live windows.
  void Close() {
    if (m_frame && m_frame->m_hWnd) m_frame->DestroyWindow();
    m_frame.reset();
    m_host.Attach(nullptr, nullptr, nullptr);
    ui::ProcessMessages();
  }

  void TearDown() override {
    SetLauncherFolder({});
    SetVideoListFolderSink(nullptr);
    Close();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CWnd& Owner() { return m_frame->GetBottomWnd(); }

  testing_support::StandInHost m_host;
  std::optional<ZBSkinLoader> m_loader;
  std::optional<CMainFrame> m_frame;
  fs::path m_folder;
  std::vector<std::string> m_listFolders;
};

// Reads an item's text from the CPjMenuItem behind its data value, so only MIIM_DATA is requested.
// A position that does not exist, or data that gives no CPjMenuItem, yields an empty string.
std::string MenuText(HMENU menu, int position) {
  MENUITEMINFO info;
  info.fMask = MIIM_DATA;
  if (!GetMenuItemInfo(menu, static_cast<UINT>(position), TRUE, &info)) return {};
  const CPjMenuItem* item = CPjMenuItem::FromData(info.dwItemData);
  return item ? item->m_text : std::string();
}

TEST_F(SettingsMenuTest, TheSaveFolderHistoryTicksTheCurrentValueExactly) {
  const std::string base = (m_folder / "Lessons").string();
  std::vector<HCA_CFG_HISTORY> before;
  GetSqliteDb().GetConfigHistory(kConfigSection, kCfgSavePath, before);
  const std::vector<std::string> added = {base + "A", base + "B", base + "C"};
  for (const std::string& value : added) GetSqliteDb().AddConfigHistory(kConfigSection, kCfgSavePath, value, FALSE);
  // The database may already hold save folders, so every position below is counted from the end of
  // those. With two earlier entries, the three added ones stand at positions 2, 3 and 4.
  const int first = static_cast<int>(before.size());

  struct Case {
    const char* name;
    std::string current;
    int checked;  // index into `added`; -1: none
  };
  // The second value differs from a history entry only in the case of its last letter, so a
  // comparison that ignores case would tick B and fail here.
  const Case kCases[] = {{"exact", base + "B", 1}, {"other case", base + "b", -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GetSqliteDb().SetConfigValue(kConfigSection, kCfgSavePath, c.current);
    std::unique_ptr<CPjMenu> menu = BuildSettingsMenu();
    HMENU paths = GetSubMenu(menu->m_hMenu, 0);
    // The earlier entries, the three added ones, a separator and the "other" command: with no
    // earlier entries that makes 5. The count is the same for the value ending in "b", so a
    // current value missing from the history gets no line of its own.
    ASSERT_EQ(GetMenuItemCount(paths), first + 5);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(added[i]);
      const UINT id = GetMenuItemID(paths, first + i);
      EXPECT_EQ(id, ID_SETTINGS_SAVE_PATH_FIRST + first + i);
      EXPECT_EQ(MenuText(paths, first + i), added[i]);
      // With checked at -1 no index matches, so all three entries must be without a tick.
      EXPECT_EQ((GetMenuState(paths, id, MF_BYCOMMAND) & MF_CHECKED) != 0, i == c.checked);
    }
    EXPECT_NE(GetMenuState(paths, first + 3, MF_BYPOSITION) & MF_SEPARATOR, 0u);
    EXPECT_EQ(GetMenuItemID(paths, first + 4), ID_SETTINGS_SAVE_PATH_OTHER);
  }

  std::unique_ptr<CPjMenu> menu = BuildSettingsMenu();
  EXPECT_EQ(menu->m_highlightColor, kSettingsMenuHighlight);
  // Three entries at positions 0 to 2 come before the five commands at 3 to 7.
  ASSERT_EQ(menu->GetMenuItemCount(), 8);
  const std::vector<UINT> mainIds = {ID_SETTINGS_UPDATE, ID_SETTINGS_MANUAL, ID_SETTINGS_DEVICE_CHECK,
                                     ID_SETTINGS_ABOUT, ID_SETTINGS_EXIT};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(menu->GetMenuItemID(3 + i), mainIds[i]);
  EXPECT_EQ(MenuText(menu->m_hMenu, 0), m_loader->GetString("str_save_path"));

  HMENU hotKeys = GetSubMenu(menu->m_hMenu, 2);
  ASSERT_EQ(GetMenuItemCount(hotKeys), 13);
  EXPECT_EQ(GetMenuItemID(hotKeys, 0), 23001u);
  EXPECT_EQ(GetMenuItemID(hotKeys, 12), 23013u);
  EXPECT_EQ(MenuText(hotKeys, 12), m_loader->GetString("str_hotkey_exit"));

  // Choosing an entry makes it the save folder and the list shows its videos at once.
  ASSERT_TRUE(RunSettingsCommand(&Owner(), ID_SETTINGS_SAVE_PATH_FIRST + first));
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgSavePath), base + "A");
  // The sink receives the Video folder below the chosen path, not the path itself.
  EXPECT_EQ(m_listFolders, std::vector<std::string>{base + "A/Video"});
  // Past the history's end nothing changes.
  ASSERT_TRUE(RunSettingsCommand(&Owner(), ID_SETTINGS_SAVE_PATH_FIRST + first + 90));
  // The history ends at index first + 2, so index first + 90 names no entry. The command still
  // returns true, because the id counts as handled even though it changes nothing.
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgSavePath), base + "A");
  EXPECT_EQ(m_listFolders.size(), 1u);
  // The hot-key lines only inform.
  EXPECT_TRUE(RunSettingsCommand(&Owner(), 23005));
  // False is the answer for an id that is not a settings command, which sets it apart from the
  // hot-key ids that are accepted without effect.
  EXPECT_FALSE(RunSettingsCommand(&Owner(), 26000));
}

TEST_F(SettingsMenuTest, TheFolderChooserTakesOnlyAFolderThatCanBeWritten) {
  const fs::path good = m_folder / "good";
  // A folder of the process file system takes no files, whoever asks (also the superuser).
  const fs::path locked = "/proc";
  fs::create_directories(good);
  GetSqliteDb().SetConfigValue(kConfigSection, kCfgSavePath, good.string());
  struct Case {
    const char* name;
    std::optional<std::string> chosen;
    std::string wantPath;
    size_t wantBoxes;
  };
  // The order matters: the first two cases must leave the good folder in place, and only the last
  // one moves the setting.
  const Case kCases[] = {
      {"cancelled", std::nullopt, good.string(), 0},
      {"cannot be written", locked.string(), good.string(), 1},
      {"chosen", (m_folder / "new").string(), (m_folder / "new").string(), 0},
  };
  fs::create_directories(m_folder / "new");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_host.m_boxes.clear();
    // Starts at -1 so that a chooser that was never called cannot be mistaken for one called with
    // a modal count of 0.
    int counted = -1;
    // Replaces the real folder dialog and must be offered the current save folder as its start. It
    // captures locals of this loop pass, so the next pass installs a new one and the end of the
    // test removes the last.
    platform::ui::SetFolderChooser([&](HWND, const std::string& start) {
      counted = m_host.m_modalCount;
      EXPECT_EQ(start, GetSqliteDb().GetConfig(kCfgSavePath));
      return c.chosen;
    });
    RunSettingsCommand(&Owner(), ID_SETTINGS_SAVE_PATH_OTHER);
    EXPECT_EQ(counted, 1) << "the chooser counts as a modal window";
    EXPECT_EQ(GetSqliteDb().GetConfig(kCfgSavePath), c.wantPath);
    ASSERT_EQ(m_host.m_boxes.size(), c.wantBoxes);
    if (c.wantBoxes) {
      EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString("str_msg_save_path_unwritable"));
    }
  }
  platform::ui::SetFolderChooser(nullptr);
}

TEST_F(SettingsMenuTest, LaunchersStartTheProgramFolderFilesAndSkipMissingOnes) {
  const fs::path out = m_folder / "updater-args";
  {
    // The inner block closes the file before the launch, so the script is completely written and
    // no longer open for writing when it is executed.
    std::ofstream stub(m_folder / "VelmarUpdate");
    // The shell's printf repeats its format for each argument, so every argument ends with a bar:
    // two arguments a and b would give "a|b|".
    stub << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << out.string() << "'\n";
  }
  fs::permissions(m_folder / "VelmarUpdate", fs::perms::owner_all);
  ASSERT_TRUE(RunSettingsCommand(&Owner(), ID_SETTINGS_UPDATE));
  std::string args;
  // The updater runs as a separate process, so the file is polled until it has content.
  ASSERT_TRUE(ui::WaitFor([&] {
    std::ifstream in(out);
    std::getline(in, args);
    return !args.empty();
  }));
  EXPECT_EQ(args, "3.2.6.006|") << "one argument, the version without its letter";

  // Neither the diagnostics tool nor the manual is there: nothing starts and nothing shows.
  ASSERT_TRUE(RunSettingsCommand(&Owner(), ID_SETTINGS_DEVICE_CHECK));
  ASSERT_TRUE(RunSettingsCommand(&Owner(), ID_SETTINGS_MANUAL));
  EXPECT_TRUE(m_host.m_boxes.empty());
}

TEST_F(SettingsMenuTest, ExitAsksOnceAndNoLeavesEverything) {
  m_host.m_answer = IDNO;
  ASSERT_TRUE(RunSettingsCommand(&Owner(), ID_SETTINGS_EXIT));
  ASSERT_EQ(m_host.m_boxes.size(), 1u);
  EXPECT_EQ(m_host.m_boxes[0].text, m_loader->GetString("str_exit_confirm"));
  EXPECT_EQ(m_host.m_boxes[0].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
  // An exit that was posted rather than carried out at once would take effect here, before the
  // window is checked.
  ui::ProcessMessages();
  EXPECT_TRUE(m_frame->m_hWnd && m_frame->IsWindowVisible());
}

TEST_F(SettingsMenuTest, PicturesOfTheMenuAndTheAboutBoxInBothLanguages) {
  for (auto [document, language] : {std::pair{129, "zh"}, std::pair{330, "en"}}) {
    SCOPED_TRACE(language);
    Open(document);
    std::unique_ptr<CPjMenu> menu = BuildSettingsMenu();
    bool saved = false;
    // Registered beforehand because TrackPopupMenu blocks until the menu closes. The first Down
    // selects position 0, so seven of them reach position 6, the about line; EndMenu then lets the
    // blocked call return.
    ui::WhenMenuOpens([&](HMENU) {
      // Down to the about line, so that the highlight shows.
      for (int i = 0; i < 7; ++i) ui::KeyDown(VK_DOWN);
      ui::ProcessMessages();
      saved = ui::SaveOpenMenu(TestOutputDir("mainwnd") / ("settings_menu_" + std::string(language) + ".png"));
      EndMenu();
    });
    CRect bar;
    Owner().GetWindowRect(&bar);
    menu->TrackPopupMenu(TPM_RETURNCMD, bar.left + 10, bar.top - 4, &Owner());
    EXPECT_TRUE(saved);

    CDlgAbout about;
    std::vector<std::string> opened;
    // Records the address in place of opening it.
    about.m_openAddress = [&](const std::string& address) { opened.push_back(address); };
    bool stayedOpen = false;
    // Starts at 0, so the -1 expected later can only come from the frame's answer.
    LRESULT duringDialog = 0;
    // The steps run while DoModal blocks. Closing is left to the second step, which first checks
    // that the link clicks did not end the dialog.
    DuringModal during({[&] {
                          EXPECT_TRUE(ui::SaveWindow(about.m_hWnd, TestOutputDir("mainwnd") /
                                                                          ("about_" + std::string(language) + ".png")));
                          // The web label and the link stand on one line: their ink's rows match.
                          const auto inkRows = [&](int left, int right, auto isInk) {
                            // Holds the first and last row with ink between y 130 and 184, or -1
                            // for both if there is none. One matching pixel settles a row, hence
                            // the break.
                            std::pair<int, int> rows{-1, -1};
                            for (int y = 130; y < 185; ++y) {
                              for (int x = left; x < right; ++x) {
                                if (!isInk(ui::SurfacePixel(about.m_hWnd, x, y))) continue;
                                if (rows.first < 0) rows.first = y;
                                rows.second = y;
                                break;
                              }
                            }
                            return rows;
                          };
                          // CLR_INVALID has all its colour bits set and would pass as white, so it
                          // is excluded before the brightness test.
                          const auto label = inkRows(20, 58, [](COLORREF p) {
                            return p != CLR_INVALID && GetRValue(p) > 200 && GetGValue(p) > 200 && GetBValue(p) > 200;
                          });
                          const auto address = inkRows(62, 240, [](COLORREF p) {
                            return p != CLR_INVALID && GetBValue(p) > 150 && GetRValue(p) < 90;
                          });
                          // Without these two checks, two missing texts would both give -1 and
                          // pass as being on one line.
                          ASSERT_GE(label.first, 0);
                          ASSERT_GE(address.first, 0);
                          // The link's underline lies below its letters, so the tops are compared;
                          // Chinese and Latin letters start within a few rows of one line's top.
                          EXPECT_NEAR(label.first, address.first, 3) << "label and link on one line";
                          // Key commands wait while the box is up.
                          duringDialog = m_frame->SendMessage(WM_KEY_COMMAND, 1, 3);
                          NMHDR link{about.m_hWnd, 0, 7};
                          about.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
                          about.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&link));
                        },
                        [&] {
                          stayedOpen = about.m_hWnd && about.IsWindowVisible();
                          about.EndDialog(IDCANCEL);
                        }});
    {
      ModalCountScope modal;  // as the menu's about command runs it
      about.DoModal();
    }
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(duringDialog, -1);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://www.velmar-weike.cn/", "https://www.velmar-weike.cn/"}));
    EXPECT_EQ(about.m_welcome, m_loader->GetString("str_about_welcome") + "V3.2.6.006");
    EXPECT_EQ(about.m_webLabel, m_loader->GetString("str_about_net"));
  }
}

TEST_F(SettingsMenuTest, ALongAboutLineEndsWithAnEllipsisAtX800) {
  CDlgAbout about;
  // Far wider than the line, so the text has to be cut. The bitmap is 1000 wide to leave room for
  // any ink past x 800 to show.
  about.m_notice = std::string(300, 'W');
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 1000, 260);
  CGdiObject* old = dc.SelectObject(&bitmap);
  const CRect all(0, 0, 1000, 260);
  ASSERT_TRUE(about.DrawBackground(&dc, &all));
  // The bitmap is destroyed before the DC, and GDI does not delete a bitmap that is still
  // selected.
  dc.SelectObject(old);
  // One sampled pixel stands for the background, and any pixel of another colour counts as ink.
  const COLORREF back = ui::BitmapPixel(bitmap, 500, 140);
  auto inked = [&](int fromX, int toX) {
    for (int x = fromX; x < toX; ++x) {
      for (int y = CDlgAbout::kNoticeRect.top; y < CDlgAbout::kNoticeRect.bottom; ++y) {
        if (ui::BitmapPixel(bitmap, x, y) != back) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inked(770, 800)) << "the dots end the line";
  EXPECT_FALSE(inked(800, 990)) << "nothing past x 800";
  // The dots stand apart: the last columns before 800 are not all one run of letters.
  int gaps = 0;
  for (int x = 770; x < 800; ++x) {
    bool column = false;
    for (int y = CDlgAbout::kNoticeRect.top; y < CDlgAbout::kNoticeRect.bottom; ++y) {
      column = column || ui::BitmapPixel(bitmap, x, y) != back;
    }
    // Counts the columns from 770 to 799 without any ink. Three separate dots have at least two
    // such columns between them.
    gaps += column ? 0 : 1;
  }
  EXPECT_GE(gaps, 2);
}

}  // namespace
