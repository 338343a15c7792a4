// The desktop annotation dialog: while desktop mode lasts it is the application's main window,
// the main frame is hidden, and the teacher draws over the whole screen on a full-screen
// see-through canvas whose tool this narrow tool window at the right edge chooses. It records
// the screen or a custom region, slides out of view at a screen edge and comes back when the
// cursor touches the strip left visible, and keeps the live portrait window on top while the
// mouse tool is active (a worker thread wakes it every 2 s).
// Thread: the UI thread; the keep-topmost worker only reads the two atomics and posts.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/DrawSettings.h"
#include "board/DrawTool.h"
#include "board/DrawWnd.h"
#include "board/DropDownBars.h"
#include "board/DropDownOpener.h"
#include "platform/ui/window/ScreenWindows.h"
#include "record/SizingSeeker.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBToolBar.h"

class CDeskTopDlg;
class DeskTopHost;

// The desktop's drop-downs: the shared drop-down bars bound to the desktop dialog.
class CDeskMenuBarTool : public CToolMenuBar {
 public:
  CDeskMenuBarTool(CDeskTopDlg* owner, ZBSkinLoader* loader, const char* skinName, int group);
};
class CDeskColorBar : public CColorMenuBar {
 public:
  CDeskColorBar(CDeskTopDlg* owner, ZBSkinLoader* loader);
};
class CDeskMenuBarSlider : public CSliderMenuBar {
 public:
  CDeskMenuBarSlider(CDeskTopDlg* owner, ZBSkinLoader* loader);
};

// Posted by the keep-topmost worker.
inline constexpr UINT WM_DESKTOP_KEEPTOP = 0x0857;
// Applies the recording area of the current full-screen flag.
inline constexpr UINT WM_DESKTOP_APPLYAREA = 0x0858;

class CDeskTopDlg : public ZBDialogFrame, public CDropDownOpener {
 public:
  static constexpr UINT IDD = 317;
  static constexpr UINT kToolBarId = 406;
  enum Item : int {
    kItemMouse = 7,
    kItemSelect,
    kItemPen,
    kItemLine,
    kItemText,
    kItemShape,
    kItemAids,
    kItemWidth,
    kItemColor,
    kItemAlpha,
    kItemEraser,
    kItemClear,
    kItemTablet,
    kItemDelete,
    kItemFullScreen,
    kItemCustom,
    kItemRecordBack,
    kItemStart,
    kItemPause,
    kItemResume,
    kItemStop,
    kItemBack,
    kItemShrink,
    kItemScreenSize,
    kItemRegionSize,
  };
  enum Timer : UINT_PTR { kTimerEdgeWatch = 1, kTimerSlideIn = 2, kTimerSlideOut = 3, kTimerPendingShow = 4 };
  static constexpr int kWidth = 180;
  static constexpr int kHeight = 479;
  static constexpr int kStep = 20;
  // Calls of ShowDesktopMode closer than this are one gesture (a double click, a key repeat).
  static constexpr DWORD kShowSettleMs = 300;
  static constexpr DWORD kKeepTopMs = 2000;
  static constexpr COLORREF kDefaultColor = 0x3131FF;
  // The plate under a caption button that the mouse is over or presses.
  static constexpr COLORREF kCaptionHotPlate = 0xFFA550;

  CDeskTopDlg();
  ~CDeskTopDlg() override;

  // The modeless window over template 317 with the skin "desktop", hidden; FALSE when the
  // tool bar cannot be made.
  virtual BOOL Create();
  BOOL OnInitDialog() override;

  // ---- the mode ----
  void ShowDesktopMode(BOOL show);
  void PlaceDialog(BOOL dock);
  void OnBackToMain();
  void OnShrink();

  // ---- tools ----
  void OnToolMouse();
  void OnToolSelect();
  void OnToolEraser();
  void OnToolHandBoard();
  void ClearScreen();
  void OnDeleteSelection();
  void SelectPen();
  void SelectFlashPen();
  void SelectFreeLine();
  void SelectLine();
  void SelectWaveLine();
  void SelectDashLine();
  void SelectArrow();
  void SelectTable();
  void SelectHText();
  void SelectVText();
  void SelectRect();
  void SelectTriangle();
  void SelectEllipse();
  void SelectStar();
  void SelectParallelogram();
  void SelectPolygon();
  void SelectCube();
  void SelectCuboid();
  void SelectSphere();
  void SelectCylinder();
  void SelectCone();
  void ToggleBold();
  void ToggleItalic();
  void ToggleUnderline();
  void SetPenWidth(int width);
  void SetPenColor(COLORREF color);
  void AddTeachingAid(int kind);
  // Items 9 to 16: the remembered kind, then the drop-down.
  void OnMenuItem(int item);
  void OpenToolMenu(int item);
  // A click in one of the tool menus.
  void OnMenuChoice(CToolMenuBar* menu, int code);
  void OnFontNameChange();
  void OnFontSizeChange();
  void ShowAlpha(int percent, BOOL apply);
  // The step every tool choice shares: the drop-down goes, the item may take new images
  // (icon by name, none to keep its own) and remembers the kind, and joins its radio group.
  void SetToolItem(BOOL stamp, int item, const char* icon, int kind);
  void ApplyKind(int kind);
  void ApplyPenFlash(int flash);
  void CloseDropDown();
  int GetStoredKind(int item) const;

  // ---- recording ----
  void UpdateRecordButtons(int state);
  void OnFullScreen();
  void OnCustomRegion();
  void SetRecordArea(BOOL fullScreen);
  RECT* GetDefaultRegion(RECT* out);
  void OnRecordStart();
  void OnRecordPause();
  void OnRecordResume();
  void OnRecordStop();
  LRESULT OnSaveCustomRegion();
  LRESULT OnConfirmCustomRegion();

  // ---- edges ----
  // One step each; whether the dialog moved.
  BOOL SlideOutStep();
  BOOL SlideInStep();

  // A window the custom region could default to: visible, not minimised, no desktop or dock,
  // not this dialog or its region frame, at least 150 x 150 and reaching 10 px into the screen.
  BOOL IsCandidateWindow(const ScreenWindow& window) const;

  DeskTopHost* m_host = nullptr;
  CSizingSeeker m_regionFrame;
  CDrawWnd m_canvas;
  tagDrawTool m_tool;
  tagDrawSettings m_settings;
  ZBToolBar m_toolBar;
  std::unique_ptr<CDeskMenuBarTool> m_penMenu, m_lineMenu, m_textMenu, m_shapeMenu, m_widthMenu, m_aidMenu;
  std::unique_ptr<CDeskColorBar> m_colorBar;
  std::unique_ptr<CDeskMenuBarSlider> m_slider;
  CComboBox m_fontCombo;
  CComboBox m_sizeCombo;
  RECT m_savedRegion{};
  int m_tableRows = 4;
  int m_tableCols = 4;
  BOOL m_bFullScreen = TRUE;
  BOOL m_bRegionSaved = FALSE;
  // Set while the mode is shown: the keep-topmost worker posts only then.
  std::atomic<bool> m_keepTop{false};
  DWORD m_pauseTick = 0;
  DWORD m_resumeTick = 0;
  DWORD m_stopTick = 0;
  DWORD m_startTick = 0;
  int m_storedKinds[kItemDelete + 1] = {};
  // What ShowDesktopMode last applied to the windows, and a reversal waiting for its turn.
  BOOL m_bShown = FALSE;
  BOOL m_pendingShow = FALSE;
  // Mirrors of the state the mode switch set, for the application's checks.
  BOOL m_bDesktopMode = FALSE;
  int m_recordState = -1;
  int m_mouseSelections = 0;
  int m_keepTopRaises = 0;  // times the portrait window was put back on top

  // Process-wide: the tick of the previous ShowDesktopMode call.
  static DWORD s_lastShowTick;
  // The clock, the cursor and the windows on the screen (top first); tests put theirs here.
  std::function<DWORD()> m_tickCount;
  std::function<BOOL(POINT*)> m_getCursor;
  std::function<void(int, int)> m_setCursor;
  std::function<std::vector<ScreenWindow>()> m_screenWindows;
  // The custom-region picker run modally over the screen: TRUE with the chosen rectangle.
  static BOOL (*s_pickRegion)(CWnd* parent, RECT& region);
  // The modal dialogs of the table and polygon tools; the program and tests put theirs here.
  static INT_PTR (*s_tableDialog)(CWnd* parent, int& rows, int& cols);
  static INT_PTR (*s_polygonDialog)(CWnd* parent, int& sides);

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  void OnClose() override;
  void OnCancel() override;
  void OnOK() override {}
  void OnTimer(UINT_PTR id) override;
  void OnWindowPosChanged(WINDOWPOS* pos) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  // The caption band in the background colour with the window's icon at its left.
  BOOL DrawBackground(CDC* dc, const RECT* rect) override;
  BOOL DrawCaptionAnchors(CDC* dc, const RECT* origin, BOOL maximized) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The portrait window is back on top while the mouse tool lets the teacher work below.
  LRESULT OnKeepTop();
  // Whether another client lies above the portrait window.
  virtual BOOL HasLostTop(CWnd* window);

 private:
  DWORD Now() const;
  BOOL CursorPos(POINT* point) const;
  void MoveCursor(int x, int y);
  void ApplyShow(BOOL show);
  void EdgeWatch();
  void MoveTo(int left, int top);
  void SetItemText(int item, int width, int height);
  CWnd* DropDownFor(int item);
  void PrepareDropDown(int item);
  void Choose(int item, const char* icon, int kind);
  void RepaintCanvas();
  void KeepTopLoop(std::stop_token stop);

  std::atomic<HWND> m_hWndForWorker{nullptr};
  // Last: it must stop before the members it reads go.
  std::jthread m_keepTopThread;
};
