#include "tests/support/FlashClick.h"

#include <pulse/simple.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "tests/support/AvSession.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kChunkFrames = kRate / 200;  // 5 ms
constexpr int kClickFrames = kRate / 100;  // 10 ms of a loud 2 kHz tone

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

void SleepUntilUs(std::int64_t us) {
  std::this_thread::sleep_until(Clock::time_point(std::chrono::microseconds(us)));
}

}  // namespace

struct FlashClicker::X {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  xcb_gcontext_t white = 0;
  pa_simple* sound = nullptr;
  ~X() {
    if (sound) pa_simple_free(sound);
    if (connection) xcb_disconnect(connection);
  }
  void Sync() { free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }
};

FlashClicker::FlashClicker(const std::string& display, int holdMs) : m_x(std::make_unique<X>()), m_holdMs(holdMs) {
  PaintScreen(display, 0x000000);
  m_x->connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(m_x->connection)) return;
  m_x->screen = xcb_setup_roots_iterator(xcb_get_setup(m_x->connection)).data;
  m_x->white = xcb_generate_id(m_x->connection);
  // Drawn over every window, as a flash of the whole screen would show.
  const std::uint32_t values[] = {m_x->screen->white_pixel, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
  xcb_create_gc(m_x->connection, m_x->white, m_x->screen->root, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, values);

  pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
  // A buffer short enough that the click plays soon, long enough that a busy machine does not
  // let it run dry (which would play the click later than the server said).
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(100000, &format));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(5000, &format));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  m_x->sound = pa_simple_new(nullptr, "flash-click", PA_STREAM_PLAYBACK, AvSession::kSink, "clicks", &format, nullptr,
                             &attr, &error);
  if (!m_x->sound) return;
  m_ok = true;
  m_player = std::jthread([this](std::stop_token stop) { Play(stop); });
}

FlashClicker::~FlashClicker() {
  m_player.request_stop();
  if (m_player.joinable()) m_player.join();
}

std::vector<double> FlashClicker::FlashLateness() const {
  std::lock_guard lock(m_lock);
  return m_lateness;
}

std::vector<double> FlashClicker::FlashDrawnBy() const {
  std::lock_guard lock(m_lock);
  return m_drawnBy;
}

void FlashClicker::Begin(int firstAfterMs) {
  std::lock_guard lock(m_lock);
  m_nextClickUs = NowUs() + static_cast<std::int64_t>(firstAfterMs) * 1000;
}

void FlashClicker::End() {
  {
    std::lock_guard lock(m_lock);
    m_nextClickUs = -1;
  }
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < limit) {
    {
      std::lock_guard lock(m_lock);
      if (!m_flashing) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool FlashClicker::WaitForFlashes(int count, int timeoutMs) {
  const auto limit = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (m_flashes < count) {
    if (Clock::now() >= limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void FlashClicker::Play(std::stop_token stop) {
  std::vector<std::int16_t> silence(static_cast<std::size_t>(kChunkFrames) * 2, 0);
  std::vector<std::int16_t> click(static_cast<std::size_t>(kClickFrames) * 2);
  for (int i = 0; i < kClickFrames; ++i) {
    const auto v = static_cast<std::int16_t>(28000 * std::sin(2 * M_PI * 2000.0 * i / kRate));
    click[static_cast<std::size_t>(2 * i)] = click[static_cast<std::size_t>(2 * i + 1)] = v;
  }
  std::vector<std::jthread> flashes;
  while (!stop.stop_requested()) {
    bool clickNow = false;
    {
      std::lock_guard lock(m_lock);
      if (m_nextClickUs >= 0 && !m_flashing && NowUs() >= m_nextClickUs) {
        clickNow = true;
        m_flashing = true;
        m_nextClickUs += 1000000;
      }
    }
    int error = 0;
    if (clickNow) {
      // Everything written before the click plays first: the click reaches the speakers when
      // that has played.
      const pa_usec_t ahead = pa_simple_get_latency(m_x->sound, &error);
      const std::int64_t playsAt = NowUs() + static_cast<std::int64_t>(ahead);
      if (pa_simple_write(m_x->sound, click.data(), click.size() * 2, &error) < 0) return;
      flashes.emplace_back([this, playsAt] { Flash(playsAt); });
      continue;
    }
    if (pa_simple_write(m_x->sound, silence.data(), silence.size() * 2, &error) < 0) return;
  }
}

void FlashClicker::Flash(std::int64_t atUs) {
  // One connection, drawn from one flash at a time: flashes are a second apart.
  SleepUntilUs(atUs);
  const xcb_rectangle_t all{0, 0, m_x->screen->width_in_pixels, m_x->screen->height_in_pixels};
  // The flash counts from just before its request leaves for the server (on a busy machine
  // the thread may be held up after sending, and the round trip that waits for the drawing
  // takes longer than the drawing), and lasts its time from when the request has left.
  const std::int64_t shownUs = NowUs();
  xcb_poly_fill_rectangle(m_x->connection, m_x->screen->root, m_x->white, 1, &all);
  xcb_flush(m_x->connection);
  const std::int64_t sentUs = NowUs();
  m_x->Sync();
  const std::int64_t drawnUs = NowUs();
  {
    std::lock_guard lock(m_lock);
    m_lateness.push_back(static_cast<double>(shownUs - atUs) / 1e6);
    m_drawnBy.push_back(static_cast<double>(drawnUs - atUs) / 1e6);
  }
  SleepUntilUs(sentUs + static_cast<std::int64_t>(m_holdMs) * 1000);
  xcb_clear_area(m_x->connection, 0, m_x->screen->root, 0, 0, 0, 0);
  m_x->Sync();
  ++m_flashes;
  std::lock_guard lock(m_lock);
  m_flashing = false;
  // A late flash: the screen stays dark for at least half a second before the next one.
  if (m_nextClickUs >= 0) m_nextClickUs = std::max(m_nextClickUs, NowUs() + 500000);
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

double StartTime(const std::string& file, const char* stream) {
  std::string text;
  RunToEnd({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=start_time", "-of",
            "csv=p=0", file},
           &text);
  const std::vector<std::string> lines = Lines(text);
  return lines.empty() ? -1 : std::atof(lines[0].c_str());
}

}  // namespace

AvMarks MeasureAvMarks(const std::string& file) {
  AvMarks marks;
  // Each decoded picture's time and mean brightness.
  std::string text;
  if (RunToEnd({"ffprobe", "-v", "error", "-f", "lavfi", "-i", "movie=" + file + ",signalstats", "-show_entries",
                "frame=pts_time:frame_tags=lavfi.signalstats.YAVG", "-of", "csv=p=0"},
               &text) != 0) {
    marks.error = "the pictures could not be decoded: " + text;
    return marks;
  }
  bool white = false;
  double before = -1;
  for (const std::string& line : Lines(text)) {
    const auto comma = line.find(',');
    if (comma == std::string::npos) continue;
    const double at = std::atof(line.c_str());
    const double brightness = std::atof(line.c_str() + comma + 1);
    if (marks.firstPicture < 0) marks.firstPicture = at;
    if (before >= 0 && at > before && (marks.frameTime == 0 || at - before < marks.frameTime)) {
      marks.frameTime = at - before;
    }
    const bool nowWhite = brightness > 128;
    if (nowWhite && !white) {
      marks.flashes.push_back(at);
      marks.darkBefore.push_back(before);
    }
    white = nowWhite;
    before = at;
  }
  marks.firstSound = StartTime(file, "a:0");
  const std::vector<std::int16_t> mono = DecodeMono(file, kRate);
  if (mono.empty() || marks.firstSound < 0) {
    marks.error = "the sound could not be decoded";
    return marks;
  }
  std::size_t quietUntil = 0;
  for (std::size_t i = 0; i < mono.size(); ++i) {
    if (std::abs(static_cast<int>(mono[i])) < 6000 || i < quietUntil) continue;
    marks.clicks.push_back(marks.firstSound + static_cast<double>(i) / kRate);
    quietUntil = i + kRate / 2;
  }
  return marks;
}

std::vector<double> FlashClickOffsets(const AvMarks& marks, const std::vector<double>& lateness) {
  std::vector<double> offsets;
  for (std::size_t i = 0; i < marks.flashes.size(); ++i) {
    const double flash = marks.flashes[i];
    double best = 1e9;
    for (double click : marks.clicks) {
      if (std::abs(flash - click) < std::abs(best)) best = flash - click;
    }
    if (i < lateness.size() && marks.flashes.size() == lateness.size()) best -= lateness[i];
    // Frames were skipped before this one: had they been grabbed, the flash would have shown
    // in any frame from the one after the dark frame up to this one, so it is measured from the
    // one of them nearest to when it went up. Without skipped frames that is this frame.
    const double dark = i < marks.darkBefore.size() ? marks.darkBefore[i] : -1;
    if (dark >= 0 && marks.frameTime > 0 && std::abs(best) < 0.5) {
      const double shown = flash - best;  // when the flash went up, on the file's clock
      best = std::clamp(shown, std::min(dark + marks.frameTime, flash), flash) - shown;
    }
    offsets.push_back(std::abs(best) < 0.5 ? best : 1e9);
  }
  return offsets;
}

std::vector<FlashOffset> FlashClickOffsets(const AvMarks& marks, const FlashClicker& flasher) {
  const std::vector<double> late = FlashClickOffsets(marks, flasher.FlashLateness());
  const std::vector<double> early = FlashClickOffsets(marks, flasher.FlashDrawnBy());
  std::vector<FlashOffset> offsets;
  for (std::size_t i = 0; i < late.size(); ++i) offsets.push_back({i < early.size() ? early[i] : late[i], late[i]});
  return offsets;
}

void PrintFlashes(const AvMarks& marks, const std::vector<FlashOffset>& offsets, const FlashClicker& flasher) {
  std::printf("  first picture %.3f s, first sound %.3f s;", marks.firstPicture, marks.firstSound);
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    std::printf(" flash %.3f: %+.0f ms", marks.flashes[i], offsets[i].late * 1000);
  }
  std::printf("\n  flashes shown late by");
  const std::vector<double> sent = flasher.FlashLateness();
  const std::vector<double> drawn = flasher.FlashDrawnBy();
  for (std::size_t i = 0; i < sent.size(); ++i) {
    std::printf(" %.0f", sent[i] * 1000);
    if (i < drawn.size()) std::printf("..%.0f", drawn[i] * 1000);
    std::printf(" ms");
  }
  std::printf("\n");
  std::fflush(stdout);  // seen even when a later step runs into its time-out
}

}  // namespace testing_support
