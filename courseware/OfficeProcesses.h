// The office program routines of the courseware. The programs here are LibreOffice
// conversions this program started itself: a teacher's own LibreOffice is never seen, asked
// or ended. A name matches "soffice" in any case, with or without ".exe" or ".bin".
// Thread: any thread.
#pragma once

#include <string>
#include <thread>

#include "platform/base/WinTypes.h"
#include "platform/ui/window/WinMessages.h"

inline constexpr UINT WM_OFFICE_CLOSE_TIMEOUT = WM_USER + 200;

// In a namespace of their own: the recorder has a process check of the same name that looks at
// every process of the user, which is what these must never do.
namespace courseware {

// TRUE while one of our conversions runs under that name.
BOOL IsProcessRunning(const std::string& exeName);
// The soffice that runs conversion `pid`; empty for any other process.
void GetProcessImagePath(DWORD pid, std::string& path);
// Ends our conversions under that name, one log line each; how many were ended.
int KillOfficeProcess(const std::string& exeName);

struct OfficeCloserParams {
  HWND hostWindow = nullptr;  // gets WM_OFFICE_CLOSE_TIMEOUT
  std::string exeName;
  DWORD timeoutMs = 2000;
};

// Watches a closing driver's conversion: it posts WM_OFFICE_CLOSE_TIMEOUT to the host once the
// conversion has run on for the time-out, and ends without a message when it ends first.
// There are no dialogs to answer here. The thread keeps its own copy of the parameters.
std::jthread OfficeDialogCloserThread(OfficeCloserParams params);

}  // namespace courseware
