#include "app/AppRecordHost.h"

#include "app/VelmarWeiKeApp.h"
#include "mainwnd/MainFrame.h"
#include "platform/ui/SystemMetrics.h"

namespace {

CMainFrame* LiveMainFrame() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
  return frame && frame->m_hWnd && ::IsWindow(frame->m_hWnd) ? frame : nullptr;
}

}  // namespace

RECT CAppRecordHost::GetCenterCaptureRect() {
  CMainFrame* frame = LiveMainFrame();
  if (frame && frame->GetCenterPane().m_centerWnd.m_hWnd) {
    CRect centre;
    frame->GetCenterPane().m_centerWnd.GetWindowRect(&centre);
    return centre;
  }
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

BOOL CAppRecordHost::GetCustomCaptureRect(RECT& rect) {
  CMainFrame* frame = LiveMainFrame();
  if (!frame) return FALSE;
  frame->GetCaptureRect(&rect);
  return TRUE;
}
