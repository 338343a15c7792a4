// The drawing of a track's body: its backdrop, its blocks and the hatch of a locked track.
//
// Blocks are copied from their pictures where that gives the pixels drawing them would give.
// A block's outline is smoothed only in its corners, within kCornerRows of its top and bottom;
// every other pixel of its rectangle it covers whole. So its picture, drawn over the bare
// backdrop, stands for it wherever nothing drawn before it in this paint reaches under its
// corner rows. Where something does (blocks that overlap while one is dragged, an icon taller
// than the middle rows), the block is drawn as it is.
#include <algorithm>
#include <climits>
#include <vector>

#include "editor/EditorSkin.h"
#include "editor/timeline/BlockPicture.h"
#include "editor/timeline/ClipWaveform.h"
#include "editor/timeline/Layer.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

using ReadSide = GateReadScope;

constexpr int kHeaderRight = CLayerListWnd::kHeaderWidth;
constexpr COLORREF kBottomLine = RGB(102, 102, 102);
// Rows at the top and at the bottom of a block's outline holding its rounded corners.
constexpr int kCornerRows = 7;
// A narrower block's outline reaches past its edges: its corners up to 5 pixels left of it,
// its top and bottom lines up to kNarrowestPicture pixels right of its left edge.
constexpr int kNarrowestPicture = 6;

int EndOf(const CMaterial& m) { return m.SPTime + m.GetDisplayDuration(); }

// A block this paint reaches: its edges and its part inside the view.
struct Placed {
  CMaterial* m;
  int x1;
  int x2;
  RECT visible;
};

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

void CLayer::DrawBody(CDC* dc, const RECT& row) {
  const RECT body{kHeaderRight, row.top + 2, row.right, row.bottom};
  COLORREF back = RGB(60, 60, 60);
  if (!IsLayerLock) {
    ZBSkinLoader* skin = GetEditorSkin();
    if (!skin || !skin->GetColor("bottom_isack", back)) back = RGB(60, 60, 60);
  }
  dc->FillSolidRect(&body, back);
  dc->FillSolidRect(kHeaderRight, row.bottom - 2, row.right - kHeaderRight, 2, kBottomLine);
  if (!m_owner) return;
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&body);
  RECT clip{};
  dc->GetClipBox(&clip);
  const CLayerRulerBar& ruler = m_owner->GetRuler();
  const int first = m_owner->GetHScrollPos() * 1000;
  const int last = ruler.TimeAtRightEdge();
  {
    ReadSide read(m_gate);
    std::vector<Placed> blocks;
    for (const auto& [start, m] : m_materials) {
      const int end = EndOf(*m);
      // Blocks wholly outside the view cost a full drawing each and show nothing; their
      // pictures go until they come back into view.
      if (end <= first || start >= last) {
        m->DropPicture();
        continue;
      }
      const int x1 = ruler.XFromTime(start);
      const int x2 = ruler.XFromTime(end);
      // A repaint of part of the track leaves the blocks it does not touch as they stand,
      // with the rectangle they were drawn in. A narrow block's icon and its outline's
      // smoothed edge reach past its right edge.
      if (std::max(x2 + 1, x1 + CMaterial::kLabelLeft) <= clip.left || x1 >= clip.right) {
        m->CurRec = RECT{x1, row.top + 3, x2, row.bottom - 1};
        continue;
      }
      const RECT visible{start < first ? ruler.XFromTime(first) : x1, row.top + 2,
                         end > last ? ruler.XFromTime(last) : x2, row.bottom};
      blocks.push_back(Placed{m.get(), x1, x2, visible});
    }

    // How far right this paint has drawn into the corner rows so far.
    int drawnRight = INT_MIN;
    const int top = row.top + 3;  // the outline's top row; its bottom row is the row's last
    for (size_t i = 0; i < blocks.size(); ++i) {
      CMaterial* m = blocks[i].m;
      const int x1 = blocks[i].x1;
      const int x2 = blocks[i].x2;
      const RECT& visible = blocks[i].visible;
      const RECT block{x1, row.top + 2, x2, row.bottom};
      const bool selected = m == m_selected;
      const RECT area{std::max<LONG>(x1, body.left), top, std::min<LONG>(x2, body.right), row.bottom};
      RECT icon{};
      _ZB_IMAGEEX* image = m->GetIcon(RECT{x1, top, x2, row.bottom - 1}, icon);
      const bool iconInMiddle = !image || (icon.top >= top + kCornerRows && icon.bottom <= row.bottom - kCornerRows);

      bool copied = false;
      if (x2 - x1 >= kNarrowestPicture && area.left < area.right && area.left >= drawnRight) {
        BlockLook look;
        look.width = area.right - area.left;
        look.height = area.bottom - area.top;
        look.block = BlockLook::From(block, area.left, area.top);
        look.visible = BlockLook::From(visible, area.left, area.top);
        look.body = back;
        look.line = kBottomLine;
        look.lineTop = row.bottom - 2 - area.top;
        m->DescribeLook(look, block, visible, selected);
        BlockPicture& picture = m->GetPicture();
        if (picture.Shows(look)) {
          m->CurRec = RECT{x1, top, x2, row.bottom - 1};
          if (ClipWaveform* wave = m->GetWaveform()) wave->RequestIfStale(block, visible);
          copied = true;
        } else {
          copied = picture.Redraw(area, look, [&](CDC* into) {
            into->FillSolidRect(&area, back);
            into->FillSolidRect(area.left, row.bottom - 2, area.right - area.left, 2, kBottomLine);
            m->Draw(into, block, visible, selected);
          });
        }
        if (copied) picture.CopyTo(dc, area);
      }
      if (!copied) {
        m->Draw(dc, block, visible, selected);
        drawnRight = std::max({drawnRight, x2, x1 + kNarrowestPicture + 1});
        if (!iconInMiddle) drawnRight = std::max<int>(drawnRight, icon.right);
        continue;
      }
      drawnRight = std::max<int>(drawnRight, area.right);
      if (!image || Inside(icon, area)) continue;

      // The icon of a narrow block reaches past it. The blocks after it cover its middle rows
      // whole, so the part they cover before anything else is drawn there need not be drawn.
      bool covered = false;
      if (iconInMiddle && icon.left >= area.left) {
        LONG cover = area.right;
        for (size_t j = i + 1; j < blocks.size() && cover < icon.right && cover < clip.right; ++j) {
          if (blocks[j].x1 > cover) break;
          cover = std::max<LONG>(cover, blocks[j].x2);
        }
        covered = cover >= icon.right || cover >= clip.right;
      }
      if (covered) continue;
      const int beforeIcon = dc->SaveDC();
      dc->ExcludeClipRect(&area);
      CMaterial::DrawIcon(dc, image, icon);
      dc->RestoreDC(beforeIcon);
      if (!iconInMiddle) drawnRight = std::max<int>(drawnRight, icon.right);
    }
  }
  if (IsLayerLock) {
    CBrush hatch;
    if (hatch.CreateHatchBrush(HS_FDIAGONAL, RGB(105, 105, 105))) {
      int oldMode = dc->SetBkMode(TRANSPARENT);
      dc->FillRect(&body, &hatch);
      dc->SetBkMode(oldMode);
    }
  }
  dc->RestoreDC(saved);
}
