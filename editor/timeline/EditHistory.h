// The undo and redo list of the advanced editor's timeline.
//
// One step is one user edit, however many materials it touched: the tracks open a step
// (EditHistory::Step) around an edit, and every material the edit adds, deletes, moves or
// changes is noted in it with its state before. When the step closes, the state after is
// taken. Undo puts every noted material back into its state before at once (all of them off
// their tracks first, then each back at its start), redo into its state after; so a step
// reverts exactly, ripples included, and no two materials meet on one start on the way.
//
// Ownership: a material is owned by its track's map while it is on a track, and by the one
// step entry that took it off otherwise. Materials a step only notes stay with their track.
//
// Thread: the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CLayer;
class CMaterial;

class EditHistory {
 public:
  static constexpr size_t kDefaultCapacity = 1000;

  // Called after each reverted or re-applied step for each track it touched.
  using RefreshFn = void (*)(CLayer* track);

  explicit EditHistory(size_t capacity = kDefaultCapacity);
  ~EditHistory();
  EditHistory(const EditHistory&) = delete;
  EditHistory& operator=(const EditHistory&) = delete;

  // Groups what is recorded while it lives into one step; nested steps join the outer one.
  class Step {
   public:
    explicit Step(EditHistory* history);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    EditHistory* m_history;
  };

  // Before the track changes a material that stays with it, or before it takes one out:
  // notes the material's current state (once per step).
  void NoteChange(CLayer* track, CMaterial* material);
  // After the track inserted a new material.
  bool PushAdd(CLayer* track, CMaterial* material);
  // After the track took the material out of its map: the history owns it from now on.
  bool PushDelete(CLayer* track, std::unique_ptr<CMaterial> material);
  // After a change whose state before the caller cloned ahead of it. Nothing is recorded when
  // the material equals that state; the result says whether the step has anything.
  bool PushModify(CLayer* track, CMaterial* material, std::unique_ptr<CMaterial> before);
  // PushModify for a material that may have changed tracks on the way: it was on `from` in
  // the state `before` and is on `to` now.
  // A track was hidden (deleted) or shown again within the step.
  void NoteTrackHidden(CLayer* track, int before, int after);
  bool PushMove(CLayer* from, CLayer* to, CMaterial* material, std::unique_ptr<CMaterial> before);

  bool Undo();
  bool Redo();
  void Clear();
  // An edit without undo changed a field of the material that undo must keep (its volume):
  // the change is made to every state of it the steps saved too.
  void RetouchStates(const CMaterial* material, const std::function<void(CMaterial&)>& change);
  // An edit without undo removed or replaced materials of the track: every step that touches
  // it goes, and with it every step that touches a track such a step touched.
  void ForgetTrack(CLayer* track);

  // The timeline as it is now is the one saved: undoing or redoing back to this point reads as
  // unchanged again.
  void MarkSaved();
  // Whether the timeline differs from what was last marked saved (from the start, an empty
  // timeline): a step made, undone or redone away from that point, an edit without undo, or
  // the history cleared.
  bool IsChangedSinceSaved() const;
  // An edit the history holds no step for (a track's volume) changed the timeline.
  void NoteChangeWithoutUndo() { m_unrecordedChange = true; }

  // Whether a step (kept or open) is about the material; compares addresses only.
  bool Refers(const CMaterial* material) const;

  size_t GetCount() const { return m_steps.size(); }
  size_t GetIndex() const { return m_index; }
  bool CanUndo() const { return m_index > 0; }
  bool CanRedo() const { return m_index < m_steps.size(); }
  bool IsRecording() const { return m_depth > 0; }
  // The material objects the records own: those off their tracks and the saved states.
  size_t GetMaterialCount() const;

 private:
  struct Entry;
  struct Record;

  void BeginStep();
  void EndStep();
  Entry& EntryFor(CLayer* track, CMaterial* material);
  void Commit(std::unique_ptr<Record> record);
  // Moves every material of the record to its state before (undo) or after (redo).
  void Apply(Record& record, bool toAfter);

  // Every step gets its own serial; the state after it is known by that serial, the state
  // before the oldest kept step by m_baseSerial.
  uint64_t CurrentSerial() const;

  std::vector<std::unique_ptr<Record>> m_steps;
  size_t m_capacity;
  size_t m_index = 0;
  uint64_t m_lastSerial = 0;
  uint64_t m_baseSerial = 0;
  uint64_t m_savedSerial = 0;
  bool m_unrecordedChange = false;
  int m_depth = 0;
  std::unique_ptr<Record> m_open;
};
