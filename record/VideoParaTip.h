// The video pop-up of the bottom bar: the recording's video settings, the portrait camera and
// the custom region. Its controls come with the recording subsystem; this window keeps the
// state the main window reads. Thread: the UI thread.
#pragma once

#include "platform/base/Tick.h"
#include "record/VirtualTip.h"

class CVideoParaTip : public CVirtualTip {
 public:
  CVideoParaTip() : m_createdTick(GetTickCount()) {}

  virtual BOOL Create(const RECT* rect, CWnd* parent, UINT id) { return CreateTip("CVideoParaTip", rect, parent, id); }

  // The teacher asked to adjust the custom region.
  BOOL m_bAdjustingRegion = FALSE;
  DWORD m_createdTick;
  int m_portraitOpens = 0;
  int m_portraitCloses = 0;
  int m_mainCameraReopens = 0;
  int m_portraitCameraReopens = 0;
  BOOL m_bShown = FALSE;

  void OpenPortrait() { ++m_portraitOpens; }
  void ClosePortrait() { ++m_portraitCloses; }
  void ReopenMainCamera() { ++m_mainCameraReopens; }
  void ReopenPortraitCamera() { ++m_portraitCameraReopens; }
  void Hide() { m_bShown = FALSE; }
};
