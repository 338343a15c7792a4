// The sound server's sources (microphones and the monitors that hear what a sink plays) and sinks, their
// native formats, volume and mute, and the default sink. Each call opens its own short
// connection to the server, so nothing is cached: what is answered is the server's state at
// that moment. Any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace platform::av {

enum class SampleKind { U8, S16, S32, Float32, Other };

struct SoundSourceInfo {
  std::string name;         // the server's name, which opens the source
  std::string description;  // what users read
  int channels = 0;         // the source's own (native) format
  int rate = 0;
  SampleKind format = SampleKind::Other;
  bool monitor = false;     // hears what a sink plays rather than a microphone
  int volumePercent = 0;    // the loudest channel, 100 = no amplification
  bool muted = false;
};

// Every source in the server's order.
Result<std::vector<SoundSourceInfo>> ListSoundSources();
// The sources that are microphones (monitors left out), in the server's order. Device ids of
// the engine are positions in this list.
Result<std::vector<SoundSourceInfo>> ListMicrophones();
// deviceId -1: the default source (whatever it is); otherwise that position of ListMicrophones.
Result<SoundSourceInfo> FindMicrophone(int deviceId);
// A source by its name or description; an empty text or "default" is the default source.
Result<SoundSourceInfo> FindSoundSource(std::string_view nameOrDescription);

struct SoundSinkInfo {
  std::string name;         // the server's name
  std::string description;  // what users read
};

// Every sink (speakers, headphones, the null sink of a machine without sound) in the server's
// order.
Result<std::vector<SoundSinkInfo>> ListSoundSinks();

// The monitor source of the default sink: what the computer plays ("system sound"). An error
// when the server has no default sink.
Result<std::string> DefaultSinkMonitor();

// percent is limited to 0..100 and applied to every channel of that source alone.
Result<void> SetSourceVolume(const std::string& sourceName, int percent);
Result<void> SetSourceMute(const std::string& sourceName, bool muted);

}  // namespace platform::av
