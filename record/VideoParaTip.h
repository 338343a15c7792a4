// The video pop-up of the bottom bar: the size of the recorded picture (480p, 720p, 1080p, fit
// to the screen or a custom region picked on the screen), the lists of document and portrait
// cameras, the portrait camera (on, full view, rotation, effect preset) and the colour pop-ups
// of both pictures. Resolution changes are refused while a recording runs; an OBS recording is
// paused around the region picker. What lies above the recording subsystem is reached through
// CVideoParaHost. Thread: the UI thread (the main frame hands camera re-plugs to it).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/base/Tick.h"
#include "platform/ui/controls/ComboBox.h"
#include "record/VirtualTip.h"
#include "skin/ColorAdjustTip.h"
#include "skin/controls/ZBToolBar.h"

class CRecordController;
class CVideoParaHost;

class CVideoParaTip : public CVirtualTip {
 public:
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kMainComboId = 10101;
  static constexpr UINT kPortraitComboId = 10102;
  static constexpr UINT kEffectComboId = 10103;
  // The room the side panels take from the screen's width beside the picture.
  static constexpr int kPanelsWidth = 342;
  // Anchor ids of "toolbar_videopara"; the _chek one of a pair shows while its option is off.
  enum Anchor : int {
    kLight = 8,
    k480p = 9,
    k720p = 10,
    k1080p = 11,
    kFitScreen = 12,
    kCustom = 13,
    kPortraitLight = 15,
    kPortraitOn = 16,
    kPortraitOff = 17,
    kFullView = 18,
    kNormalView = 19,
    kTurn = 20,
    kForeignOn = 22,
    kForeignOff = 23,
  };
  // A camera as the engine lists it: its name and its device path.
  using Camera = std::pair<std::string, std::string>;

  CVideoParaTip();
  ~CVideoParaTip() override;

  virtual BOOL Create(const RECT* rect, CWnd* parent, UINT id);
  // FALSE while either colour pop-up shows.
  BOOL CanClose() override;

  // The resolution anchor a fresh store selects on a screen that wide.
  static int DefaultResolutionAnchor(int screenWidth);

  // The resolution buttons 9 to 12 and the custom region, as a click on them; the recording
  // settings dialog calls them on confirmation.
  void OnResolution(int anchor);
  void OnCustomRegion();
  // Empties and refills both camera lists; the first entry of each is selected.
  void RefillCameraLists();
  // Refills the lists and shows the first document camera; FALSE when there is none.
  BOOL OpenMainCamera();
  void ReopenMainCamera();
  void ReopenPortraitCamera();
  void OpenPortrait();
  void ClosePortrait();
  // The selected camera's name; "" when nothing is selected.
  std::string GetMainCameraName();
  std::string GetPortraitCameraName();
  void Hide() { m_bShown = FALSE; }

  // Set once the custom region was chosen here; the centre pane shows the region frame for it
  // and the main frame clears it.
  BOOL m_bAdjustingRegion = FALSE;
  BOOL m_bPortraitOn = FALSE;
  // Every camera that is not a document camera counts as a portrait camera.
  BOOL m_bForeignCameras = FALSE;
  // When Create succeeded: the main frame ignores portrait requests during the first seconds.
  DWORD m_createdTick = GetTickCount();
  BOOL m_bShown = FALSE;
  // How often the main frame's portrait toggle and re-plug handling reached the pop-up.
  int m_portraitOpens = 0;
  int m_portraitCloses = 0;
  int m_mainCameraReopens = 0;
  int m_portraitCameraReopens = 0;
  // The controller the pop-up asks; the program's one unless a test gives another.
  CRecordController* m_pController = nullptr;

  ZBToolBar& ToolBar() { return m_toolBar; }
  CComboBox& MainCombo() { return m_mainCombo; }
  CComboBox& PortraitCombo() { return m_portraitCombo; }
  CComboBox& EffectCombo() { return m_effectCombo; }
  CColorAdjustTip& CameraColourTip() { return m_cameraColour; }
  CColorAdjustTip& PortraitColourTip() { return m_portraitColour; }
  const std::vector<std::string>& MainCameraNames() const { return m_mainNames; }
  const std::vector<std::string>& PortraitCameraNames() const { return m_portraitNames; }

 protected:
  // The machine; tests put stand-ins here.
  virtual std::vector<Camera> ListCameras();
  virtual int ScreenWidth();
  // The region picker, preset to `region`; TRUE with the chosen region in it.
  virtual BOOL PickRegion(RECT& region);
  // The outside camera tool, offered when no portrait camera is found.
  virtual void RunCameraTool();

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnShowWindow(BOOL show, UINT status) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CRecordController& Controller();
  BOOL RebuildCameraLists();
  void FillCombos();
  enum class Open { Show, Reopen };
  // Refills the lists and opens the first document camera; FALSE when there is none.
  BOOL OpenFirstMainCamera(Open how);
  void ShowPair(int offAnchor, BOOL on);
  void OnEffectChanged();
  // The portrait's effect values from the preset of the effect combo.
  void LoadPortraitEffect();
  void ShowColourTip(int anchor);
  void OnForeignCameras(BOOL on);
  void OnFullView(BOOL full);

  ZBToolBar m_toolBar;
  CComboBox m_mainCombo;
  CComboBox m_portraitCombo;
  CComboBox m_effectCombo;
  CColorAdjustTip m_cameraColour;
  CColorAdjustTip m_portraitColour;
  std::vector<std::string> m_mainNames;
  std::vector<std::string> m_portraitNames;
};
