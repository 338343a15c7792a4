// What the source handlers hand each other while probing: the index callback and the work
// of an index builder.
#pragma once

#include <functional>
#include <memory>

#include "media/src/Source.h"
#include "media/src/decode/MediaInfo.h"

namespace tramino {

// (durationMs, frameCount, ready): ready 0 for the interim reports of an index being built,
// 1 once the probe is complete. Called on the probe or index thread, or on the caller's
// thread for a synchronous open.
using IndexCallback = std::function<void(int durationMs, int frameCount, int ready)>;

// The work of an index builder: it reads its own copy of the source and fills info.
struct IndexJob {
  IndexCallback callback;
  MediaInfo* info = nullptr;
  std::unique_ptr<CSource> source;
};

}  // namespace tramino
