// The spreadsheet driver (.xls, .xlsx, .et): LibreOffice Calc converts each sheet to one page
// as wide as its used columns, and the view scrolls through it a view height at a time. The
// sheet is shown, not edited. Thread: the UI thread.
#pragma once

#include "courseware/OfficeApplication.h"

class CMSEXCELApplication : public COfficeApplication {
 public:
  using COfficeApplication::COfficeApplication;

 protected:
  void Prepare() override;
  void SetExeName() override;
  BOOL DoOpen() override;
  void DoClose() override;
};
