// The advanced editor page: the preview with its transport, the material panel and the
// timeline panel. It owns the editor's keyboard, routes the editor's private messages to its
// panels, saves and opens projects, and holds the waveform service while it exists.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/JsonFile.h"
#include "editor/AdvListPanel.h"
#include "editor/AdvPlayCtrlPanel.h"
#include "editor/EditorPage.h"
#include "editor/LayerMainWnd.h"
#include "library/VideoEditWnd.h"
#include "skin/controls/ZBPanel.h"

class CAudioWaveSrv;

class CAdvanceEditWnd : public ZBPanel, public EditorPage, public AdvancedEditPage {
 public:
  static constexpr UINT WM_PLAY_PAUSE = WM_USER + 20;
  static constexpr UINT WM_STEP_BACK = WM_USER + 21;
  static constexpr UINT WM_STEP_FORWARD = WM_USER + 22;
  static constexpr UINT WM_PAGE_SHOWN = WM_USER + 23;
  static constexpr UINT WM_REPAINT_PREVIEW = WM_USER + 24;
  static constexpr UINT WM_ZOOM_OUT = WM_USER + 31;
  static constexpr UINT WM_ZOOM_IN = WM_USER + 32;
  static constexpr UINT WM_UNDO = WM_USER + 33;
  static constexpr UINT WM_REDO = WM_USER + 34;
  static constexpr UINT WM_CUT = WM_USER + 36;
  static constexpr UINT WM_DELETE = WM_USER + 37;
  static constexpr UINT WM_ADD_MATERIAL = WM_USER + 38;
  static constexpr UINT WM_SOUND_CHANGED = WM_USER + 4;
  static constexpr UINT WM_OPEN_PROJECT = WM_USER + 40;
  static constexpr UINT WM_SAVE_PROJECT = WM_USER + 41;
  static constexpr UINT kPlayPanelId = 1;
  static constexpr UINT kListPanelId = 2;
  static constexpr UINT kMainPanelId = 3;

  CAdvanceEditWnd();
  ~CAdvanceEditWnd() override;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  bool SaveProject(const std::filesystem::path& path);
  bool LoadProject(const std::filesystem::path& path);
  // Whether the timeline differs from the project last saved or opened (or from the empty
  // one the page started with).
  bool HasUnsavedChanges();
  // Before the timeline is left or replaced: with unsaved changes, asks to save, discard or
  // cancel. True when the caller may go on (saved, discarded, or nothing to save).
  bool ConfirmDiscardChanges();

  // ---- AdvancedEditPage ----
  bool CreatePage(CWnd* parent, UINT id) override;
  CWnd* PageWindow() override { return this; }
  void ImportFiles(const std::vector<std::string>& paths) override;
  void ExitToCameraMode() override;
  void ExitToSimpleEdit() override;
  bool ConfirmLeave() override { return ConfirmDiscardChanges(); }

  // ---- EditorPage ----
  bool IsPreviewPlaying() override;
  void PausePreview() override;
  void PlayFromPlayHead() override;
  void SeekPreview(int ms) override;
  void ReloadPreview() override;
  void EndVoiceOver() override;

  CAdvPlayCtrlPanel& GetPlayPanel() { return m_playPanel; }
  CAdvListPanel& GetListPanel() { return m_listPanel; }
  CLayerMainWnd& GetMainPanel() { return m_mainPanel; }
  CLayerListWnd& GetTimeline() { return m_mainPanel.GetTimeline(); }

  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnShowWindow(BOOL show, UINT status) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnPageShown();
  void SetTimelineHooks();

  // First, so that it is deleted last: the tracks ask it for waveforms until they go.
  std::unique_ptr<CAudioWaveSrv> m_waveService;
  CAdvPlayCtrlPanel m_playPanel;
  CAdvListPanel m_listPanel;
  CLayerMainWnd m_mainPanel;
  // Keys that act on release: each needs its own unmodified, first press.
  bool m_cutArmed = false;
  bool m_undoArmed = false;
  bool m_redoArmed = false;
  // Kept between saves: it holds the room for the file's megabytes.
  JsonFileWriter m_projectWriter;
};
