#include "library/EditJobDialogs.h"

#include "library/DlgAddVideoHead.h"
#include "library/DlgAddWaterMark.h"
#include "library/DlgVideoConvert.h"
#include "library/DlgVideoMerge.h"

namespace {

class ProgramEditJobDialogs final : public EditJobDialogs {
 public:
  bool Watermark(CWnd* parent, const std::string& video) override {
    CDlgAddWaterMark dialog(parent, video);
    dialog.DoModal();
    return dialog.m_bDone != FALSE;
  }
  bool HeadTail(CWnd* parent, const std::string& video) override {
    CDlgAddVideoHead dialog(parent, video);
    dialog.DoModal();
    return dialog.m_bDone != FALSE;
  }
  bool Merge(CWnd* parent, const std::vector<std::string>& videos) override {
    CDlgVideoMerge dialog(videos, parent);
    dialog.DoModal();
    return dialog.m_bDone != FALSE;
  }
  bool Convert(CWnd* parent, const std::string& video, const std::string& sizeText) override {
    CDlgVideoConvert dialog(parent, video, sizeText);
    dialog.DoModal();
    return dialog.m_bDone != FALSE;
  }
};

}  // namespace

EditJobDialogs& DefaultEditJobDialogs() {
  static ProgramEditJobDialogs dialogs;
  return dialogs;
}
