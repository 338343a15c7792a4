// The lower half of the advanced editor: the timeline tool bar (zoom, undo, redo, cut, delete,
// delete all, voice-over, generate video, open and save project) over the track list. It
// keeps the zoom slider, its label and the ruler in step and owns the project file dialogs.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/ClipVolumeTip.h"
#include "editor/timeline/LayerListWnd.h"
#include "skin/controls/ZBPanel.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/controls/ZBToolBar.h"

class CAdvanceEditWnd;

class CLayerMainWnd : public ZBPanel {
 public:
  static constexpr UINT kToolBarId = 1000;
  static constexpr UINT kSliderId = 1001;
  static constexpr UINT kListId = 1002;
  static constexpr int kBarHeight = 42;
  static constexpr int kStartZoom = 7;
  enum Item : int {
    kZoomOut = 7, kZoomIn = 8, kLabel = 9, kUndo = 10, kRedo = 11, kCut = 12, kDelete = 13, kDeleteAll = 14,
    kDubbing = 15, kMakeVideo = 16, kOpen = 17, kSave = 18,
  };

  explicit CLayerMainWnd(CAdvanceEditWnd* editor);
  ~CLayerMainWnd() override;

  BOOL Create(CWnd* parent, UINT id);
  void LayoutPanel();

  void SetZoom(int index);
  int GetZoom() const;
  void OnZoomOut();
  void OnZoomIn();
  void OnUndo();
  void OnRedo();
  void OnCut();
  void OnDelete();
  void OnDeleteAll();
  void OnDubbing();
  void OnMakeVideo();
  void OnImportProject();
  void OnSaveProject();
  void ResetDubbingButton();
  // The play position, held to the last millisecond of the unlocked video track; 0 without one.
  int ClampToVideoEnd();
  // The zoom label's text and the dubbing button's, as shown.
  const std::string& GetZoomLabelText() const { return m_zoomLabel; }
  const std::string& GetDubbingText() const { return m_dubbingText; }

  CLayerListWnd& GetTimeline() { return *m_list; }
  // Replaced by tests: the generate dialog, given the video track's length.
  std::function<void(int totalMs)> m_runGenerate;
  ZBToolBar& GetToolBar() { return m_toolBar; }
  ZBProgressBar& GetSlider() { return m_slider; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetDubbingText(const char* key);

  CAdvanceEditWnd* m_editor;
  ZBToolBar m_toolBar;
  ZBProgressBar m_slider;
  std::unique_ptr<CLayerListWnd> m_list;
  std::string m_zoomLabel;
  std::string m_dubbingText;
};
