/*
 * Drains the command channel into the application: a popped text is trimmed, parsed by CCmdInfo
 * and turned into an AppServices call according to its mode.
 */
#include "core/ipc/QueuedCommands.h"

#include "core/ipc/CmdInfo.h"
#include "core/Log.h"

std::string TrimmedCommand(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t begin = text.find_first_not_of(blanks);
  if (begin == std::string::npos) return {};
  // For " -a\r\n" begin is 1 and the last non-blank is 2, so two characters are kept.
  return text.substr(begin, text.find_last_not_of(blanks) - begin + 1);
}

void HandleQueuedCommands(CCmdAAAA& channel, AppServices& app) {
  if (!app.HasMainWindow()) return;
  // An empty text ends the loop.
  for (std::string text = channel.PopCommand(); !text.empty(); text = channel.PopCommand()) {
    CCmdInfo info;
    info.ParseCommandLine(TrimmedCommand(text));
    if (info.m_mode == kCmdModeA) {
      app.TogglePortraitWindow();
    } else if (info.m_mode == kCmdModeX) {
      // Quitting would lose the recording that runs, just as closing the window would.
      if (app.IsRecordingOrPaused()) {
        LogInfo("主程序  ：正在录制，忽略退出命令");
      } else {
        app.QuitApplication();
      }
    }
  }
}
