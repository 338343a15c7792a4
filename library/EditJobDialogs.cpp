#include "library/EditJobDialogs.h"

namespace {

// Until the job dialogs exist every job ends without success, which leaves the grid as it is.
class NoEditJobDialogs final : public EditJobDialogs {
 public:
  bool Watermark(CWnd*, const std::string&) override { return false; }
  bool HeadTail(CWnd*, const std::string&) override { return false; }
  bool Merge(CWnd*, const std::vector<std::string>&) override { return false; }
  bool Convert(CWnd*, const std::string&, const std::string&) override { return false; }
};

}  // namespace

EditJobDialogs& DefaultEditJobDialogs() {
  static NoEditJobDialogs dialogs;
  return dialogs;
}
