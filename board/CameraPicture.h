// The picture model of a camera view: the live picture of the document camera or of the
// portrait camera that the camera views draw and the snapshots are taken from.
// Thread: the UI thread.
#pragma once

#include "platform/base/WinTypes.h"

class CCameraPicture {
 public:
  // documentCamera: TRUE for the document camera, FALSE for the portrait camera.
  explicit CCameraPicture(BOOL documentCamera) : m_documentCamera(documentCamera) {}
  CCameraPicture(const CCameraPicture&) = delete;
  CCameraPicture& operator=(const CCameraPicture&) = delete;

  BOOL IsDocumentCamera() const { return m_documentCamera; }

 private:
  BOOL m_documentCamera;
};
