// The settings menu of the bottom bar's settings button: the save folder and the file-name
// prefix with their histories (the current value ticked), the hot keys as information, the
// updater, the manual, the diagnostics tool, the about box and the exit. Built anew on every
// click; the outside programs it starts are the program folder's own, by argument list.
//
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/window/Wnd.h"

class CPjMenu;

inline constexpr UINT ID_SETTINGS_SAVE_PATH = 21000;
inline constexpr UINT ID_SETTINGS_SAVE_PATH_FIRST = 21001;
inline constexpr UINT ID_SETTINGS_SAVE_PATH_LAST = 21998;
inline constexpr UINT ID_SETTINGS_SAVE_PATH_OTHER = 21999;
inline constexpr UINT ID_SETTINGS_NAME_FORMAT = 22000;
inline constexpr UINT ID_SETTINGS_NAME_FORMAT_FIRST = 22001;
inline constexpr UINT ID_SETTINGS_NAME_FORMAT_LAST = 22998;
inline constexpr UINT ID_SETTINGS_NAME_FORMAT_OTHER = 22999;
inline constexpr UINT ID_SETTINGS_HOTKEYS = 23000;
// The thirteen hot-key lines: 23001..23013. Choosing one changes nothing.
inline constexpr UINT ID_SETTINGS_HOTKEY_FIRST = 23001;
inline constexpr UINT ID_SETTINGS_UPDATE = 24000;
inline constexpr UINT ID_SETTINGS_ABOUT = 25000;
inline constexpr UINT ID_SETTINGS_EXIT = 27000;
inline constexpr UINT ID_SETTINGS_MANUAL = 28000;
inline constexpr UINT ID_SETTINGS_DEVICE_CHECK = 31000;

inline constexpr COLORREF kSettingsMenuHighlight = 0x009906;

// The menu as it stands now (tests look at it; ShowSettingsMenu tracks it).
std::unique_ptr<CPjMenu> BuildSettingsMenu();

// Shows the menu at (at.x, at.y - 4) in the default alignment (`at`: the settings button's top
// left on the screen; a menu that does not fit below goes above it), with `owner` as its
// owner, and runs the command chosen.
void ShowSettingsMenu(CWnd* owner, CPoint at);
// Runs one of the menu's commands; FALSE when the id is none of its.
BOOL RunSettingsCommand(CWnd* owner, UINT id);

// The folder chooser for the save folder (also the warning ticker's way to a new folder): a
// chosen folder that can be written becomes SAVE_PATH and the video list shows its "Video"
// folder; one that cannot is refused with a message and SAVE_PATH stays.
void BrowseSavePath(CWnd* owner);

// The processor load's click: the desktop's system monitor, the first one installed.
void OpenSystemMonitor();

// Where the launchers look for their programs: the program's folder unless set (tests).
void SetLauncherFolder(const std::filesystem::path& folder);

// Shows a save folder's "Video" folder in the left panel's video list. The video list sets it
// when it comes with the media library; until then a changed save folder is only stored.
void SetVideoListFolderSink(std::function<void(const std::string& videoFolder)> sink);
