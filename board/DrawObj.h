// One annotation on a canvas: a line, a stroke, a shape, a solid outline, a table, a text,
// an eraser stroke, a compass arc or a picture. Its geometry is kept as fractions of the
// canvas's client size, so every object follows a resize of its view untouched; pen widths
// and fonts stay in pixels. The canvas creates, owns and deletes objects; it moves, resizes
// and rotates them through the handles. Thread: the UI thread that owns the canvas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/DrawObjCanvas.h"
#include "board/DrawTool.h"
#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/gdiplus/Gdiplus.h"

class ZBImage;

class CDrawObj {
 public:
  struct HandPoint {
    float x = 0;
    float y = 0;
    float pressure = 0;
  };

  // Kinds that are resized through their handles; the rest only move and turn.
  static BOOL IsResizableKind(int kind);

  // `pixels` in canvas client pixels; a line, shape or stroke starts as an empty rectangle
  // at the press point.
  CDrawObj(int kind, int flash, const RECT& pixels, DrawObjCanvas* canvas);
  virtual ~CDrawObj();
  CDrawObj(const CDrawObj&) = delete;
  CDrawObj& operator=(const CDrawObj&) = delete;

  // ---- geometry (canvas client pixels) ----
  // Each side rounded to whole pixels; normalize swaps so that left <= right, top <= bottom.
  void GetRect(RECT* out, BOOL normalize) const;
  RECT GetRect(BOOL normalize) const;
  // Stored as given, not normalised: for lines the order says which end moved last.
  void SetRect(const RECT& pixels);
  POINT GetCenter() const;
  // The upright box that holds the bounds turned by m_angle about their centre.
  RECT GetRotatedRect() const;
  // Turns p clockwise on the screen by m_angle about center, as drawing turns the object.
  void RotatePoint(POINT center, POINT& p) const;

  // ---- attributes (each repaints the object when the value changes) ----
  void SetColor(COLORREF color);
  void SetFillColor(COLORREF color);
  void SetFontObject(void* font);
  void SetWidth(int width);
  void SetAlpha(int alpha);
  void SetLogFont(const LOGFONTW& font);
  std::string GetText() const { return m_text; }
  BOOL IsFlashStroke() const;
  BOOL IsResizable() const { return IsResizableKind(m_kind); }

  // ---- point lists (canvas client pixels at the call) ----
  void AddPoint(POINT p);
  // Every point in pixels; empty when the list was never started.
  std::vector<Gdiplus::PointF> GetPoints() const;
  void SetPoint(int index, float x, float y);
  POINT GetPointAt(int index) const;
  int GetPointCount() const { return static_cast<int>(m_points.size()); }
  void AddHandBoardPoint(float x, float y, float pressure);
  std::vector<HandPoint> GetHandBoardPoints() const;
  void SetHandBoardPoint(int index, float x, float y, float pressure);
  HandPoint GetHandBoardPointAt(int index) const;
  int GetHandBoardPointCount() const { return static_cast<int>(m_handPoints.size()); }
  // Bounds refitted to the points. quiet: only store and repaint when they changed;
  // otherwise a point was just added and the stroke's newest part is drawn straight onto
  // the window.
  BOOL RecalcPointBounds(BOOL quiet);
  BOOL RecalcHandBoardBounds(BOOL quiet);

  // ---- handles, hits, moves ----
  virtual void MoveTo(const RECT& pixels);
  // Shift keeps the moving corner at its height, Ctrl at its x (handle 1 only).
  virtual void MoveHandleTo(int handle, int x, int y, BOOL shift, BOOL ctrl);
  // Selected: the handle (1..9) under the point, else 0. Unselected: 1 inside the bounds.
  virtual int HitTest(int x, int y, BOOL selected);
  virtual BOOL Intersects(const RECT& r);
  virtual int GetHandleCount() { return 9; }
  // Handles 1..8 run clockwise from the top-left corner; 9 is the rotate handle above.
  virtual POINT GetHandle(int handle, BOOL rotated);
  virtual HCURSOR GetHandleCursor(int handle);
  // The standard cursor name (an IDC_ value) GetHandleCursor loads.
  const char* GetHandleCursorName(int handle) const;
  RECT GetHandleRect(int handle, BOOL forHitTest);

  // ---- drawing ----
  // The graphics is already moved to the centre and turned when m_angle is not 0.
  virtual void Draw(Gdiplus::Graphics* graphics);
  // State 1 or 2 paints the selection frame and handles.
  virtual void DrawTracker(Gdiplus::Graphics* graphics, int state);
  // The inverting outline drawn while the object is dragged; FALSE when the kind has none.
  BOOL DrawRubberBand(Gdiplus::Graphics* graphics);

  DrawObjCanvas* m_canvas = nullptr;
  std::unique_ptr<Gdiplus::Pen> m_trackerPen;
  std::unique_ptr<Gdiplus::SolidBrush> m_handleBrush;
  std::unique_ptr<Gdiplus::SolidBrush> m_rotateBrush;
  int m_kind = DRAWKIND_MOUSE;
  float m_bounds[4] = {0, 0, 0, 0};  // left, top, right, bottom as client fractions
  std::vector<Gdiplus::PointF> m_points;  // fractions; pen and eraser strokes
  std::vector<HandPoint> m_handPoints;  // x, y fractions; tablet strokes
  std::string m_text;
  std::unique_ptr<ZBImage> m_image;
  int m_flash = 0;
  float m_width = 5.0f;
  COLORREF m_color = 0x3131FF;
  void* m_fontObject = nullptr;
  COLORREF m_fillColor = 0xFFFFFF;
  int m_alpha = 255;
  LOGFONTW m_logFont{};
  int m_sides = 3;
  int m_angle = 0;
  int m_sweep = 0;
  int m_tableCols = 0;
  int m_tableRows = 0;
  int m_smooth = 0;
  RECT m_dragBounds{};
  POINT m_dragHandles[9] = {};
  COLORREF m_eraserColor = 0xFFFFFF;

 protected:
  // Renderers, one per kind.
  void DrawLine(Gdiplus::Graphics* g);
  void DrawPenStroke(Gdiplus::Graphics* g);
  void DrawHandBoardStroke(Gdiplus::Graphics* g);
  void DrawArrow(Gdiplus::Graphics* g);
  void DrawWave(Gdiplus::Graphics* g);
  void DrawDashLine(Gdiplus::Graphics* g);
  void DrawArc(Gdiplus::Graphics* g);
  void DrawRectangle(Gdiplus::Graphics* g);
  void DrawEllipse(Gdiplus::Graphics* g);
  void DrawTable(Gdiplus::Graphics* g);
  void DrawCube(Gdiplus::Graphics* g);
  void DrawCuboid(Gdiplus::Graphics* g);
  void DrawSphere(Gdiplus::Graphics* g);
  void DrawCylinder(Gdiplus::Graphics* g);
  void DrawCone(Gdiplus::Graphics* g);
  void DrawRegularPolygon(Gdiplus::Graphics* g);
  void DrawParallelogram(Gdiplus::Graphics* g);
  void DrawStar(Gdiplus::Graphics* g);
  void DrawTextObject(Gdiplus::Graphics* g);
  void DrawEraser(Gdiplus::Graphics* g);
  void DrawPicture(Gdiplus::Graphics* g);

 private:
  SIZE ClientSize() const;
  bool IsRotated() const { return m_angle % 360 != 0; }
  // The canvas turns the graphics for any angle but 0, a full turn included, so drawing
  // goes about the centre then even where hits and cursors see an upright object.
  bool IsGraphicsTurned() const { return m_angle != 0; }
  // The pen every outline starts from: the object's colour at its alpha, whole-pixel width.
  std::unique_ptr<Gdiplus::Pen> CommonPen() const;
  // What renderers add to canvas pixels: minus the centre while the graphics is turned.
  POINT DrawShift() const;
  // The normalised bounds moved by DrawShift.
  RECT DrawBounds() const;
  // The bounds as stored (a line's ends in drawing order) moved by DrawShift.
  RECT StoredDrawBounds() const;
  void Invalidate();
  // Stores a stroke's refitted bounds and shows the change (see RecalcPointBounds).
  BOOL RefitBounds(const RECT& box, BOOL quiet);
  // Draws the object's inverting outline onto the window (a second drawing takes it off),
  // or repaints its area when it has none.
  void ToggleOutline();

  // A pen stroke's outline as its pen covers it, and the points and width it was made from.
  // Stroking a long curve costs far more than filling its outline, and a busy canvas repaints
  // every stroke in the changed area.
  std::unique_ptr<Gdiplus::GraphicsPath> m_strokeOutline;
  std::vector<Gdiplus::PointF> m_strokeOutlinePoints;
  Gdiplus::REAL m_strokeOutlineWidth = 0;
  bool m_strokeOutlineDrawn = false;  // since it was made
  // The outline filled once into a picture of its own, kept while the outline, the colour
  // and the drawing modes stay: blending it in is far cheaper than filling the outline of a
  // long curve again at every paint. Made at the second drawing of an outline (a stroke being
  // drawn changes at every sample), only while the canvas draws upright at whole pixels, and
  // within a size and a budget shared by all strokes.
  struct StrokePicture {
    // Counted against the budget while it lives, with its copy at the canvas's finer scale
    // (0: none) on a screen of two or more device pixels to each of its own.
    StrokePicture(int width, int height, int fineScale);
    ~StrokePicture();
    StrokePicture(const StrokePicture&) = delete;
    StrokePicture& operator=(const StrokePicture&) = delete;
    Gdiplus::Bitmap bitmap;
    Gdiplus::ARGB colour = 0;
    Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeDefault;
    Gdiplus::PixelOffsetMode offset = Gdiplus::PixelOffsetModeDefault;
    int left = 0;  // where its top-left pixel goes
    int top = 0;
    int fineScale = 0;
    std::size_t bytes = 0;
  };
  std::unique_ptr<StrokePicture> m_strokePicture;
  // Blends in the kept picture of the outline filled with colour, making it first; false
  // where the graphics or the size rule it out.
  bool DrawStrokePicture(Gdiplus::Graphics* g, const Gdiplus::Color& colour);

  // A text's measured bounds and outline, and what they were made from: measuring the text
  // and loading its glyphs' outlines anew was most of a text's drawing.
  struct TextOutline {
    std::string text;
    LOGFONTW font{};
    bool vertical = false;
    POINT measuredAt{};
    Gdiplus::RectF measured;
    POINT pathAt{};
    std::unique_ptr<Gdiplus::GraphicsPath> path;
  };
  std::unique_ptr<TextOutline> m_textOutline;
};
