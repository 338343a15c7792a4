// The drawing objects behind GDI handles, and the table that hands them out. A handle is
// a number that is never reused; a deleted object's handle is refused. An object selected
// into a device context lives on until it is deselected, even after DeleteObject. Only
// platform/ui includes this header. Thread: any thread (the table is locked; one object is
// not used from two threads at once).
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdi/GdiTypes.h"
#include "platform/ui/impl/FinePixels.h"

namespace platform::ui::detail {

enum class GdiKind { Pen, Brush, Font, Bitmap, Region, Icon, Dc };

struct GdiObject {
  explicit GdiObject(GdiKind k) : kind(k) {}
  virtual ~GdiObject();
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  GdiKind kind;
  bool stock = false;  // never deleted
  void* handle = nullptr;
  // The class-library object that stands for this one: a caller's (not owned) or one made by
  // FromHandle (owned).
  CGdiObject* wrapper = nullptr;
  std::unique_ptr<CGdiObject> ownedWrapper;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(GdiKind::Pen) {}
  int style = PS_SOLID;  // with the end-cap and join bits
  int width = 1;
  COLORREF color = 0;
  int Style() const { return style & PS_STYLE_MASK; }
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(GdiKind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  QImage pattern;  // BS_PATTERN: the tile, ARGB32 premultiplied
  // A tile made from a monochrome bitmap takes its colours from the DC it draws in.
  bool monochrome = false;
};

// A logical font resolved to an installed one, with the line metrics text layout uses.
struct ResolvedFont {
  QFont font;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int avgCharWidth = 0;
  int maxCharWidth = 0;
  int Height() const { return ascent + descent; }
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(GdiKind::Font) {}
  LOGFONT logFont;
  // Made on first use: the font database needs the running toolkit.
  const ResolvedFont& Resolved() const;
  const QFont& Font() const { return Resolved().font; }

 private:
  mutable std::once_flag m_made;
  mutable ResolvedFont m_resolved;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(GdiKind::Bitmap) {}
  // Hands a large finer copy on to the next bitmap of its size (FinePixels.h).
  ~BitmapObject() override;
  QImage image;  // ARGB32 premultiplied; its bits are the DIB section's bits
  bool dibSection = false;
  // One bit per pixel: the image holds only opaque black (0) and white (1).
  bool monochrome = false;
  // Made for a DC with a finer copy: its scale, and the copy once drawn into.
  FinePixels fine;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(GdiKind::Region) {}
  QRegion region;
};

struct IconObject : GdiObject {
  IconObject() : GdiObject(GdiKind::Icon) {}
  QImage image;        // empty for a standard cursor shape
  // The same picture drawn at twice its size where its file has one, for screens of two
  // device pixels to each logical one (and, made smaller, for those between); else empty.
  QImage twice;
  QPoint hotspot;      // cursors
  int standardShape = -1;  // a Qt::CursorShape for the standard cursors
  bool cursor = false;
};

class GdiTable {
 public:
  static GdiTable& Instance();

  void* Add(std::shared_ptr<GdiObject> object);
  std::shared_ptr<GdiObject> Find(const void* handle) const;
  // Removes the handle; the object lives on while something still holds it.
  bool Remove(const void* handle);
  std::size_t Count() const;

 private:
  GdiTable() = default;
  mutable std::mutex m_lock;
  // Guarded by m_lock:
  std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> m_objects;
  std::uintptr_t m_nextId = 0x40000000;
};

template <typename T, GdiKind K>
std::shared_ptr<T> Lookup(const void* handle) {
  auto object = GdiTable::Instance().Find(handle);
  if (!object || object->kind != K) return nullptr;
  return std::static_pointer_cast<T>(object);
}

inline std::shared_ptr<PenObject> LookupPen(const void* h) { return Lookup<PenObject, GdiKind::Pen>(h); }
inline std::shared_ptr<BrushObject> LookupBrush(const void* h) { return Lookup<BrushObject, GdiKind::Brush>(h); }
inline std::shared_ptr<FontObject> LookupFont(const void* h) { return Lookup<FontObject, GdiKind::Font>(h); }
inline std::shared_ptr<BitmapObject> LookupBitmap(const void* h) { return Lookup<BitmapObject, GdiKind::Bitmap>(h); }
inline std::shared_ptr<RegionObject> LookupRegion(const void* h) { return Lookup<RegionObject, GdiKind::Region>(h); }
inline std::shared_ptr<IconObject> LookupIcon(const void* h) { return Lookup<IconObject, GdiKind::Icon>(h); }

// Colour conversions: COLORREF is 0x00BBGGRR, QRgb 0xAARRGGBB.
inline QRgb OpaqueRgb(COLORREF c) {
  return 0xFF000000u | (static_cast<QRgb>(GetRValue(c)) << 16) | (static_cast<QRgb>(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF ToColorRef(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// The installed font for a logical font: face mapping, height rules, weight, style.
ResolvedFont ResolveFont(const LOGFONT& logFont);

struct FaceMapping {
  QStringList families;
  // Chinese system faces: their line is exactly one em (ascent 0.86 em), as the layouts
  // made for them expect; the installed CJK faces draw their ideographs inside that box.
  bool emBoxMetrics = false;
};
// Maps a Windows face name ("宋体", "Microsoft YaHei", "Arial") to installed families.
FaceMapping MapFaceName(const QString& face);
// The Windows face names the table above maps, so that lists of fonts offer them too.
QStringList MappedWindowsFaces();

}  // namespace platform::ui::detail
