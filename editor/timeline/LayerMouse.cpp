// CLayer's view and controller side: hit tests of the header buttons and the blocks, presses,
// trims and moves with the mouse, hover and cursors, the clip menu, the subtitle entry points
// and the drawing of a row's header (its body: LayerBodyDraw.cpp).
#include <algorithm>
#include <cstdlib>

#include "core/Log.h"
#include "editor/EditorSkin.h"
#include "editor/EditorPage.h"
#include "editor/timeline/EditHistory.h"
#include "editor/timeline/Layer.h"
#include "editor/timeline/LayerListWnd.h"
#include "platform/ui/gdi/DC.h"
#include "skin/controls/CPjMenu.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

using ReadSide = GateReadScope;
using WriteSide = GateWriteScope;

// Both limits are client x values, not offsets from m_row.left. Header tests end at 150 and body
// tests begin there, so no pixel belongs to both.
constexpr int kHeaderRight = 150;
constexpr int kButtonLeft = 100;
constexpr int kButtonRight = 148;

// Right and bottom are exclusive, so touching rectangles never both claim a point, and an empty
// RECT{} contains none. The header relies on the latter to switch off buttons a track does not
// have.
bool PtIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The end is exclusive and uses the displayed duration: a block starting at 2000 and shown for
// 3000 ends at 5000, where the next one may start.
int EndOf(const CMaterial& m) { return m.SPTime + m.GetDisplayDuration(); }

bool IsAv(const CMaterial& m) { return m.MatT == kMaterialVideo || m.MatT == kMaterialAudio; }

// Null covers a missing skin, an unknown name and an entry without a bitmap, so callers need just
// one test.
_ZB_IMAGEEX* SkinImage(const std::string& name) {
  _ZB_IMAGEEX* image = nullptr;
  ZBSkinLoader* skin = GetEditorSkin();
  if (!skin || !skin->GetImage(name, image) || !image || !image->image) return nullptr;
  return image;
}

// A missing image gives a zero size, which in DrawHeader turns the button's rectangle empty, so it
// can be neither seen nor hit.
SIZE ImageSize(const std::string& name) {
  _ZB_IMAGEEX* image = SkinImage(name);
  if (!image) return SIZE{0, 0};
  return SIZE{image->source.right - image->source.left, image->source.bottom - image->source.top};
}

// The source rectangle is stretched to fill the target, so the caller's rectangle alone sets the
// scale.
void DrawImage(CDC* dc, const std::string& name, const RECT& where) {
  _ZB_IMAGEEX* image = SkinImage(name);
  if (!image) return;
  const int sw = image->source.right - image->source.left;
  const int sh = image->source.bottom - image->source.top;
  image->image->Draw(dc->GetSafeHdc(), where.left, where.top, where.right - where.left, where.bottom - where.top,
                     image->source.left, image->source.top, sw, sh, image->minMask, image->maxMask);
}

const char* IconOf(int type) {
  switch (type) {
    case kLayerVideo: return "layer_tuxiang";
    case kLayerTransition: return "layer_zhuanchang";
    case kLayerSubtitle: return "layer_zhimu";
    case kLayerDubbing: return "layer_peiyin";
    default: return "layer_yinping";
  }
}

bool HasSoundButtons(int type) { return type == kLayerVideo || type == kLayerDubbing || type == kLayerAudio; }

}  // namespace

// Just the default case carries a number, taken from LayerShowIdx, which tells several such tracks
// apart.
std::string CLayer::GetTitle() const {
  switch (LayerType) {
    case kLayerVideo: return EditorSkinText("str_video");
    case kLayerTransition: return EditorSkinText("layer_zhuanchang");
    case kLayerSubtitle: return EditorSkinText("layer_zhimu");
    case kLayerDubbing: return EditorSkinText("layer_peiyin");
    default: return EditorSkinText("layer_yinping") + std::to_string(LayerShowIdx);
  }
}

void CLayer::InvalidateHeader() {
  if (m_owner) m_owner->InvalidateArea(RECT{m_row.left, m_row.top, kHeaderRight, m_row.bottom});
}

// ---- hit tests ----

BOOL CLayer::HitHeader(POINT p, int& code) {
  // The code is written only once the point is known to lie in the header; on FALSE the caller's
  // value stays untouched.
  const RECT header{m_row.left, m_row.top, kHeaderRight, m_row.bottom};
  if (!PtIn(header, p.x, p.y)) return FALSE;
  code = kPressNothing;
  if (LayerType == kLayerSubtitle) {
    if (PtIn(m_addButton, p.x, p.y)) code = kPressAddSubtitle;
  } else if (HasSoundButtons(LayerType)) {
    if (PtIn(m_volumeButton, p.x, p.y)) {
      code = kPressVolume;
    } else if (PtIn(m_soundButton, p.x, p.y)) {
      code = kPressSound;
    }
  }
  // The lock is tested for every track type, but last, so another button that overlaps it wins.
  if (code == kPressNothing && PtIn(m_lockButton, p.x, p.y)) code = kPressLock;
  return TRUE;
}

// TRUE means only that the point is in the row's body; whether a block was hit is told by found,
// which is null over empty track. Callers therefore check both.
BOOL CLayer::HitMaterial(POINT p, int& code, CMaterial*& found) {
  const RECT body{kHeaderRight, m_row.top, m_row.right, m_row.bottom};
  found = nullptr;
  if (!PtIn(body, p.x, p.y)) return FALSE;
  code = kPressNothing;
  if (!m_owner) return TRUE;
  const CLayerRulerBar& ruler = m_owner->GetRuler();
  // One scroll unit stands for 1000 units of time: a scroll position of 5 makes 5000 the first
  // visible time.
  const int first = m_owner->GetHScrollPos() * 1000;
  const int last = ruler.TimeAtRightEdge();
  // The gate covers the walk only. The pointer handed out is still owned by m_materials, so it is
  // good only while the block exists.
  ReadSide read(m_gate);
  for (const auto& [start, m] : m_materials) {
    if (EndOf(*m) < first) continue;
    // Blocks are visited in order of start, so the first one beyond the right edge ends the
    // search.
    if (start > last) break;
    // The block as the body drawing places it; a block not yet painted is still where its
    // times say.
    const int left = std::max(ruler.XFromTime(start), static_cast<int>(body.left));
    const int right = std::min(ruler.XFromTime(EndOf(*m)), static_cast<int>(body.right));
    if (p.x < left || p.x >= right || p.y < m_row.top + 2 || p.y >= m_row.bottom) continue;
    // Distances use the true edges, not the clipped ones; otherwise a long block cut off by the
    // view would offer a trim grip at the border.
    const int dl = std::abs(p.x - ruler.XFromTime(start));
    const int dr = std::abs(p.x - ruler.XFromTime(EndOf(*m)));
    // Video and audio blocks report the body even at their edges, so the mouse moves them but
    // never starts a trim.
    if (IsAv(*m)) {
      code = kPressBody;
    } else if (dl < 10 && !(dr < 10 && dr < dl)) {
      code = kPressLeftEdge;
    } else if (dr < 10) {
      code = kPressRightEdge;
    } else {
      code = kPressBody;
    }
    found = m.get();
    break;
  }
  return TRUE;
}

// ---- presses ----

int CLayer::OnLButtonDown(int x, int y) {
  // Cleared on each plain press, so that the release opens the volume tip only after a
  // double-click.
  m_doubleClick = 0;
  m_pressCode = kPressNothing;
  int code = kPressNothing;
  CMaterial* m = nullptr;
  if (HitHeader(POINT{x, y}, code)) {
    m_pressCode = code;
    if (code == kPressVolume && !IsLayerLock && IsPlaySound) ShowVolume(FALSE);
  } else if (!IsLayerLock && HitMaterial(POINT{x, y}, code, m) && m &&
             (code == kPressLeftEdge || code == kPressRightEdge || code == kPressBody)) {
    // On a locked track the block test is skipped and the code stays kPressNothing, so neither
    // selection nor drag begins.
    m_pressCode = code;
    // Selection must come first, since BeginDrag works on m_selected rather than on a parameter.
    SelectMaterial(m);
    BeginDrag(code, x);
  }
  return m_pressCode;
}

void CLayer::OnLButtonUp(int x, int y) {
  // The release is judged by the code stored at the press; x and y matter only to the end of a
  // drag.
  switch (m_pressCode) {
    case kPressVolume:
      if (m_doubleClick && !IsLayerLock && IsPlaySound) ShowVolume(TRUE);
      break;
    case kPressAddSubtitle:
      if (!IsLayerLock) AddSubtitle();
      break;
    case kPressSound: ToggleSound(); break;
    // Not guarded by IsLayerLock, because this same button has to unlock the track.
    case kPressLock: ToggleLock(); break;
    case kPressLeftEdge:
    case kPressRightEdge:
    case kPressBody: EndDrag(m_pressCode, x, y); break;
    default: break;
  }
  // With the code cleared, later calls of OnDragMove fall into its default case and change
  // nothing.
  m_pressCode = kPressNone;
}

int CLayer::OnLButtonDblClk(int x, int y) {
  // Stays set until the next plain press, so the release after a double-click on the volume button
  // asks for the tip with TRUE once more.
  m_doubleClick = 1;
  m_pressCode = kPressNothing;
  int code = kPressNothing;
  CMaterial* m = nullptr;
  if (HitHeader(POINT{x, y}, code)) {
    m_pressCode = code;
    switch (code) {
      case kPressVolume:
        if (!IsLayerLock && IsPlaySound) ShowVolume(TRUE);
        break;
      case kPressAddSubtitle:
        if (!IsLayerLock) AddSubtitle();
        break;
      case kPressSound: ToggleSound(); break;
      case kPressLock: ToggleLock(); break;
      default: break;
    }
    // The release of a double-click repeats no button action.
    if (code != kPressVolume) m_pressCode = kPressNothing;
  } else if (!IsLayerLock && HitMaterial(POINT{x, y}, code, m) && m &&
             (code == kPressLeftEdge || code == kPressRightEdge || code == kPressBody)) {
    // Locating is the whole action: the release that follows must not end a drag that never began.
    m_pressCode = kPressNothing;
    LocateMaterial(m);
  }
  return m_pressCode;
}

int CLayer::OnRButtonUp(int x, int y) {
  // A locked track offers no menu, not even for its header.
  if (IsLayerLock) return 0;
  int code = kPressNothing;
  CMaterial* m = nullptr;
  if (HitHeader(POINT{x, y}, code)) return code;
  if (HitMaterial(POINT{x, y}, code, m) && m) {
    OnContextMenu(m, x, y);
    return code;
  }
  return kPressNothing;
}

// ---- hover ----

void CLayer::ClearHover() {
  // Without a lit button there is nothing to repaint, which spares the header a redraw on every
  // mouse move.
  if (!HasHover()) return;
  m_hoverVolume = m_hoverAdd = m_hoverSound = m_hoverLock = false;
  InvalidateHeader();
}

int CLayer::OnMouseHover(int x, int y) {
  int code = kPressNothing;
  if (HitHeader(POINT{x, y}, code)) {
    bool* flag = code == kPressVolume ? &m_hoverVolume
                 : code == kPressAddSubtitle ? &m_hoverAdd
                 : code == kPressSound ? &m_hoverSound
                 : code == kPressLock ? &m_hoverLock
                                      : nullptr;
    // Over the header but on no button, or on one this track lacks, the highlight goes out.
    if (!flag) {
      ClearHover();
    } else if (!*flag) {
      *flag = true;
      InvalidateHeader();
    }
    // The result is 1 only if a block set the cursor; 0 tells the caller that none was chosen
    // here.
    return 0;
  }
  // The pointer has left the header, so its highlight must go before the early returns for a
  // locked track.
  ClearHover();
  if (IsLayerLock || !m_owner) return 0;
  CMaterial* m = nullptr;
  if (!HitMaterial(POINT{x, y}, code, m) || !m) return 0;
  if (code == kPressLeftEdge || code == kPressRightEdge) {
    m_owner->SetTrackCursor(CLayerListWnd::kCursorSizeWE);
    return 1;
  }
  if (code == kPressBody) {
    m_owner->SetTrackCursor(CLayerListWnd::kCursorOver);
    return 1;
  }
  return 0;
}

// ---- trims and moves ----

void CLayer::BeginDrag(int code, int x) {
  LogInfo(code == kPressLeftEdge    ? "高级编辑：拖动片段左边"
          : code == kPressRightEdge ? "高级编辑：拖动片段右边"
                                    : "高级编辑：移动片段");
  CMaterial* m = m_selected;
  if (!m || !m_owner) return;
  // The copy records the block before the drag. Its start is set explicitly because EndDrag
  // compares against it and may put the block back there.
  m_snapshot = m->Clone();
  m_snapshot->SPTime = m->SPTime;
  CLayerRulerBar& ruler = m_owner->GetRuler();
  const int start = m->SPTime;
  const int end = EndOf(*m);
  const int length = m->GetDisplayDuration();
  m_hasNeighbour = 0;
  CMaterial* previous = nullptr;
  CMaterial* next = nullptr;
  {
    // Neighbours are found through the start time, which is the key in m_materials and must equal
    // SPTime. If the entry is not found, both stay null and the block counts as having none.
    ReadSide read(m_gate);
    auto it = m_materials.find(start);
    if (it != m_materials.end()) {
      if (it != m_materials.begin()) previous = std::prev(it)->second.get();
      if (std::next(it) != m_materials.end()) next = std::next(it)->second.get();
    }
  }
  if (code == kPressLeftEdge) {
    m_owner->SetTrackCursor(CLayerListWnd::kCursorSizeWE);
    m_lowerBound = m_owner->GetHScrollPos() * 1000;
    // The block keeps at least 5 pixels of width, or its present length if that is shorter. With 5
    // pixels worth 500, a block from 1000 to 5000 can start no later than 4500, while one from
    // 4700 to 5000 cannot shrink at all.
    m_upperBound = end - std::min(length, ruler.PixelsTime(5));
    if (previous) {
      // The end of the previous block replaces the visible left edge as the limit, and the flag
      // lets TrimTime snap to it.
      m_lowerBound = EndOf(*previous);
      m_hasNeighbour = 1;
    }
  } else if (code == kPressRightEdge) {
    m_owner->SetTrackCursor(CLayerListWnd::kCursorSizeWE);
    // Mirror of the left trim: the smallest end keeps 5 pixels or the present length, and the
    // largest is the view's right edge or the next block's start.
    m_lowerBound = start + std::min(length, ruler.PixelsTime(5));
    m_upperBound = ruler.TimeAtRightEdge();
    if (next) {
      m_upperBound = next->SPTime;
      m_hasNeighbour = 1;
    }
  } else {
    m_owner->SetTrackCursor(CLayerListWnd::kCursorMove);
    m_predecessorStart = previous ? previous->SPTime : -1;
    const int pressTime = ruler.TimeFromX(x);
    // For a move the two bounds change meaning: they hold the distances from the grabbed point to
    // the block's start and end. Pressing at 3200 on a block from 2000 to 5000 stores 1200 and
    // 1800.
    m_lowerBound = pressTime - start;
    m_upperBound = end - pressTime;
  }
  const int play = ruler.GetPlayTime();
  // Remembered because the drag may carry the block away from the play head, and the preview must
  // then be refreshed all the same.
  m_playHeadInside = play >= start && play < end;
  m_pressPoint = POINT{x, 0};
  m_owner->CaptureMouse();
}

void CLayer::OnDragMove(int x, int y) {
  (void)y;
  // A press without horizontal movement changes nothing. Coming back to the press position also
  // does nothing here; EndDrag handles that case.
  if (x == m_pressPoint.x) return;
  switch (m_pressCode) {
    case kPressLeftEdge: ApplyTrimLeft(x, false); break;
    case kPressRightEdge: ApplyTrimRight(x, false); break;
    case kPressBody:
      if (m_owner) m_owner->SetTrackCursor(CLayerListWnd::kCursorMove);
      ApplyMoveStep(x);
      break;
    default: break;
  }
}

int CLayer::TrimTime(int x, bool final, int neighbour) {
  CLayerRulerBar& ruler = m_owner->GetRuler();
  x = std::clamp(x, static_cast<int>(m_row.left), static_cast<int>(m_row.right));
  // The inner max keeps the upper limit from falling below the lower one, which std::clamp
  // requires.
  int t = std::clamp(ruler.TimeFromX(x), m_lowerBound, std::max(m_lowerBound, m_upperBound));
  // Within 10 pixels the edge jumps to the neighbour: with 10 pixels worth 500 and a neighbour
  // ending at 4000, a time of 4300 becomes 4000.
  const bool snapped = m_hasNeighbour && std::abs(t - neighbour) <= ruler.PixelsTime(10);
  if (snapped) t = neighbour;
  // A final trim still snaps but passes -1, so no guide stays behind after the release.
  m_owner->SetSnapGuide(snapped && !final ? t : -1);
  return t;
}

void CLayer::ApplyTrimLeft(int x, bool final) {
  CMaterial* m = m_selected;
  if (!m || !m_owner || !m_snapshot) return;
  // If there is a previous block, m_lowerBound is its end, which is therefore the time to snap to.
  const int t = TrimTime(x, final, m_lowerBound);
  {
    WriteSide write(m_gate);
    auto it = m_materials.find(m->SPTime);
    if (it == m_materials.end() || it->second.get() != m) return;
    // Another block already starts at t; assigning to that key would destroy it, so this step is
    // dropped.
    if (t != m->SPTime && m_materials.count(t) != 0) return;
    // The start is the map key, so the entry has to be removed and inserted anew. Ownership is
    // moved out first, since erase would otherwise delete the material that m_selected points to.
    std::unique_ptr<CMaterial> held = std::move(it->second);
    m_materials.erase(it);
    // Must run before SPTime changes, as it needs the old start. A block at 1000 shown for 4000
    // and trimmed to 1500 gets 4000 + 1000 - 1500 = 3500, so its end stays at 5000.
    held->Dur = held->GetDisplayDuration() + held->SPTime - t;
    held->SPTime = t;
    m_materials[t] = std::move(held);
  }
  AfterChange();
}

void CLayer::ApplyTrimRight(int x, bool final) {
  CMaterial* m = m_selected;
  if (!m || !m_owner || !m_snapshot) return;
  const int t = TrimTime(x, final, m_upperBound);
  {
    WriteSide write(m_gate);
    // The start does not move, so the map entry keeps its key and only the length is written.
    m->Dur = t - m->SPTime;
  }
  AfterChange();
}

void CLayer::ApplyMoveStep(int x) {
  CMaterial* m = m_selected;
  if (!m || !m_owner || !m_snapshot) return;
  x = std::clamp(x, static_cast<int>(m_row.left), static_cast<int>(m_row.right));
  // The block is taken out so that it cannot collide with itself below. From here held is its only
  // owner, and a return before the reinsertion would delete it.
  std::unique_ptr<CMaterial> held = DetachMaterial(m);
  if (!held) return;
  // Subtracting the grab distance keeps the block under the pointer: a pointer at 4200 with a grab
  // of 1200 asks for 3000. The result is never below 0 before snapping.
  int s = Snap(std::max(0, m_owner->GetRuler().TimeFromX(x) - m_lowerBound), held.get(), TRUE);
  {
    // Live steps push no other block aside; they just look for an unused key, so a taken 3000
    // becomes 2999.
    WriteSide write(m_gate);
    while (m_materials.count(s) != 0) --s;
    held->SPTime = s;
    m_materials[s] = std::move(held);
  }
  m_selected = m;
  AfterChange();
}

void CLayer::ApplyMove(int x) {
  CMaterial* m = m_selected;
  if (!m || !m_owner) return;
  x = std::clamp(x, static_cast<int>(m_row.left), static_cast<int>(m_row.right));
  std::unique_ptr<CMaterial> held = DetachMaterial(m);
  if (!held) return;
  int s = Snap(std::max(0, m_owner->GetRuler().TimeFromX(x) - m_lowerBound), held.get(), FALSE);
  // Dropped at or before its former predecessor, the block leaves a hole behind that one, which is
  // closed by the block's length. This comes before MakeRoom, so room is made in the track as it
  // stands afterwards.
  if (m_predecessorStart >= 0 && s <= m_predecessorStart) CloseGap(m_predecessorStart, held->GetDisplayDuration());
  s = MakeRoom(s, held.get(), FALSE);
  {
    WriteSide write(m_gate);
    // MakeRoom leaves s free unless a block of a hand-edited project overlaps; step back then
    // rather than lose the material.
    while (m_materials.count(s) != 0) --s;
    held->SPTime = s;
    m_materials[s] = std::move(held);
  }
  m_selected = m;
}

void CLayer::EndDrag(int code, int x, int y) {
  (void)y;
  if (!m_owner) return;
  // Cursor and capture are given back before the checks below, so that a drag without a block or
  // snapshot does not keep the mouse.
  m_owner->SetTrackCursor(CLayerListWnd::kCursorArrow);
  m_owner->ReleaseMouse();
  CMaterial* m = m_selected;
  if (!m || !m_snapshot) {
    m_snapshot.reset();
    return;
  }
  // The history compares the material with how it was when the press began; a track change
  // is recorded as one move between the tracks.
  CLayer* source = m_moveSource ? m_moveSource : this;
  // Used for one drop only; otherwise the next drag within this track would be recorded as coming
  // from the other one.
  m_moveSource = nullptr;
  EditHistory* history = History();
  {
    EditHistory::Step step(history);
    if (code == kPressLeftEdge) {
      ApplyTrimLeft(x, true);
    } else if (code == kPressRightEdge) {
      ApplyTrimRight(x, true);
    } else if (x != m_pressPoint.x || source != this) {
      // A block from another track is placed even if x equals the press point, because
      // TakeOverMove set that point anew on entry.
      ApplyMove(x);
    } else if (m->SPTime != m_snapshot->SPTime) {
      // Back where the press began: the live steps may have left it snapped aside.
      std::unique_ptr<CMaterial> held = DetachMaterial(m);
      if (held) {
        held->SPTime = m_snapshot->SPTime;
        // A pointer coming back means the place was refused and the caller owns the block again.
        if (std::unique_ptr<CMaterial> refused = AttachMaterial(std::move(held))) {
          refused->SPTime = m_snapshot->SPTime - 1;
          std::unique_ptr<CMaterial> lost = AttachMaterial(std::move(refused));
          if (lost) LogInfo("高级编辑：移动片段无处可放");
        }
      }
      m_selected = m;
    }
    m_owner->SetSnapGuide(-1);
    if (history) history->PushMove(source, this, m, std::move(m_snapshot));
    // Without a history the snapshot was not handed over, so it is dropped here.
    m_snapshot.reset();
  }
  AfterChange();
  const int play = m_owner->GetRuler().GetPlayTime();
  // A move can also shift the blocks behind it, so any play position from the block's start onward
  // counts; a trim concerns only times inside the block.
  const bool inside = code == kPressBody ? play >= m->SPTime : play >= m->SPTime && play < EndOf(*m);
  if (inside || m_playHeadInside) SetPlayPosition(play);
}

// Continues a move that began on another track: takes the block from holder, shows it here and
// sets up the state a body drag needs. The snapshot in before still describes the block at the
// original press, and origin is the track the history will name as the source.
void CLayer::TakeOverMove(CMaterial* m, int x, int grab, CLayer* holder, CLayer* origin,
                          std::unique_ptr<CMaterial> before) {
  if (!m || !m_owner) return;
  std::unique_ptr<CMaterial> held = RemoveFrom(holder, m);
  if (!held) return;
  // Done while m_materials holds only this track's own blocks, before the guest goes in.
  BackupMaterials();
  // The material stays under the pointer where it was grabbed.
  InsertPreview(std::max(0, m_owner->GetRuler().TimeFromX(x) - grab), std::move(held));
  m_pressCode = kPressBody;
  m_selected = m;
  m_snapshot = std::move(before);
  m_moveSource = origin;
  m_lowerBound = grab;
  m_upperBound = m->GetDisplayDuration() - grab;
  // The guest left no gap on this track, so ApplyMove must not close one.
  m_predecessorStart = -1;
  m_pressPoint = POINT{x, 0};
}

std::unique_ptr<CMaterial> CLayer::RemoveFrom(CLayer* source, CMaterial* m) {
  return source ? source->RemoveMaterial(m) : nullptr;
}

std::unique_ptr<CMaterial> CLayer::AbandonMove() {
  // With the press code and the snapshot gone, further drag steps do nothing here; the caller
  // receives the snapshot and can pass it on as before.
  m_pressCode = kPressNone;
  m_moveSource = nullptr;
  return std::move(m_snapshot);
}

// ---- volume and subtitles ----

void CLayer::ShowVolume(BOOL force) {
  LogInfo("高级编辑：调整声音大小");
  if (!m_owner) return;
  // The volume belongs to the block at the play position, not to the one selected; with none
  // there, no tip appears.
  CMaterial* m = FindAt(PlayPosition());
  if (m) m_owner->ShowVolumeTip(force, LayerNo, m, m_volumeButton);
}

void CLayer::AddSubtitle() {
  LogInfo("高级编辑：添加字幕");
  if (!m_owner) return;
  CLayer* video = m_owner->FindTrack(kLayerVideo, FALSE);
  if (!video) return;
  EditorPage* page = m_owner->GetPage();
  // Paused before the play position is read, so t does not run on while the subtitle is being
  // edited.
  if (page && page->IsPreviewPlaying()) page->PausePreview();
  const int t = PlayPosition();
  // If a text already covers this time, it is edited instead of a second one being added.
  if (CMaterial* existing = FindTextAt(t)) {
    EditSubtitle(existing);
    return;
  }
  int width = 0;
  int height = 0;
  std::vector<std::string> paths;
  const int src = video->GetSourceAt(t, width, height, paths);
  TimelineHooks::Subtitle subtitle;
  bool added = false;
  auto& edit = m_owner->GetHooks().editSubtitle;
  // A missing hook and a cancelled edit end alike: nothing is added and the preview is restored
  // below.
  if (edit && edit(src, width, height, paths, subtitle)) {
    // The 30 pixels are converted at the current zoom, so the time passed on grows as the ruler
    // shows more per pixel.
    added = AddText(subtitle.text, t, m_owner->GetRuler().PixelsTime(30), subtitle.font, subtitle.color, subtitle.x,
                    subtitle.y, subtitle.boxWidth, subtitle.boxHeight) >= 0;
  }
  if (added) return;
  if (page && page->IsPreviewPlaying()) {
    page->ReloadPreview();
  } else if (t >= 0) {
    SetPlayPosition(t);
  }
}

void CLayer::EditSubtitle(CMaterial* material) {
  CMaterial* m = material ? material : m_selected;
  // The cast yields null for other kinds of material as well as for no selection, so one test
  // covers both.
  auto* text = dynamic_cast<CTextMaterial*>(m);
  if (!text || !m_owner) return;
  CLayer* video = m_owner->FindTrack(kLayerVideo, TRUE);
  if (!video) return;
  EditorPage* page = m_owner->GetPage();
  if (page && page->IsPreviewPlaying()) page->PausePreview();
  // Copied before any field changes, since the history needs the old state to set against the new
  // one.
  std::unique_ptr<CMaterial> before = text->Clone();
  before->SPTime = text->SPTime;
  const int play = PlayPosition();
  // Outside the text the picture at its start is used: for a text from 2000 to 5000, a play
  // position of 3000 stays 3000, but 6000 becomes 2000.
  const int frame = play >= text->SPTime && play < EndOf(*text) ? play : text->SPTime;
  int width = 0;
  int height = 0;
  std::vector<std::string> paths;
  const int src = video->GetSourceAt(frame, width, height, paths);
  TimelineHooks::Subtitle subtitle;
  // For a text material the path field carries the subtitle's wording, which is why SetPath writes
  // it back below.
  subtitle.text = text->GetPath();
  subtitle.font = text->m_font;
  subtitle.color = text->m_color;
  subtitle.x = text->BottomCenter_X;
  subtitle.y = text->BottomCenter_Y;
  subtitle.boxWidth = text->size_cx;
  subtitle.boxHeight = text->size_cy;
  auto& edit = m_owner->GetHooks().editSubtitle;
  if (edit && edit(src, width, height, paths, subtitle)) {
    EditHistory::Step step(History());
    // The material is written only after the edit was accepted, so cancelling leaves it as it was.
    text->m_font = subtitle.font;
    text->m_color = subtitle.color;
    text->BottomCenter_X = subtitle.x;
    text->BottomCenter_Y = subtitle.y;
    text->size_cx = subtitle.boxWidth;
    text->size_cy = subtitle.boxHeight;
    text->SetPath(subtitle.text);
    if (EditHistory* history = History()) history->PushModify(this, text, std::move(before));
    InvalidateBody();
  }
  if (page && page->IsPreviewPlaying()) {
    page->ReloadPreview();
  } else if (play >= 0) {
    SetPlayPosition(play);
  }
}

// ---- clip menu ----

void CLayer::OnContextMenu(CMaterial* m, int x, int y) {
  if (!m || !m_owner) return;
  // Clears the selection in the whole list before this block is selected, so the commands do not
  // meet an older one.
  m_owner->ClearSelection();
  SelectMaterial(m);
  CPjMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.m_highlightColor = RGB(6, 153, 0);
  auto item = [&](int id, const char* key, UINT flags = MF_STRING) {
    menu.AppendItem(flags, new CPjMenuText(id, EditorSkinText(key), nullptr));
  };
  // A block whose source cannot be used still gets the two delete commands below, but none that
  // would need the source.
  if (m->IsSourceUsable()) {
    if (m->MatT == kMaterialVideo || m->MatT == kMaterialAudio) {
      auto* speeds = new CPjMenu;
      speeds->CreatePopupMenu();
      speeds->m_highlightColor = RGB(6, 153, 0);
      static const char* const kSpeedKeys[] = {"str_speed_slow_four", "str_speed_slow_three", "str_speed_slow_two",
                                               "str_speed_normal",    "str_speed_fast_two",   "str_speed_fast_three",
                                               "str_speed_fast_four"};
      for (int i = 0; i < 7; ++i) {
        // Speed is an index from 0 to 6 that matches both the key table and the command ids: Speed
        // 3 checks the fourth entry, str_speed_normal. The three must keep the same order.
        speeds->AppendItem(MF_STRING | (m->Speed == i ? MF_CHECKED : 0),
                           new CPjMenuText(kCmdSpeedFirst + i, EditorSkinText(kSpeedKeys[i]), nullptr));
      }
      menu.AppendSubMenu(0, speeds, new CPjMenuText(kCmdSpeedMenu, EditorSkinText("str_chgspeed"), nullptr));
      if (m->MatT == kMaterialVideo && m->IsHaveA) item(kCmdSeparateAudio, "str_separate_audio");
    }
    if (m->MatT == kMaterialText) {
      item(kCmdChangeSubtitle, "str_chgzimu");
    } else if (m->MatT != kMaterialMosaic && m->MatT != kMaterialFade) {
      item(kCmdLocate, "str_locate");
    }
  }
  item(kCmdDelete, "str_delete");
  item(kCmdClearTrack, "str_delete_layer_material");
  CPoint screen(x, y);
  // The popup menu expects screen coordinates, while x and y are relative to the list window.
  m_owner->ClientToScreen(&screen);
  menu.TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, m_owner);
}

// ---- drawing ----

void CLayer::DrawHeader(CDC* dc, const RECT& row) {
  const RECT back{row.left + 1, row.top + 2, kButtonRight, row.bottom};
  dc->FillSolidRect(&back, RGB(50, 50, 50));
  const int height = row.bottom - row.top;
  // The icon is 24 high and centred: in a row of 60 it starts 18 below the top.
  const RECT icon{row.left + 14, row.top + (height - 24) / 2, row.left + 14 + 28, row.top + (height - 24) / 2 + 24};
  DrawImage(dc, IconOf(LayerType), icon);


  // Scales an image by a fraction and centres it vertically at the buttons' left edge: 40 by 40 at
  // 3/4 becomes 30 by 30, starting 15 below the top of a row of 60.
  auto centred = [&](const std::string& name, int numerator, int denominator) {
    SIZE s = ImageSize(name);
    const int w = s.cx * numerator / denominator;
    const int h = s.cy * numerator / denominator;
    const int top = row.top + (height - h) / 2;
    return RECT{kButtonLeft, top, kButtonLeft + w, top + h};
  };
  // These rectangles are also what HitHeader tests, so a button can be hit only after the header
  // has been painted. Clearing them first leaves the buttons this track type lacks empty.
  m_volumeButton = m_addButton = m_soundButton = RECT{};
  if (LayerType == kLayerSubtitle) {
    const char* name = m_hoverAdd ? "layer_tbn_add_hot" : "layer_tbn_add";
    m_addButton = centred(name, 1, 1);
    DrawImage(dc, name, m_addButton);
  } else if (HasSoundButtons(LayerType)) {
    const char* volume = m_hoverVolume ? "layer_tbn_open_sound_hot" : "layer_tbn_open_sound";
    m_volumeButton = centred(volume, 3, 4);
    DrawImage(dc, volume, m_volumeButton);
    const char* sound = IsPlaySound ? (m_hoverSound ? "layer_tbn_open_sound_hot" : "layer_tbn_open_sound")
                                    : (m_hoverSound ? "layer_tbn_close_sound_hot" : "layer_tbn_close_sound");
    SIZE s = ImageSize(sound);
    // Drawn at half size in the upper right corner; the lock takes the lower right one.
    m_soundButton = RECT{kButtonRight - s.cx / 2, row.top + 2, kButtonRight, row.top + 2 + s.cy / 2};
    DrawImage(dc, sound, m_soundButton);
  }
  // The title between the icon and the buttons, so that longer English titles never run
  // under a button.
  HFONT font = nullptr;
  if (ZBSkinLoader* skin = GetEditorSkin()) skin->GetFont("font_songti14_normal", font);
  HGDIOBJ oldFont = font ? dc->SelectObject(static_cast<HGDIOBJ>(font)) : nullptr;
  COLORREF oldColor = dc->SetTextColor(RGB(255, 255, 255));
  int oldMode = dc->SetBkMode(TRANSPARENT);
  // Zero marks a track without a button on the left, whose title may then run on to 132, 16 short
  // of the right edge.
  const int buttons = LayerType == kLayerSubtitle ? m_addButton.left
                      : HasSoundButtons(LayerType) ? m_volumeButton.left
                                                   : 0;
  RECT title{icon.right + 2, back.top, buttons > 0 ? buttons - 2 : kButtonRight - 16, back.bottom};
  dc->DrawText(GetTitle(), &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  // The device context is shared with the rest of the painting, so mode, colour and font go back
  // to what they were.
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColor);
  if (oldFont) dc->SelectObject(oldFont);

  const char* lock = IsLayerLock ? (m_hoverLock ? "layer_tbn_lock_hot" : "layer_tbn_lock")
                                 : (m_hoverLock ? "layer_tbn_unlock_hot" : "layer_tbn_unlock");
  SIZE s = ImageSize(lock);
  m_lockButton = RECT{kButtonRight - s.cx / 2, row.bottom - 2 - s.cy / 2, kButtonRight, row.bottom - 2};
  DrawImage(dc, lock, m_lockButton);
}
