// What the main program does with the commands that other processes handed to it through the
// command channel: run on the application thread whenever WM_CMD_QUEUED arrives.
#pragma once

#include "core/AppServices.h"
#include "core/ipc/CmdChannel.h"

// Acts on every queued text, oldest first, once the main window exists; before that the
// texts stay queued. "-a" toggles the portrait window; "-x" quits, unless a recording runs
// (closing the window is refused then too). Thread: the application thread.
void HandleQueuedCommands(CCmdAAAA& channel, AppServices& app);

// A queued text without the blanks and line ends around it, as both programs compare them.
std::string TrimmedCommand(const std::string& text);
