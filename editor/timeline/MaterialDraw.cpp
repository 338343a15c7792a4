// The drawing side of the timeline's materials: their blocks, icons and waveforms, which the
// track list shows and the export does not need.
#include <algorithm>

#include "editor/EditorSkin.h"
#include "editor/compose/Material.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "editor/timeline/BlockPicture.h"
#include "editor/timeline/ClipWaveform.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// Null for any other speed, which Draw takes as no prefix for the label.
const char* SpeedTextKey(int speed) {
  switch (speed) {
    case kSpeedQuarter: return "str_speed_slow_four";
    case kSpeedThird: return "str_speed_slow_three";
    case kSpeedHalf: return "str_speed_slow_two";
    case kSpeedDouble: return "str_speed_fast_two";
    case kSpeedTriple: return "str_speed_fast_three";
    case kSpeedQuadruple: return "str_speed_fast_four";
    default: return nullptr;
  }
}

}  // namespace

// Created on first use. The material owns the picture, so the returned reference ends with
// DropPicture.
BlockPicture& CMaterial::GetPicture() {
  if (!m_picture) m_picture = std::make_unique<BlockPicture>();
  return *m_picture;
}

void CMaterial::DropPicture() { m_picture.reset(); }

// Does nothing for a material without a waveform. The request is made under m_owner with the
// waveform's own path.
void CMaterial::RefreshWaveform() {
  if (!m_waveform) return;
  m_waveform->SetRequested(true);
  if (CAudioWaveSrv* service = GetAudioWaveSrv()) service->RequestWaveform(m_owner, m_waveform->GetPath());
}

std::string CMaterial::GetIconName() const {
  switch (MatT) {
    case kMaterialVideo: return "material_video";
    case kMaterialAudio: return "material_audio";
    case kMaterialPicture: return "material_pic";
    case kMaterialText: return "material_text";
    // Both kinds share one icon; an unlisted type gives an empty name.
    case kMaterialMosaic:
    case kMaterialFade: return "material_zhuanchang";
    default: return {};
  }
}

// Sets the current and the maximum length alike, so the whole recording is in use. lipList must
// already have an entry, as its first one is overwritten.
void CAVMaterial::SetRecordedLength(int ms) {
  // A waveform asked for earlier is requested again for the new length; one never asked for is
  // left alone.
  if (m_waveform && m_waveform->IsRequested()) RefreshWaveform();
  Dur = ms;
  lipList[0] = ms;
  MaxDur = ms;
  if (m_waveform) m_waveform->SetLength(ms);
}

// Centres the icon in a column 30 pixels wide that starts 8 pixels inside the block. A 20 by 20
// icon in a block 60 high lands at left + 13, top + 20. When null is returned, where is not
// written.
_ZB_IMAGEEX* CMaterial::GetIcon(const RECT& r, RECT& where) {
  ZBSkinLoader* skin = GetEditorSkin();
  _ZB_IMAGEEX* icon = nullptr;
  if (skin) {
    // A material whose source cannot be used shows the missing-file picture in place of its type's
    // icon.
    skin->GetImage(IsSourceUsableForDrawing() ? GetIconName() : std::string("material_file_not_exists"), icon);
  }
  if (!icon || !icon->image) return nullptr;
  const int iw = icon->source.right - icon->source.left;
  const int ih = icon->source.bottom - icon->source.top;
  const int x = r.left + 8 + (30 - iw) / 2;
  const int y = r.top + (r.bottom - r.top - ih) / 2;
  where = RECT{x, y, x + iw, y + ih};
  return icon;
}

// Draws at the size of where, unscaled when where comes from GetIcon. The icon must have an image,
// which GetIcon has checked.
void CMaterial::DrawIcon(CDC* dc, _ZB_IMAGEEX* icon, const RECT& where) {
  const int iw = where.right - where.left;
  const int ih = where.bottom - where.top;
  icon->image->Draw(dc->GetSafeHdc(), where.left, where.top, iw, ih, icon->source.left, icon->source.top, iw, ih,
                    icon->minMask, icon->maxMask);
}

void CMaterial::DescribeLook(BlockLook& look, const RECT& block, const RECT& visible, bool selected) {
  look.selected = selected;
  look.usable = IsSourceUsableForDrawing();
  look.type = MatT;
  look.speed = Speed;
  look.name = m_path;
  look.skin = EditorSkinGeneration();
  // Reset first, so a reused look does not keep wave data when this material has no waveform.
  look.wave = WaveLook{};
  if (m_waveform) {
    // The level is set as in Draw, with 0 for muted sound, so the description and the drawing
    // start from the same volume.
    m_waveform->SetVolume(IsPlayA ? Volume : 0);
    look.wave = m_waveform->Look(block, visible);
  }
}

// Paints back to front: body, icon, waveform, label. The body is one pixel shorter at top and
// bottom than the block, and that smaller rectangle is kept in CurRec, while the waveform still
// gets the full block.
void CMaterial::Draw(CDC* dc, const RECT& block, const RECT& visible, bool selected) {
  RECT r = block;
  r.top += 1;
  r.bottom -= 1;
  CurRec = r;
  const float left = static_cast<float>(r.left);
  const float top = static_cast<float>(r.top);
  const float w = static_cast<float>(r.right - r.left - 1);
  const float h = static_cast<float>(r.bottom - r.top);
  const bool usable = IsSourceUsableForDrawing();
  {
    // The inner scope ends the GDI+ object before the icon and text are drawn to the same device
    // context, so its output cannot arrive late over theirs.
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // Four quarter arcs 10 pixels across give corners of radius 5, so the straight lines start and
    // stop 5 pixels from the corners.
    Gdiplus::GraphicsPath path;
    path.AddArc(left, top, 10, 10, 180, 90);
    path.AddLine(left + 5, top, left + w - 5, top);
    path.AddArc(left + w - 10, top, 10, 10, 270, 90);
    path.AddLine(left + w, top + 5, left + w, top + h - 5);
    path.AddArc(left + w - 10, top + h - 10, 10, 10, 0, 90);
    path.AddLine(left + w - 5, top + h, left + 5, top + h);
    path.AddArc(left, top + h - 10, 10, 10, 90, 90);
    path.AddLine(left, top + 5, left, top + h - 5);
    Gdiplus::Pen pen(Gdiplus::Color(selected ? 0xFFFF0000 : 0xFFB4B4B4), 1);
    graphics.DrawPath(&pen, &path);
    // An unusable source turns the body red whether selected or not; for a usable one, selection
    // merely tints the grey.
    Gdiplus::ARGB fill = usable ? (selected ? 0xFF644B4B : 0xFF4B4B4B) : (selected ? 0xFFFF0000 : 0xFFF00000);
    Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
    graphics.FillPath(&brush, &path);
  }

  RECT textArea = r;
  RECT iconPlace{};
  if (_ZB_IMAGEEX* icon = GetIcon(r, iconPlace)) {
    DrawIcon(dc, icon, iconPlace);
    // Without an icon the label starts at the block's left edge instead.
    textArea.left = r.left + kLabelLeft;
  }

  if (m_waveform) {
    m_waveform->SetVolume(IsPlayA ? Volume : 0);
    m_waveform->Draw(dc, block, visible);
  }

  // A label with no room, or outside the part being repainted, would draw nothing but
  // still be laid out, for each of hundreds of narrow blocks.
  RECT clip{};
  dc->GetClipBox(&clip);
  // Leaves before the font and colours are changed, so there is nothing to restore on this path.
  if (textArea.right <= std::max(textArea.left, clip.left) || textArea.left >= clip.right) return;

  std::string label = GetDisplayName();
  // Puts the speed in brackets before the name; at speeds without a key the name stands alone.
  if (const char* key = SpeedTextKey(Speed)) label = "[" + EditorSkinText(key) + "] " + label;
  ZBSkinLoader* skin = GetEditorSkin();
  HFONT font = nullptr;
  if (skin) skin->GetFont("font_songti14_bold", font);
  HGDIOBJ oldFont = font ? dc->SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
  COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(label, &textArea, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  // Put back only if a skin font was selected; otherwise the text used the font already in the
  // device context.
  if (oldFont) dc->SelectObject(oldFont);
}
