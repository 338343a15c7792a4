#include "editor/export/EditJobService.h"

#include <memory>

#include "editor/EditorSkin.h"
#include "editor/export/DlgExportProgress.h"
#include "library/FileListHost.h"
#include "library/jobs/EditJobRunner.h"
#include "platform/ui/gdiplus/Gdiplus.h"

namespace {

// The simple-edit page can run a job before the advanced editor ever opened and set the skin.
void EnsureRunnerSkin() {
  if (!GetEditorSkin()) SetEditorSkin(GetFileListHost().GetSkin());
}

EditJobOutcome OutcomeOf(const CDlgExportProgress& runner, INT_PTR result) {
  if (result == IDOK && runner.GetOutcome() == CDlgExportProgress::Outcome::Done) return EditJobOutcome::Done;
  return runner.GetOutcome() == CDlgExportProgress::Outcome::Cancelled ? EditJobOutcome::Cancelled
                                                                      : EditJobOutcome::Failed;
}

class ExportRunnerService final : public EditJobRunner {
 public:
  EditJobOutcome RunTimeline(CWnd* parent, bool merge, const std::vector<EditJobPiece>& pieces,
                             const EditJobOutput& out) override {
    EnsureRunnerSkin();
    CDlgExportProgress runner(parent);
    if (merge) {
      runner.SetMergeJob(pieces, out.path, out.container, out.fps, out.width, out.height, out.quality, out.bitRate,
                         out.totalMs);
    } else {
      runner.SetHeadTailJob(pieces, out.path, out.container, out.fps, out.width, out.height, out.quality,
                            out.bitRate, out.totalMs);
    }
    const INT_PTR result = runner.DoModal();
    return OutcomeOf(runner, result);
  }

  EditJobOutcome RunFiles(CWnd* parent, const std::vector<std::string>& files, const EditJobOutput& out,
                          const EditJobWatermark* mark) override {
    EnsureRunnerSkin();
    CDlgExportProgress runner(parent);
    std::unique_ptr<Gdiplus::Image> picture;
    if (mark) {
      runner.SetWatermarkJob(files, out.path, out.container, out.fps, out.width, out.height, out.quality,
                             out.bitRate, out.totalMs);
      if (!mark->picturePath.empty()) picture.reset(Gdiplus::Image::FromFile(mark->picturePath.c_str()));
      runner.m_pWatermarkPicture = picture.get();
      runner.m_pictureCenterX = mark->pictureCenterX;
      runner.m_pictureCenterY = mark->pictureCenterY;
      runner.m_pictureTransparency = mark->transparency;
      runner.m_pictureBox = mark->pictureBox;
      runner.m_watermarkText = mark->text;
      runner.m_textFont = mark->font;
      runner.m_textColor = mark->color;
      runner.m_textX = mark->textX;
      runner.m_textY = mark->textY;
    } else {
      runner.SetConvertJob(files, out.path, out.container, out.fps, out.width, out.height, out.quality, out.bitRate,
                           out.totalMs);
    }
    const INT_PTR result = runner.DoModal();
    return OutcomeOf(runner, result);
  }
};

}  // namespace

void InstallEditJobService() {
  static ExportRunnerService service;
  SetEditJobRunner(&service);
}
