#include "editor/timeline/Layer.h"

#include <algorithm>
#include <cstdint>

#include "core/Log.h"
#include "editor/timeline/ClipWaveform.h"
#include "editor/timeline/EditHistory.h"
#include "editor/compose/JsonFields.h"
#include "editor/timeline/LayerListWnd.h"
#include "media/Tramino.h"

namespace {

using ReadSide = GateReadScope;
using WriteSide = GateWriteScope;

int EndOf(const CMaterial& m) { return m.SPTime + m.GetDisplayDuration(); }

const char* TrackDescription(int type) {
  switch (type) {
    case kLayerVideo: return "视频轨道";
    case kLayerTransition: return "转场轨道";
    case kLayerSubtitle: return "字幕轨道";
    case kLayerDubbing: return "配音轨道";
    case kLayerAudio: return "音频轨道";
    default: return "未知轨道";
  }
}

}  // namespace

CLayer::CLayer(int layerNo, int layerType, int hidden, CLayerListWnd* owner)
    : LayerNo(layerNo), m_hidden(hidden), LayerType(layerType), m_owner(owner) {}

CLayer::~CLayer() = default;

bool CLayer::Accepts(int materialType) const {
  switch (LayerType) {
    case kLayerVideo: return materialType == kMaterialVideo || materialType == kMaterialPicture;
    case kLayerTransition: return materialType == kMaterialMosaic || materialType == kMaterialFade;
    case kLayerSubtitle: return materialType == kMaterialText;
    case kLayerDubbing:
    case kLayerAudio: return materialType == kMaterialAudio;
    default: return false;
  }
}

EditHistory* CLayer::History() { return m_owner ? &m_owner->GetHistory() : nullptr; }

int CLayer::PlayPosition() { return m_owner ? m_owner->GetRuler().GetPlayTime() : 0; }

void CLayer::SetPlayPosition(int ms) {
  if (m_owner) m_owner->GetRuler().SetPlayPosition(ms, TRUE);
}

void CLayer::AfterChange() {
  InvalidateBody();
  if (m_owner) m_owner->UpdateScrollRange();
}

int CLayer::ToSourceTime(int speed, int ms) {
  int32_t value = ms;
  Tramino_CcTime2FfTime(speed, &value);
  return value;
}

void CLayer::InvalidateRow() {
  if (m_owner) m_owner->InvalidateArea(m_row);
}

void CLayer::InvalidateBody() {
  if (m_owner) m_owner->InvalidateArea(RECT{150, m_row.top, m_row.right, m_row.bottom});
}

// ---- placing ----

int CLayer::Snap(int a, const CMaterial* m, BOOL showGuide) {
  const int d = m_owner ? m_owner->GetRuler().PixelsTime(10) : 0;
  int result = a;
  int guide = -1;
  if (a <= d) {
    result = 0;
    guide = 0;
  } else {
    ReadSide read(m_gate);
    const int length = m ? m->GetDisplayDuration() : 0;
    for (const auto& [start, c] : m_materials) {
      int e = EndOf(*c);
      if (std::abs(a - e) <= d) {
        result = guide = e;
        break;
      }
    }
    if (guide == -1) {
      for (const auto& [start, c] : m_materials) {
        if (std::abs(a + length - start) <= d) {
          result = start - length;
          guide = start;
          break;
        }
      }
    }
  }
  if (m_owner) m_owner->SetSnapGuide(showGuide ? guide : -1);
  return result;
}

int CLayer::MakeRoom(int a, const CMaterial* m, BOOL skipSameStart) {
  std::vector<std::unique_ptr<CMaterial>> pushed;
  int shift = 0;
  {
    WriteSide write(m_gate);
    auto c = std::find_if(m_materials.begin(), m_materials.end(), [&](const auto& entry) {
      return EndOf(*entry.second) > a && !(skipSameStart && entry.first == a);
    });
    if (c == m_materials.end()) return a;
    if (a > c->first) {
      a = EndOf(*c->second);
      ++c;
      if (c == m_materials.end()) return a;
    }
    const int length = m ? m->GetDisplayDuration() : 0;
    if (a + length <= c->first) return a;
    shift = a + length - c->first;
    for (auto it = c; it != m_materials.end();) {
      if (EditHistory* history = History()) history->NoteChange(this, it->second.get());
      pushed.push_back(std::move(it->second));
      it = m_materials.erase(it);
    }
  }
  for (auto& moved : pushed) {
    WriteSide write(m_gate);
    moved->SPTime += shift;
    m_materials[moved->SPTime] = std::move(moved);
  }
  return a;
}

void CLayer::CloseGap(int after, int amount) {
  std::vector<std::unique_ptr<CMaterial>> pulled;
  {
    WriteSide write(m_gate);
    for (auto it = m_materials.upper_bound(after); it != m_materials.end();) {
      if (EditHistory* history = History()) history->NoteChange(this, it->second.get());
      pulled.push_back(std::move(it->second));
      it = m_materials.erase(it);
    }
  }
  for (auto& moved : pulled) {
    WriteSide write(m_gate);
    moved->SPTime -= amount;
    m_materials[moved->SPTime] = std::move(moved);
  }
}

int CLayer::AddMaterial(int a, std::unique_ptr<CMaterial> m, BOOL fit) {
  if (!m) return -1;
  EditHistory::Step step(History());
  if (fit) a = MakeRoom(Snap(a, m.get(), FALSE), m.get(), FALSE);
  CMaterial* placed = m.get();
  {
    WriteSide write(m_gate);
    if (m_materials.count(a) != 0) {
      // Only overlapping materials of a hand-edited project get here: the one in place stays.
      LogInfo("高级编辑：轨道 %d 的位置 %d 已有素材，%s 未加入", LayerNo, a, m->GetPath().c_str());
      return -1;
    }
    m->SPTime = a;
    // Every material of a track follows the track's sound switch, subtitles and transitions
    // too, so that a material put back by undo can take the switch as it is then.
    m->IsPlayA = IsPlaySound;
    m->ForgetSourceCheck();
    m_materials[a] = std::move(m);
  }
  if (placed != m_selected) {
    if (m_owner) m_owner->ClearSelection();
    m_selected = placed;
  }
  AfterChange();
  if (EditHistory* history = History()) history->PushAdd(this, placed);
  return a;
}

int CLayer::Place(std::unique_ptr<CMaterial> m, int start, BOOL fit) {
  int placed = AddMaterial(start, std::move(m), fit);
  if (placed < 0) return placed;
  SetPlayPosition(placed);
  return 0;
}

int CLayer::AddVideo(const std::string& path, int start, int duration, int width, int height) {
  auto m = std::make_unique<CVideoMaterial>(m_owner, path, duration, width, height, 0);
  m->IsPlayA = IsPlaySound;
  m->RefreshWaveform();
  return Place(std::move(m), start, TRUE);
}

int CLayer::AddPicture(const std::string& path, int start, int duration, int width, int height) {
  auto m = std::make_unique<CPicMaterial>(m_owner, path, duration, width, height);
  m->IsPlayA = IsPlaySound;
  return Place(std::move(m), start, TRUE);
}

int CLayer::AddAudio(const std::string& path, int start, int duration, int speed, int sourceStart) {
  if (LayerType != kLayerAudio && LayerType != kLayerDubbing) return 0;
  auto m = std::make_unique<CAudioMaterial>(m_owner, path, duration);
  m->lipList.clear();
  m->lipList[sourceStart] = duration;
  if (ClipWaveform* wave = m->GetWaveform()) wave->SetSourceStart(std::max(sourceStart, 0));
  m->Speed = std::clamp(speed, static_cast<int>(kSpeedQuarter), static_cast<int>(kSpeedQuadruple));
  m->IsPlayA = IsPlaySound;
  m->RefreshWaveform();
  return Place(std::move(m), start, TRUE);
}

int CLayer::AddTransition(int type, const std::string& path, int start, int duration) {
  if (LayerType != kLayerTransition || (type != kMaterialMosaic && type != kMaterialFade)) return 0;
  return Place(std::make_unique<CZhuanChangMaterial>(m_owner, path, type, duration), start, TRUE);
}

int CLayer::AddText(const std::string& text, int start, int duration, const LOGFONTW& font, COLORREF color, float x,
                    float y, int boxWidth, int boxHeight) {
  if (LayerType != kLayerSubtitle) return 0;
  auto m = std::make_unique<CTextMaterial>(m_owner, text, duration, font, color, x, y, boxWidth, boxHeight);
  int placed = AddMaterial(start, std::move(m), TRUE);
  if (placed < 0) return placed;
  int play = PlayPosition();
  if (play >= placed) SetPlayPosition(play);
  return 0;
}

CMaterial* CLayer::InsertPreview(int start, std::unique_ptr<CMaterial> m) {
  if (!m) return nullptr;
  int s = Snap(start, m.get(), TRUE);
  CMaterial* placed = m.get();
  {
    WriteSide write(m_gate);
    while (m_materials.count(s) != 0) --s;
    m->SPTime = s;
    m_materials[s] = std::move(m);
  }
  SelectMaterial(placed);
  if (m_owner) m_owner->UpdateScrollRange();
  return placed;
}

std::unique_ptr<CMaterial> CLayer::RemoveMaterial(CMaterial* m) { return DetachMaterial(m); }

// ---- deleting and cutting ----

void CLayer::DeleteAt(int s) {
  EditHistory::Step step(History());
  std::unique_ptr<CMaterial> m;
  bool butted = false;
  {
    WriteSide write(m_gate);
    auto it = m_materials.find(s);
    if (it == m_materials.end()) return;
    if (it->second.get() == m_selected) m_selected = nullptr;
    auto next = std::next(it);
    const int length = it->second->GetDisplayDuration();
    if (next != m_materials.end()) {
      bool toNext = s + length == next->first;
      bool toPrevious = it == m_materials.begin() || EndOf(*std::prev(it)->second) == s;
      butted = toNext && toPrevious;
    }
    m = std::move(it->second);
    m_materials.erase(it);
  }
  if (butted) CloseGap(s, m->GetDisplayDuration());
  AfterChange();
  if (EditHistory* history = History()) history->PushDelete(this, std::move(m));
}

void CLayer::DeleteSelected() {
  if (m_selected) DeleteAt(m_selected->SPTime);
  m_selected = nullptr;
  int play = PlayPosition();
  if (play >= 0) SetPlayPosition(play);
}

void CLayer::Clear() {
  {
    WriteSide write(m_gate);
    m_materials.clear();
    m_selected = nullptr;
    m_recording = nullptr;
  }
  if (EditHistory* history = History()) history->ForgetTrack(this);
  AfterChange();
}

int CLayer::Split(int t) {
  CMaterial* m = m_selected;
  if (!m) return 0;
  const int s = m->SPTime;
  const int e = EndOf(*m);
  if (!(s < t && t < e)) return 0;
  EditHistory::Step step(History());
  if (EditHistory* history = History()) history->NoteChange(this, m);
  const int left = ToSourceTime(m->Speed, t - s);
  // Both halves lie within the old block, so a butted neighbour is never overlapped.
  const int right = std::min(m->Dur - left, ToSourceTime(m->Speed, e - t));
  std::unique_ptr<CMaterial> n = m->Clone();
  m->Dur = left;
  n->SPTime = t;
  n->Dur = right;
  auto* av = dynamic_cast<CAVMaterial*>(m);
  auto* nav = dynamic_cast<CAVMaterial*>(n.get());
  if (av && nav) {
    const int k = av->GetSourceStart();
    if (!av->lipList.empty()) av->lipList.begin()->second = left;
    if (ClipWaveform* wave = av->GetWaveform()) wave->SetLength(left);
    nav->lipList.clear();
    nav->lipList[k + left] = right;
    if (ClipWaveform* wave = nav->GetWaveform()) {
      wave->SetSourceStart(std::max(k + left, 0));
      wave->SetLength(right);
    }
  }
  AddMaterial(t, std::move(n), FALSE);
  return 1;
}

int CLayer::CutRange(int a, int b) {
  CMaterial* m = m_selected;
  if (!m) return 0;
  const int s = m->SPTime;
  const int e = EndOf(*m);
  if (b <= s || a >= e) return 0;
  if (a <= s && b >= e) {
    DeleteSelected();
    return 1;
  }
  auto* av = dynamic_cast<CAVMaterial*>(m);
  const int k = av ? av->GetSourceStart() : 0;
  const int l = av && !av->lipList.empty() ? av->lipList.begin()->second : 0;
  auto setSegment = [](CAVMaterial* target, int in, int length) {
    target->lipList.clear();
    target->lipList[in] = length;
    if (ClipWaveform* wave = target->GetWaveform()) {
      wave->SetSourceStart(std::max(in, 0));
      wave->SetLength(length);
    }
  };
  if (a <= s) {
    // The head goes: the material now starts at b. Nothing else moves, so the rest of the
    // track stays where it was, as after a cut in the middle.
    EditHistory::Step step(History());
    if (EditHistory* history = History()) history->NoteChange(this, m);
    std::unique_ptr<CMaterial> held = DetachMaterial(m);
    m->SPTime = b;
    m->Dur = ToSourceTime(m->Speed, e - b);
    if (av) setSegment(av, k + l - m->Dur, m->Dur);
    if (held) {
      std::unique_ptr<CMaterial> refused = AttachMaterial(std::move(held));
      if (refused) LogInfo("高级编辑：剪切后位置 %d 已被占用", b);  // cannot happen: [s, e) was the material's
      m_selected = m;
    }
    AfterChange();
    int play = PlayPosition();
    if (play >= 0) SetPlayPosition(play);
    return 1;
  }
  if (b >= e) {
    // The tail goes without undo; the steps that knew the longer material go with it.
    m->Dur = ToSourceTime(m->Speed, a - s);
    if (av && !av->lipList.empty()) av->lipList.begin()->second = m->Dur;
    if (av && av->GetWaveform()) av->GetWaveform()->SetLength(m->Dur);
    if (EditHistory* history = History()) history->ForgetTrack(this);
    AfterChange();
    return 1;
  }
  EditHistory::Step step(History());
  if (EditHistory* history = History()) history->NoteChange(this, m);
  m->Dur = ToSourceTime(m->Speed, a - s);
  std::unique_ptr<CMaterial> n = m->Clone();
  n->SPTime = b;
  n->Dur = ToSourceTime(m->Speed, e - b);
  if (av) {
    if (!av->lipList.empty()) av->lipList.begin()->second = m->Dur;
    if (ClipWaveform* wave = av->GetWaveform()) wave->SetLength(m->Dur);
    setSegment(static_cast<CAVMaterial*>(n.get()), k + l - n->Dur, n->Dur);
  }
  AddMaterial(b, std::move(n), FALSE);
  return 1;
}

// ---- sound, lock, selection ----

int CLayer::SetVolumeAtPlayPosition(int volume) {
  CMaterial* m = FindAt(PlayPosition());
  if (!m) return 0;
  {
    // One undo step; a volume left as it was records nothing.
    EditHistory::Step step(History());
    if (EditHistory* history = History()) history->NoteChange(this, m);
    m->Volume = m->IsHaveA ? volume : 0;
  }
  if (ClipWaveform* wave = m->GetWaveform()) wave->SetVolume(m->Volume);
  if (m_owner) m_owner->NotifySoundChanged();
  InvalidateBody();
  return 1;
}

void CLayer::ToggleSound() {
  LogInfo(IsPlaySound ? "高级编辑：关闭轨道声音" : "高级编辑：打开轨道声音");
  IsPlaySound = !IsPlaySound;
  {
    WriteSide write(m_gate);
    for (auto& [start, m] : m_materials) m->IsPlayA = IsPlaySound;
  }
  if (m_owner) m_owner->NotifySoundChanged();
  InvalidateRow();
}

void CLayer::ToggleLock() {
  LogInfo(IsLayerLock ? "高级编辑：取消锁定轨道" : "高级编辑：锁定轨道");
  IsLayerLock = !IsLayerLock;
  if (IsLayerLock) m_selected = nullptr;
  InvalidateRow();
}

void CLayer::SelectMaterial(CMaterial* m) {
  if (m != m_selected || !m) {
    if (m_owner) m_owner->ClearSelection();
  }
  m_selected = m;
  InvalidateBody();
}

void CLayer::LocateMaterial(CMaterial* m) {
  if (!m) return;
  SelectMaterial(m);
  if (m_owner) m_owner->GetRuler().ClearMarks();
  SetPlayPosition(m->SPTime);
}

// ---- queries ----

int CLayer::GetEndTime() {
  ReadSide read(m_gate);
  return m_materials.empty() ? 0 : EndOf(*m_materials.rbegin()->second);
}

CMaterial* CLayer::GetFirstMaterial() {
  ReadSide read(m_gate);
  return m_materials.empty() ? nullptr : m_materials.begin()->second.get();
}

CMaterial* CLayer::GetLastMaterial() {
  ReadSide read(m_gate);
  return m_materials.empty() ? nullptr : m_materials.rbegin()->second.get();
}

int CLayer::HasVideoOrPicture() {
  ReadSide read(m_gate);
  return std::any_of(m_materials.begin(), m_materials.end(), [](const auto& entry) {
    return entry.second->MatT == kMaterialVideo || entry.second->MatT == kMaterialPicture;
  });
}

CMaterial* CLayer::FindAt(int time) {
  ReadSide read(m_gate);
  for (const auto& [start, m] : m_materials) {
    if (start <= time && time < EndOf(*m)) return m.get();
  }
  return nullptr;
}

CMaterial* CLayer::FindTextAt(int time) {
  if (LayerType != kLayerSubtitle) return nullptr;
  return FindAt(time);
}

int CLayer::GetSourceAt(int time, int& width, int& height, std::vector<std::string>& paths) {
  width = height = 0;
  paths.clear();
  CMaterial* m = FindAt(time);
  if (!m) return -1;
  int offset = time - m->SPTime;
  if (auto* av = dynamic_cast<CAVMaterial*>(m)) offset = ToSourceTime(m->Speed, offset) + av->GetSourceStart();
  width = m->Width;
  height = m->Height;
  paths.push_back(m->GetPath());
  return offset;
}

std::vector<CMaterial*> CLayer::GetMaterials() {
  ReadSide read(m_gate);
  std::vector<CMaterial*> list;
  for (const auto& [start, m] : m_materials) list.push_back(m.get());
  return list;
}

std::vector<std::pair<int, CMaterial*>> CLayer::GetEntries() {
  ReadSide read(m_gate);
  std::vector<std::pair<int, CMaterial*>> entries;
  for (const auto& [start, m] : m_materials) entries.push_back({start, m.get()});
  return entries;
}

size_t CLayer::GetMaterialCount() {
  ReadSide read(m_gate);
  return m_materials.size();
}

// ---- history ----

std::unique_ptr<CMaterial> CLayer::DetachMaterial(CMaterial* m) {
  if (!m) return nullptr;
  WriteSide write(m_gate);
  auto it = m_materials.find(m->SPTime);
  if (it == m_materials.end() || it->second.get() != m) {
    it = std::find_if(m_materials.begin(), m_materials.end(), [&](const auto& entry) { return entry.second.get() == m; });
  }
  if (it == m_materials.end()) return nullptr;
  if (m == m_selected) m_selected = nullptr;
  std::unique_ptr<CMaterial> held = std::move(it->second);
  m_materials.erase(it);
  return held;
}

std::unique_ptr<CMaterial> CLayer::AttachMaterial(std::unique_ptr<CMaterial> m) {
  if (!m) return nullptr;
  WriteSide write(m_gate);
  if (m_materials.count(m->SPTime) != 0) return m;
  // A material follows its track's sound switch wherever it comes back, and its file may
  // have gone or come back meanwhile.
  m->IsPlayA = IsPlaySound;
  m->ForgetSourceCheck();
  const int start = m->SPTime;
  m_materials[start] = std::move(m);
  return nullptr;
}

void CLayer::OnHistoryApplied() {
  InvalidateRow();
  if (m_owner) {
    // A step may have shown or hidden a track.
    m_owner->LayoutTracks();
    m_owner->UpdateVScrollRange();
    m_owner->UpdateScrollRange();
    m_owner->ReloadPreviewIfPlaying();
  }
}

// ---- project file ----

void CLayer::WriteJson(Json::Value& object) {
  Json::Value list(Json::nullValue);
  {
    ReadSide read(m_gate);
    for (const auto& [start, m] : m_materials) {
      Json::Value item(Json::objectValue);
      m->WriteJson(item);
      list.append(std::move(item));
    }
  }
  JsonMember(object, "materia") = std::move(list);
  JsonMember(object, "LayerNo") = LayerNo;
  JsonMember(object, "LayerType") = LayerType;
  JsonMember(object, "IsLayerLock") = IsLayerLock;
  JsonMember(object, "IsPlaySound") = IsPlaySound;
  JsonMember(object, "LayerShowIdx") = LayerShowIdx;
  JsonMember(object, "describe") = TrackDescription(LayerType);
}

bool CLayer::ReadJson(const Json::Value& object) {
  if (EditHistory* history = History()) history->Clear();
  if (object.isNull()) return false;
  IsPlaySound = 1;
  IsLayerLock = 0;
  const Json::Value& list = object.isObject() ? object["materia"] : Json::Value::null;
  if (list.isArray()) {
    for (const Json::Value& element : list) {
      if (element.isNull()) continue;
      std::unique_ptr<CMaterial> stored = ReadMaterialJson(element);
      // A material without a length has no place on the timeline, and a project holding one
      // could not be opened again once saved.
      if (!stored || !Accepts(stored->MatT) || stored->Dur < 1) continue;
      std::unique_ptr<CMaterial> m;
      if (auto* av = dynamic_cast<CAVMaterial*>(stored.get())) {
        std::unique_ptr<CAVMaterial> fresh;
        if (av->MatT == kMaterialVideo) {
          fresh = std::make_unique<CVideoMaterial>(m_owner, av->GetPath(), av->Dur, av->Width, av->Height,
                                                   av->GetSourceStart());
        } else {
          fresh = std::make_unique<CAudioMaterial>(m_owner, av->GetPath(), av->Dur);
        }
        fresh->IsPlayA = IsPlaySound;
        fresh->RefreshWaveform();
        if (fresh->IsHaveA && av->IsHaveA) {
          fresh->Volume = av->Volume;
        } else {
          fresh->IsHaveA = 0;
          fresh->Volume = 0;
        }
        if (ClipWaveform* wave = fresh->GetWaveform()) {
          wave->SetVolume(fresh->Volume);
          wave->SetSourceStart(av->GetSourceStart());
          wave->SetLength(av->Dur);
        }
        fresh->Speed = av->Speed;
        fresh->lipList = av->lipList;
        // A trimmed clip is shorter than its source: the source's length stays with it, or the
        // cut would lie outside the source and the saved project could not be opened again.
        fresh->MaxDur = std::max(fresh->MaxDur, av->MaxDur);
        m = std::move(fresh);
      } else if (stored->MatT == kMaterialPicture) {
        m = std::make_unique<CPicMaterial>(m_owner, stored->GetPath(), stored->Dur, stored->Width, stored->Height);
        m->IsPlayA = IsPlaySound;
      } else if (auto* text = dynamic_cast<CTextMaterial*>(stored.get())) {
        m = std::make_unique<CTextMaterial>(m_owner, text->GetPath(), text->Dur, text->m_font, text->m_color,
                                            text->BottomCenter_X, text->BottomCenter_Y, text->size_cx, text->size_cy);
      } else {
        m = std::make_unique<CZhuanChangMaterial>(m_owner, stored->GetPath(), stored->MatT, stored->Dur);
      }
      AddMaterial(stored->SPTime, std::move(m), FALSE);
    }
  }
  IsPlaySound = JsonInt(object, "IsPlaySound") != 0;
  IsLayerLock = JsonInt(object, "IsLayerLock") != 0;
  {
    WriteSide write(m_gate);
    for (auto& [start, m] : m_materials) m->IsPlayA = IsPlaySound;
  }
  if (m_owner) m_owner->NotifySoundChanged();
  InvalidateRow();
  if (EditHistory* history = History()) history->Clear();
  return true;
}
