// The exit of the main program through its message loop (the settings menu's exit, "-x" from
// another instance) or a refused start.
#include <cstdlib>

#include "app/VelmarWeiKeApp.h"
#include "board/camera/CameraDevices.h"
#include "core/FileUtils.h"
#include "core/ipc/SideProcesses.h"
#include "core/SystemUtils.h"
#include "mainwnd/ExitBookkeeping.h"
#include "record/RecordFolders.h"

int CVelmarWeiKeApp::ExitInstance() {
  // A start refused before it took over the exit bookkeeping leaves everything as it found it:
  // the work folder, OBS, the exit state and the recorders may belong to the instance that
  // runs, or hold the segments of a crash that the next start repairs.
  if (m_runStarted) {
    if (const auto work = GetRecorderWorkFolder(); !work.empty()) DeleteFolderTree(work);
    StopObsRecorder();
    RecordCleanExit();
    SwitchCameraLightAndPortraitOff();
    SetSocketProtocol(nullptr);
    m_socket.Stop();
    KillProcessesByName("Quorbel.exe");
    KillProcessesByName("Tarvix.exe");
  }
  // The threads still running end with the process; nothing of the framework's own exit runs.
  std::_Exit(0);
}
