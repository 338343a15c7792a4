// The annotation canvas that floats over the courseware view, so that the teacher draws over
// the document as over the camera picture. The drawing itself belongs to the teaching board;
// the centre area hands the view one through this interface before the view is created.
// Thread: the UI thread.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class CWnd;

class CoursewareCanvas {
 public:
  virtual ~CoursewareCanvas() = default;
  // Creates the canvas as an overlay owned by `view`, placed later; FALSE when it cannot be.
  virtual BOOL CreateOverlay(CWnd* view) = 0;
  virtual void Destroy() = 0;
  virtual BOOL Exists() const = 0;
  // Lays it over `screen` (screen coordinates) without activating it or changing its order.
  virtual void Place(const RECT& screen) = 0;
  // Shows or hides it together with its catch window.
  virtual void Show(BOOL show) = 0;
  virtual BOOL IsShown() const = 0;
  // Deletes every annotation and repaints.
  virtual void ClearAll() = 0;
};
