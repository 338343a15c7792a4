#include "platform/ui/gdi/Icon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <cstring>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/GdiConstants.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/impl/ImageFormats.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/impl/DcDrawing.h"
#include "platform/ui/impl/GdiObjects.h"
#include "platform/ui/impl/IconData.h"

using namespace platform::ui::detail;

namespace {

std::uint16_t Word(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t Dword(const QByteArray& b, qsizetype at) {
  return static_cast<std::uint32_t>(Word(b, at)) | (static_cast<std::uint32_t>(Word(b, at + 2)) << 16);
}

void PutWord(QByteArray& b, qsizetype at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void PutDword(QByteArray& b, qsizetype at, std::uint32_t v) {
  PutWord(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  PutWord(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

namespace platform::ui::detail {

HICON AddIcon(QImage image, QPoint hotspot, bool cursor) {
  if (image.isNull()) return nullptr;
  auto icon = std::make_shared<IconObject>();
  icon->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  icon->hotspot = hotspot;
  icon->cursor = cursor;
  return static_cast<HICON>(GdiTable::Instance().Add(std::move(icon)));
}

namespace {

int EntryWidth(const QByteArray& bytes, int i) {
  const qsizetype e = 6 + 16 * i;
  return static_cast<unsigned char>(bytes[e]) ? static_cast<unsigned char>(bytes[e]) : 256;
}

// The picture of entry i of an icon or cursor file (its directory already checked); null when
// it lies outside the file or does not decode.
QImage DecodeEntry(const QByteArray& bytes, int i) {
  const qsizetype e = 6 + 16 * i;
  const std::uint32_t length = Dword(bytes, e + 8);
  const std::uint32_t offset = Dword(bytes, e + 12);
  if (offset + static_cast<qsizetype>(length) > bytes.size() || length < 8) return QImage();
  const QByteArray data = bytes.mid(offset, length);
  if (data.startsWith("\x89PNG")) return platform::ui::detail::ReadImage(data, "png");
  // One entry as a plain icon file, which the toolkit's icon reader decodes.
  QByteArray single(22, '\0');
  PutWord(single, 2, 1);
  PutWord(single, 4, 1);
  single.replace(6, 8, bytes.mid(e, 8));
  PutWord(single, 10, 1);
  PutWord(single, 12, data.size() >= 16 ? Word(data, 14) : 32);
  PutDword(single, 14, length);
  PutDword(single, 18, 22);
  return platform::ui::detail::ReadImage(single + data, "ico");
}

}  // namespace

HICON DecodeIconFile(const QByteArray& bytes, QSize size, bool cursor) {
  if (bytes.size() < 6 || Word(bytes, 0) != 0) return nullptr;
  const int count = Word(bytes, 4);
  if (count <= 0 || bytes.size() < 6 + 16 * count) return nullptr;
  int best = -1;
  int bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const int width = EntryWidth(bytes, i);
    const int score = size.isEmpty() ? -width : std::abs(width - size.width());
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  const qsizetype e = 6 + 16 * best;
  const QPoint hotspot = Word(bytes, 2) == 2 ? QPoint(Word(bytes, e + 4), Word(bytes, e + 6)) : QPoint();
  HICON made = AddIcon(DecodeEntry(bytes, best), hotspot, cursor);
  auto icon = LookupIcon(made);
  if (!icon) return made;
  // An entry of exactly twice the chosen one's size is the same art for a 200 % screen.
  for (int i = 0; i < count; ++i) {
    if (EntryWidth(bytes, i) != 2 * icon->image.width()) continue;
    QImage twice = DecodeEntry(bytes, i);
    if (twice.size() == icon->image.size() * 2) icon->twice = twice.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    break;
  }
  return made;
}

QIcon IconToQIcon(HICON handle) {
  auto icon = LookupIcon(handle);
  if (!icon || icon->image.isNull()) return QIcon();
  QIcon made(QPixmap::fromImage(icon->image));
  if (!icon->twice.isNull()) made.addPixmap(QPixmap::fromImage(icon->twice));
  return made;
}

}  // namespace platform::ui::detail

HICON LoadIcon(HINSTANCE instance, const char* name) {
  return static_cast<HICON>(LoadImage(instance, name, IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                      GetSystemMetrics(SM_CYICON), LR_SHARED));
}

HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags) {
  if (!name) return nullptr;
  if (type == IMAGE_CURSOR && !(flags & LR_LOADFROMFILE) && !instance) return LoadCursor(nullptr, name);
  QSize size(cx, cy);
  if (size.isEmpty() && (flags & LR_DEFAULTSIZE)) {
    size = type == IMAGE_CURSOR ? QSize(GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR))
                                : QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  }
  if (type == IMAGE_ICON && !instance && !(flags & LR_LOADFROMFILE) && IS_INTRESOURCE(name)) {
    const int side = size.isEmpty() ? GetSystemMetrics(SM_CXICON) : size.width();
    if (HICON icon = SystemIcon(reinterpret_cast<std::uintptr_t>(name), side)) return icon;
  }
  QByteArray bytes;
  if (flags & LR_LOADFROMFILE) {
    QFile file(QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    bytes = file.readAll();
  } else {
    const char* resourceType = type == IMAGE_ICON ? RT_GROUP_ICON : type == IMAGE_CURSOR ? RT_GROUP_CURSOR : RT_BITMAP;
    HRSRC resource = FindResource(instance, name, resourceType);
    if (!resource) return nullptr;
    bytes = QByteArray(static_cast<const char*>(LockResource(LoadResource(instance, resource))),
                       static_cast<qsizetype>(SizeofResource(instance, resource)));
  }
  if (type == IMAGE_BITMAP) {
    QImage image = platform::ui::detail::ReadImage(bytes);
    if (image.isNull()) return nullptr;
    if (!size.isEmpty()) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    HBITMAP bitmap = CreateBitmap(image.width(), image.height(), 1, 32, nullptr);
    if (auto object = LookupBitmap(bitmap)) object->image = std::move(image);
    return bitmap;
  }
  HICON icon = DecodeIconFile(bytes, size, type == IMAGE_CURSOR);
  if (auto object = LookupIcon(icon); object && !size.isEmpty() && object->image.size() != size) {
    object->image = object->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!object->twice.isNull()) {
      object->twice = object->twice.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  return icon;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH, UINT flags) {
  auto icon = LookupIcon(handle);
  Drawing d = BeginDrawing(hdc);
  if (!icon || !d.dc) return FALSE;
  if (!d || icon->image.isNull()) return TRUE;
  QSize size(cx, cy);
  if (size.isEmpty()) size = (flags & DI_DEFAULTSIZE) ? QSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON))
                                                      : icon->image.size();
  const QRect target = QRect(QPoint(x, y), size).translated(d.Offset());
  QPainter p(d.target);
  p.setClipRegion(d.clip);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, icon->image);
  p.end();
  // On a 200 % screen an icon with art at twice its size draws that art into the finer copy.
  if (d.fine && d.fine->scale == 2 && !icon->twice.isNull()) {
    QPainter fine(&d.fine->image);
    fine.scale(2, 2);
    fine.setClipRegion(d.clip);
    fine.setRenderHint(QPainter::SmoothPixmapTransform);
    fine.drawImage(QRectF(target), icon->twice);
    fine.end();
    d.Touch(target, DcObject::FineCopy::Drawn);
    return TRUE;
  }
  d.Touch(target);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE); }

BOOL DestroyIcon(HICON icon) {
  auto object = LookupIcon(icon);
  if (!object) return FALSE;
  if (object->stock) return TRUE;
  return GdiTable::Instance().Remove(icon) ? TRUE : FALSE;
}

HICON CreateIconFromBitmap(HBITMAP bitmap, int hotspotX, int hotspotY, bool cursor) {
  auto object = LookupBitmap(bitmap);
  if (!object || object->image.isNull()) return nullptr;
  return AddIcon(object->image.copy(), QPoint(hotspotX, hotspotY), cursor);
}

BOOL GetIconInfo(HICON icon, ICONINFO* info) {
  auto object = LookupIcon(icon);
  if (!object || !info) return FALSE;
  *info = ICONINFO{};
  info->fIcon = object->cursor ? FALSE : TRUE;
  info->xHotspot = static_cast<DWORD>(object->hotspot.x());
  info->yHotspot = static_cast<DWORD>(object->hotspot.y());
  if (!object->image.isNull()) {
    info->hbmColor = CreateBitmap(object->image.width(), object->image.height(), 1, 32, nullptr);
    if (auto bitmap = LookupBitmap(info->hbmColor)) bitmap->image = object->image.copy();
  }
  return TRUE;
}
