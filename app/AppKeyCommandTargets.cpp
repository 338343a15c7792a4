#include "app/AppKeyCommandTargets.h"

#include "app/VelmarWeiKeApp.h"
#include "board/DrawWnd.h"
#include "board/desktop/DeskTopDlg.h"
#include "board/whiteboard/WBContainer.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/RightWnd.h"

namespace {

CMainFrame* Frame() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  return frame && frame->m_hWnd ? frame : nullptr;
}

CRightWnd* Panel() {
  CMainFrame* frame = Frame();
  CRightWnd* panel = frame ? &frame->GetCenterPane().m_rightWnd : nullptr;
  return panel && panel->m_hWnd ? panel : nullptr;
}

// The canvas Delete and Escape act on in the work mode: the main view's (1), the current
// whiteboard page's current one (2), the desktop dialog's while it is shown (4).
CDrawWnd* CanvasOfMode(int workMode) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CMainFrame* frame = Frame();
  CDrawWnd* canvas = nullptr;
  switch (workMode) {
    case kModeCamera:
      if (frame) canvas = &frame->GetCenterPane().m_centerWnd.m_lumbrixWnd.GetCanvas();
      break;
    case kModeWhiteboard:
      if (frame) {
        CWBContainer* page = frame->GetCenterPane().m_centerWnd.m_baiBanWnd.GetCurrentPage();
        canvas = page ? page->m_pageTool.canvas : nullptr;
      }
      break;
    case kModeDesktop:
      if (app && app->m_pDeskTopDlg && app->m_pMainWnd == app->m_pDeskTopDlg.get()) canvas = &app->m_pDeskTopDlg->m_canvas;
      break;
    default:
      break;
  }
  return canvas && canvas->m_hWnd ? canvas : nullptr;
}

}  // namespace

void CAppKeyCommandTargets::SelectTool(Side side, Tool tool) {
  if (side == Side::Desktop) {
    KeyCommandTargets::SelectTool(side, tool);
    return;
  }
  CRightWnd* panel = Panel();
  if (!panel) return;
  switch (tool) {
    case Tool::Mouse: panel->OnToolMouse(); break;
    case Tool::HandBoard: panel->OnToolHandBoard(); break;
    case Tool::Line: panel->OnToolLine(); break;
    case Tool::Eraser: panel->OnToolEraser(); break;
    case Tool::Select: panel->OnToolSelect(); break;
    case Tool::PenNormal: panel->OnPenNormal(); break;
    case Tool::PenFlash: panel->OnPenFlash(); break;
  }
}

void CAppKeyCommandTargets::ClearCanvas(Side side) {
  if (side == Side::Desktop) {
    KeyCommandTargets::ClearCanvas(side);
  } else if (CRightWnd* panel = Panel()) {
    panel->OnClearCanvas();
  }
}

void CAppKeyCommandTargets::SetPenColor(Side side, COLORREF color) {
  if (side == Side::Desktop) {
    KeyCommandTargets::SetPenColor(side, color);
  } else if (CRightWnd* panel = Panel()) {
    panel->SetPenColor(color);
  }
}

void CAppKeyCommandTargets::SetPenWidth(Side side, int width) {
  if (side == Side::Desktop) {
    KeyCommandTargets::SetPenWidth(side, width);
  } else if (CRightWnd* panel = Panel()) {
    panel->SetPenWidth(width);
  }
}

void CAppKeyCommandTargets::DeleteSelection(int workMode) {
  if (CDrawWnd* canvas = CanvasOfMode(workMode)) canvas->DeleteSelection();
}

void CAppKeyCommandTargets::ClearSelection(int workMode) {
  if (CDrawWnd* canvas = CanvasOfMode(workMode)) canvas->ClearSelection();
}

bool CAppKeyCommandTargets::IsCoursewareDocumentOpen() {
  CMainFrame* frame = Frame();
  return frame && frame->GetCenterPane().m_centerWnd.m_officeContainer.HasDocument();
}
