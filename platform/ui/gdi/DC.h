// CDC: a device context with GDI semantics over a window's surface or a bitmap: pens,
// brushes (solid, hatched, pattern, null), fonts, text colour and background mode, binary
// raster operations (SetROP2, so drawing with R2_XORPEN twice restores the picture), clip
// regions, window and viewport origins, shapes with the Windows pixel rules (right and
// bottom edges excluded), DrawText, and blits with raster operations, colour keys and
// alpha. Text is UTF-8. Thread: DCs of windows on the UI thread; a memory DC on one thread
// at a time.
#pragma once

#include <string>

#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/window/WinMessages.h"

class CBitmap;
class CBrush;
class CFont;
class CGdiObject;
class CPen;
class CRgn;
class CWnd;

namespace platform::ui::detail {
struct DcObject;
}

class CDC {
 public:
  CDC() = default;
  virtual ~CDC();  // deletes a DC it made (CreateCompatibleDC)
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  HDC m_hDC = nullptr;

  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const { return m_hDC; }
  static CDC* FromHandle(HDC dc);
  BOOL Attach(HDC dc);
  HDC Detach();
  // A memory DC; it draws nowhere until a bitmap is selected into it.
  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  CWnd* GetWindow() const;
  int GetDeviceCaps(int index) const;

  // ---- objects ----
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  CFont* SelectObject(CFont* font);
  CBitmap* SelectObject(CBitmap* bitmap);
  int SelectObject(CRgn* region);  // as SelectClipRgn
  CGdiObject* SelectObject(CGdiObject* object);
  HGDIOBJ SelectObject(HGDIOBJ object);
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;

  // ---- attributes ----
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  int SetBkMode(int mode);
  int GetBkMode() const;
  int SetROP2(int mode);
  int GetROP2() const;
  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const;
  int SetPolyFillMode(int mode);
  int GetPolyFillMode() const;
  UINT SetTextAlign(UINT flags);
  UINT GetTextAlign() const;
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
  CPoint GetBrushOrg() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint OffsetWindowOrg(int dx, int dy);
  CPoint GetWindowOrg() const;
  CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  CPoint OffsetViewportOrg(int dx, int dy);
  CPoint GetViewportOrg() const;
  void LPtoDP(LPPOINT points, int count = 1) const;
  void DPtoLP(LPPOINT points, int count = 1) const;
  void LPtoDP(LPRECT rect) const { LPtoDP(reinterpret_cast<LPPOINT>(rect), 2); }
  void DPtoLP(LPRECT rect) const { DPtoLP(reinterpret_cast<LPPOINT>(rect), 2); }
  // The saved state's number (1, 2, ...); RestoreDC(-1) goes back one step.
  int SaveDC();
  BOOL RestoreDC(int saved);

  // ---- clipping (regions are in device coordinates) ----
  int SelectClipRgn(CRgn* region);  // null removes the clip region
  int SelectClipRgn(CRgn* region, int mode);
  int ExcludeClipRect(int left, int top, int right, int bottom);
  int ExcludeClipRect(LPCRECT rect);
  int IntersectClipRect(int left, int top, int right, int bottom);
  int IntersectClipRect(LPCRECT rect);
  int OffsetClipRgn(int dx, int dy);
  int GetClipBox(LPRECT rect) const;  // logical coordinates
  BOOL PtVisible(int x, int y) const;

  // ---- pixels and lines ----
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
  COLORREF SetPixel(int x, int y, COLORREF color);
  COLORREF SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
  BOOL SetPixelV(int x, int y, COLORREF color);
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  // Draws up to, not including, the end point, which becomes the current position.
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  CPoint GetCurrentPosition() const;
  BOOL Polyline(const POINT* points, int count);

  // ---- shapes: outlined with the pen, filled with the brush, both through the ROP2 ----
  BOOL Rectangle(int left, int top, int right, int bottom);
  BOOL Rectangle(LPCRECT rect);
  BOOL RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  BOOL RoundRect(LPCRECT rect, POINT ellipse);
  BOOL Ellipse(int left, int top, int right, int bottom);
  BOOL Ellipse(LPCRECT rect);
  BOOL Polygon(const POINT* points, int count);

  // ---- fills (no pen, no ROP2) ----
  void FillRect(LPCRECT rect, CBrush* brush);
  // Also sets the background colour, as the class library's version does.
  void FillSolidRect(LPCRECT rect, COLORREF color);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
  void FrameRect(LPCRECT rect, CBrush* brush);
  void InvertRect(LPCRECT rect);
  void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
  // A dotted XOR frame; drawing it again removes it.
  void DrawFocusRect(LPCRECT rect);
  // The layer's look of a control part: DFC_BUTTON with DFCS_BUTTONPUSH, DFCS_BUTTONCHECK or
  // DFCS_BUTTONRADIO, in the state DFCS_PUSHED, DFCS_CHECKED, DFCS_HOT, DFCS_INACTIVE.
  BOOL DrawFrameControl(LPRECT rect, UINT type, UINT state);
  // Lines of the system 3D colours along the chosen sides (BF_*) of the rectangle: the outer
  // border (BDR_*OUTER) on its edge, the inner one a pixel inside. The bottom and right
  // lines win the corners they share with the top and left ones. BF_MIDDLE fills the inside
  // with the face colour; BF_ADJUST shrinks the rectangle by what was drawn.
  BOOL DrawEdge(LPRECT rect, UINT edge, UINT flags);
  BOOL FillRgn(CRgn* region, CBrush* brush);
  BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
  BOOL InvertRgn(CRgn* region);
  BOOL PaintRgn(CRgn* region);

  // ---- text ----
  // The DT_ formats: alignment, single line with vertical centring, word breaks (also
  // between Chinese characters), '&' prefixes, tabs, ellipses, DT_CALCRECT, DT_NOCLIP.
  // Returns the text height (from the top of the rectangle with DT_VCENTER or DT_BOTTOM).
  int DrawText(const std::string& text, LPRECT rect, UINT format);
  int DrawText(const char* text, int count, LPRECT rect, UINT format);
  BOOL TextOut(int x, int y, const std::string& text);
  CSize GetTextExtent(const std::string& text) const;
  CSize GetTextExtent(const char* text, int count) const;
  CSize GetTabbedTextExtent(const std::string& text) const { return GetTextExtent(text); }
  BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

  // ---- blits ----
  BOOL BitBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, DWORD rop);
  BOOL StretchBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                  DWORD rop);
  BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
  // Copies the pixels whose colour is not the key.
  BOOL TransparentBlt(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth,
                      int srcHeight, UINT key);
  BOOL AlphaBlend(int x, int y, int width, int height, CDC* src, int srcX, int srcY, int srcWidth, int srcHeight,
                  BLENDFUNCTION blend);

 protected:
  bool m_borrowed = false;  // stands for a DC it does not own
  friend class CWnd;
  friend struct platform::ui::detail::DcObject;
};

// Paints inside WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd = nullptr;
};

// The client area of a window outside WM_PAINT.
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* window);
  ~CClientDC() override;

 private:
  HWND m_hWnd = nullptr;
};

// The whole window, non-client area included.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(CWnd* window);
  ~CWindowDC() override;

 private:
  HWND m_hWnd = nullptr;
};

HDC CreateCompatibleDC(HDC dc);
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Device facts. The layer draws in device pixels at 96 dots per inch on every surface, so
// point sizes convert the way they do on a standard screen. Other indexes answer 0.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
int GetDeviceCaps(HDC dc, int index);

// number * numerator / denominator through 64 bits, rounded half away from zero; -1 when
// the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator);

// Visits every pixel of the line from (x1, y1) up to but not including (x2, y2).
using LINEDDAPROC = void (*)(int x, int y, LPARAM data);
BOOL LineDDA(int x1, int y1, int x2, int y2, LINEDDAPROC proc, LPARAM data);
