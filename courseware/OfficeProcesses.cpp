#include "courseware/OfficeProcesses.h"

#include <chrono>

#include "core/Log.h"
#include "courseware/CoursewareSetup.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Thread.h"
#include "platform/office/OfficeConverter.h"
#include "platform/ui/window/Wnd.h"
#include "skin/SkinText.h"

namespace {

bool IsOfficeName(const std::string& exeName) {
  std::string name = AsciiLower(exeName);
  for (const char* suffix : {".exe", ".bin"}) {
    const std::string s(suffix);
    if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) name.resize(name.size() - s.size());
  }
  return name == "soffice";
}

}  // namespace

namespace courseware {

BOOL IsProcessRunning(const std::string& exeName) {
  return IsOfficeName(exeName) && !platform::office::RunningConversions().empty();
}

void GetProcessImagePath(DWORD pid, std::string& path) {
  path.clear();
  for (DWORD running : platform::office::RunningConversions()) {
    if (running != pid) continue;
    if (const auto install = CoursewareSetup::Get().Install()) path = install->soffice.string();
  }
}

int KillOfficeProcess(const std::string& exeName) {
  if (!IsOfficeName(exeName)) return 0;
  const auto running = platform::office::RunningConversions();
  CoursewareSetup::Get().CancelAllConversions();
  for (std::size_t i = 0; i < running.size(); ++i) LogInfo("主程序  ：杀掉(Kill)进程：%s", exeName.c_str());
  return static_cast<int>(running.size());
}

std::jthread OfficeDialogCloserThread(OfficeCloserParams params) {
  return platform::StartThread("office-closer", [params = std::move(params)](std::stop_token stop) {
    const auto start = std::chrono::steady_clock::now();
    while (!stop.stop_requested() && IsProcessRunning(params.exeName)) {
      if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(params.timeoutMs)) {
        ::PostMessage(params.hostWindow, WM_OFFICE_CLOSE_TIMEOUT, 0, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
}

}  // namespace courseware
