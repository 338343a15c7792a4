// The voice pop-up of the bottom bar: the microphone, its volume and the sound effects.
// Thread: the UI thread.
#pragma once

#include "record/VirtualTip.h"

class CVoiceParaTip : public CVirtualTip {
 public:
  virtual BOOL Create(const RECT* rect, CWnd* parent, UINT id) { return CreateTip("CVoiceParaTip", rect, parent, id); }
};
