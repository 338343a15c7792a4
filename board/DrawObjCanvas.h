// What a drawing object asks of the canvas it lies on: the client size its fractions refer
// to, a repaint of its area, and its outline drawn straight onto the window. The annotation
// canvas implements it; tests give objects a canvas of their own.
// Thread: the UI thread that owns the canvas.
#pragma once

#include "platform/base/Geometry.h"

class CDrawObj;

class DrawObjCanvas {
 public:
  virtual ~DrawObjCanvas() = default;
  // The client rectangle every fraction of the canvas's objects is taken of.
  virtual RECT ObjectClientRect() const = 0;
  // Repaints the square that covers the object at any rotation.
  virtual void InvalidateObject(CDrawObj* object) = 0;
  // Draws the object's inverting outline onto the window (a second drawing removes it);
  // FALSE when the object has no such outline, and its area must be repainted instead.
  virtual BOOL DrawRubberBand(CDrawObj* object) = 0;
};
