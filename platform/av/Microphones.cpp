/*
 * Lists the sound server's sources and sinks, finds one by number, name or description, and sets a
 * source's volume or mute. Each public query or change that talks to the server makes its own
 * connection, takes the loop lock, starts a libpulse operation and waits on it, while a callback
 * copies the answer into a struct on the waiting function's stack and signals the loop. Nothing is
 * cached between calls, so every result is a snapshot. Errors made here carry code 1 when a server
 * call failed and 2 when what was asked for does not exist.
 */
#include "platform/av/Microphones.h"

#include <algorithm>
#include <cmath>

#include "platform/av/PulseSourceContext.h"

namespace platform::av {
namespace {

constexpr const char* kClientName = "VelmarWeiKe sound sources";

// Only unsigned 8-bit and the little-endian forms of the other three have a kind of their own;
// 24-bit and big-endian samples, for instance, become Other.
SampleKind KindOf(pa_sample_format_t format) {
  switch (format) {
    case PA_SAMPLE_U8: return SampleKind::U8;
    case PA_SAMPLE_S16LE: return SampleKind::S16;
    case PA_SAMPLE_S32LE: return SampleKind::S32;
    case PA_SAMPLE_FLOAT32LE: return SampleKind::Float32;
    default: return SampleKind::Other;
  }
}

// PA_VOLUME_NORM (65536) is 100 percent, so 32768 gives 50. Amplified sources can exceed 100:
// 98304 gives 150.
int PercentOf(pa_volume_t volume) {
  return static_cast<int>(std::lround(static_cast<double>(volume) * 100.0 / PA_VOLUME_NORM));
}

struct ServerNames {
  std::string defaultSource;
  std::string defaultSink;
  PulseSourceContext* connection = nullptr;
};

// libpulse owns info only for the length of the callback, so the names are copied. The loop is
// signalled even when info is null, or the waiting thread would not be woken; the names then stay
// empty, which callers treat as having no default.
void OnServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
  auto* names = static_cast<ServerNames*>(userdata);
  if (info) {
    names->defaultSource = info->default_source_name ? info->default_source_name : "";
    names->defaultSink = info->default_sink_name ? info->default_sink_name : "";
  }
  SignalLoop(names->connection->Loop());
}

Result<ServerNames> ReadServerNames(PulseSourceContext& connection) {
  ServerNames names;
  names.connection = &connection;
  // Covers starting the operation as well as waiting for it. It ends with this function, so
  // callers must not hold the lock already and can take their own afterwards.
  PulseSourceContext::LoopLock lock(connection);
  if (!connection.Wait(pa_context_get_server_info(connection.Context(), &OnServerInfo, &names))) {
    return MakeError(1, "pa_context_get_server_info: " + connection.LastError());
  }
  return names;
}

struct SourceList {
  std::vector<SoundSourceInfo> sources;
  PulseSourceContext* connection = nullptr;
};

// Called once for each source and once more with eol set and no info. Only that last call signals,
// so the waiter does not wake to a partial list.
void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* list = static_cast<SourceList*>(userdata);
  if (eol || !info) {
    SignalLoop(list->connection->Loop());
    return;
  }
  SoundSourceInfo source;
  source.name = info->name ? info->name : "";
  source.description = info->description ? info->description : source.name;
  source.channels = info->sample_spec.channels;
  source.rate = static_cast<int>(info->sample_spec.rate);
  source.format = KindOf(info->sample_spec.format);
  // A monitor source records what a sink plays; for real inputs the index is invalid.
  source.monitor = info->monitor_of_sink != PA_INVALID_INDEX;
  // The loudest channel stands for the whole source: left at 100 and right at 50 reads as 100.
  source.volumePercent = PercentOf(pa_cvolume_max(&info->volume));
  source.muted = info->mute != 0;
  list->sources.push_back(std::move(source));
}

Result<std::vector<SoundSourceInfo>> ReadSources(PulseSourceContext& connection) {
  SourceList list;
  list.connection = &connection;
  PulseSourceContext::LoopLock lock(connection);
  if (!connection.Wait(pa_context_get_source_info_list(connection.Context(), &OnSourceInfo, &list))) {
    return MakeError(1, "pa_context_get_source_info_list: " + connection.LastError());
  }
  // Moved explicitly, because a member of a local is not moved by a plain return.
  return std::move(list.sources);
}

struct SinkList {
  std::vector<SoundSinkInfo> sinks;
  PulseSourceContext* connection = nullptr;
};

void OnSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* list = static_cast<SinkList*>(userdata);
  if (eol || !info) {
    SignalLoop(list->connection->Loop());
    return;
  }
  SoundSinkInfo sink;
  sink.name = info->name ? info->name : "";
  sink.description = info->description ? info->description : sink.name;
  list->sinks.push_back(std::move(sink));
}

Result<SoundSourceInfo> Named(const std::vector<SoundSourceInfo>& sources, const std::string& name) {
  for (const SoundSourceInfo& source : sources) {
    if (source.name == name) return source;
  }
  return MakeError(2, "no sound source named \"" + name + "\"");
}


}  // namespace

Result<std::vector<SoundSourceInfo>> ListSoundSources() {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  return ReadSources(**connection);
}

Result<std::vector<SoundSinkInfo>> ListSoundSinks() {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  SinkList list;
  list.connection = connection->get();
  // Declared after connection and list, so it is released before either of them is destroyed.
  PulseSourceContext::LoopLock lock(**connection);
  if (!(*connection)->Wait(pa_context_get_sink_info_list((*connection)->Context(), &OnSinkInfo, &list))) {
    return MakeError(1, "pa_context_get_sink_info_list: " + (*connection)->LastError());
  }
  return std::move(list.sinks);
}

Result<std::vector<SoundSourceInfo>> ListMicrophones() {
  auto sources = ListSoundSources();
  if (!sources) return sources;
  std::vector<SoundSourceInfo> microphones;
  std::copy_if(sources->begin(), sources->end(), std::back_inserter(microphones),
               [](const SoundSourceInfo& s) { return !s.monitor; });
  return microphones;
}

// The number is a position in ListMicrophones, which leaves monitors out: with a microphone, a
// monitor and a second microphone, 1 is the second microphone and 2 is an error. It holds only
// while the set of devices stays the same. -1 means the server's default source, which is not
// filtered and may be a monitor.
Result<SoundSourceInfo> FindMicrophone(int deviceId) {
  if (deviceId == -1) return FindSoundSource("");
  if (deviceId < -1) return MakeError(2, "device id " + std::to_string(deviceId));
  auto microphones = ListMicrophones();
  if (!microphones) return Unexpected{microphones.error()};
  if (deviceId >= static_cast<int>(microphones->size())) {
    return MakeError(2, "no microphone number " + std::to_string(deviceId));
  }
  return (*microphones)[static_cast<std::size_t>(deviceId)];
}

// An empty text or "default" asks for the server's default source, so a source that is literally
// named "default" cannot be picked by that name.
Result<SoundSourceInfo> FindSoundSource(std::string_view nameOrDescription) {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  auto sources = ReadSources(**connection);
  if (!sources) return Unexpected{sources.error()};
  if (nameOrDescription.empty() || nameOrDescription == "default") {
    auto names = ReadServerNames(**connection);
    if (!names) return Unexpected{names.error()};
    if (names->defaultSource.empty()) return MakeError(2, "the sound server has no default source");
    // The list was read before the default's name, so a default that appeared in between is
    // reported as not found.
    return Named(*sources, names->defaultSource);
  }
  for (const SoundSourceInfo& source : *sources) {
    if (source.name == nameOrDescription) return source;
  }
  // A second pass, so that an exact name anywhere in the list wins over an earlier source's
  // description. Descriptions need not be unique; the first match is taken.
  for (const SoundSourceInfo& source : *sources) {
    if (source.description == nameOrDescription) return source;
  }
  return MakeError(2, "no sound source \"" + std::string(nameOrDescription) + "\"");
}

// Takes two queries, the default sink's name and then that sink's monitor. The sink can vanish
// between them, which leaves monitor.name empty and gives the "is gone" error.
Result<std::string> DefaultSinkMonitor() {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  auto names = ReadServerNames(**connection);
  if (!names) return Unexpected{names.error()};
  if (names->defaultSink.empty()) return MakeError(2, "the sound server has no default sink");
  struct Monitor {
    std::string name;
    PulseSourceContext* connection;
  } monitor{"", connection->get()};
  // Captures nothing, as it must to convert to libpulse's plain function pointer; its state comes
  // through userdata.
  auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* m = static_cast<Monitor*>(userdata);
    if (!eol && info && info->monitor_source_name) m->name = info->monitor_source_name;
    if (eol) SignalLoop(m->connection->Loop());
  };
  PulseSourceContext::LoopLock lock(**connection);
  if (!(*connection)->Wait(
          pa_context_get_sink_info_by_name((*connection)->Context(), names->defaultSink.c_str(), onSink, &monitor))) {
    return MakeError(1, "pa_context_get_sink_info_by_name: " + (*connection)->LastError());
  }
  if (monitor.name.empty()) return MakeError(2, "the default sink \"" + names->defaultSink + "\" is gone");
  return monitor.name;
}

// The source is looked up first because the volume needs its channel count. All channels get the
// same value, so a difference between left and right is lost.
Result<void> SetSourceVolume(const std::string& sourceName, int percent) {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  auto sources = ReadSources(**connection);
  if (!sources) return Unexpected{sources.error()};
  auto source = Named(*sources, sourceName);
  if (!source) return Unexpected{source.error()};
  // Values outside the range are limited, not refused: 150 sets 100, and -5 sets 0. 50 becomes
  // 32768, which PercentOf reads back as 50.
  const int limited = std::clamp(percent, 0, 100);
  pa_cvolume volume;
  pa_cvolume_set(&volume, static_cast<unsigned>(source->channels),
                 static_cast<pa_volume_t>(std::lround(PA_VOLUME_NORM * (limited / 100.0))));
  PulseOutcome outcome;
  outcome.connection = connection->get();
  PulseSourceContext::LoopLock lock(**connection);
  // Two separate conditions: the wait has to finish, and the outcome filled in by the callback has
  // to report success.
  if (!(*connection)->Wait(pa_context_set_source_volume_by_name((*connection)->Context(), sourceName.c_str(), &volume,
                                                                &OnPulseSuccess, &outcome)) ||
      !outcome.success) {
    return MakeError(1, "pa_context_set_source_volume_by_name: " + (*connection)->LastError());
  }
  return {};
}

// Needs no channel count and so makes no lookup. An unknown name is left for the server to reject
// and comes back with code 1, where SetSourceVolume gives 2.
Result<void> SetSourceMute(const std::string& sourceName, bool muted) {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  PulseOutcome outcome;
  outcome.connection = connection->get();
  PulseSourceContext::LoopLock lock(**connection);
  if (!(*connection)->Wait(pa_context_set_source_mute_by_name((*connection)->Context(), sourceName.c_str(),
                                                              muted ? 1 : 0, &OnPulseSuccess, &outcome)) ||
      !outcome.success) {
    return MakeError(1, "pa_context_set_source_mute_by_name: " + (*connection)->LastError());
  }
  return {};
}

}  // namespace platform::av
