// Points in floats and the plane measures the picture surfaces and the drawings share:
// turning a point about another, and a point's distance from a line.
#pragma once

struct PointF2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const PointF2&, const PointF2&) = default;
};

// Turns `point` about `pivot` by `angle` degrees (clockwise on the screen for a positive
// angle) and puts the result at `origin` + the turned vector. Length and coordinates are cut
// (not rounded) to 3 decimals, so that repeated turns do not drift apart on screen.
void RotatePoint(PointF2* out, PointF2 pivot, float angle, PointF2 point, PointF2 origin);
// Turns (x, y) about (cx, cy) by `degrees`, clockwise on the screen (y grows downwards), at
// full precision: for drawing, where nothing is stored and compared later.
void TurnAbout(double cx, double cy, double degrees, double& x, double& y);
// The distance from p to the line through a and b (to b when a and b coincide; 0 when p lies
// on a or b), cut to 3 decimals.
float PointLineDistance(PointF2 a, PointF2 b, PointF2 p);
