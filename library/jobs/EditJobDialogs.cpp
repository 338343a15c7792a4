#include "library/jobs/EditJobDialogs.h"

#include <utility>

#include "library/jobs/DlgAddVideoHead.h"
#include "library/jobs/DlgAddWaterMark.h"
#include "library/jobs/DlgVideoConvert.h"
#include "library/jobs/DlgVideoMerge.h"

namespace {

// Runs the dialog modally; whether its job wrote a file.
template <class Dialog, class... Args>
bool RunJobDialog(Args&&... args) {
  Dialog dialog(std::forward<Args>(args)...);
  dialog.DoModal();
  return dialog.m_bDone != FALSE;
}

class ProgramEditJobDialogs final : public EditJobDialogs {
 public:
  bool Watermark(CWnd* parent, const std::string& video) override {
    return RunJobDialog<CDlgAddWaterMark>(parent, video);
  }
  bool HeadTail(CWnd* parent, const std::string& video) override {
    return RunJobDialog<CDlgAddVideoHead>(parent, video);
  }
  bool Merge(CWnd* parent, const std::vector<std::string>& videos) override {
    return RunJobDialog<CDlgVideoMerge>(videos, parent);
  }
  bool Convert(CWnd* parent, const std::string& video, const std::string& sizeText) override {
    return RunJobDialog<CDlgVideoConvert>(parent, video, sizeText);
  }
};

}  // namespace

EditJobDialogs& DefaultEditJobDialogs() {
  static ProgramEditJobDialogs dialogs;
  return dialogs;
}
