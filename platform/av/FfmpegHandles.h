// Owning handles of FFmpeg objects: each C handle is wrapped once here, for the media engine and
// for the editor's sound decoder, which may not reach inside the engine. Header only: a user
// links the FFmpeg libraries of the handles it uses.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::av {

struct CodecCtxFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using CodecCtx = std::unique_ptr<AVCodecContext, CodecCtxFree>;

struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// An opened demuxer (avformat_open_input succeeded). The custom I/O context it reads from is
// owned separately and must outlive it.
struct InputClose {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using InputCtx = std::unique_ptr<AVFormatContext, InputClose>;

// A demuxer that was allocated but not (yet) opened.
struct FormatCtxFree {
  void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
using FormatCtx = std::unique_ptr<AVFormatContext, FormatCtxFree>;

// A muxer writing to a file: the file it opened is closed with it.
struct OutputCtxFree {
  void operator()(AVFormatContext* c) const {
    if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using OutputCtx = std::unique_ptr<AVFormatContext, OutputCtxFree>;

struct AudioFifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using AudioFifo = std::unique_ptr<AVAudioFifo, AudioFifoFree>;

// A custom I/O context together with its buffer (which FFmpeg may have replaced).
struct IoCtxFree {
  void operator()(AVIOContext* c) const {
    if (c) av_freep(&c->buffer);
    avio_context_free(&c);
  }
};
using IoCtx = std::unique_ptr<AVIOContext, IoCtxFree>;

struct SwsFree {
  void operator()(SwsContext* c) const { sws_freeContext(c); }
};
using Scaler = std::unique_ptr<SwsContext, SwsFree>;

struct SwrFree {
  void operator()(SwrContext* c) const { swr_free(&c); }
};
using Resampler = std::unique_ptr<SwrContext, SwrFree>;

// Memory from av_malloc (sample arrays, picture buffers).
struct AvFree {
  void operator()(void* p) const { av_free(p); }
};
template <typename T>
using AvBuffer = std::unique_ptr<T, AvFree>;

}  // namespace platform::av
