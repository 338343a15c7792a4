// CLayerListWnd's input: mouse routing to the ruler and the tracks, wheel and scroll bars,
// the add-audio-track button, the volume pop-up, and files and effects dragged or added from
// the editor's material panel.
#include <algorithm>
#include <filesystem>

#include "core/Log.h"
#include "editor/EditorPage.h"
#include "editor/EditorSkin.h"
#include "editor/timeline/LayerListWnd.h"
#include "library/OleDropInfo.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/dnd/DropFiles.h"
#include "platform/ui/dnd/GlobalMemory.h"
#include "skin/controls/ZBScrollBar.h"

namespace {

using ReadSide = GateReadScope;

// The right and bottom edges are outside, so touching rows never both match: with rows 0 to 40 and
// 40 to 80, y = 40 belongs to the second.
bool PtIn(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

// ---- tracks by place ----

CLayer* CLayerListWnd::TrackAt(POINT point) {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (!track->m_hidden && PtIn(track->m_row, point)) return track.get();
  }
  return nullptr;
}

// Hidden tracks are found too, so DeleteTrack and SetTrackVolume test m_hidden themselves.
CLayer* CLayerListWnd::FindTrackByNo(int layerNo) {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (track->LayerNo == layerNo) return track.get();
  }
  return nullptr;
}

bool CLayerListWnd::PointOnRuler(POINT point) const {
  const RECT& area = m_ruler.GetTimeArea();
  return PtIn(area, point);
}

// The last position leaves a full page in view: with m_vMax 299 and m_vPage 100 it is 200. Content
// shorter than a page gives 0. The rows are laid out again after m_vPos changes, so any m_row read
// before this call may be out of date.
void CLayerListWnd::ScrollVert(int delta) {
  const int highest = std::max(0, m_vMax - m_vPage + 1);
  const int position = std::clamp(m_vPos + delta, 0, highest);
  if (position == m_vPos) return;
  m_vPos = position;
  SyncVScrollBar();
  LayoutTracks();
  InvalidateArea(RECT{0, m_body.top, m_body.right, m_body.bottom});
}

// Scrolls by just the overhang: a row top of 20 under a body top of 50 gives -30. A row that
// sticks out at both ends is aligned by its top. A row already in view is only repainted.
void CLayerListWnd::ScrollTrackIntoView(CLayer* track) {
  if (!track) return;
  if (track->m_row.top < m_body.top) {
    ScrollVert(track->m_row.top - m_body.top);
  } else if (track->m_row.bottom > m_body.bottom) {
    ScrollVert(track->m_row.bottom - m_body.bottom);
  } else {
    InvalidateArea(RECT{0, m_body.top, m_body.right, m_body.bottom});
  }
}

// Prefers the first unlocked track of the type that is at least partly in view. Failing that, it
// takes the first one anywhere and scrolls to it, so the caller should read m_row only afterwards.
CLayer* CLayerListWnd::FindDropTrack(int layerType) {
  CLayer* found = nullptr;
  {
    ReadSide read(m_trackGate);
    for (const auto& track : m_tracks) {
      if (track->m_hidden || track->IsLayerLock || track->LayerType != layerType) continue;
      if (track->m_row.bottom > m_body.top && track->m_row.top < m_body.bottom) {
        found = track.get();
        break;
      }
      if (!found) found = track.get();
    }
  }
  ScrollTrackIntoView(found);
  return found;
}

// Looks for another unlocked track of the same type under the point; the source track is excluded
// by its number. On FALSE, target and row are left untouched.
BOOL CLayerListWnd::FindMoveTarget(int layerType, int sourceNo, CLayer*& target, RECT& row, int x, int y) {
  std::vector<CLayer*> candidates;
  {
    ReadSide read(m_trackGate);
    for (const auto& track : m_tracks) {
      if (!track->m_hidden && !track->IsLayerLock && track->LayerType == layerType && track->LayerNo != sourceNo) {
        candidates.push_back(track.get());
      }
    }
  }
  CLayer* found = nullptr;
  for (CLayer* track : candidates) {
    const RECT& r = track->m_row;
    if (r.bottom > m_body.top && r.top < m_body.bottom && PtIn(r, POINT{x, y})) {
      found = track;
      break;
    }
  }
  if (!found && !candidates.empty()) {
    // With no row under the pointer, a drag past the edge of the body can reach a track out of
    // view. The direction comes from m_lastPoint, so the caller must update that only after this
    // call, and a pointer at the same height finds nothing. Upwards only the first candidate is
    // tried; downwards it is the first one starting below the body.
    if (y < m_lastPoint.y && y <= m_body.top) {
      if (candidates.front()->m_row.bottom <= m_body.top) found = candidates.front();
    } else if (y > m_lastPoint.y && y >= m_body.bottom) {
      for (CLayer* track : candidates) {
        if (track->m_row.top >= m_body.bottom) {
          found = track;
          break;
        }
      }
    }
  }
  if (!found) return FALSE;
  ScrollTrackIntoView(found);
  target = found;
  // Read after the scroll, which may have moved the row.
  row = found->m_row;
  return TRUE;
}

// ---- mouse ----

void CLayerListWnd::OnLButtonDown(UINT flags, CPoint point) {
  (void)flags;
  HandleLButtonDown(point);
}

void CLayerListWnd::HandleLButtonDown(CPoint point) {
  // State from an earlier press is dropped first, so a button-up that never arrived cannot turn
  // this press into the old drag.
  m_rulerDrag = 0;
  m_pressCode = 0;
  m_move = MoveSource{};
  if (PointOnRuler(point)) {
    m_rulerDrag = m_ruler.OnLButtonDown(point.x, point.y);
    if (m_hWnd) SetFocus();
    m_lastPoint = point;
    return;
  }
  // A new press on the tracks starts without a pending resume; the flag is set again once a drag
  // really pauses the preview.
  m_pausedByEdit = 0;
  CLayer* track = TrackAt(point);
  m_pointedLayer = track ? track->LayerNo : -1;
  if (track) {
    m_pressCode = track->OnLButtonDown(point.x, point.y);
    // Only a press on a clip's body fills m_move, since only such a drag may carry the clip to
    // another track. Edge drags stay on the track where they began.
    if (m_pressCode == CLayer::kPressBody) m_move = MoveSource{track->LayerType, track, track->m_row, track->GetSelected()};
    // A press on the volume button leaves the focus alone, as ShowVolumeTip deals with it when the
    // pop-up closes.
    if (m_hWnd && m_pressCode != CLayer::kPressVolume) SetFocus();
  }
  m_lastPoint = point;
}

void CLayerListWnd::OnMouseMove(UINT flags, CPoint point) {
  (void)flags;
  HandleMouseMove(point);
}

void CLayerListWnd::HandleMouseMove(CPoint point) {
  // The focus is not pulled back while the volume pop-up is open (m_volumeTipLayer is 0 or more),
  // or the first mouse move would take it away from the pop-up.
  if (m_hWnd && m_volumeTipLayer < 0 && CWnd::GetFocus() != this) SetFocus();
  if (m_rulerDrag) {
    m_ruler.OnMouseMove(point.x, point.y);
    m_lastPoint = point;
    return;
  }
  if (m_pressCode != 0) {
    const bool drag = m_pressCode == CLayer::kPressLeftEdge || m_pressCode == CLayer::kPressRightEdge ||
                      m_pressCode == CLayer::kPressBody;
    // The preview is paused at the first move, not at the press, so a plain click does not
    // interrupt it. m_pausedByEdit makes HandleLButtonUp start it again.
    if (drag) {
      EditorPage* page = GetPage();
      if (page && page->IsPreviewPlaying()) {
        page->PausePreview();
        m_pausedByEdit = 1;
      }
    }
    if (m_pressCode != CLayer::kPressBody) {
      // The track being dragged is the one with a press code of its own. The point need not lie in
      // its row any more.
      for (CLayer* track : GetTracks()) {
        if (track->m_hidden || track->GetPressCode() == 0) continue;
        track->OnDragMove(point.x, point.y);
        break;
      }
    } else if (m_move.track && m_move.material) {
      CLayer* target = nullptr;
      RECT row{};
      // Another track is looked for only once the pointer has left the current row vertically. If
      // none fits, the clip goes on moving in its present track.
      if (!(point.y >= m_move.row.top && point.y < m_move.row.bottom) &&
          FindMoveTarget(m_move.type, m_move.track->LayerNo, target, row, point.x, point.y)) {
        // Both are fetched before AbandonMove ends the move on this track, as TakeOverMove needs
        // them to go on with the same grip and the same origin.
        const int grab = m_move.track->GetGrabOffset();
        CLayer* origin = m_move.track->GetMoveOrigin();
        std::unique_ptr<CMaterial> before = m_move.track->AbandonMove();
        if (before) {
          target->TakeOverMove(m_move.material, point.x, grab, m_move.track, origin, std::move(before));
          m_move.track = target;
          // The row must follow the track; otherwise the next move would still be measured against
          // the row the clip has left.
          m_move.row = target->m_row;
        }
      } else {
        m_move.track->OnDragMove(point.x, point.y);
      }
    }
    m_lastPoint = point;
    return;
  }
  if (PointOnRuler(point)) {
    SetTrackCursor(kCursorArrow);
    m_lastPoint = point;
    return;
  }
  CLayer* under = TrackAt(point);
  // Tracks the pointer is not on lose their hover state, which covers a pointer that jumps from
  // one row to another. The arrow is the fallback when no track claims the cursor.
  for (CLayer* track : GetTracks()) {
    if (!track->m_hidden && track != under) track->ClearHover();
  }
  if (!under || !under->OnMouseHover(point.x, point.y)) SetTrackCursor(kCursorArrow);
  m_lastPoint = point;
}

void CLayerListWnd::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  HandleLButtonUp(point);
}

void CLayerListWnd::HandleLButtonUp(CPoint point) {
  m_move = MoveSource{};
  if (m_rulerDrag) {
    m_rulerDrag = 0;
    m_ruler.OnLButtonUp(point.x, point.y);
    return;
  }
  if (m_pressCode != 0) {
    for (CLayer* track : GetTracks()) {
      if (track->m_hidden || track->GetPressCode() == 0) continue;
      track->OnLButtonUp(point.x, point.y);
      break;
    }
    // Playback resumes only after the track has finished its drag, so that it starts with the
    // clips in their final places.
    if (m_pausedByEdit) ResumeAfterEdit(false);
  }
  m_pressCode = 0;
}

void CLayerListWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  (void)flags;
  HandleLButtonDblClk(point);
}

void CLayerListWnd::HandleLButtonDblClk(CPoint point) {
  if (PointOnRuler(point)) {
    m_ruler.OnLButtonDblClk(point.x, point.y);
    return;
  }
  // The code is kept like that of a single press, so the moves and the button-up that follow reach
  // the same track.
  if (CLayer* track = TrackAt(point)) m_pressCode = track->OnLButtonDblClk(point.x, point.y);
}

void CLayerListWnd::OnRButtonUp(UINT flags, CPoint point) {
  (void)flags;
  HandleRButtonUp(point);
}

// Records both the index and the number of the track, because RunCommand uses the one for some
// commands and the other for the rest. Clicks on the header column or the ruler open nothing.
void CLayerListWnd::HandleRButtonUp(CPoint point) {
  m_rulerDrag = 0;
  m_pressCode = 0;
  m_move.type = 0;
  if (point.x < kHeaderWidth || PointOnRuler(point)) return;
  CLayer* track = nullptr;
  {
    ReadSide read(m_trackGate);
    for (size_t i = 0; i < m_tracks.size(); ++i) {
      if (!m_tracks[i]->m_hidden && PtIn(m_tracks[i]->m_row, point)) {
        track = m_tracks[i].get();
        m_pointedIndex = static_cast<int>(i);
        break;
      }
    }
  }
  if (!track) return;
  m_pointedLayer = track->LayerNo;
  // The track handles the click first; the track menu is shown only if it reports that nothing was
  // hit.
  if (track->OnRButtonUp(point.x, point.y) == CLayer::kPressNothing) ShowTrackMenu(track, point.x, point.y);
}

void CLayerListWnd::OnMouseLeave() { HandleMouseLeave(); }

void CLayerListWnd::HandleMouseLeave() {
  for (CLayer* track : GetTracks()) {
    if (!track->m_hidden) track->ClearHover();
  }
}

BOOL CLayerListWnd::OnMouseWheel(UINT flags, short delta, CPoint point) {
  (void)flags;
  (void)point;
  HandleWheel(delta);
  return TRUE;
}

// Only the sign of delta counts, not its size: 120 scrolls up by one kWheelStep, -120 down by one.
void CLayerListWnd::HandleWheel(short delta) { ScrollVert(delta <= 0 ? kWheelStep : -kWheelStep); }

namespace {

// The thumb's position in full: the message carries only 16 bits of it.
int ThumbPosition(ZBScrollBar* bar, UINT pos) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  // Without a created scroll bar, or if the query fails, the position from the message has to do.
  if (bar && bar->m_hWnd && bar->GetScrollInfo(&info)) return info.nTrackPos;
  return static_cast<int>(pos);
}

}  // namespace

void CLayerListWnd::OnHScroll(UINT code, UINT pos, CWnd*) { HandleScroll(false, code, ThumbPosition(m_hBar.get(), pos)); }

void CLayerListWnd::OnVScroll(UINT code, UINT pos, CWnd*) { HandleScroll(true, code, ThumbPosition(m_vBar.get(), pos)); }

// Works out the new position for either bar, kept between 0 and highest. With a maximum of 999 and
// a page of 100, highest is 900, so a page down from 850 stops at 900 instead of 950.
void CLayerListWnd::HandleScroll(bool vertical, UINT code, int thumb) {
  const int p = vertical ? m_vPos : m_hPos;
  const int m = 0;
  const int g = vertical ? m_vPage : m_hPage;
  const int highest = std::max(m, (vertical ? m_vMax : m_hMax) - g - m + 1);
  int next = p;
  switch (code) {
    case SB_LINEUP:
      if (p > m) next = std::max(m, p - 1);
      break;
    case SB_LINEDOWN:
      if (p < highest) next = std::min(highest, p + 1);
      break;
    case SB_PAGEUP:
      if (p > m) next = std::max(m, p - g);
      break;
    case SB_PAGEDOWN:
      if (p < highest) next = std::min(highest, p + g);
      break;
    case SB_THUMBTRACK: next = std::clamp(thumb, m, highest); break;
    // Other codes, such as the end of scrolling, need no work because SB_THUMBTRACK has already
    // followed the thumb.
    default: return;
  }
  if (next == p) return;
  if (vertical) {
    m_vPos = next;
    SyncVScrollBar();
    LayoutTracks();
    InvalidateArea(RECT{0, m_body.top, m_body.right, m_body.bottom});
  } else {
    SetHScrollPos(next);
    // The ruler derives its visible range from the new position, so this comes after SetHScrollPos
    // and before the ruler is laid out and painted.
    m_ruler.UpdateVisibleRange();
    m_ruler.Relayout();
    m_ruler.Invalidate();
    UpdateScrollRange();
  }
}

// ---- tracks, volume ----

void CLayerListWnd::ShowError(const std::string& text) {
  LogInfo("高级编辑：%s", text.c_str());
  if (m_hooks.showError) m_hooks.showError(text);
}

void CLayerListWnd::OnAddAudioTrack() {
  if (CountAudioTracks() >= kMaxAudioTracks) {
    ShowError(EditorSkinText("str_audio_layer_count_limit"));
    return;
  }
  CLayer* added = AddTrack(kLayerAudio, 0);
  if (!added) return;
  LayoutChildren();
  // The range has to grow before the scroll: ScrollVert clamps to m_vMax, and against the old
  // range a new track at the bottom could stay out of reach.
  UpdateVScrollRange();
  ScrollTrackIntoView(added);
}

// Returns 1 when the volume was set and 0 for an unknown or hidden track. The change is reported
// to the history without becoming an undo step.
int CLayerListWnd::SetTrackVolume(int layerNo, int volume) {
  CLayer* track = FindTrackByNo(layerNo);
  if (!track || track->m_hidden) return 0;
  track->SetVolumeAtPlayPosition(volume);
  m_history.NoteChangeWithoutUndo();
  return 1;
}

// With toggle false and the pop-up already open for this track, the call closes it. In other cases
// it opens the pop-up or moves it to this track, provided there is a material whose volume can be
// shown.
void CLayerListWnd::ShowVolumeTip(BOOL toggle, int layerNo, CMaterial* material, const RECT& button) {
  if (!toggle && m_volumeTipLayer == layerNo) {
    m_volumeTipLayer = -1;
    if (m_hooks.volumeTip) m_hooks.volumeTip(false, layerNo, 0, POINT{});
    if (m_hWnd) SetFocus();
    return;
  }
  if (!material) return;
  // A third of the way along the button and one pixel above it: left 30, right 60 and top 100 give
  // (40, 99), which is then turned into screen coordinates.
  CPoint screen(button.left + (button.right - button.left) / 3, button.top - 1);
  if (m_hWnd) ClientToScreen(&screen);
  m_volumeTipLayer = layerNo;
  if (m_hooks.volumeTip) m_hooks.volumeTip(true, layerNo, material->Volume, screen);
}

// ---- drops from the material panel ----

int CLayerListWnd::TargetTypeOf(const TimelineItem& item) const {
  switch (item.kind) {
    case TimelineItem::kVideo: return item.durationMs >= 1 ? kLayerVideo : 0;
    case TimelineItem::kPicture: return kLayerVideo;
    case TimelineItem::kAudio: return item.durationMs >= 1 ? kLayerAudio : 0;
    case TimelineItem::kMosaic:
    case TimelineItem::kFade: return kLayerTransition;
    default: return 0;
  }
}

// A pointer beyond the body counts as being on its edge: with a body from 100 to 900, x = 50 is
// read as 100.
int CLayerListWnd::DropTime(CPoint point) const {
  return m_ruler.TimeFromX(std::clamp(static_cast<int>(point.x), static_cast<int>(m_body.left), static_cast<int>(m_body.right)));
}

CMaterial* CLayerListWnd::CreateDropMaterial(int t) {
  CLayer* target = m_drop.target;
  if (!target) return nullptr;
  const TimelineItem& item = m_drop.item;
  // The length is taken from the current zoom, so a new picture or effect is thirty pixels wide on
  // screen however far the ruler is zoomed.
  const int thirtyPixels = m_ruler.PixelsTime(30);
  // The backup is taken before the preview goes in, so that RestoreMaterials can take the preview
  // out again. This happens even if null is returned below, and HandleDragEnter then undoes it.
  target->BackupMaterials();
  switch (item.kind) {
    case TimelineItem::kVideo:
      return target->CreateVideoPreview(m_drop.path, t, item.durationMs, item.width, item.height);
    case TimelineItem::kPicture:
      return target->CreatePicturePreview(m_drop.path, t, thirtyPixels, item.width, item.height);
    case TimelineItem::kAudio: return target->CreateAudioPreview(m_drop.path, t, item.durationMs);
    case TimelineItem::kMosaic:
    case TimelineItem::kFade:
      if (target->LayerType != kLayerTransition) return nullptr;
      return target->InsertPreview(
          t, std::make_unique<CZhuanChangMaterial>(this, m_drop.path,
                                                   item.kind == TimelineItem::kMosaic ? kMaterialMosaic : kMaterialFade,
                                                   thirtyPixels));
    default: return nullptr;
  }
}

// The flag is set only if the preview was really playing, so ResumeAfterEdit never starts one that
// was already stopped.
void CLayerListWnd::PauseForEdit() {
  EditorPage* page = GetPage();
  if (page && page->IsPreviewPlaying()) {
    page->PausePreview();
    m_pausedByEdit = 1;
  }
}

void CLayerListWnd::ResumeAfterEdit(bool playFromHead) {
  if (!m_pausedByEdit) return;
  m_pausedByEdit = 0;
  if (EditorPage* page = GetPage()) {
    (void)playFromHead;
    page->PlayFromPlayHead();
  }
}

LRESULT CLayerListWnd::OnDropMessage(UINT message, const COleDropInfo* info) {
  // Handled ahead of the null check, because leaving needs no drop info.
  if (message == WM_OLE_DRAGLEAVE) {
    HandleDragLeave();
    return 0;
  }
  if (!info) return 0;
  std::string path;
  if (info->m_pDataObject && info->m_pDataObject->IsDataAvailable(CF_HDROP)) {
    // The caller owns the block returned here, so it is freed once the paths have been copied out.
    // Of several files only the first is used.
    HGLOBAL block = info->m_pDataObject->GetGlobalData(CF_HDROP);
    std::vector<std::filesystem::path> files = ReadDropFiles(block);
    if (block) GlobalFree(block);
    if (!files.empty()) path = files.front().string();
  }
  switch (message) {
    case WM_OLE_DRAGENTER: return HandleDragEnter(path, info->m_point);
    case WM_OLE_DRAGOVER: return path.empty() ? 0 : HandleDragOver(info->m_point);
    case WM_OLE_DROP:
    case WM_OLE_DROPEX:
      if (path.empty()) {
        m_drop = DropState{};
        return 0;
      }
      HandleDrop(info->m_point);
      // A drop is answered as a copy, so that the source keeps its file.
      return message == WM_OLE_DROPEX ? DROPEFFECT_COPY : 1;
    default: return 0;
  }
}

// Finds the item, a track for its type and a place for the preview; 0 refuses the drag at
// whichever step fails. On refusal target or preview is still null, which makes the later
// drag-over and drop calls pass over the tracks.
LRESULT CLayerListWnd::HandleDragEnter(const std::string& path, CPoint point) {
  LogInfo("高级编辑：拖拽素材到轨道");
  PauseForEdit();
  m_drop = DropState{};
  if (path.empty()) return 0;
  m_drop.path = path;
  LogInfo("          素材：%s", path.c_str());
  if (!m_hooks.findItem || !m_hooks.findItem(path, m_drop.item)) return 0;
  m_drop.targetType = TargetTypeOf(m_drop.item);
  if (m_drop.targetType == 0) return 0;
  m_drop.target = FindDropTrack(m_drop.targetType);
  if (!m_drop.target) return 0;
  // Taken after FindDropTrack, which may have scrolled the rows.
  m_drop.row = m_drop.target->m_row;
  m_drop.preview = CreateDropMaterial(DropTime(point));
  if (!m_drop.preview) {
    // The backup of a track that got no preview must not stay half-used.
    std::vector<std::unique_ptr<CMaterial>> left = m_drop.target->RestoreMaterials();
    m_drop = DropState{};
    return 0;
  }
  m_lastPoint = point;
  return DROPEFFECT_COPY;
}

LRESULT CLayerListWnd::HandleDragOver(CPoint point) {
  if (!m_drop.target || !m_drop.preview) return 0;
  const int t = DropTime(point);
  CLayer* next = nullptr;
  RECT row{};
  const bool left = !(point.y >= m_drop.row.top && point.y < m_drop.row.bottom);
  // Each move takes the preview out and puts it back at the new time, so the clips it pushed aside
  // at the last position return first.
  std::vector<std::unique_ptr<CMaterial>> taken = m_drop.target->RestoreMaterials();
  // The preview is recognised by its address. Moving the unique_ptr does not change that address,
  // so m_drop.preview stays valid on whichever track holds the clip.
  auto it = std::find_if(taken.begin(), taken.end(), [&](const auto& m) { return m.get() == m_drop.preview; });
  if (it == taken.end()) {
    // The preview went (an undo while dragging): the drag has nothing left to show.
    m_drop.preview = nullptr;
    return 0;
  }
  std::unique_ptr<CMaterial> preview = std::move(*it);
  if (left && FindMoveTarget(m_drop.targetType, m_drop.target->LayerNo, next, row, point.x, point.y)) {
    m_drop.target = next;
    m_drop.row = row;
    // The new track needs a backup of its own before the preview enters it; the old track has
    // already been restored above.
    next->BackupMaterials();
  }
  m_drop.target->InsertPreview(t, std::move(preview));
  m_lastPoint = point;
  return DROPEFFECT_COPY;
}

// The time is worked out again from the point of release, not taken from the last drag-over.
// Without a preview nothing is placed, but a paused preview still resumes.
void CLayerListWnd::HandleDrop(CPoint point) {
  if (m_drop.target && m_drop.preview) m_drop.target->CommitDrop(DropTime(point), m_drop.preview);
  m_drop = DropState{};
  if (m_pausedByEdit) ResumeAfterEdit(true);
}

void CLayerListWnd::HandleDragLeave() {
  if (m_pausedByEdit) ResumeAfterEdit(false);
  if (m_drop.target && m_drop.preview) {
    // Only the preview leaves; the track is as it was before the drag entered.
    std::vector<std::unique_ptr<CMaterial>> left = m_drop.target->RestoreMaterials();
    m_drop.target->SetSelectedQuiet(nullptr);
    const int play = m_ruler.GetPlayTime();
    if (play >= 0) m_ruler.SetPlayPosition(play, TRUE);
  }
  m_drop = DropState{};
}

// Places an item without a drag, by default at the play head. The lookup and the type check come
// before PauseForEdit, so an item that cannot be placed does not disturb playback.
void CLayerListWnd::AddMaterialByPath(const std::string& path) {
  TimelineItem item;
  if (!m_hooks.findItem || !m_hooks.findItem(path, item)) return;
  const int type = TargetTypeOf(item);
  if (type == 0) return;
  PauseForEdit();
  const int t = m_ruler.GetPlayTime();
  const int thirtyPixels = m_ruler.PixelsTime(30);
  CLayer* target = FindDropTrack(type);
  if (target) {
    switch (item.kind) {
      case TimelineItem::kVideo: target->AddVideo(path, t, item.durationMs, item.width, item.height); break;
      case TimelineItem::kPicture: target->AddPicture(path, t, thirtyPixels, item.width, item.height); break;
      case TimelineItem::kAudio: target->AddAudio(path, -1, item.durationMs, kSpeedNormal, 0); break;
      case TimelineItem::kMosaic: target->AddTransition(kMaterialMosaic, path, t, thirtyPixels); break;
      case TimelineItem::kFade: {
        const int placed =
            target->AddMaterial(t, std::make_unique<CZhuanChangMaterial>(this, path, kMaterialFade, thirtyPixels), TRUE);
        // AddMaterial reports where the clip really landed, which may differ from t, and the play
        // head goes there. A negative result leaves it where it was.
        if (placed >= 0) m_ruler.SetPlayPosition(placed, TRUE);
        break;
      }
      default: break;
    }
  }
  if (m_pausedByEdit) ResumeAfterEdit(true);
}
