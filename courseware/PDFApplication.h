// The PDF driver: the view reads the file itself, without an outside program. A PDF that
// cannot be read (damaged, locked by a password) fails the open. Thread: the UI thread.
#pragma once

#include "courseware/OfficeApplication.h"

// PDF pages are always readable here.
BOOL IsPdfViewerInstalled();

class CPDFApplication : public COfficeApplication {
 public:
  using COfficeApplication::COfficeApplication;

 protected:
  void Prepare() override {}
  void SetExeName() override {}
  BOOL DoOpen() override;
  void DoClose() override;
};
