// VelmarDog's hidden frame: a message-only window that owns the camera poll worker and its
// two timers (the watchdog of the worker, and the recorder stop helper while the main program
// is not running), and takes the light requests of the application as WM_DOG_LED.
//
// Thread: the window and its timers on the application thread; PollLoop and every camera call
// on the poll worker. The light request and the heartbeat are the only state both touch.
#pragma once

#include <atomic>
#include <string>

#include "core/threads/CircleThread.h"
#include "dog/DogServices.h"
#include "platform/ui/window/Wnd.h"

namespace platform::devices {
class Camtrel;
}

inline constexpr UINT WM_DOG_LED = 34227;  // wParam 1 on, 0 off

inline constexpr UINT_PTR kWatchdogTimer = 1;
inline constexpr UINT kWatchdogMs = 500;
inline constexpr DWORD kStuckPollMs = 5000;
inline constexpr UINT_PTR kRecorderStopTimer = 2;
inline constexpr UINT kRecorderStopMs = 10000;

// The C497 camera's extension unit as the key reads see it.
struct CamKeyState {
  int kind = 0;
  int opened = 0;

  void Open(platform::devices::Camtrel& camtrel);
  // TRUE while the lesson key is held and once more at its release.
  BOOL PollRecordKey(platform::devices::Camtrel& camtrel);
};

class CMainFrame : public CWnd {
 public:
  CMainFrame(DogAppServices& app, platform::devices::Camtrel& camtrel);
  ~CMainFrame() override;

  // Creates the message-only window, which starts the timers and the worker.
  BOOL CreateFrame();

  // The poll worker's loop; ends when the frame closes.
  void PollLoop();
  // One poll of the camera.
  void PollDevice();
  // "-a", "-o" or "": what the camera's keys ask for now; also applies a pending light request.
  std::string PollKeys();

  int LightRequest() const { return m_lightRequest; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnClose() override;
  void OnTimer(UINT_PTR id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnLedRequest(WPARAM wParam);
  // Starts the recorder stop helper when the main program does not run.
  void StopLeftBehindRecorder();
  void Beat();

  DogAppServices& m_app;
  platform::devices::Camtrel& m_camtrel;

  // Poll worker only:
  int m_unitCount = 0;
  CamKeyState m_keyState;
  int m_pollCount = 0;

  // Shared between the application thread and the worker, without a lock:
  std::atomic<int> m_lightRequest{-1};   // -1 none, 0 off, 1 on
  std::atomic<DWORD> m_heartbeat{0};     // tick of the latest poll activity; 0 none yet
  std::atomic<bool> m_quit{false};

  CPJCircleThread m_worker;
};
