// The Word-format driver (.doc, .docx, .wps): LibreOffice Writer converts the document to
// pages on a thread, and the view shows them fitted and centred. The document is shown, not
// edited. Thread: the UI thread.
#pragma once

#include "courseware/OfficeApplication.h"

class CMSDOCApplication : public COfficeApplication {
 public:
  using COfficeApplication::COfficeApplication;

 protected:
  void Prepare() override;
  void SetExeName() override;
  BOOL DoOpen() override;
  void DoClose() override;
};
