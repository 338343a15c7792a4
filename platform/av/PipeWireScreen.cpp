#include "platform/av/PipeWireScreen.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/result.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace platform::av {
namespace {

constexpr int kBytesPerPixel = 4;

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

struct PipeWireScreen::Impl {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{};
  spa_hook streamListener{};

  std::mutex lock;
  std::condition_variable changed;
  // Guarded by lock:
  std::vector<std::uint8_t> picture;  // the newest picture, BGRx, tightly packed
  int width = 0;
  int height = 0;
  std::int64_t pictures = 0;
  bool ended = false;
  std::string failure;
  // Written on PipeWire's thread only:
  spa_video_format format = SPA_VIDEO_FORMAT_UNKNOWN;
  int formatWidth = 0;
  int formatHeight = 0;

  ~Impl() {
    if (loop) pw_thread_loop_stop(loop);
    if (stream) pw_stream_destroy(stream);
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
  }

  void End(const std::string& why) {
    {
      std::lock_guard guard(lock);
      ended = true;
      if (failure.empty()) failure = why;
    }
    changed.notify_all();
  }

  static void OnCoreError(void* self, std::uint32_t id, int, int res, const char* message) {
    if (id == PW_ID_CORE) {
      static_cast<Impl*>(self)->End(std::string("PipeWire: ") + (message ? message : spa_strerror(res)));
    }
  }

  static void OnStateChanged(void* self, pw_stream_state, pw_stream_state state, const char* error) {
    if (state == PW_STREAM_STATE_ERROR) static_cast<Impl*>(self)->End(std::string("the stream failed: ") + (error ? error : ""));
    if (state == PW_STREAM_STATE_UNCONNECTED) static_cast<Impl*>(self)->End("the stream ended");
  }

  static void OnParamChanged(void* data, std::uint32_t id, const spa_pod* param) {
    auto* self = static_cast<Impl*>(data);
    if (!param || id != SPA_PARAM_Format) return;
    spa_video_info_raw info{};
    std::uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
        mediaSubtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0) {
      return;
    }
    self->format = info.format;
    self->formatWidth = static_cast<int>(info.size.width);
    self->formatHeight = static_cast<int>(info.size.height);
    // Pictures in memory this process can read: plain or shared memory, never GPU buffers.
    std::uint8_t buffer[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
    const spa_pod* params[1];
    params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    pw_stream_update_params(self->stream, params, 1);
  }

  static void OnProcess(void* data) {
    auto* self = static_cast<Impl*>(data);
    pw_buffer* newest = nullptr;
    // Only the newest picture matters; older ones queued behind it go back at once.
    while (pw_buffer* next = pw_stream_dequeue_buffer(self->stream)) {
      if (newest) pw_stream_queue_buffer(self->stream, newest);
      newest = next;
    }
    if (!newest) return;
    spa_buffer* buffer = newest->buffer;
    const spa_data& plane = buffer->datas[0];
    const int w = self->formatWidth, h = self->formatHeight;
    if (plane.data && plane.chunk && plane.chunk->size > 0 && w > 0 && h > 0) {
      const int stride = plane.chunk->stride > 0 ? plane.chunk->stride : w * kBytesPerPixel;
      const auto* src = static_cast<const std::uint8_t*>(plane.data) + plane.chunk->offset;
      const std::size_t available = plane.maxsize > plane.chunk->offset ? plane.maxsize - plane.chunk->offset : 0;
      if (static_cast<std::size_t>(stride) * (h - 1) + static_cast<std::size_t>(w) * kBytesPerPixel <= available) {
        const bool swap = self->format == SPA_VIDEO_FORMAT_RGBx || self->format == SPA_VIDEO_FORMAT_RGBA;
        {
          std::lock_guard guard(self->lock);
          self->picture.resize(static_cast<std::size_t>(w) * h * kBytesPerPixel);
          self->width = w;
          self->height = h;
          for (int row = 0; row < h; ++row) {
            const std::uint8_t* in = src + static_cast<std::size_t>(row) * stride;
            std::uint8_t* out = self->picture.data() + static_cast<std::size_t>(row) * w * kBytesPerPixel;
            if (!swap) {
              std::memcpy(out, in, static_cast<std::size_t>(w) * kBytesPerPixel);
              continue;
            }
            for (int x = 0; x < w; ++x, in += 4, out += 4) {
              out[0] = in[2];
              out[1] = in[1];
              out[2] = in[0];
              out[3] = in[3];
            }
          }
          ++self->pictures;
        }
        self->changed.notify_all();
      }
    }
    pw_stream_queue_buffer(self->stream, newest);
  }
};

PipeWireScreen::PipeWireScreen() : m_impl(std::make_unique<Impl>()) {}

PipeWireScreen::~PipeWireScreen() = default;

Result<std::unique_ptr<PipeWireScreen>> PipeWireScreen::Open(int remote, std::uint32_t node, int firstPictureMs) {
  InitOnce();
  static const pw_core_events coreEvents = [] {
    pw_core_events events{};
    events.version = PW_VERSION_CORE_EVENTS;
    events.error = &Impl::OnCoreError;
    return events;
  }();
  static const pw_stream_events streamEvents = [] {
    pw_stream_events events{};
    events.version = PW_VERSION_STREAM_EVENTS;
    events.state_changed = &Impl::OnStateChanged;
    events.param_changed = &Impl::OnParamChanged;
    events.process = &Impl::OnProcess;
    return events;
  }();

  std::unique_ptr<PipeWireScreen> screen(new PipeWireScreen());
  Impl& s = *screen->m_impl;
  s.loop = pw_thread_loop_new("pw-data-loop", nullptr);
  if (!s.loop) {
    ::close(remote);
    return MakeError(1, "PipeWire: no loop");
  }
  s.context = pw_context_new(pw_thread_loop_get_loop(s.loop), nullptr, 0);
  if (!s.context) {
    ::close(remote);
    return MakeError(1, "PipeWire: no context");
  }
  if (pw_thread_loop_start(s.loop) < 0) {
    ::close(remote);
    return MakeError(1, "PipeWire: the loop did not start");
  }

  pw_thread_loop_lock(s.loop);
  // The core owns the remote from here on, also when connecting fails.
  s.core = pw_context_connect_fd(s.context, remote, nullptr, 0);
  if (!s.core) {
    pw_thread_loop_unlock(s.loop);
    return MakeError(1, "PipeWire: the portal's remote does not answer");
  }
  pw_core_add_listener(s.core, &s.coreListener, &coreEvents, &s);
  s.stream = pw_stream_new(s.core, "VelmarWeiKe screen",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                             PW_KEY_MEDIA_ROLE, "Screen", nullptr));
  if (!s.stream) {
    pw_thread_loop_unlock(s.loop);
    return MakeError(1, "PipeWire: no stream");
  }
  pw_stream_add_listener(s.stream, &s.streamListener, &streamEvents, &s);

  std::uint8_t buffer[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(buffer, sizeof(buffer));
  spa_rectangle defaultSize = SPA_RECTANGLE(1920, 1080), minSize = SPA_RECTANGLE(1, 1), maxSize = SPA_RECTANGLE(16384, 16384);
  spa_fraction defaultRate = SPA_FRACTION(30, 1), minRate = SPA_FRACTION(0, 1), maxRate = SPA_FRACTION(240, 1);
  const spa_pod* params[1];
  params[0] = static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&defaultSize, &minSize, &maxSize),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&defaultRate, &minRate, &maxRate)));
  const int connected = pw_stream_connect(s.stream, PW_DIRECTION_INPUT, node,
                                          static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
                                          params, 1);
  pw_thread_loop_unlock(s.loop);
  if (connected < 0) return MakeError(1, std::string("PipeWire: ") + spa_strerror(connected));

  std::unique_lock guard(s.lock);
  const bool first = s.changed.wait_for(guard, std::chrono::milliseconds(firstPictureMs),
                                        [&s] { return s.pictures > 0 || s.ended; });
  if (s.pictures == 0) {
    std::string why = s.ended ? s.failure : std::string();
    if (!first || why.empty()) why = "no picture came from the desktop";
    guard.unlock();
    return MakeError(1, why);
  }
  return screen;
}

int PipeWireScreen::Width() const {
  std::lock_guard guard(m_impl->lock);
  return m_impl->width;
}

int PipeWireScreen::Height() const {
  std::lock_guard guard(m_impl->lock);
  return m_impl->height;
}

std::int64_t PipeWireScreen::Pictures() const {
  std::lock_guard guard(m_impl->lock);
  return m_impl->pictures;
}

Result<void> PipeWireScreen::Grab(int x, int y, int width, int height, std::uint8_t* dst, std::ptrdiff_t dstStride) {
  if (width <= 0 || height <= 0) return MakeError(2, "empty rectangle");
  Impl& s = *m_impl;
  std::lock_guard guard(s.lock);
  if (s.ended) return MakeError(1, s.failure.empty() ? std::string("the stream ended") : s.failure);
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, s.width), bottom = std::min(y + height, s.height);
  if (left != x || top != y || right != x + width || bottom != y + height) {
    for (int row = 0; row < height; ++row) std::memset(dst + row * dstStride, 0, static_cast<std::size_t>(width) * kBytesPerPixel);
  }
  if (left >= right || top >= bottom) return {};
  const std::size_t rowBytes = static_cast<std::size_t>(right - left) * kBytesPerPixel;
  for (int row = top; row < bottom; ++row) {
    std::memcpy(dst + (row - y) * dstStride + static_cast<std::ptrdiff_t>(left - x) * kBytesPerPixel,
                s.picture.data() + (static_cast<std::size_t>(row) * s.width + left) * kBytesPerPixel, rowBytes);
  }
  return {};
}

}  // namespace platform::av
