// The record pop-up of the bottom bar: what the next recording captures and with which
// engine. Thread: the UI thread.
#pragma once

#include "record/VirtualTip.h"

class CRecordParaTip : public CVirtualTip {
 public:
  virtual BOOL Create(const RECT* rect, CWnd* parent, UINT id) { return CreateTip("CRecordParaTip", rect, parent, id); }
};
