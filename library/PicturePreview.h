// A picture as the editor's view places it (cropped, turned, zoomed), at the view's own pixels,
// scaled and turned by a few helpers at once. A colour slider's move then runs one screenful
// through the colour matrix instead of scaling the whole photo again: the copy stays while only
// the colours change. A copy to be adjusted is kept at 16 bits a channel, so that adjusting it
// loses nothing against adjusting before the scaling rounded it. The editor's undo copies of
// one picture share them.
//
// Thread: the UI thread. A copy asked for ahead is made behind the view on "pic-preview",
// from a snapshot of the picture that the worker owns; each copy is drawn in bands by a few
// helpers.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "core/PlaneGeometry.h"
#include "platform/base/Geometry.h"
#include "platform/ui/gdiplus/GdiplusImage.h"

class PicturePreview {
 public:
  // Where and how the view shows the picture: everything the copy's pixels depend on.
  struct Placement {
    const void* image = nullptr;
    const Gdiplus::Bitmap* bitmap = nullptr;
    RECT source{0, 0, 0, 0};
    int rotation = 0;
    PointF2 centre;  // of the rotation
    float originX = 0.0f;
    float originY = 0.0f;
    int scaledWidth = 0;
    int scaledHeight = 0;
    int viewWidth = 0;
    int viewHeight = 0;
    PointF2 corners[4];  // the picture's corners after turning, for the part of the view it covers
    int colours[4] = {0, 0, 0, 0};  // of a picture adjusted already, which may reuse a freed one's place
    bool operator==(const Placement& other) const;
  };

  // Copies in this format: 64-bit premultiplied for one to be adjusted, else 32-bit.
  explicit PicturePreview(Gdiplus::PixelFormat format = Gdiplus::PixelFormat64bppPARGB) : m_format(format) {}
  // Waits for a copy under way.
  ~PicturePreview();
  PicturePreview(const PicturePreview&) = delete;
  PicturePreview& operator=(const PicturePreview&) = delete;

  // The copy for `placement` and its top-left corner in the view. Made here and now unless it
  // is at hand or being made ahead (then it is waited for). Null when the picture shows nowhere
  // in the view or the copy cannot be made.
  const Gdiplus::Bitmap* For(const Placement& placement, const Gdiplus::Bitmap& picture, POINT* at);
  // Has the copy for `placement` made behind the view, so that a slider's first move finds it.
  void Prepare(const Placement& placement, const Gdiplus::Bitmap& picture);
  // The copy for `placement` when it is at hand, without making or waiting for anything.
  const Gdiplus::Bitmap* Ready(const Placement& placement) const;

 private:
  struct Copy {
    Placement placement;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    POINT at{0, 0};
  };

  // The unadjusted picture drawn as the view draws it, into the part of the view it covers.
  static Copy Make(const Placement& placement, const Gdiplus::Bitmap& picture, Gdiplus::PixelFormat format);
  // Takes over the copy made ahead, once finished, when it is the one wanted.
  void Collect(const Placement& wanted);

  const Gdiplus::PixelFormat m_format;
  Copy m_ready;  // the UI thread's

  std::mutex m_lock;
  std::condition_variable m_done;
  // Guarded by m_lock:
  std::optional<Placement> m_making;
  std::optional<Copy> m_made;
  std::jthread m_worker;  // last: joined before the members above go
};
