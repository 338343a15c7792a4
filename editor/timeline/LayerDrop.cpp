// CLayer's drop preview and voice-over recording: the two ways a material is on a track
// before it is settled there.
#include <algorithm>

#include "core/Log.h"
#include "editor/timeline/ClipWaveform.h"
#include "editor/timeline/EditHistory.h"
#include "editor/timeline/Layer.h"
#include "editor/timeline/LayerListWnd.h"

namespace {

using ReadSide = GateReadScope;
using WriteSide = GateWriteScope;

}  // namespace

// ---- drop preview ----

void CLayer::BackupMaterials() {
  WriteSide backup(m_backupGate);
  ReadSide read(m_gate);
  m_backup.clear();
  for (const auto& [start, m] : m_materials) m_backup[start] = m.get();
}

std::vector<std::unique_ptr<CMaterial>> CLayer::RestoreMaterials() {
  std::vector<std::unique_ptr<CMaterial>> left;
  bool moved = false;
  {
    ReadSide backup(m_backupGate);
    WriteSide write(m_gate);
    // Keyed by address: a material of the backup that is no longer on the track is never
    // looked at, only its entry dropped.
    std::map<const CMaterial*, int> backedUp;
    for (const auto& [start, m] : m_backup) backedUp[m] = start;
    MaterialMap restored;
    for (auto& [start, m] : m_materials) {
      auto it = backedUp.find(m.get());
      if (it == backedUp.end()) {
        if (m.get() == m_selected) m_selected = nullptr;
        left.push_back(std::move(m));
        continue;
      }
      moved = moved || start != it->second;
      m->SPTime = it->second;
      restored[it->second] = std::move(m);
    }
    m_materials = std::move(restored);
  }
  EditHistory* history = History();
  const bool recorded = history && std::any_of(left.begin(), left.end(), [&](const auto& m) { return history->Refers(m.get()); });
  // Only an edit made during the drag gets here: without undo, its records must not outlive
  // the materials they name.
  if (history && (moved || recorded)) history->ForgetTrack(this);
  if (m_recording && std::any_of(left.begin(), left.end(), [&](const auto& m) { return m.get() == m_recording; })) {
    m_recording = nullptr;
  }
  AfterChange();
  return left;
}

CMaterial* CLayer::CreateVideoPreview(const std::string& path, int start, int duration, int width, int height) {
  if (!Accepts(kMaterialVideo)) return nullptr;
  auto m = std::make_unique<CVideoMaterial>(m_owner, path, duration, width, height, 0);
  m->IsPlayA = IsPlaySound;
  return InsertPreview(start, std::move(m));
}

CMaterial* CLayer::CreatePicturePreview(const std::string& path, int start, int duration, int width, int height) {
  if (!Accepts(kMaterialPicture)) return nullptr;
  auto m = std::make_unique<CPicMaterial>(m_owner, path, duration, width, height);
  m->IsPlayA = IsPlaySound;
  return InsertPreview(start, std::move(m));
}

CMaterial* CLayer::CreateAudioPreview(const std::string& path, int start, int duration) {
  if (!Accepts(kMaterialAudio)) return nullptr;
  auto m = std::make_unique<CAudioMaterial>(m_owner, path, duration);
  m->lipList.clear();
  m->lipList[0] = duration;
  m->IsPlayA = IsPlaySound;
  return InsertPreview(start, std::move(m));
}

int CLayer::CommitDrop(int start, CMaterial* preview) {
  std::vector<std::unique_ptr<CMaterial>> left = RestoreMaterials();
  auto it = std::find_if(left.begin(), left.end(), [&](const auto& m) { return m.get() == preview; });
  if (!preview || it == left.end()) {
    LogInfo("高级编辑：轨道 %d 上没有要放下的预览素材", LayerNo);
    return -1;
  }
  std::unique_ptr<CMaterial> m = std::move(*it);
  m->RefreshWaveform();
  const int placed = AddMaterial(start, std::move(m), TRUE);
  if (placed < 0) return placed;
  const int play = PlayPosition();
  if (play >= placed) SetPlayPosition(play);
  return placed;
}

// ---- voice-over ----

int CLayer::GetRoomAhead(int time) {
  if (LayerType != kLayerDubbing) return -1;
  ReadSide read(m_gate);
  for (const auto& [start, m] : m_materials) {
    if (start <= time && time < start + m->GetDisplayDuration()) return 0;
    if (start >= time) return start;
  }
  return -1;
}

int CLayer::BeginDubbingClip(const std::string& path, int start) {
  if (LayerType != kLayerDubbing) return -1;
  auto m = std::make_unique<CAudioMaterial>(m_owner, path, 1);
  CMaterial* clip = m.get();
  const int placed = AddMaterial(start, std::move(m), TRUE);
  // A refused material is freed, so it must not stay the recording one.
  m_recording = placed < 0 ? nullptr : clip;
  return placed;
}

void CLayer::EndDubbingClip(int length) {
  if (LayerType != kLayerDubbing || !m_recording) return;
  CMaterial* clip = m_recording;
  m_recording = nullptr;
  bool onTrack = false;
  {
    ReadSide read(m_gate);
    onTrack = std::any_of(m_materials.begin(), m_materials.end(), [&](const auto& entry) { return entry.second.get() == clip; });
  }
  // Deleted or undone while it was recording: the history owns it now, and the recording is
  // lost with it.
  if (!onTrack) {
    LogInfo("高级编辑：配音素材已不在轨道上，录音长度 %d 未记入", length);
    return;
  }
  auto* av = static_cast<CAVMaterial*>(clip);
  av->SetRecordedLength(length);
  av->RefreshWaveform();
  // The length is the recording's, not an edit: undo and redo of the clip's adding keep it.
  if (EditHistory* history = History()) {
    history->RetouchStates(clip, [length](CMaterial& state) { static_cast<CAVMaterial&>(state).SetRecordedLength(length); });
  }
  AfterChange();
}
