// The toolkit side of the UI thread. Only platform/ui includes this header.
#pragma once

#include <QObject>
#include <functional>

namespace platform::ui::detail {

// The object that receives the layer's own events (queued messages, timers) on the UI thread.
QObject* PumpObject();

// Runs every posted message now (also called by the wake event).
void DrainPostedMessages();

// Called when the loop is about to wait: idle processing of the application object.
void RunIdle();

// Registered clean-ups that StopUiRuntime runs before the toolkit goes away.
void AtRuntimeStop(std::function<void()> cleanup);

}  // namespace platform::ui::detail
