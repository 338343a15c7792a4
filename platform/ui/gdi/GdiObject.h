// CGdiObject: the class-library side of a drawing object handle (pen, brush, font, bitmap,
// region), and the calls that every kind of drawing object shares. An object made through
// a CGdiObject belongs to it and is deleted with it. Any thread; one object is not used from
// two threads at once.
#pragma once

#include "platform/ui/gdi/GdiTypes.h"

namespace platform::ui::detail {
struct GdiObject;
}

class CGdiObject {
 public:
  CGdiObject() = default;
  virtual ~CGdiObject();
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  HGDIOBJ m_hObject = nullptr;

  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // The object standing for a handle; made on first use and kept with the handle.
  static CGdiObject* FromHandle(HGDIOBJ handle);
  // Takes ownership of the handle.
  BOOL Attach(HGDIOBJ handle);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int size, void* out) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int index);

 protected:
  friend struct platform::ui::detail::GdiObject;
  template <typename T>
  static T* WrapperFor(HGDIOBJ handle);
  bool m_borrowed = false;  // stands for a handle it does not own (FromHandle)
};

HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ object);
// LOGPEN, LOGBRUSH, LOGFONT or BITMAP; the number of bytes written (or needed with out null).
int GetObject(HGDIOBJ object, int size, void* out);
DWORD GetObjectType(HGDIOBJ object);
// The number of drawing objects alive (stock objects included); tests use it for leaks.
std::size_t GetLiveGdiObjectCount();
