// obs32: the enhanced mode's recorder. The main program starts it with the capture settings
// on its command line and steers it over the local socket; see ObsSession.h.
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "media/Tramino.h"
#include "platform/av/ScreenCastPortal.h"
#include "platform/av/ScreenGrabber.h"
#include "tools/obs32/ObsLaunch.h"
#include "tools/obs32/ObsSegments.h"
#include "tools/obs32/ObsSession.h"

int main(int argc, char** argv) {
  LogInit(GetDataFolder(FolderCreation::No));
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string line;
  for (const std::string& arg : args) line += " \"" + arg + "\"";
  LogInfo("obs32: 启动参数:%s", line.c_str());
  auto launch = ParseObsLaunch(args);
  if (!launch) {
    Log(kLogError, "obs32: 启动参数错误: %s", launch.error().text.c_str());
    return 2;
  }
  auto screen = platform::av::ScreenGrabber::ScreenSize();
  if (!screen) {
    Log(kLogError, "obs32: 无法读取屏幕大小: %s", screen.error().text.c_str());
    return 1;
  }
  // On a Wayland desktop the screen comes through the ScreenCast portal: the permission the
  // teacher gave is the main program's, kept in its settings.
  if (platform::av::ScreenGrabber::DesktopIsWayland() && GetSqliteDb().Open()) {
    platform::av::SetScreenCastTokenStore(
        {[] { return GetSqliteDb().GetConfig(kCfgScreenCastToken); },
         [](const std::string& token) { GetSqliteDb().SetConfig(kCfgScreenCastToken, token); }});
  }
  Tramino_RegLogCB(&LogEngineLine);
  if (Tramino_InitLib() != TRAMINO_OK) {
    Log(kLogError, "obs32: 媒体引擎无法启动");
    return 1;
  }
  int code = 0;
  {
    ObsSegments segments(*launch, screen->width, screen->height);
    ObsSession session(*launch, segments, {});
    code = session.Run();
  }
  Tramino_FiniLib();
  LogInfo("obs32: 结束 (%d)", code);
  return code;
}
