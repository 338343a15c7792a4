// The still a view shows while it plays a sound file: the cover picture the file carries,
// or, without one, a plain card with the file's name, so that the view does not stay empty
// (or show what it showed before) while the sound plays.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "platform/base/Geometry.h"

struct CClip;
namespace Gdiplus {
class Bitmap;
class Graphics;
}  // namespace Gdiplus

// The size of the name card; the view scales it as it scales a cover.
inline constexpr int kSoundCardWidth = 640;
inline constexpr int kSoundCardHeight = 360;
// The card's colours (0xRRGGBB): the background the live pictures have, white text.
inline constexpr unsigned kSoundCardBackground = 0x313131;
inline constexpr unsigned kSoundCardText = 0xFFFFFF;

// The cover of the clip (read through the engine instance that holds it) or the name card of
// `path`; null only when no bitmap can be made at all.
std::unique_ptr<Gdiplus::Bitmap> MakeSoundStill(void* player, CClip* clip, const std::string& path);

// Draws the still as large as it fits into `area`, centred, its proportions kept.
void DrawSoundStill(Gdiplus::Graphics& graphics, Gdiplus::Bitmap& still, const CRect& area);
