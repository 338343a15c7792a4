// The 300-object scene the canvas benchmarks draw (100 pen strokes of 200 points, 100 shapes
// of which every fourth is turned, 50 texts, 50 lines), laid out on a 1920x1080 canvas, and
// how our canvas takes it at any size. Thread: the UI thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board/DrawObj.h"
#include "board/DrawWnd.h"

namespace bench {

constexpr int kSceneWidth = 1920;
constexpr int kSceneHeight = 1080;

struct SceneItem {
  int kind;
  RECT bounds;
  int angle;
  COLORREF colour;
  std::vector<POINT> points;
  std::string text;
};

inline std::vector<SceneItem> Scene() {
  std::vector<SceneItem> scene;
  unsigned seed = 7;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
  };
  const COLORREF colours[] = {RGB(255, 49, 49), RGB(30, 60, 230), RGB(250, 160, 0), RGB(0, 120, 200)};
  for (int i = 0; i < 100; ++i) {
    SceneItem stroke{DRAWKIND_PEN, {}, 0, colours[i % 4], {}, {}};
    int x = next(kSceneWidth - 300), y = next(kSceneHeight - 300);
    for (int p = 0; p < 200; ++p) {
      x = std::clamp(x + next(11) - 4, 0, kSceneWidth - 1);
      y = std::clamp(y + next(11) - 5, 0, kSceneHeight - 200);
      stroke.points.push_back({x, y});
    }
    scene.push_back(std::move(stroke));
  }
  const int shapes[] = {DRAWKIND_RECT, DRAWKIND_ELLIPSE, DRAWKIND_TRIANGLE, DRAWKIND_STAR, DRAWKIND_POLYGON};
  for (int i = 0; i < 100; ++i) {
    const int x = next(kSceneWidth - 200), y = next(kSceneHeight - 300);
    scene.push_back({shapes[i % 5], {x, y, x + 40 + next(150), y + 40 + next(120)}, i % 4 == 0 ? 30 : 0,
                     colours[i % 4], {}, {}});
  }
  for (int i = 0; i < 50; ++i) {
    const int x = next(kSceneWidth - 200), y = next(kSceneHeight - 300);
    scene.push_back(
        {DRAWKIND_HTEXT, {x, y, x + 100, y + 50}, 0, colours[i % 4], {}, "Note " + std::to_string(i)});
  }
  for (int i = 0; i < 50; ++i) {
    const int x = next(kSceneWidth - 200), y = next(kSceneHeight - 300);
    scene.push_back({DRAWKIND_LINE, {x, y, x + next(300) - 150, y + next(200)}, 0, colours[i % 4], {}, {}});
  }
  return scene;
}

// The scene on `canvas`, shrunk to its client size (a whiteboard pane is a quarter of the
// screen); texts keep their font.
inline void AddScene(CDrawWnd& canvas, const tagDrawSettings& settings) {
  const RECT client = canvas.ObjectClientRect();
  const double sx = static_cast<double>(client.right - client.left) / kSceneWidth;
  const double sy = static_cast<double>(client.bottom - client.top) / kSceneHeight;
  const auto scaled = [](LONG v, double s) { return static_cast<LONG>(std::lround(v * s)); };
  for (const SceneItem& item : Scene()) {
    const RECT bounds{scaled(item.bounds.left, sx), scaled(item.bounds.top, sy), scaled(item.bounds.right, sx),
                      scaled(item.bounds.bottom, sy)};
    auto* object = new CDrawObj(item.kind, 0, bounds, &canvas);
    object->m_color = item.colour;
    object->m_angle = item.angle;
    object->m_tableRows = object->m_tableCols = 4;
    // Stored straight as fractions of the canvas (so they scale with it): adding point by
    // point would draw each new segment.
    for (POINT p : item.points)
      object->m_points.push_back(
          {static_cast<float>(p.x) / kSceneWidth, static_cast<float>(p.y) / kSceneHeight});
    if (!item.points.empty()) object->RecalcPointBounds(TRUE);
    if (!item.text.empty()) {
      object->m_logFont = settings.logFont;
      object->m_text = item.text;
    }
    canvas.AddObject(object);
  }
  canvas.ClearSelection();
}

}  // namespace bench
