// The picture editor: opened from a file list for a picture, it turns, zooms, pans, crops and
// colours the picture in its view and saves it over the same file. The opener reads
// m_saved after the modal loop to refresh the item's thumbnail.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "library/pictures/PictureCtrl.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBToolBar.h"

class CColorAdjustTip;

// Makes the file lists open pictures in this dialog.
void InstallPictureEditor();

class CDlgPicEdit : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 318;
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kPictureId = 10002;
  static constexpr UINT kSaveProgressId = 10003;
  static constexpr int kToolBarWidth = 360;
  static constexpr int kToolBarHeight = 40;
  // The tool bar's items, counted from 7 in the skin's order.
  enum Item : int {
    kTurnLeft = 7,
    kTurnRight = 8,
    kZoomOut = 9,
    kOneToOne = 10,
    kZoomIn = 11,
    kColour = 12,
    kCut = 13,
    kSave = 14,
  };

  CDlgPicEdit(CWnd* parent, const std::string& path);
  ~CDlgPicEdit() override;

  BOOL OnInitDialog() override;
  void OnSave();

  CPictureCtrl& Picture() { return m_picture; }
  ZBToolBar& ToolBar() { return m_toolBar; }
  CColorAdjustTip* ColourTip() const { return m_colourTip.get(); }
  // Shown in the tool bar's band while a save waits for the adjusted picture.
  CProgressCtrl& SaveProgress() { return m_saveProgress; }

  int m_saved = 0;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;

 private:
  void Layout();
  void ShowColourTip();
  // The save's wait for the adjusted picture: `percent` made, or -1 when it is over.
  void ShowSaveProgress(int percent);

  std::string m_path;
  ZBToolBar4Tip m_toolBar;
  CPictureCtrl m_picture;
  CProgressCtrl m_saveProgress;
  std::unique_ptr<CColorAdjustTip> m_colourTip;
};
