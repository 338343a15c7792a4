// bench_board_canvas: the annotation canvas as a real 1920x1080 layered window on a private
// Xvfb, first without and then with xcompmgr, holding 300 objects (100 pen strokes of 200
// points, 100 shapes of which every fourth is turned, 50 texts, 50 lines). Measured:
//   (a) a new stroke of 2000 mouse moves: from the move until its segment can be read back from
//       the X server's root window (median and 99th percentile);
//   (b) a full repaint, until the X server has it;
//   (c) 200 drag steps of a selected shape;
//   (d) a full repaint with all five teaching aids laid on the same canvas.
// Without a compositor the canvas's shape is its drawn pixels; beside (a) and (c) prints what
// the X server alone takes for one change of that shape (a pixel added or taken away, asked by
// a client of its own; under a window manager that copies the shape onto its frame, until the
// frame has followed), the floor under every stroke segment and drag step there.
// Then the same again full-screen over another program's window (an xterm) under a window
// manager (openbox), without and with xcompmgr, as desktop annotation has it. The whiteboard
// rows (WhiteboardBench.h) run after the first; an argument "canvas" or "whiteboard" runs
// only those.
// Beside it, in the same run, a minimal program of the raw toolkit (QPainter on a translucent
// frameless widget, update(rect)) draws the same scene and strokes, measured the same way.
// Each side runs as a child process of this one (`--side ours|reference [--over-other]`); the
// ratios print.
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/board/BenchBoardHost.h"
#include "bench/board/CanvasScene.h"
#include "bench/board/WhiteboardBench.h"
#include "board/DrawObj.h"
#include "board/DrawWnd.h"
#include "board/JiaoJu.h"
#include "platform/av/ScreenGrabber.h"
#include "platform/sys/ChildProcess.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/NativeWindows.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

using bench::Percentile;
using bench::RootPixel;

using Clock = std::chrono::steady_clock;
namespace sys = platform::sys;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kMoves = 2000;
constexpr int kRepaints = 20;
constexpr int kDragSteps = 200;
constexpr COLORREF kStrokeColour = RGB(10, 200, 30);
constexpr COLORREF kDragColour = RGB(200, 10, 200);
constexpr int kWaitMs = 500;

using bench::SceneItem;

// The new stroke runs in two rows below the scene, each move on a pixel of its own.
POINT StrokePoint(int i) {
  const int row = i / 1000;
  return {60 + (i % 1000) * 18 / 10, kHeight - 120 + row * 60};
}

const RECT kDragStart{200, kHeight - 190, 360, kHeight - 140};

// ---- measuring ----

struct Times {
  std::vector<double> stroke;  // ms per move
  std::vector<double> repaint;
  std::vector<double> drag;
  std::vector<double> repaintAids;
};

constexpr int kValues = 5;
const int kAidKinds[] = {JIAOJU_RULER, JIAOJU_ISOSCELES_TRIANGLE, JIAOJU_RIGHT_TRIANGLE, JIAOJU_PROTRACTOR,
                         JIAOJU_COMPASS};

// Runs `pump` until the root window shows `colour` at (x, y); the milliseconds since `start`.
double Until(platform::av::ScreenGrabber& grabber, Clock::time_point start, int x, int y, COLORREF colour,
             const std::function<void()>& pump) {
  for (;;) {
    pump();
    if (RootPixel(grabber, x, y) == colour) break;
    if (Clock::now() - start > std::chrono::milliseconds(kWaitMs)) break;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window's ancestor that is a child of the root: the frame a window manager put around
// it, or the window itself.
xcb_window_t TopOf(xcb_connection_t* connection, xcb_window_t window) {
  for (;;) {
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree) return window;
    const bool top = tree->parent == tree->root || tree->parent == XCB_NONE;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (top) return window;
    window = parent;
  }
}

// The X server's time for one change of the window's bounding shape, median over 40: a pixel at
// `at`, outside the shape, added and taken away in turns, each change followed by a round trip.
// Under a window manager that copies the shape onto its frame, until the frame has followed
// too (`*framed` tells). Asked on a connection of its own, so nothing of the program's is
// measured.
double ServerShapeChange(std::uint32_t window, POINT at, bool* framed) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  std::vector<double> ms;
  *framed = false;
  if (!xcb_connection_has_error(connection)) {
    const xcb_window_t frame = TopOf(connection, window);
    const xcb_query_extension_reply_t* shapeExtension = xcb_get_extension_data(connection, &xcb_shape_id);
    const std::uint8_t notify = shapeExtension->first_event + XCB_SHAPE_NOTIFY;
    if (frame != window) xcb_shape_select_input(connection, frame, 1);
    const xcb_rectangle_t pixel{static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), 1, 1};
    for (int i = 0; i < 40; ++i) {
      const Clock::time_point start = Clock::now();
      const xcb_shape_op_t op = i % 2 == 0 ? XCB_SHAPE_SO_UNION : XCB_SHAPE_SO_SUBTRACT;
      const unsigned sequence = xcb_shape_rectangles(connection, op, XCB_SHAPE_SK_BOUNDING,
                                                     XCB_CLIP_ORDERING_YX_BANDED, window, 0, 0, 1, &pixel)
                                    .sequence;
      std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
      // The frame's change that came after this one.
      while (frame != window && Clock::now() - start < std::chrono::milliseconds(kWaitMs)) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
          usleep(100);
          continue;
        }
        const auto* shaped = reinterpret_cast<const xcb_shape_notify_event_t*>(event);
        const bool followed = (event->response_type & 0x7F) == notify && shaped->affected_window == frame &&
                              static_cast<int16_t>(shaped->sequence - static_cast<std::uint16_t>(sequence)) >= 0;
        std::free(event);
        if (followed) {
          *framed = true;
          break;
        }
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  xcb_disconnect(connection);
  return Percentile(ms, 0.5);
}

void Print(const Times& t) {
  std::printf("%.3f %.3f %.3f %.3f %.3f\n", Percentile(t.stroke, 0.5), Percentile(t.stroke, 0.99),
              Percentile(t.repaint, 0.5), Percentile(t.drag, 0.5), Percentile(t.repaintAids, 0.5));
}

// ---- ours ----

// Over another program's window the canvas has no owner, as on the desktop.
int RunOurs(bool overOther) {
  platform::ui::testing::EnsureUiRuntime();
  namespace ui = platform::ui::testing;
  auto grabber = platform::av::ScreenGrabber::Open();
  if (!grabber) return 1;
  CWnd owner;
  if (!overOther)
    owner.CreateEx(0, nullptr, "below", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
  CDrawWnd canvas;
  canvas.CreateOverlay(overOther ? nullptr : &owner, TRUE, FALSE, 0, 0, kWidth, kHeight);
  tagDrawSettings settings;
  settings.SetDefaults();
  std::snprintf(settings.logFont.lfFaceName, sizeof settings.logFont.lfFaceName, "DejaVu Sans");
  tagDrawTool tool;
  tool.settings = &settings;
  tool.kind = DRAWKIND_PEN;
  canvas.SetTool(&tool, FALSE);
  bench::AddScene(canvas, settings);
  // Shown once it holds the scene: the strokes are not drawn point by point on the screen.
  canvas.ShowWindow(SW_SHOWNA);
  canvas.SetTool(&tool, TRUE);
  ui::RunFor(1000);
  // Where the new stroke starts is empty yet. Only a canvas shaped by its pixels has a floor.
  if (!platform::ui::testing::CompositorActive()) {
    bool framed = false;
    const double shape = ServerShapeChange(platform::ui::testing::NativeWindow(canvas.m_hWnd), StrokePoint(0), &framed);
    std::printf("%s %.3f\n", framed ? "framed" : "shape", shape);
  }
  ui::RunFor(200);
  Times times;
  const auto pump = [] { ui::ProcessMessages(); };

  settings.color = kStrokeColour;
  const POINT first = StrokePoint(0);
  canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(first.x, first.y));
  for (int i = 1; i < kMoves; ++i) {
    const POINT p = StrokePoint(i);
    const Clock::time_point start = Clock::now();
    canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    times.stroke.push_back(Until(**grabber, start, p.x, p.y, kStrokeColour, pump));
  }
  canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(first.x, first.y));
  ui::ProcessMessages();

  for (int i = 0; i < kRepaints; ++i) {
    const Clock::time_point start = Clock::now();
    canvas.Invalidate(FALSE);
    canvas.UpdateWindow();
    ui::ProcessMessages();
    RootPixel(**grabber, 0, 0);  // the X server has everything sent before
    times.repaint.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  auto* shape = new CDrawObj(DRAWKIND_RECT, 0, kDragStart, &canvas);
  shape->m_color = kDragColour;
  canvas.AddObject(shape);
  tool.kind = DRAWKIND_SELECT;
  canvas.SetTool(&tool, TRUE);
  ui::ProcessMessages();
  POINT at{kDragStart.left + 1, kDragStart.top + 1};
  canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  for (int i = 0; i < kDragSteps; ++i) {
    at.x += 3;
    const Clock::time_point start = Clock::now();
    canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ui::ProcessMessages();
    RootPixel(**grabber, 0, 0);
    times.drag.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));

  for (int kind : kAidKinds) canvas.AddJiaoJu(kind);
  for (int i = 0; i < kRepaints; ++i) {
    const Clock::time_point start = Clock::now();
    canvas.Invalidate(FALSE);
    canvas.UpdateWindow();
    ui::ProcessMessages();
    RootPixel(**grabber, 0, 0);
    times.repaintAids.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  Print(times);
  canvas.DestroyWindow();
  if (owner.m_hWnd) owner.DestroyWindow();
  ui::ProcessMessages();
  return 0;
}

// ---- the raw toolkit ----

// The five aids as the raw toolkit would draw them, at the sizes and places the canvas gives
// new ones: each a translucent body with millimetre ticks and numbered centimetres.
void DrawAids(QPainter& p) {
  constexpr double mm = CJiaoJu::kScale;
  const QPointF centre(kWidth / 2.0, kHeight / 2.0);
  const QColor ink(40, 40, 40);
  const QColor body(230, 230, 230, 160);
  p.setFont(QFont("DejaVu Sans", 8));
  const auto ticks = [&](QPointF from, QPointF along, QPointF inward, int count) {
    for (int k = 0; k <= count; ++k) {
      const QPointF at = from + along * (k * mm);
      const double length = k % 10 == 0 ? 12 : k % 5 == 0 ? 8 : 5;
      p.drawLine(at, at + inward * length);
      if (k % 10 == 0) p.drawText(at + inward * 22 - QPointF(4, -4), QString::number(k / 10));
    }
  };
  p.setPen(QPen(ink, 1));
  // The ruler, 50 mm.
  {
    const QRectF r(centre.x() - (50 * mm + 10) / 2, centre.y() - 25, 50 * mm + 10, 50);
    p.setBrush(body);
    p.drawRect(r);
    ticks(r.topLeft() + QPointF(5, 0), QPointF(1, 0), QPointF(0, 1), 50);
  }
  // The two set squares, 50 mm high.
  for (bool isosceles : {true, false}) {
    const double height = 50 * mm + 50;
    const double width = isosceles ? height : height / std::tan(30 * M_PI / 180);
    const QPointF topLeft(centre.x() - width / 2, centre.y() - height / 2);
    QPolygonF triangle;
    triangle << topLeft << topLeft + QPointF(0, height) << topLeft + QPointF(width, height);
    p.setBrush(body);
    p.drawPolygon(triangle);
    ticks(topLeft + QPointF(0, height), QPointF(1, 0), QPointF(0, -1), static_cast<int>(width / mm));
    ticks(topLeft + QPointF(0, height), QPointF(0, -1), QPointF(1, 0), static_cast<int>(height / mm));
  }
  // The protractor, radius 100 mm, a tick every degree and a number every ten.
  {
    const double radius = 100 * mm;
    const QPointF base(centre.x(), centre.y() + radius / 2);
    p.setBrush(body);
    p.drawPie(QRectF(base.x() - radius, base.y() - radius, 2 * radius, 2 * radius), 0, 180 * 16);
    for (int degree = 0; degree <= 180; ++degree) {
      const double a = degree * M_PI / 180;
      const QPointF out(std::cos(a), -std::sin(a));
      const double length = degree % 10 == 0 ? 15 : degree % 5 == 0 ? 10 : 6;
      p.drawLine(base + out * radius, base + out * (radius - length));
      if (degree % 10 == 0) {
        p.drawText(base + out * (radius - 28), QString::number(degree));
        p.drawText(base + out * (radius - 45), QString::number(180 - degree));
      }
    }
  }
  // The compass: two legs from its head, and its spread written between them.
  {
    const QPointF head(centre.x(), centre.y() - 100);
    p.setPen(QPen(ink, 4));
    p.drawLine(head, head + QPointF(-17, 200));
    p.drawLine(head, head + QPointF(17, 200));
    p.setPen(QPen(ink, 1));
    p.drawEllipse(head, 8, 8);
    p.drawText(head + QPointF(-14, 120), "r=1.0");
  }
}

class ReferenceCanvas : public QWidget {
 public:
  explicit ReferenceCanvas(bool overOther) {
    // Over another program it must stay above that program's window.
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | (overOther ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()));
    setAttribute(Qt::WA_TranslucentBackground);
    m_scene = bench::Scene();
  }
  std::vector<SceneItem> m_scene;
  QPolygon m_stroke;
  QRect m_dragged;
  bool m_aids = false;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(event->rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont("DejaVu Sans", 26, QFont::Bold));
    for (const SceneItem& item : m_scene) {
      p.setPen(QPen(QColor(GetRValue(item.colour), GetGValue(item.colour), GetBValue(item.colour)), 5, Qt::SolidLine,
                    Qt::RoundCap, Qt::RoundJoin));
      const QRect r = QRect(QPoint(item.bounds.left, item.bounds.top), QPoint(item.bounds.right, item.bounds.bottom))
                          .normalized();
      p.save();
      if (item.angle) {
        p.translate(r.center());
        p.rotate(item.angle);
        p.translate(-r.center());
      }
      switch (item.kind) {
        case DRAWKIND_PEN: {
          QPolygon line;
          for (POINT pt : item.points) line << QPoint(pt.x, pt.y);
          p.drawPolyline(line);
          break;
        }
        case DRAWKIND_RECT: p.drawRect(r); break;
        case DRAWKIND_ELLIPSE: p.drawEllipse(r); break;
        case DRAWKIND_HTEXT: p.drawText(r.topLeft() + QPoint(0, 35), QString::fromStdString(item.text)); break;
        case DRAWKIND_LINE: p.drawLine(item.bounds.left, item.bounds.top, item.bounds.right, item.bounds.bottom); break;
        default: {
          QPolygon shape;
          const int n = item.kind == DRAWKIND_STAR ? 10 : item.kind == DRAWKIND_TRIANGLE ? 3 : 6;
          for (int k = 0; k < n; ++k) {
            const double a = (-90.0 + k * 360.0 / n) * M_PI / 180.0;
            const double radius = item.kind == DRAWKIND_STAR && k % 2 ? 0.38 : 1.0;
            shape << QPoint(r.center().x() + static_cast<int>(radius * r.width() / 2 * std::cos(a)),
                            r.center().y() + static_cast<int>(radius * r.height() / 2 * std::sin(a)));
          }
          p.drawPolygon(shape);
          break;
        }
      }
      p.restore();
    }
    p.setPen(QPen(QColor(10, 200, 30), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (m_stroke.size() > 1) p.drawPolyline(m_stroke);
    if (!m_dragged.isNull()) {
      p.setPen(QPen(QColor(200, 10, 200), 5));
      p.drawRect(m_dragged);
    }
    if (m_aids) DrawAids(p);
  }
};

int RunReference(int argc, char** argv, bool overOther) {
  QApplication app(argc, argv);
  auto grabber = platform::av::ScreenGrabber::Open();
  if (!grabber) return 1;
  QWidget below;
  below.setWindowFlags(Qt::FramelessWindowHint);
  below.setGeometry(0, 0, kWidth, kHeight);
  if (!overOther) below.show();
  ReferenceCanvas canvas(overOther);
  canvas.setGeometry(0, 0, kWidth, kHeight);
  canvas.show();
  const auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
  const Clock::time_point settle = Clock::now();
  while (Clock::now() - settle < std::chrono::seconds(1)) pump();
  Times times;

  const POINT first = StrokePoint(0);
  canvas.m_stroke << QPoint(first.x, first.y);
  for (int i = 1; i < kMoves; ++i) {
    const POINT p = StrokePoint(i);
    const Clock::time_point start = Clock::now();
    const QPoint last = canvas.m_stroke.back();
    canvas.m_stroke << QPoint(p.x, p.y);
    canvas.update(QRect(last, QPoint(p.x, p.y)).normalized().adjusted(-4, -4, 4, 4));
    times.stroke.push_back(Until(**grabber, start, p.x, p.y, kStrokeColour, pump));
  }

  for (int i = 0; i < kRepaints; ++i) {
    const Clock::time_point start = Clock::now();
    canvas.repaint();
    pump();
    RootPixel(**grabber, 0, 0);
    times.repaint.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  canvas.m_dragged = QRect(QPoint(kDragStart.left, kDragStart.top), QPoint(kDragStart.right, kDragStart.bottom));
  for (int i = 0; i < kDragSteps; ++i) {
    const Clock::time_point start = Clock::now();
    const QRect old = canvas.m_dragged;
    canvas.m_dragged.translate(3, 0);
    canvas.update(old.united(canvas.m_dragged).adjusted(-4, -4, 4, 4));
    pump();
    RootPixel(**grabber, 0, 0);
    times.drag.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  canvas.m_aids = true;
  for (int i = 0; i < kRepaints; ++i) {
    const Clock::time_point start = Clock::now();
    canvas.repaint();
    pump();
    RootPixel(**grabber, 0, 0);
    times.repaintAids.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  Print(times);
  return 0;
}

// ---- the run ----

// What one change of the canvas's shape costs, when the side printed it.
struct ShapeFloor {
  double ms;
  bool framed;  // a window manager's copy onto its frame included
};

std::optional<std::vector<double>> Side(const std::string& self, const char* side, bool overOther,
                                        std::optional<ShapeFloor>* shape = nullptr) {
  std::vector<std::string> argv{self, "--side", side};
  if (overOther) argv.push_back("--over-other");
  std::istringstream out(bench::RunForOutput(argv));
  std::vector<double> values;
  for (std::string line; std::getline(out, line);) {
    for (const char* floor : {"shape ", "framed "}) {
      if (!shape || line.rfind(floor, 0) != 0) continue;
      *shape = ShapeFloor{std::atof(line.c_str() + std::strlen(floor)), floor[0] == 'f'};
      line.clear();
    }
    std::istringstream fields(line);
    std::vector<double> got;
    for (double v; fields >> v;) got.push_back(v);
    if (got.size() == static_cast<std::size_t>(kValues)) values = got;
  }
  if (values.size() != static_cast<std::size_t>(kValues)) return std::nullopt;
  return values;
}

// Runs both sides without and then with xcompmgr on the session's display and prints the rows.
int RunRows(const std::string& self, const char* place, bool overOther) {
  int status = 0;
  for (bool composited : {false, true}) {
    std::optional<sys::ChildProcess> compositor;
    if (composited && !(compositor = bench::StartCompositor())) {
      status = 1;
      continue;
    }
    std::optional<ShapeFloor> shape;
    const auto ours = Side(self, "ours", overOther, &shape);
    const auto reference = Side(self, "reference", overOther);
    std::printf("%s, %s, 1920x1080 canvas with 300 objects:\n", composited ? "with xcompmgr" : "without a compositor",
                place);
    if (!ours || !reference) {
      std::printf("  a side failed (ours %s, reference %s)\n", ours ? "ok" : "failed", reference ? "ok" : "failed");
      status = 1;
    } else {
      const char* names[kValues] = {"(a) stroke segment, median", "(a) stroke segment, p99", "(b) full repaint",
                                    "(c) drag step", "(d) full repaint, five aids"};
      const char* targets[kValues] = {"<= 2 ms", "<= 8 ms", "<= 33 ms", "<= 4 ms", "<= 33 ms"};
      for (int i = 0; i < kValues; ++i)
        std::printf("  %-28s ours %8.3f ms  toolkit %8.3f ms  ratio %5.2f (target %s, ratio <= 1.5)\n", names[i],
                    (*ours)[i], (*reference)[i], (*reference)[i] > 0 ? (*ours)[i] / (*reference)[i] : 0.0,
                    targets[i]);
      if (shape && shape->framed)
        std::printf("  the X server alone, one change of the canvas's shape and the window manager's copy of it"
                    " onto its frame: %.3f ms (under every segment and step)\n",
                    shape->ms);
      else if (shape)
        std::printf("  the X server alone, one change of the canvas's shape: %.3f ms (under every segment and step)\n",
                    shape->ms);
    }
    if (compositor) compositor->Kill();
    usleep(300000);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--side") {
    if (std::string(argv[2]) == "whiteboard") return argc > 3 ? bench::RunWhiteboardSide(argv[3]) : 1;
    const bool overOther = argc > 3 && std::string(argv[3]) == "--over-other";
    return std::string(argv[2]) == "ours" ? RunOurs(overOther) : RunReference(argc, argv, overOther);
  }
  // "canvas" or "whiteboard" runs only those rows.
  const std::string only = argc > 1 ? argv[1] : "";
  const bool canvasRows = only != "whiteboard";
  const bool whiteboardRows = only != "canvas";
  // Each row shows as it is measured, also into a file: a long run cut short keeps its rows.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  char self[4096] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 1;
  int status = 0;
  // Two sessions: a bare X server with the canvas over a window of its own program, then a
  // desktop with a window manager and an xterm under a full-screen canvas. The whiteboard
  // rows run in the first.
  for (bool desktop : {false, true}) {
    if (desktop && !canvasRows) break;
    if (desktop) setenv("VELMAR_AV_WM", "1", 1);
    const bench::PrivateSession session = bench::StartPrivateSession("bench-canvas", "1920x1080x24");
    if (session.display.empty()) {
      std::fprintf(stderr, "bench_board_canvas: Xvfb did not start\n");
      return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_RUNTIME_DIR", (session.folder / "runtime").c_str(), 1);
    if (!desktop) {
      if (canvasRows) status |= RunRows(self, "over a window of its own", false);
      if (whiteboardRows) status |= bench::RunWhiteboardRows(self, session.folder);
    } else {
      auto xterm = sys::ChildProcess::Start({"xterm", "-maximized", "-e", "sleep", "100000"},
                                            {sys::ChildOutput::Discard, sys::ChildInput::Null, {}});
      if (!xterm) {
        std::printf("xterm did not start\n");
        status = 1;
      } else {
        usleep(1000000);
        status |= RunRows(self, "full screen over an xterm under openbox", true);
        xterm->Kill();
      }
    }
    session.Stop();
  }
  unsetenv("VELMAR_AV_WM");
  return status;
}
