// The four simple-edit jobs as the simple-edit page starts them. Each runs its dialog modally
// with `parent` as owner and answers whether the job ended with success (the page then rescans
// its grid). The page reaches the dialogs only through this, so tests can stand in for them.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

class CWnd;

class EditJobDialogs {
 public:
  virtual ~EditJobDialogs() = default;
  virtual bool Watermark(CWnd* parent, const std::string& video) = 0;
  virtual bool HeadTail(CWnd* parent, const std::string& video) = 0;
  // `videos` in the order the grid shows them.
  virtual bool Merge(CWnd* parent, const std::vector<std::string>& videos) = 0;
  // Both texts may be empty: the user then picks the source in the dialog.
  virtual bool Convert(CWnd* parent, const std::string& video, const std::string& sizeText) = 0;
};

// The program's own dialogs.
EditJobDialogs& DefaultEditJobDialogs();
