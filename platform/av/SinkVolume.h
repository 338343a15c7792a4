// The volume of the sound server's default sink (what the computer plays through), as one
// level where 1.0 is the sink's normal, unamplified volume. Each call opens its own short
// connection to the server. Any thread.
#pragma once

#include "platform/base/Result.h"

namespace platform::av {

// The loudest channel's level (above 1.0 when the sink amplifies). An error when the server
// runs no sink or cannot be reached.
Result<double> GetDefaultSinkVolume();
// Sets the loudest channel to `level` (held to 0..1) and the others in proportion, so the
// balance between the channels stays. An error when there is no sink.
Result<void> SetDefaultSinkVolume(double level);

}  // namespace platform::av
