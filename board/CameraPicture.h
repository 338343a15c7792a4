// The picture model of a camera view: the live picture of the document camera or of the
// portrait camera that the camera views draw and the snapshots are taken from. Until the
// camera views come, it keeps the state the work modes act on: whether an engine instance
// exists, whether the picture runs, and which window it is shown in.
// Thread: the UI thread.
#pragma once

#include "platform/base/Geometry.h"

class CCameraPicture {
 public:
  // documentCamera: TRUE for the document camera, FALSE for the portrait camera.
  explicit CCameraPicture(BOOL documentCamera) : m_documentCamera(documentCamera) {}
  CCameraPicture(const CCameraPicture&) = delete;
  CCameraPicture& operator=(const CCameraPicture&) = delete;

  BOOL IsDocumentCamera() const { return m_documentCamera; }

  BOOL HasInstance() const { return m_hasInstance; }
  void SetHasInstance(BOOL has) { m_hasInstance = has; }
  // Pauses (TRUE) or runs the picture of the engine instance; nothing without one.
  void Pause(BOOL pause) {
    if (!m_hasInstance) return;
    m_paused = pause;
    ++m_pauseCalls;
  }
  BOOL IsPaused() const { return m_paused; }
  int PauseCalls() const { return m_pauseCalls; }
  // The window the live picture is shown in.
  void AttachTo(HWND target) { m_target = target; }
  HWND GetTarget() const { return m_target; }
  // Fits the picture to the width of its window.
  void FitWidth() { ++m_fitWidthCalls; }
  int FitWidthCalls() const { return m_fitWidthCalls; }

  // Where the picture is drawn in its view's client area; empty before the first picture.
  CRect m_rcRender;

 private:
  BOOL m_documentCamera;
  BOOL m_hasInstance = FALSE;
  BOOL m_paused = FALSE;
  int m_pauseCalls = 0;
  int m_fitWidthCalls = 0;
  HWND m_target = nullptr;
};
