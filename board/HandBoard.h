// A pen tablet as the teaching board takes its input: one binding per tablet model, opened
// once the model is known. Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

class CHandBoard {
 public:
  virtual ~CHandBoard() = default;
  // Connects to the tablet; FALSE when no tablet of this model can be used.
  virtual BOOL Open() = 0;
};
