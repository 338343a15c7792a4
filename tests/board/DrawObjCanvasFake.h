// A canvas for drawing objects in tests: a client rectangle to change at will, and counts
// of the repaints and outlines the objects ask for.
#pragma once

#include <string>

#include "board/DrawObj.h"

namespace drawobj_test {

class FakeCanvas : public DrawObjCanvas {
 public:
  explicit FakeCanvas(int width = 1000, int height = 500) : client{0, 0, width, height} {}
  RECT ObjectClientRect() const override { return client; }
  void InvalidateObject(CDrawObj*) override { ++invalidations; }
  BOOL DrawRubberBand(CDrawObj*) override {
    ++bands;
    return hasBand;
  }
  void Reset() { invalidations = bands = 0; }

  RECT client;
  BOOL hasBand = TRUE;
  int invalidations = 0;
  int bands = 0;
};

inline bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

}  // namespace drawobj_test
