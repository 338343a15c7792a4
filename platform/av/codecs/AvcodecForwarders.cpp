// The functions of libavcodec that the suite calls, forwarded to the library opened on the
// first call (CodecLibraries.h). Each definition has its header's signature: one that differs
// does not compile.
#include "platform/av/codecs/Forwarder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using platform::av::kCodecFunctionMissing;

extern "C" {

AVPacket* av_packet_alloc(void) {
  VELMAR_REAL_FUNCTION(Codec, av_packet_alloc);
  return real ? real() : nullptr;
}

AVPacket* av_packet_clone(const AVPacket* src) {
  VELMAR_REAL_FUNCTION(Codec, av_packet_clone);
  return real ? real(src) : nullptr;
}

void av_packet_free(AVPacket** pkt) {
  VELMAR_REAL_FUNCTION(Codec, av_packet_free);
  if (real) real(pkt);
}

void av_packet_move_ref(AVPacket* dst, AVPacket* src) {
  VELMAR_REAL_FUNCTION(Codec, av_packet_move_ref);
  if (real) real(dst, src);
}

void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst) {
  VELMAR_REAL_FUNCTION(Codec, av_packet_rescale_ts);
  if (real) real(pkt, tb_src, tb_dst);
}

void av_packet_unref(AVPacket* pkt) {
  VELMAR_REAL_FUNCTION(Codec, av_packet_unref);
  if (real) real(pkt);
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_alloc_context3);
  return real ? real(codec) : nullptr;
}

int avcodec_fill_audio_frame(AVFrame* frame, int nb_channels, enum AVSampleFormat sample_fmt, const uint8_t* buf,
                             int buf_size, int align) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_fill_audio_frame);
  return real ? real(frame, nb_channels, sample_fmt, buf, buf_size, align) : kCodecFunctionMissing;
}

const AVCodec* avcodec_find_decoder(enum AVCodecID id) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_find_decoder);
  return real ? real(id) : nullptr;
}

const AVCodec* avcodec_find_encoder(enum AVCodecID id) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_find_encoder);
  return real ? real(id) : nullptr;
}

const AVCodec* avcodec_find_encoder_by_name(const char* name) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_find_encoder_by_name);
  return real ? real(name) : nullptr;
}

void avcodec_free_context(AVCodecContext** avctx) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_free_context);
  if (real) real(avctx);
}

const char* avcodec_get_name(enum AVCodecID id) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_get_name);
  // Never null, as the library's own answer for a codec it does not know: callers print it.
  return real ? real(id) : "unknown_codec";
}

int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_open2);
  return real ? real(avctx, codec, options) : kCodecFunctionMissing;
}

int avcodec_parameters_from_context(AVCodecParameters* par, const AVCodecContext* codec) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_parameters_from_context);
  return real ? real(par, codec) : kCodecFunctionMissing;
}

int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_parameters_to_context);
  return real ? real(codec, par) : kCodecFunctionMissing;
}

int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_receive_frame);
  return real ? real(avctx, frame) : kCodecFunctionMissing;
}

int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_receive_packet);
  return real ? real(avctx, avpkt) : kCodecFunctionMissing;
}

int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_send_frame);
  return real ? real(avctx, frame) : kCodecFunctionMissing;
}

int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt) {
  VELMAR_REAL_FUNCTION(Codec, avcodec_send_packet);
  return real ? real(avctx, avpkt) : kCodecFunctionMissing;
}

}  // extern "C"
