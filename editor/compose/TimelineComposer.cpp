/*
 * Turns visible tracks into engine clips by walking their materials with a running position in
 * milliseconds: videos and pictures move it on and fill gaps before them, audio leaves it alone.
 * All clips pass through AddClip, which lists one in m_clips only after the engine accepted each
 * step, so a clip's parameter leads back to its material. Texts, mosaics and fades become no clips
 * but clones in two maps, from which the engine's frame callback draws under m_overlayLock. A
 * build stores the instance, clears the old clips and then adds the new ones.
 */
#include "editor/compose/TimelineComposer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/Log.h"
#include "editor/compose/FrameGraphics.h"
#include "editor/compose/Material.h"
#include "editor/compose/TimelineTracks.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdiplus/Gdiplus.h"

namespace {

// Atomic because an export build reads it on the job thread; this protects the pointer, not the
// list behind it.
std::atomic<TimelineTrackList*> g_trackList{nullptr};

// The 4 × 4 pictures the overlay draws from: black for the fade, white for the mosaic cells.
Gdiplus::Bitmap* SolidPicture(Gdiplus::ARGB argb) {
  auto* picture = new Gdiplus::Bitmap(4, 4, Gdiplus::PixelFormat32bppARGB);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) picture->SetPixel(x, y, Gdiplus::Color(argb));
  }
  return picture;
}

Gdiplus::Bitmap& BlackPicture() {
  // Held by pointer for the life of the process, so no static destructor calls into GDI+ at exit.
  static Gdiplus::Bitmap* s_picture = SolidPicture(0xFF000000);
  return *s_picture;
}

Gdiplus::Bitmap& WhitePicture() {
  static Gdiplus::Bitmap* s_picture = SolidPicture(0xFFFFFFFF);
  return *s_picture;
}

// BlankSource(2000, 1280, 720, 7) gives "BlankSource:2000:1280:720:7". Four 32-bit numbers of at
// most 11 characters, the word and the colons make 59 characters, so the buffer cannot cut the
// text.
std::string BlankSource(int lengthMs, int width, int height, int pictureId) {
  char text[96];
  std::snprintf(text, sizeof text, "BlankSource:%d:%d:%d:%d", lengthMs, width, height, pictureId);
  return text;
}

}  // namespace

// A still as the engine takes it: RGB24 rows, bottom row first, packed.
struct TimelineComposer::PictureRows {
  int width = 0;
  int height = 0;
  // Empty rows mark a picture that could not be made. The size may be set even then, so test
  // Empty() and not the width.
  std::vector<uint8_t> rows;

  bool Empty() const { return rows.empty(); }

  static PictureRows Black(int width, int height) {
    PictureRows picture;
    // RoundPictureSize lets sizes of 0 or less through, so they are caught here and give an empty
    // picture, which AddBlankClip refuses.
    if (width <= 0 || height <= 0) return picture;
    picture.width = width;
    picture.height = height;
    picture.rows.assign(static_cast<size_t>(width) * height * 3, 0);
    return picture;
  }

  // The picture file stretched to the size without keeping its aspect ratio.
  static PictureRows FromFile(const std::string& path, int width, int height) {
    PictureRows picture;
    if (width <= 0 || height <= 0) return picture;
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromFile(path.c_str()));
    // GDI+ can return an object whose loading failed, so the status has to be checked as well as
    // the pointer.
    if (!source || source->GetLastStatus() != Gdiplus::Ok || source->GetWidth() == 0) return picture;
    picture.width = width;
    picture.height = height;
    // GDI+ needs a stride that is a multiple of four. The caller passes widths rounded to
    // multiples of 16, and 16 × 3 = 48 bytes, so packed rows satisfy this without padding.
    picture.rows.assign(static_cast<size_t>(width) * height * 3, 0);
    // Drawn upside down straight into the rows, so that they hold it bottom row first.
    Gdiplus::Bitmap target(width, height, width * 3, Gdiplus::PixelFormat24bppRGB, picture.rows.data());
    Gdiplus::Graphics graphics(&target);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.ScaleTransform(1.0f, -1.0f);
    // GDI+ applies the transform added last first: a point moves up by the height and is then
    // flipped, so y becomes height - y. At height 720 the top edge goes from 0 to 720, the end of
    // the rows, and the bottom edge goes to 0. Swapping the two calls would put the picture
    // outside the target.
    graphics.TranslateTransform(0.0f, static_cast<Gdiplus::REAL>(-height));
    const Gdiplus::Status drawn =
        graphics.DrawImage(source.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, static_cast<Gdiplus::INT>(source->GetWidth()),
                           static_cast<Gdiplus::INT>(source->GetHeight()), Gdiplus::UnitPixel);
    // A half-drawn picture counts as unreadable, so AddPictureBlock logs it and adds no still.
    if (drawn != Gdiplus::Ok) picture.rows.clear();
    return picture;
  }
};

TimelineComposer& TimelineComposer::Get() { return For(kPreview); }

// Any value other than kExport gives the preview's composer. Both objects are made on the first
// call, whichever is asked for, and last until the process ends.
TimelineComposer& TimelineComposer::For(int use) {
  static TimelineComposer s_preview;
  static TimelineComposer s_export;
  return use == kExport ? s_export : s_preview;
}

void TimelineComposer::SetTrackList(TimelineTrackList* list) { g_trackList = list; }

TimelineTrackList* TimelineComposer::GetTrackList() { return g_trackList; }

// Adding 8 before the integer division rounds to the nearest multiple, with halves going up: 1080
// gives 1088 / 16 = 68 and so 1088, and 1000 lies midway and gives 1008. For 7 the division gives
// 0, which the maximum lifts to 16.
int TimelineComposer::RoundPictureSize(int size) {
  if (size <= 0) return size;
  return std::max(16, (size + 8) / 16 * 16);
}

TimelineComposer::TimelineComposer() = default;

TimelineComposer::~TimelineComposer() {
  std::lock_guard lock(m_overlayLock);
  ClearOverlaysLocked();
}

// Works on For(use), which need not be the object it is called on; that composer then holds the
// instance and the clips.
BOOL TimelineComposer::BuildFromTracks(void* instance, int use, BOOL withAudio, int flags) {
  (void)flags;
  if (!instance) return FALSE;
  return For(use).BuildFromTracks(instance, withAudio) > 0 ? TRUE : FALSE;
}

// The count includes the black stills put into gaps, and it leaves out clips the engine refused,
// so it need not equal the number of materials.
int TimelineComposer::BuildFromTracks(void* instance, BOOL withAudio) {
  m_instance = instance;
  // Runs before the build scope below because ClearClips takes the build lock itself.
  ClearClips();
  TimelineTrackList* list = GetTrackList();
  if (!instance || !list) return 0;
  bool overlays = false;
  // Tracks are never freed before their list, so the list read first stays good.
  const std::vector<TimelineTrack*> tracks = list->GetTimelineTracks();
  {
    GateReadScope listScope(list->GetTrackGate());
    GateWriteScope build(m_buildLock);
    // The end of the last video or picture block. It carries over from one track to the next, so
    // the first video of a second track is measured against the end of the first track's last one.
    int pos = 0;
    for (TimelineTrack* track : tracks) {
      if (track->IsTrackHidden()) continue;
      GateReadScope trackScope(track->GetGate());
      // The map yields materials by ascending start, which the gap arithmetic relies on within a
      // track.
      for (const auto& [start, owned] : track->GetMaterialsHeld()) {
        (void)start;
        CMaterial* material = owned.get();
        switch (material->MatT) {
          case kMaterialVideo:
            pos = AddVideoBlock(material, pos, withAudio, material->GetEffectiveVolume(true));
            break;
          case kMaterialAudio:
            AddAudioBlock(material, track->GetTrackNumber());
            break;
          case kMaterialPicture:
            pos = AddPictureBlock(material, pos, withAudio);
            break;
          case kMaterialText:
          case kMaterialMosaic:
          case kMaterialFade:
            // The engine draws after the track gates are released, so it gets a clone that later
            // edits to the track cannot change or delete.
            KeepOverlay(*material);
            overlays = true;
            break;
          default:
            break;
        }
      }
    }
  }
  if (overlays) {
    Tramino_SetVEnableMark(instance, 1);
    // The engine keeps `this` as the user pointer, so the composer must outlive the callback. The
    // two composers that For hands out do, being statics.
    Tramino_RegMarkCB(
        instance,
        [](void*, int32_t, uint8_t* pixels, int32_t, int32_t width, int32_t height, int32_t ptsMs, void* user) {
          static_cast<TimelineComposer*>(user)->OnOverlayFrame(pixels, width, height, ptsMs);
        },
        this);
  }
  return static_cast<int>(m_clips.size());
}

// Takes no track gate, so the caller must keep the map and its materials unchanged during the
// call. Audio, texts and effects in the map are passed over.
int TimelineComposer::BuildFromMaterialMap(void* instance, const std::map<int, std::unique_ptr<CMaterial>>& materials) {
  m_instance = instance;
  ClearClips();
  if (!instance) return 0;
  GateWriteScope build(m_buildLock);
  int pos = 0;
  for (const auto& [start, material] : materials) {
    (void)start;
    if (material->MatT == kMaterialVideo) {
      pos = AddVideoBlock(material.get(), pos, TRUE, material->GetEffectiveVolume(true));
    } else if (material->MatT == kMaterialPicture) {
      pos = AddPictureBlock(material.get(), pos, TRUE);
    }
  }
  return static_cast<int>(m_clips.size());
}

// Without an instance only the list of clips is dropped and the overlay clones stay. With one, the
// list and the clones go only after the engine answered 0; after a failure the handles in m_clips
// still describe what the engine holds.
int TimelineComposer::ClearClips() {
  if (!m_instance) {
    m_clips.clear();
    return kNoInstance;
  }
  GateWriteScope build(m_buildLock);
  const int r = Tramino_DelAllClip(m_instance);
  if (r == 0) {
    std::lock_guard lock(m_overlayLock);
    ClearOverlaysLocked();
    m_clips.clear();
  }
  return r;
}

int TimelineComposer::AddVideoClip(const std::string& source, int inMs, int outMs, int startMs, int speed,
                                   CMaterial* material, BOOL enableAudio, int volume) {
  return AddClip(true, 0, source, inMs, outMs, startMs, speed, material, enableAudio, volume);
}

int TimelineComposer::AddAudioClip(int trackId, const std::string& source, int inMs, int outMs, int startMs, int speed,
                                   CMaterial* material, int volume) {
  return AddClip(false, trackId, source, inMs, outMs, startMs, speed, material, TRUE, volume);
}

// Adds the clip, sets its times, then sets its parameter and volume; each step runs only when the
// one before gave 0, and the first failure is the result. A clip without a material gets neither
// parameter nor volume.
int TimelineComposer::AddClip(bool video, int trackId, const std::string& source, int inMs, int outMs, int startMs,
                              int speed, CMaterial* material, BOOL enableAudio, int volume) {
  if (!m_instance) return kNoInstance;
  CClip* clip = nullptr;
  int r = video ? Tramino_AddVFile(m_instance, source.c_str(), 3, 50, &clip, 1, enableAudio ? 1 : 0, 15)
                : Tramino_AddAFile(m_instance, trackId, source.c_str(), 3, 50, &clip, 1, 1, 15);
  if (r == 0) r = Tramino_SetInfoXxSpeed(m_instance, clip, inMs, outMs < 0 ? -1 : outMs, startMs < 0 ? -1 : startMs, speed);
  if (r == 0 && material) {
    // The clip is not in the list yet, so its place will be size() and its parameter size() + 1:
    // the first clip carries 1. Nothing may be added to m_clips between here and the push_back
    // below.
    r = Tramino_SetParamXxVolume(m_instance, clip, static_cast<int32_t>(m_clips.size() + 1), volume);
  }
  if (r != 0) {
    // The export goes on without the clip; its name tells which block the result lacks.
    Log(kLogWarning, "时间线  ：素材未能加入(%d): %s", r, source.c_str());
    // A clip that was added but failed a later step is taken out again, so that the engine holds
    // none that m_clips lacks. A null handle means that the add itself failed.
    if (clip) {
      if (video) {
        Tramino_DelVClip(m_instance, &clip);
      } else {
        Tramino_DelAClip(m_instance, trackId, &clip);
      }
    }
    return r;
  }
  m_clips.push_back({clip, video, trackId, source, material});
  return 0;
}

// Answers -1 when the picture is empty or its registration failed, otherwise the result of adding
// the clip. The still runs from 0 to its length at normal speed with volume 0.
int TimelineComposer::AddBlankClip(const PictureRows& picture, int lengthMs, int startMs, CMaterial* material,
                                   BOOL enableAudio) {
  int32_t id = 0;
  if (picture.Empty() ||
      Tramino_RegBlankPicture(TRAMINO_PIX_RGB24, picture.width, picture.height, picture.rows.data(),
                              static_cast<int32_t>(picture.rows.size()), &id) != 0) {
    return -1;
  }
  // With sync 1 the engine converts the picture while the clip is added, so it can go then.
  const int r = AddVideoClip(BlankSource(lengthMs, picture.width, picture.height, id), 0, lengthMs, startMs, kSpeedNormal,
                             material, enableAudio, 0);
  // Runs whether or not the clip was accepted, so each successful registration is paired with one
  // release.
  Tramino_UnregBlankPicture(id);
  return r;
}

void TimelineComposer::AddGap(CMaterial* material, int endMs, int startMs, BOOL enableAudio) {
  // With the tolerance of 100, a gap from 5000 to 5100 adds nothing, while one from 5000 to 5101
  // adds a still of 101 ms.
  if (!m_instance || startMs + kGapToleranceMs >= endMs) return;
  // The still takes the size of the material that follows the gap, so `material` must not be null.
  const PictureRows black =
      PictureRows::Black(RoundPictureSize(material->Width), RoundPictureSize(material->Height));
  AddBlankClip(black, endMs - startMs, startMs, material, enableAudio);
}

// Each entry of lipList is an in point and a length in the source, and each becomes a clip of its
// own. A material that is no CAVMaterial adds nothing and returns the position unchanged.
int TimelineComposer::AddVideoBlock(CMaterial* material, int pos, BOOL enableAudio, int volume) {
  auto* av = dynamic_cast<CAVMaterial*>(material);
  if (!av) return pos;
  for (auto [inPoint, length] : av->lipList) {
    if (material->SPTime > pos + kGapToleranceMs) AddGap(material, material->SPTime, pos, enableAudio);
    AddVideoClip(material->GetPath(), inPoint, inPoint + length, material->SPTime, material->Speed, material,
                 enableAudio, volume);
    // The length is in source time; the engine converts it in place to timeline time for this
    // speed, so that the position stays in the same measure as SPTime.
    int32_t timelineLength = length;
    Tramino_FfTime2CcTime(material->Speed, &timelineLength);
    pos = material->SPTime + timelineLength;
  }
  return pos;
}

// The still starts at pos + gap. With pos 5000 and a start of 5300 the gap of 300 is filled and
// the still starts at 5300; with a start of 5060 no gap is added and the still follows directly at
// 5000.
int TimelineComposer::AddPictureBlock(CMaterial* material, int pos, BOOL enableAudio) {
  int gap = 0;
  if (material->SPTime > pos + kGapToleranceMs) {
    AddGap(material, material->SPTime, pos, enableAudio);
    gap = material->SPTime - pos;
  }
  const PictureRows picture = PictureRows::FromFile(material->GetPath(), RoundPictureSize(material->Width),
                                                    RoundPictureSize(material->Height));
  if (picture.Empty()) {
    Log(kLogWarning, "时间线  ：图片无法读取: %s", material->GetPath().c_str());
  } else {
    AddBlankClip(picture, material->Dur, pos + gap, material, enableAudio);
  }
  // The position moves past the block even when the picture gave no clip.
  return material->SPTime + material->Dur;
}

// Needs no position and fills no gaps, because each audio clip is placed by its own start on the
// numbered track.
void TimelineComposer::AddAudioBlock(CMaterial* material, int trackId) {
  auto* av = dynamic_cast<CAVMaterial*>(material);
  if (!av) return;
  for (auto [inPoint, length] : av->lipList) {
    AddAudioClip(trackId, material->GetPath(), inPoint, inPoint + length, material->SPTime, material->Speed, material,
                 material->GetEffectiveVolume(true));
  }
}

// The casts rely on MatT: only texts, mosaics and fades may be passed. Cloning happens before the
// lock is taken, so the engine's thread waits only for the insertion. The start is the key, so a
// second text with the same start replaces the first, and likewise for effects.
void TimelineComposer::KeepOverlay(const CMaterial& material) {
  std::unique_ptr<CMaterial> clone = material.Clone();
  std::lock_guard lock(m_overlayLock);
  if (material.MatT == kMaterialText) {
    m_subtitles[material.SPTime].reset(static_cast<CTextMaterial*>(clone.release()));
  } else {
    m_transitions[material.SPTime].reset(static_cast<CZhuanChangMaterial*>(clone.release()));
  }
}

// The caller holds m_overlayLock.
void TimelineComposer::ClearOverlaysLocked() {
  m_subtitles.clear();
  m_transitions.clear();
}

// Parameter 1 gives the first clip and size() the last; anything outside that range gives null. A
// gap's still answers with the material after the gap. The pointer is borrowed from the track, not
// a clone.
CMaterial* TimelineComposer::MaterialForParam(int param) const {
  if (param <= 0 || static_cast<size_t>(param) > m_clips.size()) return nullptr;
  return m_clips[static_cast<size_t>(param) - 1].material;
}

size_t TimelineComposer::SubtitleCount() {
  std::lock_guard lock(m_overlayLock);
  return m_subtitles.size();
}

size_t TimelineComposer::TransitionCount() {
  std::lock_guard lock(m_overlayLock);
  return m_transitions.size();
}

void TimelineComposer::OnOverlayFrame(uint8_t* pixels, int width, int height, int frameMs) {
  if (!pixels || width <= 0 || height <= 0) return;
  // Held through the drawing, so a build that clears the maps waits until the frame is done and
  // cannot delete a clone in use.
  std::lock_guard lock(m_overlayLock);
  // Both ends count: a start of 2000 with a duration of 1000 covers 2000 and 3000.
  const auto covers = [frameMs](const CMaterial& m) { return m.SPTime <= frameMs && frameMs <= m.SPTime + m.Dur; };
  CTextMaterial* subtitle = nullptr;
  // The map is ordered by start, so the search can stop at the first later one. Of overlapping
  // subtitles the earliest wins.
  for (auto& [start, text] : m_subtitles) {
    if (start > frameMs) break;
    if (covers(*text)) {
      subtitle = text.get();
      break;
    }
  }
  CZhuanChangMaterial* transition = nullptr;
  for (auto& [start, effect] : m_transitions) {
    if (start > frameMs) break;
    // There is no break on a match, so the effect with the latest start wins: with 0 to 5000 and
    // 3000 to 4000, frame 3500 gets the second.
    if (covers(*effect)) transition = effect.get();
  }
  // The subtitle goes first, so a fade darkens it together with the picture.
  if (subtitle) DrawSubtitle(pixels, width, height, *subtitle);
  if (transition) DrawTransition(pixels, width, height, frameMs, *transition);
}

void TimelineComposer::DrawSubtitle(uint8_t* pixels, int width, int height, const CTextMaterial& text) {
  // For a text material GetPath() holds the words to draw, not a file.
  const std::string content = text.GetPath();
  if (content.empty()) return;
  CDC measure;
  if (!measure.CreateCompatibleDC(nullptr)) return;
  CFont font;
  if (!font.CreateFontIndirect(&text.m_font)) return;
  CFont* old = measure.SelectObject(&font);
  RECT bounds{0, 0, width, height};
  // DT_CALCRECT draws nothing; it only changes the bounds to the size the text needs.
  measure.DrawText(content, &bounds, DT_CALCRECT);
  measure.SelectObject(old);
  const int textWidth = bounds.right - bounds.left;
  const int textHeight = bounds.bottom - bounds.top;
  // A tenth is added to the height: 40 gives 44.
  const int boxHeight = static_cast<int>(textHeight * 0.1 + textHeight);
  const float cx = static_cast<float>(width) * text.BottomCenter_X;
  const float cy = static_cast<float>(height) * text.BottomCenter_Y;
  // BottomCenter_X and BottomCenter_Y are fractions of the frame. At width 1280, X 0.5 and a text
  // width of 301, the half is 150 and the box runs from 490 to 790.
  int left = static_cast<int>(cx - static_cast<float>(textWidth / 2));
  int right = static_cast<int>(cx + static_cast<float>(textWidth / 2));
  int bottom = static_cast<int>(cy);
  int top = static_cast<int>(cy - static_cast<float>(boxHeight));
  // A box that sticks out is moved, not cut: a top of -12 becomes 0 and the bottom goes down by
  // 12.
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
  if (left < 0) {
    right -= left;
    left = 0;
  }
  if (right > width) {
    left -= right - width;
    right = width;
  }
  FrameGraphics frame(pixels, width, height);
  Gdiplus::Font gdiFont(measure.GetSafeHdc(), &text.m_font);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentNear);
  const COLORREF c = text.m_color;
  Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
  // The layout is wider than the box on both sides so that the centred text never wraps.
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(left - 215), static_cast<Gdiplus::REAL>(top),
                              static_cast<Gdiplus::REAL>(right - left + 430), static_cast<Gdiplus::REAL>(bottom - top));
  frame.graphics.DrawString(content, &gdiFont, layout, &format, &brush);
}

void TimelineComposer::DrawTransition(uint8_t* pixels, int width, int height, int frameMs,
                                      CZhuanChangMaterial& transition) {
  FrameGraphics frame(pixels, width, height);
  if (transition.MatT == kMaterialFade) {
    // A fade starts black and clears. With a start of 2000 and a duration of 1000, frame 2250 has
    // progress 0.25 and is covered with alpha 0.75. A duration of 0 counts as finished, which also
    // avoids a division by zero.
    const float progress =
        transition.Dur > 0 ? static_cast<float>(frameMs - transition.SPTime) / static_cast<float>(transition.Dur) : 1.0f;
    const Gdiplus::ColorMatrix matrix = AlphaMatrix(std::clamp(1.0f - progress, 0.0f, 1.0f));
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    frame.graphics.DrawImage(&BlackPicture(), Gdiplus::Rect(0, 0, width, height), 0, 0, 2, 2, Gdiplus::UnitPixel,
                             &attributes);
  } else {
    // Mosaics are the only other kind that reaches this point, since a build keeps no further
    // ones.
    transition.DrawMosaic(&frame.graphics, &WhitePicture(), frameMs, width, height);
  }
}
