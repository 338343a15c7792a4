// The UI thread and its toolkit. The thread that starts the runtime becomes the UI thread:
// every window is created, painted and changed there; other threads reach windows only with
// PostMessage and SendMessage.
#pragma once

#include <cassert>

namespace platform::ui {

// Where the windows of the process appear. None: the program has no visible window and must
// run without a display (a background program started from a session without one); its
// windows, messages and timers work the same.
enum class UiDisplay { Screen, None };

// Starts the toolkit on the calling thread. Once per process; later calls only answer
// whether the calling thread is the UI thread. argc and argv must outlive the runtime.
bool StartUiRuntime(int& argc, char** argv, UiDisplay display = UiDisplay::Screen);
bool IsUiRuntimeStarted();
bool IsUiThread();

// The program is about to show a window as large as the screen: the memory its first paint
// needs is made ready meanwhile, on threads of their own, and what it does not take within
// half a minute is given back. Early in the start, on the UI thread; once is enough.
void PrepareScreenSizedWindow();

// Runs the message loop until WM_QUIT and returns the quit code; a WM_QUIT that no loop took
// (handled while none ran) ends it at once, once the messages already posted are handled. UI
// thread.
int RunMessageLoop();

// Runs what is due now (posted messages, timers, repaints) without waiting. UI thread.
void ProcessPendingMessages();

// Ends the runtime: windows still alive are destroyed, waiting senders are released and the
// toolkit is shut down. UI thread; nothing of the layer may be used afterwards.
void StopUiRuntime();

}  // namespace platform::ui

#define ASSERT_UI_THREAD() assert(::platform::ui::IsUiThread())
