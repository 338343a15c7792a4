#include "media/src/SourceHandlerTable.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "media/Tramino.h"
#include "media/src/EngineLog.h"
#include "media/src/decode/BlankDecoder.h"
#include "media/src/decode/CameraDecoder.h"
#include "media/src/decode/FfmpegDecoder.h"
#include "media/src/decode/FileProbe.h"
#include "platform/base/Thread.h"

namespace tramino {
namespace {

constexpr int kNotifyDelayMs = 20;

std::unique_ptr<IDecoder> MakeFileDecoder() { return std::make_unique<CFfmpegDecoder>(); }
std::unique_ptr<IDecoder> MakeBlankDecoder() { return std::make_unique<CBlankDecoder>(); }
std::unique_ptr<IDecoder> MakeCameraDecoder() { return std::make_unique<CCameraDecoder>(); }

constexpr SourceHandler kHandlers[] = {
    {SourceKind::Blank, &ProbeBlank, nullptr, &MakeBlankDecoder},
    {SourceKind::Camera, &ProbeCamera, nullptr, &MakeCameraDecoder},
    {SourceKind::File, &ProbeFile, &BuildKeyFrameIndex, &MakeFileDecoder},
};

const SourceHandler* HandlerFor(SourceKind kind) {
  for (const SourceHandler& handler : kHandlers) {
    if (handler.kind == kind) return &handler;
  }
  return nullptr;
}

// Reports a probe that needs no index a little later on its own thread, unless the probe is
// marked done first (the clip is going away).
int StartNotifier(MediaInfo& info, const IndexCallback& callback) {
  info.SetProbeDone(false);
  try {
    info.SetProbeThread(platform::StartThread("probe-notify", [&info, callback](std::stop_token) {
      for (int waited = 0; waited < kNotifyDelayMs && !info.IsProbeDone(); ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (info.IsProbeDone()) return;
      callback(info.durationMs, info.frameCount, 1);
      info.SetProbeDone(true);
    }));
  } catch (const std::system_error&) {
    info.SetProbeDone(true);
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

// A builder that fails leaves the index as far as it got.
void RunIndexBuilder(void (*build)(IndexJob), IndexJob job, MediaInfo& info) {
  try {
    build(std::move(job));
  } catch (const std::exception& e) {
    LogLine(kLogError, "building a key-frame index stopped: %s", e.what());
  }
  info.SetProbeDone(true);
}

}  // namespace

int Probe(CSource& source, MediaInfo& info, bool sync, const IndexCallback& callback) {
  if (source.IsFile()) source.SeekTo(0);
  const SourceHandler* handler = nullptr;
  bool needIndex = false;
  int result = TRAMINO_E_UNRECOGNISED;
  for (const SourceHandler& row : kHandlers) {
    needIndex = false;
    result = row.probe(source, info, &needIndex);
    if (result != TRAMINO_E_UNRECOGNISED) {
      handler = &row;
      break;
    }
  }
  if (result != TRAMINO_OK) return result;
  info.kind = handler->kind;

  if (!needIndex || !handler->buildIndex) return callback ? StartNotifier(info, callback) : TRAMINO_OK;

  std::unique_ptr<CSource> copy;
  if (const int cloned = source.Clone(&copy); cloned != TRAMINO_OK) {
    if (callback) StartNotifier(info, callback);
    return cloned;
  }
  IndexJob job{callback, &info, std::move(copy)};
  info.SetProbeDone(false);
  if (sync) {
    RunIndexBuilder(handler->buildIndex, std::move(job), info);
    return TRAMINO_OK;
  }
  // The thread body must be copyable; the job (which owns the source copy) travels shared.
  auto shared = std::make_shared<IndexJob>(std::move(job));
  try {
    info.SetProbeThread(platform::StartThread(
        "probe-index", [build = handler->buildIndex, shared, &info](std::stop_token) {
          RunIndexBuilder(build, std::move(*shared), info);
        }));
  } catch (const std::system_error&) {
    info.SetProbeDone(true);
    return TRAMINO_E_THREAD;
  }
  return TRAMINO_OK;
}

int OpenSource(const char* text, bool sync, const IndexCallback& callback, std::unique_ptr<IDecoder>* decoder) {
  if (!text || *decoder) return TRAMINO_E_ARGUMENT;
  auto source = std::make_unique<CSource>();
  if (const int result = source->Open(text); result != TRAMINO_OK) return result;
  auto info = std::make_shared<MediaInfo>();
  if (const int result = Probe(*source, *info, sync, callback); result != TRAMINO_OK) return result;
  const SourceHandler* handler = HandlerFor(info->kind);
  if (!handler || !handler->make) return TRAMINO_E_UNRECOGNISED;
  std::unique_ptr<IDecoder> made = handler->make();
  if (!made) return TRAMINO_E_UNRECOGNISED;
  if (info->HasUsableAudio()) made->SetOutputAudioFormat(info->sampleFormat, info->channels, info->sampleRate, -1);
  made->SetSourceAndInfo(std::move(source), std::move(info));
  *decoder = std::move(made);
  return TRAMINO_OK;
}

int CloneDecoder(const IDecoder* decoder, std::unique_ptr<IDecoder>* out) {
  if (!decoder || !decoder->GetSource() || !decoder->GetMediaInfo() ||
      decoder->GetMediaInfo()->kind == SourceKind::None) {
    return TRAMINO_E_MISSING;
  }
  std::unique_ptr<CSource> copy;
  if (const int result = decoder->GetSource()->Clone(&copy); result != TRAMINO_OK) return result;
  const SourceHandler* handler = HandlerFor(decoder->GetMediaInfo()->kind);
  if (!handler || !handler->make) return TRAMINO_E_ALLOC;
  std::unique_ptr<IDecoder> made = handler->make();
  const MediaInfo& info = *decoder->GetMediaInfo();
  if (info.HasUsableAudio()) made->SetOutputAudioFormat(info.sampleFormat, info.channels, info.sampleRate, -1);
  made->SetSourceAndInfo(std::move(copy), decoder->SharedMediaInfo());
  *out = std::move(made);
  return TRAMINO_OK;
}

void DestroyDecoder(std::unique_ptr<IDecoder>& decoder) {
  if (!decoder) return;
  decoder->StopDecoder(1);
  if (const std::shared_ptr<MediaInfo>& info = decoder->SharedMediaInfo()) info->WaitProbe();
  decoder.reset();
}

}  // namespace tramino
