// The application's side of the teaching board: the live camera picture's settings and the
// main view's camera.
#include <string>

#include "app/VelmarWeiKeApp.h"
#include "board/camera/CameraDevices.h"
#include "board/camera/LumbrixWnd.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "mainwnd/MainFrame.h"
#include "media/Tramino.h"
#include "record/RecordFolders.h"

namespace {

// The cameras the engine sees, in its order.
std::vector<std::string> CameraNames() {
  static char names[10][256];
  static char paths[10][1024];
  const int count = Tramino_GetCameras(names, paths);
  std::vector<std::string> result;
  for (int i = 0; i < count && i < 10; ++i) result.emplace_back(names[i]);
  return result;
}

}  // namespace

void CVelmarWeiKeApp::StoreDefaultAngle(int angle) {
  if (!GetSqliteDb().SetConfig(kCfgDefaultAngle, std::to_string(angle))) {
    LogInfo("camera: cannot store the default angle %d", angle);
  }
  m_defaultRotation = angle;
}

std::filesystem::path CVelmarWeiKeApp::GetSavePath() { return ::GetSaveFolder(); }

int CVelmarWeiKeApp::ShowSkinBox(UINT type, const std::string& key) { return ShowBox(type, ::GetSkinText(key)); }

void CVelmarWeiKeApp::OnLiveScaleChanged(float scale) {
  if (!m_pMainFrame || !m_pMainFrame->m_hWnd) return;
  CWeiKeParaTip& tip = m_pMainFrame->GetCenterPane().m_centerWnd.m_weiKeTip;
  if (tip.m_hWnd) tip.SetSliderFromScale(scale);
}

bool CVelmarWeiKeApp::IsMainWindowStarting() {
  return !m_pMainFrame || !m_pMainFrame->m_hWnd || !m_pMainFrame->IsWindowVisible();
}

void CVelmarWeiKeApp::OpenMainCamera() {
  if (!m_pMainFrame || !m_pMainFrame->m_hWnd) return;
  const std::vector<std::string> cameras = CameraNames();
  if (cameras.empty()) return;
  m_mainCameraName = cameras.front();
  CLumbrixWnd& view = m_pMainFrame->GetCenterPane().m_centerWnd.m_lumbrixWnd;
  m_cameraPicture.ShowCamera(m_mainCameraName, &view, kFitInside);
}

void CVelmarWeiKeApp::RefillCameraLists() {
  if (m_pMainFrame && m_pMainFrame->m_hWnd) m_pMainFrame->GetBottomWnd().m_videoParaTip.RefillCameraLists();
}

// Only the document camera's own picture interface counts: a plain webcam leaves the main view
// to its placeholder and the offer of the camera tool.
bool CVelmarWeiKeApp::IsDocumentCameraPresent() { return IsCameraCaptureDevicePresent() == TRUE; }

namespace {

CWBContainer* WhiteboardPage(CMainFrame* frame) {
  if (!frame || !frame->m_hWnd) return nullptr;
  return frame->GetCenterPane().m_centerWnd.m_baiBanWnd.GetCurrentPage();
}

}  // namespace

bool CVelmarWeiKeApp::IsDocumentOpenOnWhiteboard(const std::string& path) {
  CWBContainer* page = WhiteboardPage(m_pMainFrame.get());
  return page && page->IsDocumentOpen(path);
}

CLumbrixWnd* CVelmarWeiKeApp::GetMainCameraView() {
  if (!m_pMainFrame || !m_pMainFrame->m_hWnd) return nullptr;
  return &m_pMainFrame->GetCenterPane().m_centerWnd.m_lumbrixWnd;
}

void CVelmarWeiKeApp::InvalidateWhiteboardPanes() {
  if (CWBContainer* page = WhiteboardPage(m_pMainFrame.get())) page->InvalidatePanes();
}

void CVelmarWeiKeApp::AfterDropOnView(bool ownsLive) {
  (void)ownsLive;
  if (!m_pMainFrame || !m_pMainFrame->m_hWnd) return;
  if (CWBContainer* page = WhiteboardPage(m_pMainFrame.get())) page->Refresh();
}

bool CVelmarWeiKeApp::IsActivePaneFramed(const void* canvas) {
  CWBContainer* page = WhiteboardPage(m_pMainFrame.get());
  return page && page->m_layout != CWBContainer::kOnePane && page->m_pageTool.canvas == canvas;
}
