// One picture being viewed and edited in the picture editor: the decoded image, what is left
// of it after cropping, the zoom, the quarter turns, where it lies in the view, and the three
// colour adjustments. It places the picture (its four corners after turning), turns view
// points into picture fractions for panning and cropping, draws it with its colour matrix and
// writes the edited picture to a file. The editor keeps copies of it as its undo history.
//
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "core/PlaneGeometry.h"
#include "library/PicturePreview.h"
#include "platform/base/Geometry.h"
#include "platform/ui/window/Handles.h"
#include "skin/RefPtr.h"

class AdjustedPicture;
class ZBImage;
namespace Gdiplus {
class Graphics;
class Bitmap;
class ImageAttributes;
}  // namespace Gdiplus

class CPicture : public CRefObject {
 public:
  static constexpr float kMinScale = 0.1f;
  static constexpr float kMaxScale = 10.0f;

  CPicture() = default;

  // Every field but the reference count.
  void Assign(const CPicture& other);
  // Only while no image is set; the image stays the caller's. True when `image` is not null.
  bool SetImage(ZBImage* image);
  // Placement and zoom back to their start; the colour adjustments stay.
  void Reset();
  // The control's window in screen coordinates.
  void SetViewRect(int left, int top, int right, int bottom);
  void Recalc();
  void UpdateCorners();
  // Moves the picture by the opposite of the shift (the first call only places it).
  void Pan(float shiftX, float shiftY);
  // The point as fractions of the picture in its own (turned) axes: [0, 1] inside it.
  PointF2 PointToFraction(PointF2 point) const;
  // Keeps the part of the picture under the selection (view coordinates); a selection that
  // covers none of it changes nothing.
  void Crop(const RECT& window, const RECT& selection);
  // 1 when drawn, 0 without an image. With its colours adjusted a large picture is drawn from
  // its adjusted copy when that is ready; until then through the colour matrix, while the
  // adjusted copy is made behind it. Shrunk into the view, it is drawn until then from the
  // view's own copy, which a colour slider's move only adjusts.
  int Draw(Gdiplus::Graphics* graphics) const;
  // Has the view's own copy of the picture made behind it for the place it shows now, so that
  // the first move of a colour slider finds it (the colour sliders are about to show).
  void PrepareAdjusting() const;
  // The window is posted the message (no parameters) when an adjusted copy made behind the
  // view is ready; TakeAdjustedCopy then takes it over.
  void NotifyWhenAdjusted(HWND window, UINT message) const;
  // True when a copy made behind the view was taken over for the current adjustments: the
  // view then draws from it and should be redrawn.
  bool TakeAdjustedCopy() const;
  // Waits for the copies under way and takes over the one for the current adjustments; true
  // when the view now draws from it.
  bool WaitForAdjustedCopy() const;
  // The adjusted copy the view draws from; null while there is none for the current
  // adjustments (or nothing is adjusted).
  const Gdiplus::Bitmap* AdjustedCopy() const;
  void BuildColorMatrix(Gdiplus::ImageAttributes* attributes) const;
  // Writes the cropped, turned and adjusted picture at its own resolution (the zoom only
  // changes the view) in the format of the extension (JPEG, PNG, BMP or TIFF). The file is
  // replaced only by a complete new one: on any failure the old file stays as it was. 1
  // saved, 0 not. With its colours adjusted it waits for the adjusted copy under way (or makes
  // it), and `waiting` hears the percentage made now and then meanwhile.
  int SaveAs(const std::filesystem::path& path, const std::function<void(int percent)>& waiting = {}) const;

  ZBImage* m_image = nullptr;
  RECT m_source{0, 0, 0, 0};
  int m_anchorSet = 0;
  int m_moved = 0;
  int m_scaled = 0;
  int m_opacityReduction = 0;
  int m_brightness = 0;
  int m_contrast = 0;
  int m_saturation = 0;
  int m_rotation = 0;
  float m_scale = 1.0f;
  int m_scaledWidth = 0;
  int m_scaledHeight = 0;
  RECT m_view{-1, -1, -1, -1};
  RECT m_window{-1, -1, -1, -1};
  PointF2 m_rotationCentre;
  PointF2 m_anchor;  // the picture point, as fractions of its scaled size, at the view centre
  float m_originX = 0.0f;
  float m_originY = 0.0f;
  float m_width = 0.0f;
  float m_height = 0.0f;
  float m_placedX = 0.0f;
  float m_placedY = 0.0f;
  float m_placedWidth = 0.0f;
  float m_placedHeight = 0.0f;
  PointF2 m_topLeft;
  PointF2 m_bottomLeft;
  PointF2 m_topRight;
  PointF2 m_bottomRight;

 private:
  // Whether any colour adjustment changes the picture.
  bool Adjusting() const;
  // What the adjusted copy for the current picture, crop and adjustments is made of.
  AdjustedPicture& AdjustedState() const;
  PicturePreview::Placement PlacementOf() const;
  PicturePreview& PreviewState() const;
  // Shown smaller than its own pixels.
  bool Shrunk() const;

  // Shared by the copies the editor keeps as its history, so that stepping through it does
  // not hold one full-size copy of the photo per step.
  mutable std::shared_ptr<AdjustedPicture> m_adjusted;
  // The view's copy of the photo as it shows, adjusted on drawing while the colours change.
  mutable std::shared_ptr<PicturePreview> m_preview;
};
