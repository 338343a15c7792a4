// The state behind an HDC: where it draws (a window's surface or a bitmap), its clip, its
// origins and its selected objects. Only platform/ui includes this header. Thread: window
// DCs on the UI thread; memory DCs on any one thread at a time.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/impl/FinePixels.h"
#include "platform/ui/impl/GdiObjects.h"

namespace platform::ui::detail {

enum class DcKind { Memory, Client, Window, Paint };

struct DcAttributes {
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<FontObject> font;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = TA_LEFT | TA_TOP;
  QPoint brushOrigin;
  QPoint currentPosition;
  QPoint windowOrigin;
  QPoint viewportOrigin;
  std::optional<QRegion> userClip;  // in device coordinates of this DC
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(GdiKind::Dc) {}
  ~DcObject() override;

  DcKind dcKind = DcKind::Memory;
  HWND hwnd = nullptr;                     // window DCs
  std::shared_ptr<BitmapObject> bitmap;    // memory DCs
  QPoint base;                             // device (0,0) in the target
  QRegion baseClip;                        // target coordinates: what this DC may touch at all
  DcAttributes attrs;
  std::vector<DcAttributes> saved;         // SaveDC
  QRect dirty;                             // target coordinates changed since the last flush
  bool widgetPaint = false;                // a paint DC inside the widget's own paint
  bool screen = false;                     // GetDC(NULL): copying from it reads the screen

  CDC* wrapper = nullptr;  // the CDC standing for this DC (a caller's, or the owned one)
  std::unique_ptr<CDC> ownedDcWrapper;

  // The image drawn into; null when the window is gone or no bitmap is selected. Its finer
  // copy, if it has one, agrees with it from here on.
  QImage* Target() const;
  // The image drawn into as it is, without bringing its finer copy into agreement: for a
  // drawing call already under way.
  QImage* TargetAsIs() const;
  // The image drawn into, for a drawing that gives every pixel of `targetRect` (target
  // coordinates), in both pictures, a value that does not depend on what lies there: when
  // that is all of the image and the clip lets all of it be drawn, the finer copy is made
  // ready without the old pixels enlarged into it. Else as Target().
  QImage* TargetToReplace(const QRect& targetRect) const;
  // The finer copy of the target (FinePixels.h) as Target() left it; null without one.
  FinePixels* Fine() const;
  // The finer scale the target wants: the window's whole device-pixel ratio, or the scale the
  // bitmap was made with; 0 for none.
  int FineScale() const;
  // Logical point to target pixel.
  QPoint Offset() const { return base + attrs.viewportOrigin - attrs.windowOrigin; }
  QPoint ToTarget(int x, int y) const { return QPoint(x, y) + Offset(); }
  QRect ToTarget(const QRect& r) const { return r.translated(Offset()); }
  // The pixels of the target this DC may draw now (base clip and clip region).
  QRegion Clip() const;
  // Marks pixels as drawn; in a monochrome bitmap they are brought back to black and white.
  // Unless the caller drew them into the finer copy too, they are copied there enlarged.
  enum class FineCopy { Follow, Drawn };
  void Touch(const QRect& targetRect, FineCopy fine = FineCopy::Follow);
  // Shows what was drawn into a window DC (and recomputes a layered window's shape).
  void Flush();
};

std::shared_ptr<DcObject> LookupDc(const void* handle);
// A memory DC drawing into a bitmap (used by the layer for its own off-screen work).
std::shared_ptr<DcObject> MakeMemoryDc();
// A DC over a window: client area (Client, Paint) or the whole window (Window).
HDC MakeWindowDc(HWND hwnd, DcKind kind, const QRegion& paintRegion = QRegion());

// The whole screen as it shows now, our own windows included (X: the root window through
// the screen grabber; the test platform: its windows composed). Null picture when it cannot
// be read.
QImage ReadScreenPicture();

// The shared 1x1 bitmap a new memory DC holds.
HBITMAP DefaultDcBitmap();

}  // namespace platform::ui::detail
