// One page of the whiteboard: a splitter of one, two or four panes, each a view with its own
// picture and annotation canvas. Panes are made on first need and only hidden when the page
// shows fewer, so their content survives any layout change. All panes share the page's tool;
// the pane whose canvas is the tool's canvas is the current one.
// Thread: the UI thread.
#pragma once

#include <string>

#include "board/DrawTool.h"
#include "board/whiteboard/SplitterWndExEx.h"
#include "platform/base/WinTypes.h"

class CLumbrixWnd;

// What the whiteboard tip shows of a page.
struct WBPageRecord {
  COLORREF m_pageColor = 0xFFFFFF;
  BOOL m_camSynced = FALSE;
  int m_layoutItem = 15;  // 15 one pane, 16 side by side, 17 above each other, 18 four
};

class CWBContainer : public CWnd {
 public:
  static constexpr UINT_PTR kRefreshTimer = 1;
  static constexpr UINT kRefreshMs = 1000;
  enum Layout { kOnePane = 0, kSideBySide = 1, kAboveEachOther = 2, kFourPanes = 3 };

  CWBContainer();
  ~CWBContainer() override;

  // A hidden child of the whiteboard.
  BOOL Create(CWnd* parent, UINT id);

  void SetLayout(int layout);
  // The pane of the current canvas; pane (0, 0) (made current) when none is.
  CLumbrixWnd* GetCurrentPane();
  // A pane of the current grid, or null.
  CLumbrixWnd* GetPane(int row, int col) const;
  BOOL HasCurrentPane() const;
  void ApplyTool(BOOL redraw);
  void ShowPanes(int nCmdShow);
  void NumberPanes();
  void PlaceCanvases();
  // Repaints every pane now, or once a second from now (later).
  void Refresh(BOOL later = FALSE);
  void ArmRefreshTimer() { Refresh(TRUE); }
  void InvalidatePanes();
  void HideCanvases();
  void PauseVideos(BOOL pause);
  // A document of this path (any case) is open in a pane.
  BOOL IsDocumentOpen(const std::string& path);
  // The current pane takes the live document camera; ReleaseCamera gives it back.
  void SyncFromCamera();
  void ReleaseCamera();

  CLumbrixWnd* m_syncPane = nullptr;
  CSplitterWndExEx m_splitter;
  int m_layout = kOnePane;
  WBPageRecord m_record;
  tagDrawTool m_pageTool;
  // The state of a page the work modes act on; a page without a window (work-mode tests
  // build such pages) tells whether it has a current pane through m_currentPane.
  int m_currentPane = 0;
  BOOL m_videosPaused = FALSE;
  int m_toolApplications = 0;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  int Rows() const;
  int Cols() const;
  void MakeCurrent(CLumbrixWnd* pane);
  // Calls `visit` with every pane of the current grid.
  template <typename Visit>
  void ForEachPane(Visit visit) const {
    for (int row = 0; row < Rows(); ++row) {
      for (int col = 0; col < Cols(); ++col) {
        if (CLumbrixWnd* pane = GetPane(row, col)) visit(pane);
      }
    }
  }
  // Smoothing only helps strokes over plain white; a pane with content or colour has none.
  static void UpdateSmoothing(CLumbrixWnd* pane);
};
