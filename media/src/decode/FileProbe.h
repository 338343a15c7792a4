// The probe and the key-frame index builder of media files.
#pragma once

#include "media/src/Source.h"
#include "media/src/decode/MediaInfo.h"
#include "media/src/decode/ProbeTypes.h"

namespace tramino {

// Fills info from the file's container and streams. needIndex is set when the container
// gives no usable duration or cannot be trusted to seek by time, so that an index of key
// frames must be built. 19 for a file with neither pictures nor sound; the demuxer's codes
// (80, 81, 82, 96, 101) otherwise.
int ProbeFile(CSource& source, MediaInfo& info, bool* needIndex);

// Reads every packet of the file's main stream and indexes its key frames, raising the
// duration and frame count as it goes and reporting each step through the callback. Stops
// early when the probe is marked done from outside.
void BuildKeyFrameIndex(IndexJob job);

}  // namespace tramino
