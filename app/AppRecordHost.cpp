#include "app/AppRecordHost.h"

#include "app/VelmarWeiKeApp.h"
#include "board/camera/CameraDevices.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/HeadWnd.h"
#include "mainwnd/MainFrame.h"
#include "platform/ui/window/SystemMetrics.h"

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

namespace {

CCenterWnd* LiveCentre() {
  CMainFrame* frame = LiveMainFrame();
  return frame ? &frame->GetCenterPane().m_centerWnd : nullptr;
}

CHeadWnd* LivePortrait() {
  CCenterWnd* centre = LiveCentre();
  return centre ? &centre->m_headWnd : nullptr;
}

}  // namespace

void CAppVideoParaHost::RecalcLayout() {
  if (CMainFrame* frame = LiveMainFrame()) frame->GetCenterPane().RecalcLayout();
}

void CAppVideoParaHost::SwitchToCurrentMode() {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CCenterWnd* centre = LiveCentre();
  if (app && centre && centre->m_hWnd) centre->SwitchMode(app->GetWorkMode());
}

bool CAppVideoParaHost::HasRegionFrame() {
  CMainFrame* frame = LiveMainFrame();
  return frame && frame->GetCenterPane().m_sizingSeeker.m_hWnd;
}

void CAppVideoParaHost::ResetRegionFrame() {
  if (CMainFrame* frame = LiveMainFrame()) frame->GetCenterPane().m_sizingSeeker.Reset();
}

void CAppVideoParaHost::ConfirmCustomRegion(BOOL ask) {
  if (CMainFrame* frame = LiveMainFrame()) frame->ConfirmCustomRegion(ask);
}

RECT CAppVideoParaHost::GetCustomCaptureRect() {
  CMainFrame* frame = LiveMainFrame();
  return frame ? static_cast<RECT>(frame->m_rcCustomCapture) : RECT{};
}

void CAppVideoParaHost::SetCustomCaptureRect(const RECT& rect) {
  if (CMainFrame* frame = LiveMainFrame()) frame->m_rcCustomCapture = rect;
}

// Desktop mode brings record controls of its own; until then the bottom bar's are the ones.
void CAppVideoParaHost::PauseRecording() {
  if (CMainFrame* frame = LiveMainFrame()) frame->GetBottomWnd().OnRecordPause();
}

void CAppVideoParaHost::ResumeRecording() {
  if (CMainFrame* frame = LiveMainFrame()) frame->GetBottomWnd().OnRecordResume();
}

bool CAppVideoParaHost::IsPortraitVisible() {
  CHeadWnd* head = LivePortrait();
  return head && head->m_hWnd && head->IsWindowVisible();
}

bool CAppVideoParaHost::IsPortraitFullView() {
  CHeadWnd* head = LivePortrait();
  return head && head->m_bFullView;
}

void CAppVideoParaHost::ShowPortrait(BOOL show) {
  if (CCenterWnd* centre = LiveCentre()) centre->ShowPortrait(show);
}

BOOL CAppVideoParaHost::StartPortraitCamera(const std::string& name) {
  CHeadWnd* head = LivePortrait();
  return head ? head->StartCamera(name) : FALSE;
}

void CAppVideoParaHost::StopPortraitCamera() {
  if (CHeadWnd* head = LivePortrait()) head->StopCamera();
}

void CAppVideoParaHost::SetPortraitEffectValues(int lightness, int contrast, int saturation) {
  if (CHeadWnd* head = LivePortrait()) {
    head->m_nLightness = lightness;
    head->m_nContrast = contrast;
    head->m_nSaturation = saturation;
  }
}

void CAppVideoParaHost::ApplyPortraitEffects() {
  if (CHeadWnd* head = LivePortrait()) head->ApplyVideoEffects();
}

void CAppVideoParaHost::SetPortraitFullView(BOOL full) {
  CHeadWnd* head = LivePortrait();
  if (!head) return;
  if (!full) {
    head->m_nOffsetX = head->m_nSavedOffsetX;
    head->m_nOffsetY = head->m_nSavedOffsetY;
  }
  head->UpdatePlacement(full);
}

void CAppVideoParaHost::RotatePortrait() {
  if (CHeadWnd* head = LivePortrait()) head->Rotate90();
}

void CAppVideoParaHost::SetPortraitColour(Colour which, int value) {
  CCenterWnd* centre = LiveCentre();
  if (!centre) return;
  switch (which) {
    case Colour::Brightness: centre->SetPortraitLightness(value); break;
    case Colour::Saturation: centre->SetPortraitSaturation(value); break;
    case Colour::Contrast: centre->SetPortraitContrast(value); break;
  }
}

void CAppVideoParaHost::SetLiveColour(Colour which, int value) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  if (!app) return;
  CCameraPicture& picture = app->GetLivePicture();
  switch (which) {
    case Colour::Brightness: picture.SetLightness(value); break;
    case Colour::Saturation: picture.SetSaturation(value); break;
    case Colour::Contrast: picture.SetContrast(value); break;
  }
}

BOOL CAppVideoParaHost::ShowMainCamera(const std::string& name) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CCenterWnd* centre = LiveCentre();
  if (!app || !centre) return FALSE;
  return app->GetLivePicture().ShowCamera(name, &centre->m_lumbrixWnd, 3);
}

BOOL CAppVideoParaHost::ReopenMainCamera(const std::string& name) {
  CVelmarWeiKeApp* app = GetVelmarWeiKeApp();
  CCenterWnd* centre = LiveCentre();
  if (!app || !centre) return FALSE;
  CCameraPicture& picture = app->GetLivePicture();
  if (!picture.OpenCamera(name, &centre->m_lumbrixWnd)) return FALSE;
  picture.ShowOriginalSize();
  return TRUE;
}

void CAppVideoParaHost::SetCameraPortraitMode(BOOL on) { SetCameraPortrait(on); }
