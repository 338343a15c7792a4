// What the teaching board's pictures and views ask of the rest of the program: the live
// document-camera picture, the stored default angle, the save folder, the work mode, the
// program's boxes and texts, and the video pop-up's camera lists. The application object
// implements it and registers itself; tests register a stand-in.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/window/Handles.h"

class CCameraPicture;
class CLumbrixWnd;
class ZBSkinLoader;

class BoardHost {
 public:
  virtual ~BoardHost() = default;

  // The application's one live document-camera picture.
  virtual CCameraPicture& GetLivePicture() = 0;
  virtual int GetWorkMode() = 0;
  // The stored default angle of the document camera ("WK_DEFAULT_ANGLE"), -1 when none.
  virtual int GetDefaultAngle() = 0;
  // Stores it in the configuration and in the application.
  virtual void StoreDefaultAngle(int angle) = 0;
  // The save folder ("SAVE_PATH").
  virtual std::filesystem::path GetSavePath() = 0;
  // The program's message box showing the skin text of `key`; the pressed button.
  virtual int ShowSkinBox(UINT type, const std::string& key) = 0;
  virtual std::string GetSkinText(const std::string& key) = 0;
  // The loaded skin (its images); null while none is.
  virtual ZBSkinLoader* GetBoardSkin() = 0;
  // The zoom slider of the document-camera pop-up follows the live picture's scale.
  virtual void OnLiveScaleChanged(float scale) = 0;
  // The main window is still being set up (the first camera opening waits for it).
  virtual bool IsMainWindowStarting() = 0;
  // The video pop-up opens the main camera in the main view.
  virtual void OpenMainCamera() = 0;
  // The video pop-up reads the camera lists again.
  virtual void RefillCameraLists() = 0;
  // Forgets the name of the main camera the video pop-up keeps.
  virtual void ClearMainCameraName() = 0;
  // The document camera's capture device is plugged in.
  virtual bool IsDocumentCameraPresent() = 0;
  // The current whiteboard page shows this document in one of its panes.
  virtual bool IsDocumentOpenOnWhiteboard(const std::string& path) = 0;
  // A file was dropped on a view: the whiteboard lets go of the camera when the page was
  // synchronised with it (ownsLive: the view held the live picture), then refreshes.
  virtual void AfterDropOnView(bool ownsLive) = 0;
  // The whiteboard's current pane is this view's canvas owner and shows more than one pane.
  virtual bool IsActivePaneFramed(const void* canvas) = 0;
  // The current decorative frame around an annotation canvas: pane -1 for a whole view, else
  // the whiteboard pane number. TRUE when drawn or nothing to draw.
  virtual BOOL DrawRahmen(HDC dc, int paneNo, const RECT& rc) {
    (void)dc;
    (void)paneNo;
    (void)rc;
    return TRUE;
  }
  // The main document-camera view, which takes the live camera back from a whiteboard pane.
  virtual CLumbrixWnd* GetMainCameraView() { return nullptr; }
  // A press on any canvas repaints the panes of the whiteboard's current page.
  virtual void InvalidateWhiteboardPanes() {}
};

// The registered host; null while none is.
BoardHost* GetBoardHost();
void SetBoardHost(BoardHost* host);
