#include "mainwnd/WorkModes.h"

#include "board/camera/CameraPicture.h"
#include "mainwnd/CenterWnd.h"
#include "record/VideoParaTip.h"

namespace {

bool PortraitShown(const CCenterWnd& centre) {
  return centre.m_portraitVisible && centre.m_headWnd.m_hWnd && centre.m_headWnd.IsWindowVisible();
}

}  // namespace

void ApplyWorkMode(WorkModeState& state, CCenterWnd* centre, CCameraPicture& camera, CVideoParaTip* paraTip,
                   int mode, BOOL keepPaused) {
  state.workMode = mode;
  if (mode != kModeEditing && mode != kModeNone) state.lastContentMode = mode;
  const bool hasCentre = centre && centre->m_hWnd;
  if (hasCentre) centre->UpdateModeWindows();

  bool paused = false;
  if (mode == kModeEditing || mode == kModeNone) {
    if (keepPaused && hasCentre) {
      // The current whiteboard page goes on playing behind the editing pages only when the
      // whiteboard was what the teacher looked at.
      centre->m_baiBanWnd.PausePageVideos(state.lastContentMode == kModeWhiteboard);
    }
    if (hasCentre && PortraitShown(*centre)) {
      if (centre->m_headWnd.m_bLive) {
        centre->m_headWnd.ResumePreview();
      } else {
        centre->m_headWnd.ShowWindow(SW_HIDE);
        if (paraTip) paraTip->Hide();
      }
    }
  } else {
    if (hasCentre && PortraitShown(*centre) && centre->m_headWnd.m_bLive) centre->m_headWnd.ResumePreview();
    switch (mode) {
      case kModeCamera:
        if (hasCentre) {
          centre->m_baiBanWnd.PausePageVideos(FALSE);
          camera.AttachToView(&centre->m_lumbrixWnd);
        }
        break;
      case kModeWhiteboard: {
        CWBContainer* page = hasCentre ? centre->m_baiBanWnd.GetCurrentPage() : nullptr;
        // With a pane the camera stays where it is until the whiteboard's panes can take it.
        if (!page || !page->HasCurrentPane()) paused = true;
        break;
      }
      case kModeCourseware:
      case kModeDesktop:
        if (hasCentre) centre->m_baiBanWnd.PausePageVideos(FALSE);
        break;
      default:
        paused = true;
        break;
    }
  }
  if (!keepPaused) camera.Pause(FALSE, paused ? TRUE : FALSE, -1);
}
