#include "editor/timeline/ClipWaveform.h"

void ClipWaveform::Draw(CDC*, const RECT&, const RECT&) const {
  // FIXME: envelopes come with the waveform service; until then a block shows no waveform.
}
