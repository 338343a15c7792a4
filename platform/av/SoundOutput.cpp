/*
 * Feeds PCM to a PulseAudio playback stream and keeps a list of the byte offsets where written
 * buffers end, which tells how many are still unplayed. Open builds the mainloop, the context and
 * the stream in that order, waiting for the server after the last two. Write appends to the list
 * and Prune drops the entries the sink has played past. Waiting is done by polling with the
 * mainloop lock released between looks, so PulseAudio's thread can make progress. A stall or
 * broken stream seen by Write, or a WaitDone that runs out of time, sets gaveUp, and Write then
 * refuses data until Close or a new Open clears it.
 */
#include "platform/av/SoundOutput.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <deque>
#include <string>
#include <thread>

namespace platform::av {
namespace {

using Clock = std::chrono::steady_clock;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Holds the mainloop's lock for a scope (PulseAudio objects are touched only under it).
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
  ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* m_loop;
};

}  // namespace

struct SoundOutput::Impl {
  Options options;
  pa_sample_spec sampleSpec{};
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  // The stream can still exist while this is set, which is why IsOpen looks at both.
  bool gaveUp = false;
  // Under the mainloop's lock:
  std::deque<std::int64_t> bufferEnds;  // stream byte offset where each queued buffer ends
  // Counted in bytes since the stream opened, the same scale as the server's read index, so the
  // two can be compared directly.
  std::int64_t written = 0;
  std::int64_t played = 0;

  ~Impl() { Close(); }

  // Waits (polling, lock released between looks) until ready() or failed() holds, at most
  // limit. True when ready.
  template <typename Ready, typename Failed>
  bool WaitFor(Ready ready, Failed failed, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
      {
        // Both predicates run with the lock held, so they may touch PulseAudio objects but must
        // not block. The look comes before the deadline test, so even a zero limit gets one look.
        LoopLock lock(loop);
        if (ready()) return true;
        if (failed()) return false;
      }
      if (Clock::now() >= deadline) return false;
      SleepMs(2);
    }
  }

  // Call with the lock held. The GOOD states include those of a stream or context still being set
  // up, so a stream that is opening does not count as broken.
  bool StreamBroken() const {
    return !stream || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) ||
           !PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
  }

  // Under the lock: forgets the buffers the server has taken into the sink. The server's own
  // read position is used, not an interpolated clock: a server that stopped answering must
  // look stopped.
  void Prune() {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    // Without usable timing data the last known position stands, so no buffer is counted as played
    // on a guess.
    if (!timing || timing->read_index_corrupt) return PruneTo(played);
    // What the sink holds has been taken, not yet played.
    const auto held = static_cast<std::int64_t>(pa_usec_to_bytes(timing->sink_usec, &sampleSpec));
    // At 44100 Hz stereo, 50 ms held in the sink is 8820 bytes; with a read index of 20000 the
    // position is 11180, so a buffer ending at 8192 is dropped and one ending at 16384 stays. The
    // max keeps the position from moving backwards when the sink's latency grows.
    PruneTo(std::max(played, timing->read_index - held));
  }

  void PruneTo(std::int64_t position) {
    played = position;
    while (!bufferEnds.empty() && bufferEnds.front() <= played) bufferEnds.pop_front();
  }

  Result<void> Open(const Options& opts) {
    Close();
    options = opts;
    sampleSpec.format = PA_SAMPLE_S16LE;
    sampleSpec.rate = static_cast<std::uint32_t>(opts.sampleRate);
    sampleSpec.channels = static_cast<std::uint8_t>(opts.channels);
    // Nothing has been created yet, so there is nothing for Fail to tear down.
    if (!pa_sample_spec_valid(&sampleSpec)) return MakeError(PA_ERR_NOTSUPPORTED, "sound format not valid");
    loop = pa_threaded_mainloop_new();
    if (!loop) return MakeError(PA_ERR_INTERNAL, "pa_threaded_mainloop_new failed");
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "VelmarWeiKe");
    if (!context) return Fail(PA_ERR_INTERNAL, "pa_context_new failed");
    // Never start a server of our own: without one the program plays silently.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      const int code = pa_context_errno(context);
      return Fail(code, std::string("no sound server: ") + pa_strerror(code));
    }
    // The context could be set up without the lock because the loop's thread was not running; once
    // it starts, the context is touched under the lock.
    if (pa_threaded_mainloop_start(loop) < 0) return Fail(PA_ERR_INTERNAL, "pa_threaded_mainloop_start failed");
    const bool connected = WaitFor([&] { return pa_context_get_state(context) == PA_CONTEXT_READY; },
                                   [&] { return !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); },
                                   opts.connectLimit);
    if (!connected) {
      std::string text = "the sound server did not answer";
      int code = PA_ERR_TIMEOUT;
      {
        LoopLock lock(loop);
        // A failed context carries the server's own error number; if it merely never became ready,
        // the timeout set above is reported.
        if (pa_context_get_state(context) == PA_CONTEXT_FAILED) {
          code = pa_context_errno(context);
          text = pa_strerror(code);
        }
      }
      return Fail(code, "sound server: " + text);
    }
    {
      LoopLock lock(loop);
      stream = pa_stream_new(context, "playback", &sampleSpec, nullptr);
      if (!stream) return FailLocked(pa_context_errno(context), "pa_stream_new failed");
      pa_buffer_attr attr;
      attr.maxlength = static_cast<std::uint32_t>(-1);
      // The server is asked to hold about 200 ms: 35280 bytes at 44100 Hz stereo. The fields set
      // to -1 leave the choice to the server.
      attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(200 * 1000, &sampleSpec));
      attr.prebuf = static_cast<std::uint32_t>(-1);
      attr.minreq = static_cast<std::uint32_t>(-1);
      attr.fragsize = static_cast<std::uint32_t>(-1);
      // Prune reads the timing data that this flag keeps refreshed; without it the played position
      // would not advance by itself.
      const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE);
      if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        const int code = pa_context_errno(context);
        return FailLocked(code, std::string("pa_stream_connect_playback: ") + pa_strerror(code));
      }
    }
    const bool ready = WaitFor([&] { return pa_stream_get_state(stream) == PA_STREAM_READY; },
                               [&] { return StreamBroken(); }, opts.connectLimit);
    if (!ready) {
      int code = PA_ERR_TIMEOUT;
      {
        LoopLock lock(loop);
        if (stream && pa_stream_get_state(stream) == PA_STREAM_FAILED) code = pa_context_errno(context);
      }
      return Fail(code, "the playback stream did not open");
    }
    return {};
  }

  // For failures found while the caller holds the lock: Close stops and frees the loop, which must
  // not happen under its own lock. The objects stay until the next Close, Open or destruction, and
  // gaveUp makes IsOpen report false meanwhile.
  Unexpected FailLocked(int code, std::string text) {
    gaveUp = true;
    return MakeError(code, std::move(text));
  }

  Unexpected Fail(int code, std::string text) {
    Close();
    // Must follow Close, which resets the flag.
    gaveUp = true;
    return MakeError(code, std::move(text));
  }

  // Blocks until fewer than maxQueued buffers are unplayed, then queues this one. The wait has no
  // total limit, only a limit on how long the played position may stand still.
  bool Write(const std::uint8_t* data, std::size_t bytes) {
    if (!stream || gaveUp || !data || bytes == 0) return false;
    Clock::time_point lastProgress = Clock::now();
    // Played is never negative, so the first look at a full queue always counts as progress and
    // starts the stall clock there.
    std::int64_t lastPlayed = -1;
    for (;;) {
      {
        LoopLock lock(loop);
        if (StreamBroken()) {
          gaveUp = true;
          return false;
        }
        Prune();
        if (static_cast<int>(bufferEnds.size()) < options.maxQueued) {
          // A null free callback makes PulseAudio copy the data, so the caller may reuse its
          // buffer after the return. A refused write loses this buffer but does not set gaveUp.
          if (pa_stream_write(stream, data, bytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return false;
          written += static_cast<std::int64_t>(bytes);
          bufferEnds.push_back(written);
          return true;
        }
        if (played != lastPlayed) {
          lastPlayed = played;
          lastProgress = Clock::now();
        }
        // A queue that holds less than the server's start threshold would never start.
        if (pa_operation* op = pa_stream_trigger(stream, nullptr, nullptr)) pa_operation_unref(op);
      }
      if (Clock::now() - lastProgress > options.stallLimit) {
        gaveUp = true;  // the server stopped playing: drop sound from now on
        return false;
      }
      // Sleeps after the lock is released; holding it here would keep PulseAudio's thread from
      // updating the position this loop waits for.
      SleepMs(1);
    }
  }

  int Queued() {
    if (!stream) return 0;
    LoopLock lock(loop);
    Prune();
    return static_cast<int>(bufferEnds.size());
  }

  bool WaitDone(std::chrono::milliseconds limit) {
    // With no stream nothing can be pending, so this counts as done, whereas an output that gave
    // up may have lost sound and reports false.
    if (!stream) return true;
    if (gaveUp) return false;
    pa_operation* drain = nullptr;
    {
      LoopLock lock(loop);
      if (StreamBroken()) return false;
      // The drain also makes the server play a remainder too short to start playback by itself. It
      // can complete before the timing data catches up, so either sign ends the wait.
      drain = pa_stream_drain(stream, nullptr, nullptr);
    }
    const bool done = WaitFor(
        [&] {
          Prune();
          return bufferEnds.empty() || (drain && pa_operation_get_state(drain) == PA_OPERATION_DONE);
        },
        [&] { return StreamBroken(); }, limit);
    if (drain) {
      LoopLock lock(loop);
      // A finished drain means the whole stream was played, so the bookkeeping is brought level
      // even if the last timing data lags behind.
      if (pa_operation_get_state(drain) == PA_OPERATION_DONE) {
        played = written;
        bufferEnds.clear();
      }
      pa_operation_unref(drain);
    }
    if (!done) gaveUp = true;
    return done;
  }

  // Discards sound not yet played instead of draining it. Safe to repeat and on a partly built
  // output, since each object is checked before it is released.
  void Close() {
    if (loop) {
      {
        LoopLock lock(loop);
        if (stream) {
          pa_stream_disconnect(stream);
          pa_stream_unref(stream);
          stream = nullptr;
        }
        if (context) {
          pa_context_disconnect(context);
          pa_context_unref(context);
          context = nullptr;
        }
      }
      // Stopping joins the loop's thread, which may need the lock to finish, so the lock's scope
      // ends first.
      pa_threaded_mainloop_stop(loop);
      pa_threaded_mainloop_free(loop);
      loop = nullptr;
    }
    bufferEnds.clear();
    written = played = 0;
    gaveUp = false;
  }
};

SoundOutput::SoundOutput() : m_impl(std::make_unique<Impl>()) {}
SoundOutput::~SoundOutput() = default;

Result<void> SoundOutput::Open(const Options& options) { return m_impl->Open(options); }
bool SoundOutput::IsOpen() const { return m_impl->stream != nullptr && !m_impl->gaveUp; }
bool SoundOutput::Write(const std::uint8_t* data, std::size_t bytes) { return m_impl->Write(data, bytes); }
// Counting also prunes the list, so this const method still changes the state behind m_impl.
int SoundOutput::QueuedBuffers() const { return m_impl->Queued(); }
bool SoundOutput::WaitDone(std::chrono::milliseconds limit) { return m_impl->WaitDone(limit); }
void SoundOutput::Close() { m_impl->Close(); }

// The refused-format group includes the code Open itself gives for an invalid sample format; a
// timeout falls under Other.
SoundOpenFailure ClassifySoundOpenError(int code) {
  switch (code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_CONNECTIONTERMINATED: return SoundOpenFailure::NoServer;
    case PA_ERR_NOTSUPPORTED:
    case PA_ERR_INVALID: return SoundOpenFailure::FormatRefused;
    default: return SoundOpenFailure::Other;
  }
}

}  // namespace platform::av
