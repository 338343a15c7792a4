#include "tests/media/WriterReadBack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "media/Tramino.h"
#include "media/src/Clip.h"
#include "media/src/SourceHandlerTable.h"

namespace media_test {

ContainerFacts ReadContainer(const std::filesystem::path& path) {
  ContainerFacts facts;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.string().c_str(), nullptr, nullptr) < 0) return facts;
  if (avformat_find_stream_info(input, nullptr) < 0) {
    avformat_close_input(&input);
    return facts;
  }
  facts.opened = true;
  facts.format = input->iformat->name;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters* par = input->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      facts.videoCodec = avcodec_get_name(par->codec_id);
      facts.width = par->width;
      facts.height = par->height;
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
      facts.audioCodec = avcodec_get_name(par->codec_id);
    }
  }
  // Sound packets last a fraction of a millisecond more or less than a whole number of them:
  // their durations are added in the stream's own units.
  std::int64_t audioUnits = 0;
  AVRational audioBase{1, 1000};
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input, packet) >= 0) {
    const AVStream* stream = input->streams[packet->stream_index];
    const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    const std::int64_t endMs = av_rescale_q(pts + packet->duration, stream->time_base, AVRational{1, 1000});
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++facts.videoPackets;
      facts.videoEndMs = std::max(facts.videoEndMs, endMs);
      facts.lastVideoMs = std::max(facts.lastVideoMs, av_rescale_q(pts, stream->time_base, AVRational{1, 1000}) -
                                                          av_rescale_q(stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time, stream->time_base, AVRational{1, 1000}));
    } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      ++facts.audioPackets;
      facts.audioEndMs = std::max(facts.audioEndMs, endMs);
      audioUnits += packet->duration;
      audioBase = stream->time_base;
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&input);
  facts.audioMs = av_rescale_q(audioUnits, audioBase, AVRational{1, 1000});
  return facts;
}

ProbeFacts EngineProbe(const std::filesystem::path& path) {
  ProbeFacts facts;
  std::unique_ptr<tramino::IDecoder> decoder;
  facts.result = tramino::OpenSource(path.string().c_str(), true, {}, &decoder);
  if (facts.result != TRAMINO_OK) return facts;
  const tramino::MediaInfo* info = decoder->GetMediaInfo();
  facts.width = info->width;
  facts.height = info->height;
  facts.durationMs = info->durationMs;
  facts.framePeriodMs = info->framePeriodMs;
  facts.hasSound = info->HasUsableAudio();
  tramino::DestroyDecoder(decoder);
  return facts;
}

namespace {

struct FirstFrameCatcher {
  std::mutex lock;
  Picture picture;
  bool done = false;

  static int OnFrame(FrameInfo* info, std::uint8_t** data, std::int32_t* bytes, void* user, std::uint8_t) {
    auto* self = static_cast<FirstFrameCatcher*>(user);
    std::lock_guard guard(self->lock);
    if (info->format != TRAMINO_FORMAT_SOUND && !self->done) {
      self->picture.width = info->width;
      self->picture.height = info->height;
      self->picture.yuv.assign(*data, *data + *bytes);
      self->done = true;
    }
    return TRAMINO_OK;
  }
  static void OnEnd(int, void*) {}
};

}  // namespace

Picture FirstPicture(const std::filesystem::path& path) {
  tramino::CClip clip;
  FirstFrameCatcher catcher;
  if (clip.Open(path.string().c_str(), true, nullptr) != TRAMINO_OK) return {};
  clip.SetEnableAudio(false);
  tramino::IDecoder* decoder = clip.Decoder();
  decoder->SetEnableAudio(false);
  decoder->SetFrameCallback(&FirstFrameCatcher::OnFrame, &catcher);
  decoder->SetEndCallback(&FirstFrameCatcher::OnEnd, &catcher);
  if (clip.StartAt(0, tramino::IDecoder::Mode::Direct) != TRAMINO_OK) return {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    {
      std::lock_guard guard(catcher.lock);
      if (catcher.done) break;
    }
    if (decoder->IsFinished() || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  decoder->StopDecoder(1);
  std::lock_guard guard(catcher.lock);
  return catcher.picture;
}

}  // namespace media_test
