// The source layer: which decoder serves a source string, and the operations with which a
// clip turns a string into a decoder, copies one and destroys one. All run on the caller's
// thread under the clip's lock; probe notifications and index builders run on threads of
// their own that touch only the MediaInfo and their own copy of the source.
#pragma once

#include <memory>

#include "media/src/Source.h"
#include "media/src/decode/Decoder.h"
#include "media/src/decode/MediaInfo.h"
#include "media/src/decode/ProbeTypes.h"

namespace tramino {

// One row of the handler table, which is tried in the order blank, camera, file. A probe answers 0 (recognised, info filled), 19 (not this
// kind: the next row is asked) or another code (recognised but failed).
struct SourceHandler {
  SourceKind kind;
  int (*probe)(CSource& source, MediaInfo& info, bool* needIndex);
  void (*buildIndex)(IndexJob job);    // null: the source needs no index
  std::unique_ptr<IDecoder> (*make)();  // null: no decoder for this kind yet
};

// Probes the source through the table. When the source needs an index, the builder runs on
// the caller's thread (sync) or a thread of its own; otherwise, with a callback, a notifier
// reports the probe about 20 ms later on its own thread. 8 when a thread cannot start.
int Probe(CSource& source, MediaInfo& info, bool sync, const IndexCallback& callback);

// Opens the source string into a new decoder. 2 for a null string or a decoder already set.
int OpenSource(const char* text, bool sync, const IndexCallback& callback, std::unique_ptr<IDecoder>* decoder);

// A decoder of the same kind on a copy of the source (files only: 7 otherwise), sharing the
// media information. 5 without a decoder, source or media information.
int CloneDecoder(const IDecoder* decoder, std::unique_ptr<IDecoder>* out);

// Stops the decoder, waits for its probe or index thread and deletes it.
void DestroyDecoder(std::unique_ptr<IDecoder>& decoder);

}  // namespace tramino
