/*
 * Both public functions open a connection, take the loop lock and ask the server for the default
 * sink's channel volumes through ReadDefaultSink. The getter reduces them to the loudest channel,
 * while the setter scales what it read and sends it back. The lock is declared after the
 * connection, so it is released before the connection goes away.
 */
#include "platform/av/SinkVolume.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/av/PulseSourceContext.h"

namespace platform::av {
namespace {

constexpr const char* kClientName = "VelmarWeiKe speaker volume";
// The server resolves this to whichever sink is the default at the moment of the request.
constexpr const char* kDefaultSink = "@DEFAULT_SINK@";

struct SinkVolume {
  bool found = false;
  pa_cvolume volume{};
  PulseSourceContext* connection = nullptr;
};

// The reply comes as a call with the sink's info and then a closing call with eol set, which is
// also how an error arrives. Only eol wakes the waiter, so the volume is already stored by then.
void OnSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* sink = static_cast<SinkVolume*>(userdata);
  if (!eol && info) {
    sink->found = true;
    sink->volume = info->volume;
  }
  if (eol) SignalLoop(sink->connection->Loop());
}


// With the loop locked.
Result<pa_cvolume> ReadDefaultSink(PulseSourceContext& connection) {
  SinkVolume sink;
  sink.connection = &connection;
  const bool done =
      connection.Wait(pa_context_get_sink_info_by_name(connection.Context(), kDefaultSink, &OnSink, &sink));
  // A query can finish without having delivered a sink, so a completed wait alone is not enough.
  if (!done || !sink.found) return MakeError(2, "the sound server has no default sink: " + connection.LastError());
  return sink.volume;
}

}  // namespace

Result<double> GetDefaultSinkVolume() {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  PulseSourceContext::LoopLock lock(**connection);
  auto volume = ReadDefaultSink(**connection);
  if (!volume) return Unexpected{volume.error()};
  return static_cast<double>(pa_cvolume_max(&*volume)) / PA_VOLUME_NORM;
}

Result<void> SetDefaultSinkVolume(double level) {
  auto connection = PulseSourceContext::Connect(kClientName);
  if (!connection) return Unexpected{connection.error()};
  PulseSourceContext::LoopLock lock(**connection);
  auto volume = ReadDefaultSink(**connection);
  if (!volume) return Unexpected{volume.error()};
  const double held = level >= 0.0 ? std::min(level, 1.0) : 0.0;  // NaN as well
  // Scaling moves the loudest channel to the target and keeps the ratios: with left 65536, right
  // 32768 and level 0.5 the target is 32768, giving left 32768 and right 16384.
  pa_cvolume_scale(&*volume, static_cast<pa_volume_t>(std::lround(held * PA_VOLUME_NORM)));
  PulseOutcome outcome;
  outcome.connection = connection->get();
  if (!(*connection)->Wait(pa_context_set_sink_volume_by_name((*connection)->Context(), kDefaultSink, &*volume,
                                                              &OnPulseSuccess, &outcome)) ||
      !outcome.success) {
    return MakeError(1, "pa_context_set_sink_volume_by_name: " + (*connection)->LastError());
  }
  return {};
}

}  // namespace platform::av
