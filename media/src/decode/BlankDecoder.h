// CBlankDecoder: a "BlankSource:" text as a clip: one still picture (a registered picture,
// scaled and letterboxed to the requested size, or dark grey) with silent stereo sound, 25
// pictures a second for the requested length. The picture is made once by the probe and kept
// in the MediaInfo. Thread: Start/Stop on the clip's caller; one "blank-gen" thread while
// running.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "media/src/decode/Decoder.h"

namespace tramino {

// The blank row of the source table: 19 for a text that is no blank source, 5 for an empty
// text, 1 when memory is short.
int ProbeBlank(CSource& source, MediaInfo& info, bool* needIndex);

class CBlankDecoder final : public IDecoder {
 public:
  ~CBlankDecoder() override;
  void Seek(int ms) { m_positionMs = ms; }

 protected:
  int Start() override;
  void Stop(int flag) override;
  void RequestStop() override { m_stopFlag = true; }

 private:
  void Generate();

  std::atomic<int> m_positionMs{0};
  std::atomic<bool> m_stopFlag{true};
  // Each delivered picture starts as a copy of the still picture: whoever receives it may
  // change it in place.
  std::vector<std::uint8_t> m_picture;
  std::jthread m_thread;
};

}  // namespace tramino
