#include "editor/TimelineDialogs.h"

#include <memory>

#include "editor/ClipVolumeTip.h"
#include "editor/DlgZiMu.h"

void InstallTimelineDialogs(TimelineHooks& hooks, CWnd* owner) {
  hooks.editSubtitle = [owner](int sourceOffset, int width, int height, const std::vector<std::string>& paths,
                               TimelineHooks::Subtitle& subtitle) {
    CDlgZiMu dialog(owner);
    dialog.SetFrameSource(sourceOffset, width, height, paths);
    // A new subtitle starts from the dialog's own defaults.
    if (!subtitle.text.empty()) {
      dialog.SetSubtitle(subtitle.text, subtitle.font, subtitle.color, subtitle.x, subtitle.y);
    }
    if (dialog.DoModal() != IDOK || !dialog.IsAccepted()) return false;
    dialog.GetResult(subtitle.text, subtitle.font, subtitle.color, subtitle.x, subtitle.y, subtitle.boxWidth,
                     subtitle.boxHeight);
    return true;
  };
  // Made on first use and kept with the hooks, so each track's button reuses one pop-up.
  auto tip = std::make_shared<CClipVolumeTip>();
  hooks.volumeTip = [tip, owner](bool show, int layerNo, int volume, POINT screen) {
    if (show) {
      tip->ShowAt(screen.x, screen.y, layerNo, volume, owner);
    } else {
      tip->Hide();
    }
  };
}
