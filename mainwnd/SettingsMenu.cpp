#include "mainwnd/SettingsMenu.h"

#include <system_error>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/ProgramLanguage.h"
#include "core/ShellOpen.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/DlgAbout.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "platform/sys/FileSystem.h"
#include "platform/sys/Folders.h"
#include "platform/ui/shell/BrowseForFolder.h"
#include "platform/ui/window/WinStyles.h"
#include "record/DlgAttri.h"
#include "record/RecordController.h"
#include "skin/controls/CPjMenu.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHotKeyTexts[] = {
    "str_hotkey_pause",   "str_hotkey_stop",        "str_hotkey_exitdesktop", "str_hotkey_left",
    "str_hotkey_right",   "str_hotkey_up",          "str_hotkey_down",        "str_hotkey_rorateleft",
    "str_hotkey_rorateright", "str_hotkey_zoomin", "str_hotkey_zoomout",     "str_hotkey_tool",
    "str_hotkey_exit",
};
constexpr int kMenuGap = 4;

constexpr const char* kUpdaterFile = "VelmarUpdate";
constexpr const char* kDiagnosticsFile = "VelmarTool";
constexpr const char* kOpenParameter = "open";
// The system monitors of the common desktops, the one found first is started.
constexpr const char* kSystemMonitors[] = {"gnome-system-monitor", "mate-system-monitor", "plasma-systemmonitor",
                                           "xfce4-taskmanager", "lxtask"};

fs::path& LauncherFolder() {
  static fs::path folder;
  return folder;
}

std::function<void(const std::string&)>& VideoListSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

std::string Text(const std::string& key) {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetSkinText(key) : key;
}

int Box(UINT type, const std::string& key) {
  MainWndHost* host = GetMainWndHost();
  return host ? host->ShowBox(type, Text(key)) : IDCANCEL;
}

std::vector<std::string> History(const char* key) {
  std::vector<HCA_CFG_HISTORY> rows;
  GetSqliteDb().GetConfigHistory(kConfigSection, key, rows);
  std::vector<std::string> values;
  for (const HCA_CFG_HISTORY& row : rows) values.push_back(row.VALUE);
  return values;
}

// A submenu of a history: one line per value (ticked when it is the current value, exactly),
// a separator and "other".
CPjMenu* HistoryMenu(const char* key, UINT firstId, UINT otherId) {
  auto* menu = new CPjMenu();  // owned by the main menu once appended
  menu->CreatePopupMenu();
  const std::string current = GetSqliteDb().GetConfig(key);
  UINT id = firstId;
  for (const std::string& value : History(key)) {
    menu->AppendItem(value == current ? MF_CHECKED : 0, new CPjMenuText(static_cast<int>(id++), value, nullptr));
  }
  menu->AppendSeparator();
  menu->AppendItem(0, new CPjMenuText(static_cast<int>(otherId), Text("str_other"), nullptr));
  return menu;
}

fs::path ProgramFolderForLaunchers() {
  return LauncherFolder().empty() ? platform::sys::ProgramFolder() : LauncherFolder();
}

// Starts a file of the program folder; a file that is not there does nothing.
void Launch(const char* file, const std::string& parameters) {
  const fs::path folder = ProgramFolderForLaunchers();
  std::error_code error;
  if (!fs::exists(folder / file, error)) return;
  (void)ShellOpenIn((folder / file).string(), parameters, folder);
}

void SetSavePath(const std::string& folder) {
  GetSqliteDb().SetConfigValue(kConfigSection, kCfgSavePath, folder, TRUE, FALSE);
  if (VideoListSink()) VideoListSink()((fs::path(folder) / "Video").string());
}

void OnSavePathHistory(UINT id) {
  const std::vector<std::string> values = History(kCfgSavePath);
  const std::size_t index = id - ID_SETTINGS_SAVE_PATH_FIRST;
  if (index < values.size()) SetSavePath(values[index]);
}

void OnNameFormatHistory(UINT id) {
  const std::vector<std::string> values = History(kCfgNameFmt);
  const std::size_t index = id - ID_SETTINGS_NAME_FORMAT_FIRST;
  if (index < values.size()) GetSqliteDb().SetConfigValue(kConfigSection, kCfgNameFmt, values[index], TRUE, FALSE);
}

void OnNameFormatOther() {
  ModalCountScope modal;
  CDlgAttri dialog;
  dialog.DoModal();
}

void OnAbout() {
  ModalCountScope modal;
  CDlgAbout dialog;
  dialog.DoModal();
}

void OnExit() {
  MainWndHost* host = GetMainWndHost();
  CMainFrame* frame = host ? host->GetMainFrame() : nullptr;
  if (!frame || !frame->m_hWnd) return;
  // The exit deletes the recorder's work folder, and with it the segments of a recording
  // that has not been joined yet.
  if (GetRecordController().IsRecordingOrPaused()) {
    Box(MB_OK | MB_ICONWARNING, "str_recordinging");
    return;
  }
  if (Box(MB_YESNO | MB_ICONQUESTION, "str_exit_confirm") == IDYES) PostQuitMessage(0);
}

}  // namespace

std::unique_ptr<CPjMenu> BuildSettingsMenu() {
  auto menu = std::make_unique<CPjMenu>();
  menu->CreatePopupMenu();
  menu->m_highlightColor = kSettingsMenuHighlight;
  menu->AppendSubMenu(0, HistoryMenu(kCfgSavePath, ID_SETTINGS_SAVE_PATH_FIRST, ID_SETTINGS_SAVE_PATH_OTHER),
                      new CPjMenuText(ID_SETTINGS_SAVE_PATH, Text("str_save_path"), nullptr));
  menu->AppendSubMenu(0, HistoryMenu(kCfgNameFmt, ID_SETTINGS_NAME_FORMAT_FIRST, ID_SETTINGS_NAME_FORMAT_OTHER),
                      new CPjMenuText(ID_SETTINGS_NAME_FORMAT, Text("str_name_format"), nullptr));
  auto* hotKeys = new CPjMenu();  // owned by the main menu once appended
  hotKeys->CreatePopupMenu();
  UINT id = ID_SETTINGS_HOTKEY_FIRST;
  for (const char* key : kHotKeyTexts) hotKeys->AppendItem(0, new CPjMenuText(static_cast<int>(id++), Text(key), nullptr));
  menu->AppendSubMenu(0, hotKeys, new CPjMenuText(ID_SETTINGS_HOTKEYS, Text("str_hotkey"), nullptr));
  const std::pair<UINT, const char*> items[] = {{ID_SETTINGS_UPDATE, "str_update"},
                                                {ID_SETTINGS_MANUAL, "str_manaue"},
                                                {ID_SETTINGS_DEVICE_CHECK, "str_devicedect"},
                                                {ID_SETTINGS_ABOUT, "str_aboutus"},
                                                {ID_SETTINGS_EXIT, "str_exit"}};
  for (const auto& [itemId, key] : items) menu->AppendItem(0, new CPjMenuText(static_cast<int>(itemId), Text(key), nullptr));
  return menu;
}

void ShowSettingsMenu(CWnd* owner, CPoint at) {
  UINT chosen = 0;
  {
    std::unique_ptr<CPjMenu> menu = BuildSettingsMenu();
    ModalCountScope modal;
    chosen = static_cast<UINT>(menu->TrackPopupMenu(TPM_RETURNCMD, at.x, at.y - kMenuGap, owner));
  }
  if (chosen) RunSettingsCommand(owner, chosen);
}

BOOL RunSettingsCommand(CWnd* owner, UINT id) {
  if (id >= ID_SETTINGS_SAVE_PATH_FIRST && id <= ID_SETTINGS_SAVE_PATH_LAST) {
    OnSavePathHistory(id);
  } else if (id >= ID_SETTINGS_NAME_FORMAT_FIRST && id <= ID_SETTINGS_NAME_FORMAT_LAST) {
    OnNameFormatHistory(id);
  } else if (id >= ID_SETTINGS_HOTKEY_FIRST && id < ID_SETTINGS_HOTKEY_FIRST + std::size(kHotKeyTexts)) {
    // The hot-key lines only inform.
  } else {
    switch (id) {
      case ID_SETTINGS_SAVE_PATH_OTHER: BrowseSavePath(owner); break;
      case ID_SETTINGS_NAME_FORMAT_OTHER: OnNameFormatOther(); break;
      // The updater takes the version without its leading letter.
      case ID_SETTINGS_UPDATE: Launch(kUpdaterFile, std::string(kProgramVersion).substr(1)); break;
      case ID_SETTINGS_MANUAL:
        Launch(HelpPageOfLanguage(LanguageOfProgramFolder(ProgramFolderForLaunchers())), "");
        break;
      case ID_SETTINGS_DEVICE_CHECK: Launch(kDiagnosticsFile, kOpenParameter); break;
      case ID_SETTINGS_ABOUT: OnAbout(); break;
      case ID_SETTINGS_EXIT: OnExit(); break;
      default: return FALSE;
    }
  }
  return TRUE;
}

void BrowseSavePath(CWnd* owner) {
  std::optional<std::string> folder;
  {
    ModalCountScope modal;
    folder = BrowseForFolder(owner ? owner->m_hWnd : nullptr, "", GetSqliteDb().GetConfig(kCfgSavePath));
  }
  if (!folder || folder->empty()) return;
  // Recordings, snapshots and the recorder's work folder all go below it.
  if (!platform::sys::IsWritableFolder(*folder)) {
    LogInfo("主界面  ：保存路径不可写：%s", folder->c_str());
    Box(MB_OK | MB_ICONWARNING, "str_msg_save_path_unwritable");
    return;
  }
  SetSavePath(*folder);
}

void OpenSystemMonitor() {
  for (const char* monitor : kSystemMonitors) {
    const std::optional<fs::path> found = platform::sys::FindInPath(monitor);
    if (!found) continue;
    (void)ShellOpenIn(found->string(), "", found->parent_path());
    return;
  }
}

void SetLauncherFolder(const fs::path& folder) { LauncherFolder() = folder; }

void SetVideoListFolderSink(std::function<void(const std::string&)> sink) { VideoListSink() = std::move(sink); }
