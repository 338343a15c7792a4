// Drawing of timeline blocks and of the mosaic transition.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>

#include "editor/EditorSkin.h"
#include "editor/timeline/BlockPicture.h"
#include "editor/timeline/ClipWaveform.h"
#include "editor/compose/Material.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "skin/ZBSkinLoader.h"

namespace {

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

_ZB_IMAGEEX* CMaterial::GetIcon(const RECT& r, RECT& where) {
  ZBSkinLoader* skin = GetEditorSkin();
  _ZB_IMAGEEX* icon = nullptr;
  if (skin) {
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
  look.wave = WaveLook{};
  if (m_waveform) {
    m_waveform->SetVolume(IsPlayA ? Volume : 0);
    look.wave = m_waveform->Look(block, visible);
  }
}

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
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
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
    Gdiplus::ARGB fill = usable ? (selected ? 0xFF644B4B : 0xFF4B4B4B) : (selected ? 0xFFFF0000 : 0xFFF00000);
    Gdiplus::SolidBrush brush{Gdiplus::Color(fill)};
    graphics.FillPath(&brush, &path);
  }

  RECT textArea = r;
  RECT iconPlace{};
  if (_ZB_IMAGEEX* icon = GetIcon(r, iconPlace)) {
    DrawIcon(dc, icon, iconPlace);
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
  if (textArea.right <= std::max(textArea.left, clip.left) || textArea.left >= clip.right) return;

  std::string label = GetDisplayName();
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
  if (oldFont) dc->SelectObject(oldFont);
}

bool CZhuanChangMaterial::BuildMosaicPlan(int width, int height) {
  const int across = (width + kCellSize - 1) / kCellSize;
  // A clone carries the numbers without the plan, so the numbers alone do not keep it.
  if (MasikWidth == kCellSize && across == XCnt && HasPlan()) return true;
  m_revealRank.clear();
  MasikWidth = kCellSize;
  XCnt = across;
  YCnt = (height + kCellSize - 1) / kCellSize;
  const int64_t cells = static_cast<int64_t>(XCnt) * YCnt;
  if (width <= 0 || height <= 0 || cells <= 0 || cells > INT32_MAX) {
    MasikSecond = 0;
    return false;
  }
  MasikSecond = static_cast<int>(cells);
  // Rank j goes to a cell drawn at random from those left: a random permutation.
  m_revealRank.resize(static_cast<size_t>(cells));
  std::iota(m_revealRank.begin(), m_revealRank.end(), 0);
  std::mt19937 random{std::random_device{}()};
  std::shuffle(m_revealRank.begin(), m_revealRank.end(), random);
  return true;
}

std::vector<RECT> CZhuanChangMaterial::GetMosaicCells(int frameTime, int width, int height) {
  std::vector<RECT> cells;
  if (Dur <= 0 || !BuildMosaicPlan(width, height) || MasikSecond <= 0) return cells;
  const int64_t offset = static_cast<int64_t>(frameTime) - SPTime;
  if (offset < 1) return cells;
  const int n = MasikSecond;
  double exact = static_cast<double>(offset * n) / static_cast<double>(Dur);
  int step = exact >= n - 1 ? n - 1 : std::max(0, static_cast<int>(exact));
  for (int c = 0; c < n; ++c) {
    if (m_revealRank[c] < step) continue;
    int x = (c / YCnt) * kCellSize;
    int y = (c % YCnt) * kCellSize;
    int w = std::min(kCellSize, width - x);
    int h = std::min(kCellSize, height - y);
    if (w > 0 && h > 0) cells.push_back(RECT{x, y, x + w, y + h});
  }
  return cells;
}

void CZhuanChangMaterial::DrawMosaic(Gdiplus::Graphics* graphics, Gdiplus::Image* picture, int frameTime, int width,
                                     int height) {
  for (const RECT& cell : GetMosaicCells(frameTime, width, height)) {
    graphics->DrawImage(picture, static_cast<Gdiplus::INT>(cell.left), static_cast<Gdiplus::INT>(cell.top),
                        static_cast<Gdiplus::INT>(cell.right - cell.left), static_cast<Gdiplus::INT>(cell.bottom - cell.top));
  }
}
