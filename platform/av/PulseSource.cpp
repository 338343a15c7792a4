#include "platform/av/PulseSource.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/av/PulseSourceContext.h"

namespace platform::av {
namespace {

pa_sample_format_t ServerFormat(SampleKind kind) {
  switch (kind) {
    case SampleKind::U8: return PA_SAMPLE_U8;
    case SampleKind::S16: return PA_SAMPLE_S16LE;
    case SampleKind::S32: return PA_SAMPLE_S32LE;
    case SampleKind::Float32: return PA_SAMPLE_FLOAT32LE;
    case SampleKind::Other: break;
  }
  return PA_SAMPLE_INVALID;
}

}  // namespace

struct PulseSource::Impl {
  std::unique_ptr<PulseSourceContext> connection;
  pa_stream* stream = nullptr;
  std::uint8_t silence = 0;  // the byte value of silence in the stream's format
  pa_sample_spec format{};
  std::uint64_t readBytes = 0;  // stream position of the next byte to read (gaps included)
  // Guarded by the connection's loop lock:
  bool interrupted = false;
  // The fragment the server lent with pa_stream_peek and how much of it was read.
  bool holdingFragment = false;
  const std::uint8_t* fragment = nullptr;  // null for a gap in the recording
  std::size_t fragmentBytes = 0;
  std::size_t fragmentOffset = 0;

  static void OnSignal(pa_stream*, void* self) { SignalLoop(static_cast<Impl*>(self)->connection->Loop()); }
  static void OnRead(pa_stream*, std::size_t, void* self) { SignalLoop(static_cast<Impl*>(self)->connection->Loop()); }

  ~Impl() {
    if (!stream) return;
    {
      PulseSourceContext::LoopLock lock(*connection);
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_read_callback(stream, nullptr, nullptr);
      if (holdingFragment) pa_stream_drop(stream);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
    }
    stream = nullptr;
  }
};

PulseSource::PulseSource(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PulseSource::~PulseSource() = default;

Result<std::unique_ptr<PulseSource>> PulseSource::Open(const std::string& sourceName, const SoundFormat& format,
                                                       std::size_t blockBytes, const char* streamName) {
  pa_sample_spec sampleSpec;
  sampleSpec.format = ServerFormat(format.sample);
  sampleSpec.rate = static_cast<std::uint32_t>(format.rate);
  sampleSpec.channels = static_cast<std::uint8_t>(format.channels);
  if (format.channels < 1 || format.channels > static_cast<int>(PA_CHANNELS_MAX) || format.rate < 1 || !pa_sample_spec_valid(&sampleSpec) ||
      blockBytes == 0) {
    return MakeError(2, "unusable record format");
  }

  auto impl = std::make_unique<Impl>();
  impl->silence = format.sample == SampleKind::U8 ? 0x80 : 0;
  impl->format = sampleSpec;
  auto connection = PulseSourceContext::Connect(streamName);
  if (!connection) return Unexpected{connection.error()};
  impl->connection = std::move(*connection);
  PulseSourceContext& c = *impl->connection;

  std::string connectedName;
  {
    PulseSourceContext::LoopLock lock(c);
    pa_channel_map map;
    pa_channel_map_init_auto(&map, sampleSpec.channels, PA_CHANNEL_MAP_DEFAULT);
    impl->stream = pa_stream_new(c.Context(), streamName, &sampleSpec, &map);
    if (!impl->stream) return MakeError(1, "pa_stream_new: " + c.LastError());
    pa_stream_set_state_callback(impl->stream, &Impl::OnSignal, impl.get());
    pa_stream_set_read_callback(impl->stream, &Impl::OnRead, impl.get());

    // The server delivers one block at a time; its buffer keeps the default (several seconds)
    // so that a reader held up for a moment loses nothing.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(blockBytes);
    // The server moves a stream whose source goes away to another one; a named source is the
    // one the user chose, and recording some other microphone instead would go unnoticed, so
    // such a stream fails with its source and the reader hears of it.
    // The timing flags let the stream tell at any moment which stream position the source is
    // capturing, which dates every sample read.
    const pa_stream_flags_t flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
        (sourceName.empty() ? 0 : PA_STREAM_DONT_MOVE));
    if (pa_stream_connect_record(impl->stream, sourceName.empty() ? nullptr : sourceName.c_str(), &attr, flags) < 0) {
      return MakeError(pa_context_errno(c.Context()), "pa_stream_connect_record: " + c.LastError());
    }
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(impl->stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) {
        return MakeError(pa_context_errno(c.Context()), "record stream on \"" + sourceName + "\": " + c.LastError());
      }
      pa_threaded_mainloop_wait(c.Loop());
    }
    const char* device = pa_stream_get_device_name(impl->stream);
    connectedName = device ? device : sourceName;
  }

  std::unique_ptr<PulseSource> source(new PulseSource(std::move(impl)));
  source->m_sourceName = connectedName;
  source->m_bytesPerFrame = static_cast<int>(pa_frame_size(&sampleSpec));
  return source;
}

PulseSource::ReadStatus PulseSource::Read(std::uint8_t* data, std::size_t bytes, std::int64_t* capturedUs) {
  Impl& s = *m_impl;
  PulseSourceContext::LoopLock lock(*s.connection);
  const std::uint64_t firstByte = s.readBytes;
  std::size_t filled = 0;
  while (filled < bytes) {
    if (s.interrupted) return ReadStatus::Interrupted;
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s.stream))) return ReadStatus::Failed;
    if (!s.holdingFragment) {
      const void* fragment = nullptr;
      std::size_t length = 0;
      if (pa_stream_peek(s.stream, &fragment, &length) < 0) return ReadStatus::Failed;
      if (length == 0) {
        pa_threaded_mainloop_wait(s.connection->Loop());
        continue;
      }
      s.holdingFragment = true;
      s.fragment = static_cast<const std::uint8_t*>(fragment);
      s.fragmentBytes = length;
      s.fragmentOffset = 0;
    }
    const std::size_t take = std::min(bytes - filled, s.fragmentBytes - s.fragmentOffset);
    if (s.fragment) {
      std::memcpy(data + filled, s.fragment + s.fragmentOffset, take);
    } else {
      std::memset(data + filled, s.silence, take);
    }
    filled += take;
    s.readBytes += take;
    s.fragmentOffset += take;
    if (s.fragmentOffset == s.fragmentBytes) {
      pa_stream_drop(s.stream);
      s.holdingFragment = false;
    }
  }
  if (capturedUs) {
    const std::int64_t nowUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The stream's time is the position the source captures now; the first byte read lies
    // that much behind it. Before the first timing report the sound is taken as just arrived.
    pa_usec_t streamUs = 0;
    const auto firstUs = static_cast<std::int64_t>(pa_bytes_to_usec(firstByte, &s.format));
    if (pa_stream_get_time(s.stream, &streamUs) == 0 && static_cast<std::int64_t>(streamUs) >= firstUs) {
      *capturedUs = nowUs - (static_cast<std::int64_t>(streamUs) - firstUs);
    } else {
      *capturedUs = nowUs - static_cast<std::int64_t>(pa_bytes_to_usec(bytes, &s.format));
    }
  }
  return ReadStatus::Ok;
}

void PulseSource::Interrupt() {
  PulseSourceContext::LoopLock lock(*m_impl->connection);
  m_impl->interrupted = true;
  SignalLoop(m_impl->connection->Loop());
}

}  // namespace platform::av
