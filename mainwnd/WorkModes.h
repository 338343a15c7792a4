// Recording a work mode and pausing or resuming the pictures that belong to it: the whiteboard
// pages' videos, the live document camera and the portrait. The application object's
// SetWorkMode runs this. Thread: the UI thread.
#pragma once

#include "mainwnd/MainWndHost.h"

class CCameraPicture;
class CCenterWnd;
class CVideoParaTip;

// `centre` and `paraTip` may be null (no main frame yet).
void ApplyWorkMode(WorkModeState& state, CCenterWnd* centre, CCameraPicture& camera, CVideoParaTip* paraTip,
                   int mode, BOOL keepPaused);
