#include "editor/timeline/EditHistory.h"

#include <algorithm>
#include <set>

#include "core/Log.h"
#include "editor/timeline/Layer.h"
#include "editor/compose/Material.h"

struct EditHistory::Entry {
  CMaterial* object = nullptr;
  CLayer* beforeTrack = nullptr;  // null: the material was on no track before the step
  std::unique_ptr<CMaterial> before;
  CLayer* afterTrack = nullptr;  // null: on no track after it
  std::unique_ptr<CMaterial> after;
  std::unique_ptr<CMaterial> owned;  // the material itself while it is on no track
};

struct EditHistory::Record {
  struct Hidden {
    CLayer* track;
    int before;
    int after;
  };
  std::vector<Entry> entries;
  std::vector<Hidden> hidden;
  uint64_t serial = 0;

  bool Touches(const std::set<CLayer*>& tracks) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& e) { return tracks.count(e.beforeTrack) != 0 || tracks.count(e.afterTrack) != 0; }) ||
           std::any_of(hidden.begin(), hidden.end(), [&](const Hidden& h) { return tracks.count(h.track) != 0; });
  }
};

EditHistory::EditHistory(size_t capacity) : m_capacity(capacity) {}

EditHistory::~EditHistory() = default;

EditHistory::Step::Step(EditHistory* history) : m_history(history) {
  if (m_history) m_history->BeginStep();
}

EditHistory::Step::~Step() {
  if (m_history) m_history->EndStep();
}

void EditHistory::BeginStep() {
  if (m_depth++ == 0) m_open = std::make_unique<Record>();
}

void EditHistory::EndStep() {
  if (m_depth == 0 || --m_depth > 0) return;
  std::unique_ptr<Record> record = std::move(m_open);
  std::vector<Entry> kept;
  for (Entry& e : record->entries) {
    if (e.afterTrack) e.after = e.object->Clone();
    if (!e.beforeTrack && !e.afterTrack) continue;  // made and deleted again: nothing to keep
    if (e.beforeTrack == e.afterTrack && e.before && e.after && e.after->Equals(*e.before)) continue;
    kept.push_back(std::move(e));
  }
  if (kept.empty() && record->hidden.empty()) return;
  record->entries = std::move(kept);
  Commit(std::move(record));
}

EditHistory::Entry& EditHistory::EntryFor(CLayer* track, CMaterial* material) {
  for (Entry& e : m_open->entries) {
    if (e.object == material) return e;
  }
  Entry e;
  e.object = material;
  e.beforeTrack = track;
  e.afterTrack = track;
  m_open->entries.push_back(std::move(e));
  return m_open->entries.back();
}

void EditHistory::NoteChange(CLayer* track, CMaterial* material) {
  if (!material) return;
  Step step(this);
  bool known = std::any_of(m_open->entries.begin(), m_open->entries.end(),
                           [&](const Entry& e) { return e.object == material; });
  if (known) return;
  Entry& e = EntryFor(track, material);
  e.before = material->Clone();
}

bool EditHistory::PushAdd(CLayer* track, CMaterial* material) {
  if (!material) return false;
  Step step(this);
  bool known = std::any_of(m_open->entries.begin(), m_open->entries.end(),
                           [&](const Entry& e) { return e.object == material; });
  Entry& e = EntryFor(track, material);
  if (!known) e.beforeTrack = nullptr;
  e.afterTrack = track;
  e.owned.reset();  // a material back on a track belongs to the track; it was released to it
  return true;
}

bool EditHistory::PushDelete(CLayer* track, std::unique_ptr<CMaterial> material) {
  if (!material) return false;
  Step step(this);
  CMaterial* object = material.get();
  bool known = std::any_of(m_open->entries.begin(), m_open->entries.end(),
                           [&](const Entry& e) { return e.object == object; });
  Entry& e = EntryFor(track, object);
  if (!known) e.before = object->Clone();
  e.afterTrack = nullptr;
  // Off every track it shows nowhere; its picture is made again if it comes back.
  material->DropPicture();
  e.owned = std::move(material);
  return true;
}

bool EditHistory::PushModify(CLayer* track, CMaterial* material, std::unique_ptr<CMaterial> before) {
  if (!material || !before) return false;
  if (material->Equals(*before)) return false;
  Step step(this);
  bool known = std::any_of(m_open->entries.begin(), m_open->entries.end(),
                           [&](const Entry& e) { return e.object == material; });
  if (known) return true;  // the step already holds an older state
  Entry& e = EntryFor(track, material);
  e.before = std::move(before);
  return true;
}

void EditHistory::NoteTrackHidden(CLayer* track, int before, int after) {
  if (!track || before == after) return;
  Step step(this);
  m_open->hidden.push_back(Record::Hidden{track, before, after});
}

bool EditHistory::PushMove(CLayer* from, CLayer* to, CMaterial* material, std::unique_ptr<CMaterial> before) {
  if (!material || !before) return false;
  if (from == to) return PushModify(to, material, std::move(before));
  Step step(this);
  bool known = std::any_of(m_open->entries.begin(), m_open->entries.end(),
                           [&](const Entry& e) { return e.object == material; });
  Entry& e = EntryFor(from, material);
  if (!known) e.before = std::move(before);
  e.afterTrack = to;
  return true;
}

void EditHistory::Commit(std::unique_ptr<Record> record) {
  // The undone steps can never be redone after a new one.
  m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_index), m_steps.end());
  if (m_capacity > 0 && m_steps.size() >= m_capacity) {
    // Undo can no longer go back past it: the state before the oldest step is the one after it.
    m_baseSerial = m_steps.front()->serial;
    m_steps.erase(m_steps.begin());
  }
  record->serial = ++m_lastSerial;
  m_steps.push_back(std::move(record));
  m_index = m_steps.size();
}

void EditHistory::Apply(Record& record, bool toAfter) {
  std::set<CLayer*> touched;
  for (const Record::Hidden& h : record.hidden) {
    h.track->m_hidden = toAfter ? h.after : h.before;
    touched.insert(h.track);
  }
  // Everything off its track first, so that no start is taken twice on the way.
  for (Entry& e : record.entries) {
    CLayer* from = toAfter ? e.beforeTrack : e.afterTrack;
    if (!from) continue;
    touched.insert(from);
    std::unique_ptr<CMaterial> taken = from->DetachMaterial(e.object);
    if (taken) {
      taken->DropPicture();
      e.owned = std::move(taken);
    } else {
      LogInfo("高级编辑：撤销记录的素材不在轨道上");
    }
  }
  CLayer* selectTrack = nullptr;
  CMaterial* selectMaterial = nullptr;
  for (Entry& e : record.entries) {
    CLayer* to = toAfter ? e.afterTrack : e.beforeTrack;
    const std::unique_ptr<CMaterial>& state = toAfter ? e.after : e.before;
    if (!to || !e.owned) continue;
    touched.insert(to);
    if (state) AssignMaterialState(*e.object, *state);
    bool wasOff = !(toAfter ? e.beforeTrack : e.afterTrack);
    std::unique_ptr<CMaterial> refused = to->AttachMaterial(std::move(e.owned));
    if (refused) {
      // Keeps its owner rather than getting two; the step stays as it is.
      LogInfo("高级编辑：撤销时位置 %d 已被占用", e.object->SPTime);
      e.owned = std::move(refused);
    } else if (wasOff) {
      selectTrack = to;
      selectMaterial = e.object;
    }
  }
  if (selectTrack) selectTrack->SelectMaterial(selectMaterial);
  for (CLayer* track : touched) track->OnHistoryApplied();
}

bool EditHistory::Undo() {
  if (m_index == 0 || m_depth > 0) return false;
  --m_index;
  Apply(*m_steps[m_index], false);
  return true;
}

bool EditHistory::Redo() {
  if (m_index >= m_steps.size() || m_depth > 0) return false;
  Apply(*m_steps[m_index], true);
  ++m_index;
  return true;
}

size_t EditHistory::GetMaterialCount() const {
  size_t count = 0;
  for (const auto& record : m_steps) {
    for (const Entry& e : record->entries) count += !!e.owned + !!e.before + !!e.after;
  }
  return count;
}

void EditHistory::Clear() {
  m_steps.clear();
  m_index = 0;
  // A state of its own: what was saved is not necessarily what is left.
  m_baseSerial = ++m_lastSerial;
}

uint64_t EditHistory::CurrentSerial() const { return m_index > 0 ? m_steps[m_index - 1]->serial : m_baseSerial; }

void EditHistory::MarkSaved() {
  m_savedSerial = CurrentSerial();
  m_unrecordedChange = false;
}

bool EditHistory::IsChangedSinceSaved() const { return m_unrecordedChange || CurrentSerial() != m_savedSerial; }

void EditHistory::RetouchStates(const CMaterial* material, const std::function<void(CMaterial&)>& change) {
  m_unrecordedChange = true;
  for (const auto& record : m_steps) {
    for (Entry& e : record->entries) {
      if (e.object != material) continue;
      if (e.before) change(*e.before);
      if (e.after) change(*e.after);
    }
  }
}

bool EditHistory::Refers(const CMaterial* material) const {
  auto about = [&](const Record& record) {
    return std::any_of(record.entries.begin(), record.entries.end(), [&](const Entry& e) { return e.object == material; });
  };
  if (m_open && about(*m_open)) return true;
  return std::any_of(m_steps.begin(), m_steps.end(), [&](const std::unique_ptr<Record>& r) { return about(*r); });
}

void EditHistory::ForgetTrack(CLayer* track) {
  m_unrecordedChange = true;
  std::set<CLayer*> affected{track};
  std::vector<bool> dropped(m_steps.size(), false);
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < m_steps.size(); ++i) {
      if (dropped[i] || !m_steps[i]->Touches(affected)) continue;
      dropped[i] = true;
      grew = true;
      for (const Entry& e : m_steps[i]->entries) {
        if (e.beforeTrack) affected.insert(e.beforeTrack);
        if (e.afterTrack) affected.insert(e.afterTrack);
      }
    }
  }
  std::vector<std::unique_ptr<Record>> kept;
  size_t index = m_index;
  for (size_t i = 0; i < m_steps.size(); ++i) {
    if (!dropped[i]) {
      kept.push_back(std::move(m_steps[i]));
    } else if (i < m_index) {
      --index;
    }
  }
  m_steps = std::move(kept);
  m_index = index;
}
