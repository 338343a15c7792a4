// CLayerListWnd's commands: the clip and track menus, cut, delete and speed, and the tracks of
// a project file.
#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "editor/EditorPage.h"
#include "editor/EditorSkin.h"
#include "editor/timeline/EditHistory.h"
#include "editor/timeline/LayerListWnd.h"
#include "library/MediaTexts.h"
#include "platform/ui/input/Cursor.h"
#include "skin/controls/CPjMenu.h"
#include "skin/frame/SkinnedMessageBox.h"

namespace {

using ReadSide = GateReadScope;

// Indexed by the command id's distance from kCmdSpeedFirst, and the same number goes on to
// SetSelectedSpeed, so names, ids and speed values must keep one order.
const char* const kSpeedNames[] = {"1/4倍速", "1/3倍速", "1/2倍速", "1倍速", "2倍速", "3倍速", "4倍速"};

}  // namespace

// The result holds at least one key: "Layer01|Layer02" gives two, while an empty text gives a
// single empty key.
std::vector<std::string> SplitLayName(const std::string& text) {
  std::vector<std::string> keys;
  size_t from = 0;
  for (size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|', from)) {
    keys.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
  keys.push_back(text.substr(from));
  return keys;
}

bool CLayerListWnd::Confirm(const std::string& text) {
  if (m_hooks.confirm) return m_hooks.confirm(text);
  return ShowSkinnedMessageBox(m_hWnd, text.c_str(), "", MB_YESNO, GetEditorSkin()) == IDYES;
}

// Takes the first visible track, in m_tracks order, that has a selected clip. Callers may
// therefore use GetSelected() on the result without a null check.
CLayer* CLayerListWnd::SelectedTrack() {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (!track->m_hidden && track->GetSelected()) return track.get();
  }
  return nullptr;
}

// Sets the ruler to the time it already has, so that whatever follows the play position catches up
// with changed tracks. A negative time is skipped.
void CLayerListWnd::RefreshPlayPosition() {
  const int play = m_ruler.GetPlayTime();
  if (play >= 0) m_ruler.SetPlayPosition(play, TRUE);
}

void CLayerListWnd::AfterTrackSetChange() {
  LayoutChildren();
  UpdateVScrollRange();
  LayoutTracks();
  InvalidateArea(RECT{0, m_body.top, m_body.right, m_body.bottom});
  RefreshPlayPosition();
}

// True means the id was recognised, even when there was nothing to act on; only unknown ids return
// false. Track commands work on m_pointedLayer, a LayerNo, while the subtitle and speed commands
// use m_pointedIndex, a position in m_tracks.
bool CLayerListWnd::RunCommand(UINT id) {
  switch (id) {
    case kCmdDelete:
      LogInfo("高级编辑：删除(右键菜单)");
      DeleteSelected();
      return true;
    case kCmdDeleteTrack:
      LogInfo("高级编辑：删除轨道(右键菜单)");
      DeleteTrack(m_pointedLayer);
      return true;
    case kCmdClearTrack:
      LogInfo("高级编辑：清空轨道(右键菜单)");
      ClearTrack(m_pointedLayer);
      return true;
    case kCmdLocate:
      if (CLayer* track = SelectedTrack()) {
        HCURSOR old = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        ExplorePath(track->GetSelected()->GetPath());
        ::SetCursor(old);
      }
      return true;
    case kCmdChangeSubtitle:
      if (m_pointedIndex >= 0 && m_pointedIndex < static_cast<int>(m_tracks.size())) {
        CLayer* track = m_tracks[static_cast<size_t>(m_pointedIndex)].get();
        // The text is looked up at the play head, not at the point that was clicked.
        track->EditSubtitle(track->FindTextAt(m_ruler.GetPlayTime()));
      }
      return true;
    case kCmdSeparateAudio:
      LogInfo("高级编辑：分离音频(右键菜单)");
      OnCmdSeparateAudio();
      return true;
    default:
      if (id >= kCmdSpeedFirst && id <= kCmdSpeedLast) {
        const int speed = static_cast<int>(id) - kCmdSpeedFirst;
        LogInfo("高级编辑：%s(右键菜单)", kSpeedNames[speed]);
        SetSelectedSpeed(speed);
        return true;
      }
      return false;
  }
}

// Remembers the track's number before the menu opens, because RunCommand gets only a command id
// and reads the target from m_pointedLayer. If neither condition yields an item, no menu appears.
void CLayerListWnd::ShowTrackMenu(CLayer* track, int x, int y) {
  if (!track) return;
  m_pointedLayer = track->LayerNo;
  CPjMenu menu;
  if (!menu.CreatePopupMenu()) return;
  int items = 0;
  if (track->GetMaterialCount() > 0) {
    menu.AppendItem(MF_STRING, new CPjMenuText(kCmdClearTrack, EditorSkinText("str_delete_layer_material"), nullptr));
    ++items;
  }
  if (track->LayerType == kLayerAudio && CountAudioTracks() > 1) {
    menu.AppendItem(MF_STRING, new CPjMenuText(kCmdDeleteTrack, EditorSkinText("str_delete_layer"), nullptr));
    ++items;
  }
  if (items == 0 || !m_hWnd) return;
  // The point arrives in client coordinates, but TrackPopupMenu expects screen coordinates.
  CPoint screen(x, y);
  ClientToScreen(&screen);
  menu.TrackPopupMenu(0, screen.x, screen.y, this);
}

void CLayerListWnd::DeleteSelected() {
  CLayer* track = SelectedTrack();
  if (!track) return;
  track->DeleteAt(track->GetSelected()->SPTime);
  track->SetSelectedQuiet(nullptr);
  RefreshPlayPosition();
}

// Each detached clip passes from the track to m_history, which owns it from then on. The Step
// groups all the deletions, and DeleteTrack opens its own Step around this call.
void CLayerListWnd::EmptyTrackUndoably(CLayer* track) {
  EditHistory::Step step(&m_history);
  for (CMaterial* m : track->GetMaterials()) {
    if (std::unique_ptr<CMaterial> held = track->DetachMaterial(m)) m_history.PushDelete(track, std::move(held));
  }
  track->SetSelectedQuiet(nullptr);
  track->InvalidateRow();
  UpdateScrollRange();
}

// The question is asked only when there are clips to lose. A negative number means that no track
// was pointed at.
void CLayerListWnd::ClearTrack(int layerNo) {
  if (layerNo < 0) return;
  CLayer* track = FindTrackByNo(layerNo);
  if (!track) return;
  if (track->GetMaterialCount() > 0 && !Confirm(EditorSkinText("str_delete_layer_material_warn"))) return;
  EmptyTrackUndoably(track);
  AfterTrackSetChange();
}

// The track is hidden, not erased from m_tracks, so the pointer noted in the history stays valid
// and the other tracks keep their indexes. layerNo is a copy, so resetting m_pointedLayer first
// does not lose the number RunCommand passed.
void CLayerListWnd::DeleteTrack(int layerNo) {
  m_pointedLayer = -1;
  if (layerNo < 0) return;
  CLayer* track = FindTrackByNo(layerNo);
  if (!track || track->m_hidden) return;
  if (track->GetMaterialCount() > 0 && !Confirm(EditorSkinText("str_delete_layer_warn"))) return;
  {
    // One step: the track's materials go with it, and undo brings both back.
    EditHistory::Step step(&m_history);
    EmptyTrackUndoably(track);
    // Must run before the flag changes, as it records the old value next to the new one.
    m_history.NoteTrackHidden(track, track->m_hidden, 1);
    track->m_hidden = 1;
  }
  AfterTrackSetChange();
}

void CLayerListWnd::SetSelectedSpeed(int speed) {
  if (speed < kSpeedQuarter || speed > kSpeedQuadruple) return;
  CLayer* track = nullptr;
  CMaterial* m = nullptr;
  {
    ReadSide read(m_trackGate);
    if (m_pointedIndex >= 0 && m_pointedIndex < static_cast<int>(m_tracks.size())) {
      track = m_tracks[static_cast<size_t>(m_pointedIndex)].get();
      m = track->GetSelected();
    }
  }
  // An unchanged speed leaves here, before playback is paused or a history step is opened.
  if (!track || !m || m->Speed == speed) return;
  PauseForEdit();
  {
    EditHistory::Step step(&m_history);
    // Noted while the clip still has its old speed; after the assignment that value would be lost
    // to the history.
    m_history.NoteChange(track, m);
    const int old = m->Speed;
    m->Speed = speed;
    // A lower number is slower, so the clip takes up more of the timeline: going from 3 (1倍速) to 2
    // (1/2倍速) doubles its length. Only then do its neighbours have to give way.
    if (speed < old) track->MakeRoom(m->SPTime, m, TRUE);
  }
  UpdateScrollRange();
  RefreshPlayPosition();
  ResumeAfterEdit(true);
  if (m_hWnd) Invalidate(FALSE);
}

// Without marks the clip is split at the play head. With one mark, the play head stands in for the
// other end: an in mark at 2000 and a play time of 5000 cut 2000 to 5000.
void CLayerListWnd::CutSelected() {
  CLayer* track = SelectedTrack();
  if (!track) return;
  const int play = m_ruler.GetPlayTime();
  if (!m_ruler.HasInMark() && !m_ruler.HasOutMark()) {
    track->Split(play);
    return;
  }
  const int from = m_ruler.HasInMark() ? m_ruler.TimeFromX(m_ruler.GetInX()) : play;
  const int to = m_ruler.HasOutMark() ? m_ruler.TimeFromX(m_ruler.GetOutX()) : play;
  // When nothing was cut, the marks stay for another try.
  if (!track->CutRange(from, to)) return;
  m_ruler.SetPlayPosition(play, TRUE);
  m_ruler.ClearMarks();
  UpdateScrollRange();
  if (EditorPage* page = GetPage(); page && page->IsPreviewPlaying()) page->ReloadPreview();
}

void CLayerListWnd::ClearAllTracks() {
  for (CLayer* track : GetTracks()) {
    if (!track->m_hidden) track->Clear();
  }
}

// Hidden tracks are left out. A LayerNo of 3 is stored under "Layer03", and tracks sharing a
// number write into the same object, which is created once. LayName lists the keys in track order,
// and LoadTracks relies on that order.
void CLayerListWnd::SaveTracks(Json::Value& object) {
  std::vector<std::string> keys;
  for (CLayer* track : GetTracks()) {
    if (track->m_hidden) continue;
    char key[32];
    std::snprintf(key, sizeof key, "Layer%02d", track->LayerNo);
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
      object[key] = Json::Value(Json::objectValue);
    }
    track->WriteJson(object[key]);
  }
  std::string joined;
  for (const std::string& key : keys) joined += (joined.empty() ? "" : "|") + key;
  object["LayName"] = joined;
}

// The visible tracks are cleared before the value is checked, so a value that is not an object
// leaves them empty.
void CLayerListWnd::LoadTracks(const Json::Value& value) {
  ClearAllTracks();
  if (value.isNull() || !value.isObject()) return;
  const Json::Value& name = value["LayName"];
  const std::vector<std::string> keys = SplitLayName(name.isString() ? name.asString() : std::string());
  std::vector<const Json::Value*> ordered;
  const Json::Value* separate = nullptr;
  for (size_t i = 0; i < keys.size(); ++i) {
    const Json::Value& object = value[keys[i]];
    const bool audio = object.isObject() && object["LayerType"].isInt() && object["LayerType"].asInt() == kLayerAudio;
    // Only an audio entry in second place belongs to the separate audio track. With six keys and
    // audio second, ordered receives entries 1, 3, 4, 5 and 6, so the first four again line up
    // with the fixed tracks.
    if (audio && i == 1 && !separate) {
      separate = &object;
    } else {
      ordered.push_back(&object);
    }
  }
  // A short file yields null values here, so each fixed track that exists is still given something
  // to read.
  auto element = [&](size_t i) -> const Json::Value& { return i < ordered.size() ? *ordered[i] : Json::Value::null; };
  const int fixed[] = {kLayerVideo, kLayerTransition, kLayerSubtitle, kLayerDubbing};
  for (size_t i = 0; i < 4; ++i) {
    if (CLayer* track = FindTrack(fixed[i], FALSE)) track->ReadJson(element(i));
  }
  bool shownChanged = false;
  // The separate audio track is shown if its entry could be read and hidden if not. Without such
  // an entry its visibility stays as it was.
  if (separate && m_separateAudio && m_separateAudio->LayerType == kLayerAudio) {
    const bool read = m_separateAudio->ReadJson(*separate);
    if (read && m_separateAudio->m_hidden) {
      m_separateAudio->m_hidden = 0;
      shownChanged = true;
    } else if (!read && !m_separateAudio->m_hidden) {
      m_separateAudio->m_hidden = 1;
      shownChanged = true;
    }
  }
  // Entries after the first four go to audio tracks. Each takes the first visible empty one, and a
  // new track is added when none is left; tracks filled in an earlier round are passed over by
  // their material count.
  for (size_t i = 4; i < ordered.size(); ++i) {
    CLayer* target = nullptr;
    for (CLayer* track : GetTracks()) {
      if (!track->m_hidden && track->LayerType == kLayerAudio && track->GetMaterialCount() == 0) {
        target = track;
        break;
      }
    }
    if (!target) {
      target = AddTrack(kLayerAudio, 0);
      shownChanged = true;
    }
    if (target) target->ReadJson(*ordered[i]);
  }
  // Loading starts a history of its own.
  m_history.Clear();
  if (shownChanged) AfterTrackSetChange();
}
