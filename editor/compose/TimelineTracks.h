// The tracks a timeline build reads, as the composer sees them: numbered tracks of materials,
// each behind its own reader-writer gate, in a list behind one more. The editor's track list
// and its tracks are one form of them; the composer needs nothing else of that window, so the
// export job and its tests build timelines without it.
// Thread: whatever the holder's gates allow; a reader takes the list's gate, then one track's
// at a time.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "core/threads/ReaderWriterGate.h"

class CMaterial;

class TimelineTrack {
 public:
  using MaterialMap = std::map<int, std::unique_ptr<CMaterial>>;

  virtual ReaderWriterGate& GetGate() = 0;
  // The materials by start, for a reader that holds the reader side of the gate.
  virtual const MaterialMap& GetMaterialsHeld() const = 0;
  // The track's number, which names its audio track in the engine.
  virtual int GetTrackNumber() const = 0;
  virtual bool IsTrackHidden() const = 0;

 protected:
  ~TimelineTrack() = default;
};

class TimelineTrackList {
 public:
  virtual ReaderWriterGate& GetTrackGate() = 0;
  // The tracks in display order, hidden ones included; none is freed before its list.
  virtual std::vector<TimelineTrack*> GetTimelineTracks() = 0;

 protected:
  ~TimelineTrackList() = default;
};
