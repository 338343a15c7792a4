#include "editor/compose/ExportJob.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "core/Log.h"
#include "editor/compose/TimelineComposer.h"
#include "editor/compose/Material.h"

namespace {

constexpr const char* kRecordEnd = "run";
// Paths and texts are short; the overlay is one frame of pixels.
constexpr size_t kLargestRecord = size_t{4096} * 4096 * 4;
constexpr auto kPositionPeriod = std::chrono::milliseconds(250);

void Put(std::string& out, const char* key, const std::string& value) {
  out += key;
  out += ' ';
  out += std::to_string(value.size());
  out += '\n';
  out += value;
}

void Put(std::string& out, const char* key, int value) { Put(out, key, std::to_string(value)); }

bool ReadHeader(std::FILE* in, std::string& key, size_t& length) {
  char line[64];
  if (!std::fgets(line, sizeof line, in)) return false;
  char* space = std::strchr(line, ' ');
  char* end = nullptr;
  if (!space || !std::strchr(space, '\n')) return false;
  const unsigned long long n = std::strtoull(space + 1, &end, 10);
  if (end == space + 1 || *end != '\n' || n > kLargestRecord) return false;
  key.assign(line, space);
  length = static_cast<size_t>(n);
  return true;
}

bool ToInt(const std::string& text, int& value) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

// "<picture 0|1> <start> <length> <width> <height> <path>"
std::string PieceText(const EditJobPiece& piece) {
  return std::to_string(piece.picture ? 1 : 0) + ' ' + std::to_string(piece.startMs) + ' ' +
         std::to_string(piece.lengthMs) + ' ' + std::to_string(piece.width) + ' ' + std::to_string(piece.height) + ' ' +
         piece.path;
}

bool ParsePiece(const std::string& text, EditJobPiece& piece) {
  int fields[5] = {};
  size_t at = 0;
  for (int& field : fields) {
    const size_t space = text.find(' ', at);
    if (space == std::string::npos || !ToInt(text.substr(at, space - at), field)) return false;
    at = space + 1;
  }
  piece.picture = fields[0] != 0;
  piece.startMs = fields[1];
  piece.lengthMs = fields[2];
  piece.width = fields[3];
  piece.height = fields[4];
  piece.path = text.substr(at);
  return !piece.path.empty();
}

bool HasOverlay(const ExportJobSpec& job) {
  return job.overlayWidth > 0 && job.overlayHeight > 0 &&
         job.overlay.size() == static_cast<size_t>(job.overlayWidth) * job.overlayHeight * 4;
}

// A premultiplied overlay value over a frame value: overlay + frame·(255 − alpha)/255,
// rounded (exactly the frame where the overlay is clear).
inline uint8_t Over(int overlay, int frame, int keep) {
  const int x = frame * keep + 128;
  return static_cast<uint8_t>(std::min(255, overlay + ((x + (x >> 8)) >> 8)));
}

// The overlay laid out as the frames are, for blending every frame of the job: colour and
// "keep" (255 − alpha) per channel, so that a row blends byte by byte without a branch, and
// per row the columns that hold anything (a mark at the top and a text at the bottom leave
// most rows alone).
struct PreparedOverlay {
  int width = 0, height = 0;
  std::vector<uint8_t> color;
  std::vector<uint8_t> keep;
  std::vector<std::pair<int, int>> rows;  // [first, last) column

  explicit PreparedOverlay(const ExportJobSpec& job) {
    if (!HasOverlay(job)) return;
    width = job.overlayWidth;
    height = job.overlayHeight;
    const size_t pixels = static_cast<size_t>(width) * height;
    color.resize(pixels * 3);
    keep.resize(pixels * 3);
    rows.assign(static_cast<size_t>(height), {0, 0});
    for (size_t i = 0; i < pixels; ++i) {
      const uint8_t* s = &job.overlay[i * 4];
      for (int c = 0; c < 3; ++c) {
        color[i * 3 + c] = s[c];
        keep[i * 3 + c] = static_cast<uint8_t>(255 - s[3]);
      }
      if (s[3] == 0) continue;
      auto& [first, last] = rows[i / width];
      const int x = static_cast<int>(i % width);
      if (first == last) first = x;
      last = x + 1;
    }
  }
  bool Empty() const {
    return std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.first < r.second; });
  }

  void BlendSameSize(uint8_t* pixels) const {
    for (int y = 0; y < height; ++y) {
      const auto [first, last] = rows[static_cast<size_t>(y)];
      if (first >= last) continue;
      const size_t from = (static_cast<size_t>(y) * width + first) * 3;
      const size_t count = static_cast<size_t>(last - first) * 3;
      const uint8_t* c = color.data() + from;
      const uint8_t* k = keep.data() + from;
      uint8_t* d = pixels + from;
      for (size_t i = 0; i < count; ++i) d[i] = Over(c[i], d[i], k[i]);
    }
  }

  // A frame of another size: each frame pixel takes its nearest overlay pixel.
  void BlendScaled(uint8_t* pixels, int frameWidth, int frameHeight) const {
    for (int y = 0; y < frameHeight; ++y) {
      const size_t sy = static_cast<size_t>(static_cast<int64_t>(y) * height / frameHeight);
      if (rows[sy].first >= rows[sy].second) continue;
      for (int x = 0; x < frameWidth; ++x) {
        const size_t at = (sy * width + static_cast<size_t>(static_cast<int64_t>(x) * width / frameWidth)) * 3;
        uint8_t* d = pixels + (static_cast<size_t>(y) * frameWidth + x) * 3;
        for (int c = 0; c < 3; ++c) d[c] = Over(color[at + c], d[c], keep[at + c]);
      }
    }
  }

  void Blend(uint8_t* pixels, int frameWidth, int frameHeight) const {
    if (!pixels || frameWidth <= 0 || frameHeight <= 0 || width <= 0) return;
    if (frameWidth == width && frameHeight == height) {
      BlendSameSize(pixels);
    } else {
      BlendScaled(pixels, frameWidth, frameHeight);
    }
  }
};

// What the engine's threads tell the job's thread.
struct JobState {
  explicit JobState(const ExportJobSpec& j) : job(&j), overlay(j) {}
  const ExportJobSpec* job;
  const PreparedOverlay overlay;
  ExportJobEvents* events = nullptr;
  std::mutex lock;
  std::condition_variable changed;
  // Guarded by lock:
  bool ended = false;
  int result = 0;
};

void AddFiles(void* exporter, const ExportJobSpec& job) {
  for (const std::string& file : job.files) {
    CClip* clip = nullptr;
    const int added = Tramino_AddVFile(exporter, file.c_str(), 3, 50, &clip, 0, 1, 0);
    if (added != 0) {
      // The job goes on with the files before it.
      Log(kLogWarning, "导出    ：文件未能加入(%d): %s", added, file.c_str());
      break;
    }
  }
}

void AddPieces(void* exporter, const ExportJobSpec& job) {
  std::map<int, std::unique_ptr<CMaterial>> materials;
  for (const EditJobPiece& piece : job.pieces) {
    std::unique_ptr<CMaterial> material;
    if (piece.picture) {
      material = std::make_unique<CPicMaterial>(nullptr, piece.path, piece.lengthMs, piece.width, piece.height);
    } else {
      material = std::make_unique<CVideoMaterial>(nullptr, piece.path, piece.lengthMs, piece.width, piece.height, 0);
    }
    materials[piece.startMs] = std::move(material);
  }
  TimelineComposer::For(TimelineComposer::kExport).BuildFromMaterialMap(exporter, materials);
}

int Start(void* exporter, JobState& state) {
  const ExportJobSpec& job = *state.job;
  Tramino_RegFIdxCB(
      exporter,
      [](void*, CClip*, int32_t durationMs, int32_t, int32_t ready, void* user) {
        if (ready) static_cast<JobState*>(user)->events->OnFrames(durationMs);
      },
      &state);
  if (job.mode == ExportJobSpec::Mode::HeadTail || job.mode == ExportJobSpec::Mode::Merge) {
    AddPieces(exporter, job);
  } else {
    AddFiles(exporter, job);
  }
  if (job.mode == ExportJobSpec::Mode::Watermark && !state.overlay.Empty()) {
    Tramino_SetVEnableMark(exporter, 1);
    Tramino_RegMarkCB(
        exporter,
        [](void*, int32_t, uint8_t* pixels, int32_t, int32_t width, int32_t height, int32_t, void* user) {
          const JobState& s = *static_cast<JobState*>(user);
          s.overlay.Blend(pixels, width, height);
        },
        &state);
  }
  Tramino_RegTaskJsCB(
      exporter,
      [](void*, int32_t result, void* user, int32_t) -> int32_t {
        auto& s = *static_cast<JobState*>(user);
        {
          std::lock_guard guard(s.lock);
          s.ended = true;
          s.result = result;
        }
        s.changed.notify_all();
        return 0;
      },
      &state, 0);
  // Every set-up step counts: an export with a wrong container or size must not be reported
  // as started.
  int r = Tramino_SetOutMediaTypeXxFileName(exporter, job.container, job.output.c_str());
  if (r != 0) return r;
  const OutVParam params = ExportOutParams(job.width, job.height, job.fps, job.bitRate);
  r = Tramino_SetOutVParam(exporter, &params, job.quality, job.mode == ExportJobSpec::Mode::HeadTail ? 1 : 0);
  if (r != 0) return r;
  return Tramino_Run(exporter, nullptr, 1, 0, 0, 1);
}

}  // namespace

std::string EncodeExportJob(const ExportJobSpec& job) {
  std::string out;
  Put(out, "mode", static_cast<int>(job.mode));
  for (const std::string& file : job.files) Put(out, "file", file);
  for (const EditJobPiece& piece : job.pieces) Put(out, "piece", PieceText(piece));
  Put(out, "output", job.output);
  Put(out, "container", job.container);
  Put(out, "fps", job.fps);
  Put(out, "width", job.width);
  Put(out, "height", job.height);
  Put(out, "quality", job.quality);
  Put(out, "bitrate", job.bitRate);
  if (HasOverlay(job)) {
    Put(out, "overlay_width", job.overlayWidth);
    Put(out, "overlay_height", job.overlayHeight);
    Put(out, "overlay", std::string(job.overlay.begin(), job.overlay.end()));
  }
  Put(out, kRecordEnd, std::string());
  return out;
}

bool DecodeExportJob(std::FILE* in, ExportJobSpec& job) {
  job = ExportJobSpec();
  std::string key, value;
  size_t length = 0;
  int mode = 0;
  while (ReadHeader(in, key, length)) {
    value.resize(length);
    if (length > 0 && std::fread(value.data(), 1, length, in) != length) return false;
    if (key == kRecordEnd) {
      if (mode < 1 || mode > 4 || job.output.empty()) return false;
      job.mode = static_cast<ExportJobSpec::Mode>(mode);
      if (!job.overlay.empty() && !HasOverlay(job)) return false;
      return true;
    }
    bool ok = true;
    if (key == "mode") {
      ok = ToInt(value, mode);
    } else if (key == "file") {
      job.files.push_back(value);
    } else if (key == "piece") {
      EditJobPiece piece;
      ok = ParsePiece(value, piece);
      job.pieces.push_back(piece);
    } else if (key == "output") {
      job.output = value;
    } else if (key == "container") {
      ok = ToInt(value, job.container);
    } else if (key == "fps") {
      ok = ToInt(value, job.fps);
    } else if (key == "width") {
      ok = ToInt(value, job.width);
    } else if (key == "height") {
      ok = ToInt(value, job.height);
    } else if (key == "quality") {
      ok = ToInt(value, job.quality);
    } else if (key == "bitrate") {
      ok = ToInt(value, job.bitRate);
    } else if (key == "overlay_width") {
      ok = ToInt(value, job.overlayWidth);
    } else if (key == "overlay_height") {
      ok = ToInt(value, job.overlayHeight);
    } else if (key == "overlay") {
      job.overlay.assign(value.begin(), value.end());
    }
    // Unknown keys are passed over: a newer program may say more than this one reads.
    if (!ok) return false;
  }
  return false;
}

OutVParam ExportOutParams(int width, int height, int fps, int bitRate) {
  OutVParam p{};
  p.drawCursor = 0;
  p.recordAudio = 1;
  p.micDevice = -1;
  p.micVolume = -1;
  p.haloColor = 0x00FF00;
  p.haloColorLeft = 0xFF0000;
  p.haloColorRight = 0x0000FF;
  p.outWidth = width > 0 ? TimelineComposer::RoundPictureSize(width) : width;
  p.outHeight = height > 0 ? TimelineComposer::RoundPictureSize(height) : height;
  p.fps = fps;
  p.bitRate = bitRate;
  return p;
}

void BlendExportOverlay(const ExportJobSpec& job, uint8_t* pixels, int width, int height) {
  PreparedOverlay(job).Blend(pixels, width, height);
}

int RunExportJob(const ExportJobSpec& job, ExportJobEvents& events, const std::atomic<bool>& cancel) {
  JobState state(job);
  state.events = &events;
  void* exporter = nullptr;
  int r = Tramino_GetNewInstance(TRAMINO_EXPORTER, &exporter);
  if (r != 0) return r;
  r = Start(exporter, state);
  bool cancelled = false;
  if (r == 0) {
    events.OnRunning();
    std::unique_lock guard(state.lock);
    while (!state.ended) {
      if (cancel) {
        cancelled = true;
        break;
      }
      if (state.changed.wait_for(guard, kPositionPeriod, [&] { return state.ended; })) break;
      guard.unlock();
      int32_t position = 0;
      if (Tramino_GetCurPosTime(exporter, &position) == 0) events.OnPosition(position);
      guard.lock();
    }
    if (!cancelled) r = state.result;
  }
  if (r == 0 && !cancelled) {
    // A short job ends before its first report: the bar still learns where the engine got.
    int32_t position = 0;
    if (Tramino_GetCurPosTime(exporter, &position) == 0) events.OnPosition(position);
  }
  Tramino_Stop(exporter, cancelled ? 1 : 0);
  Tramino_DelAllClip(exporter);
  Tramino_FreeInstance(&exporter);
  return cancelled ? exportjob::kCancelled : r;
}
