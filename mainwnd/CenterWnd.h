// The centre window: it holds the document-camera view, the whiteboard and the courseware
// container and shows the one of the current work mode, with the pop-up tip of that mode
// below it (the tips are children of the centre pane), and the floating portrait window.
// Thread: the UI thread.
#pragma once

#include "board/OfficeCanvas.h"
#include "board/ParaTips.h"
#include "board/camera/HeadWnd.h"
#include "board/camera/LumbrixWnd.h"
#include "board/whiteboard/BaiBanWnd.h"
#include "courseware/OfficeContainer.h"
#include "platform/ui/window/Wnd.h"

class ZBSkinLoader;

class CCenterWnd : public CWnd {
 public:
  static constexpr UINT kLumbrixId = 1001;
  static constexpr UINT kBaiBanId = 1002;
  static constexpr UINT kOfficeId = 1003;
  static constexpr UINT kWeiKeTipId = 1004;
  static constexpr UINT kBaiBanTipId = 1005;
  static constexpr UINT kKeJianTipId = 1006;
  static constexpr COLORREF kFrameColor = 0x0A0A0A;

  ~CCenterWnd() override;

  // Creates the three tips as children of `pane`, then itself as the pane's child `id`, with
  // its views and the portrait window. FALSE when any of them fails.
  BOOL Create(CWnd* pane, UINT id, ZBSkinLoader* skin = nullptr);

  // The mode switch: records the mode, then shows the view of the mode and hides the others.
  void SwitchMode(int mode);
  // The canvases and tips that belong to each view, for the current work mode.
  void UpdateModeWindows();
  void ShowWhiteboard(int nCmdShow);
  // Re-places the floating canvases and the portrait window of the current mode.
  void RefreshView();
  // The tips cover `strip` (pane coordinates) and show while `visible`.
  void PlaceTips(const RECT& strip, BOOL visible);
  // Repaints the canvas of the visible view.
  void RepaintCanvas();

  void ShowPortrait(BOOL show);
  void SetPortraitLightness(int value);
  void SetPortraitContrast(int value);
  void SetPortraitSaturation(int value);

  // The mode steps of courseware without recording the mode (shared with the mode button).
  void ShowCourseware();
  // Hides the page-turn tip, courseware, camera tip and camera view (the whiteboard's way in).
  void HideAllButWhiteboard();

  // The tool bars' choices reach every canvas: the whiteboard's pages and the main view.
  // The flash pen only works on lines and strokes: another kind becomes the pen.
  void SetPenMode(BOOL flash);
  void SetDrawKind(int kind);
  void SetTableSize(int rows, int cols);
  // Points the canvases at the shared pen settings again.
  void ApplyPenSettings();
  // The right-hand panel's reach into the visible view's canvas; nothing happens when no
  // view with a canvas is visible.
  CDrawWnd* VisibleCanvas();
  void AddJiaoJu(int kind);
  void SetSelectionWidth(int width);
  void SetSelectionColor(COLORREF color);
  void SetSelectionAlpha(int alpha);
  void DeleteSelection();
  void ClearVisibleCanvas();
  // The main frame's pen settings, shared by every canvas of the main window.
  tagDrawSettings* m_sharedSettings = nullptr;

  CLumbrixWnd m_lumbrixWnd;
  CWeiKeParaTip m_weiKeTip;
  CBaiBanWnd m_baiBanWnd;
  CBaiBanParaTip m_baiBanTip;
  // Before the container: the container's end takes the canvas's window with it.
  COfficeCanvas m_officeCanvas;
  COfficeContainer m_officeContainer;
  CKeJianParaTip m_keJianTip;
  int m_portraitVisible = 0;
  int m_tipsVisible = 1;
  CHeadWnd m_headWnd;
  int m_canvasRepaints = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  int CurrentMode() const;
  // Every whiteboard page takes its tool again.
  void ApplyToolToPages(BOOL redraw);

  ZBSkinLoader* m_skin = nullptr;
  void ShowTip(CWnd& tip, BOOL show);
};
