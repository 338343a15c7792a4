// The functions of libavformat that the suite calls, forwarded to the library opened on the
// first call (CodecLibraries.h). Each definition has its header's signature: one that differs
// does not compile.
#include "platform/av/codecs/Forwarder.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

using platform::av::kCodecFunctionMissing;

extern "C" {

int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                        const AVCodec** decoder_ret, int flags) {
  VELMAR_REAL_FUNCTION(Format, av_find_best_stream);
  return real ? real(ic, type, wanted_stream_nb, related_stream, decoder_ret, flags) : kCodecFunctionMissing;
}

int av_find_default_stream_index(AVFormatContext* s) {
  VELMAR_REAL_FUNCTION(Format, av_find_default_stream_index);
  // The library's answer for a file without streams.
  return real ? real(s) : -1;
}

const AVInputFormat* av_find_input_format(const char* short_name) {
  VELMAR_REAL_FUNCTION(Format, av_find_input_format);
  return real ? real(short_name) : nullptr;
}

int av_interleaved_write_frame(AVFormatContext* s, AVPacket* pkt) {
  VELMAR_REAL_FUNCTION(Format, av_interleaved_write_frame);
  return real ? real(s, pkt) : kCodecFunctionMissing;
}

int av_probe_input_buffer(AVIOContext* pb, const AVInputFormat** fmt, const char* url, void* logctx,
                          unsigned int offset, unsigned int max_probe_size) {
  VELMAR_REAL_FUNCTION(Format, av_probe_input_buffer);
  return real ? real(pb, fmt, url, logctx, offset, max_probe_size) : kCodecFunctionMissing;
}

int av_read_frame(AVFormatContext* s, AVPacket* pkt) {
  VELMAR_REAL_FUNCTION(Format, av_read_frame);
  return real ? real(s, pkt) : kCodecFunctionMissing;
}

int av_seek_frame(AVFormatContext* s, int stream_index, int64_t timestamp, int flags) {
  VELMAR_REAL_FUNCTION(Format, av_seek_frame);
  return real ? real(s, stream_index, timestamp, flags) : kCodecFunctionMissing;
}

struct AVCodecParserContext* av_stream_get_parser(const AVStream* s) {
  VELMAR_REAL_FUNCTION(Format, av_stream_get_parser);
  return real ? real(s) : nullptr;
}

uint8_t* av_stream_get_side_data(const AVStream* stream, enum AVPacketSideDataType type, size_t* size) {
  VELMAR_REAL_FUNCTION(Format, av_stream_get_side_data);
  if (real) return real(stream, type, size);
  if (size) *size = 0;
  return nullptr;
}

int av_write_frame(AVFormatContext* s, AVPacket* pkt) {
  VELMAR_REAL_FUNCTION(Format, av_write_frame);
  return real ? real(s, pkt) : kCodecFunctionMissing;
}

int av_write_trailer(AVFormatContext* s) {
  VELMAR_REAL_FUNCTION(Format, av_write_trailer);
  return real ? real(s) : kCodecFunctionMissing;
}

AVFormatContext* avformat_alloc_context(void) {
  VELMAR_REAL_FUNCTION(Format, avformat_alloc_context);
  return real ? real() : nullptr;
}

int avformat_alloc_output_context2(AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name,
                                   const char* filename) {
  VELMAR_REAL_FUNCTION(Format, avformat_alloc_output_context2);
  if (real) return real(ctx, oformat, format_name, filename);
  // As the library leaves it when it fails: callers test the context as well as the result.
  *ctx = nullptr;
  return kCodecFunctionMissing;
}

void avformat_close_input(AVFormatContext** s) {
  VELMAR_REAL_FUNCTION(Format, avformat_close_input);
  if (real) real(s);
}

int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options) {
  VELMAR_REAL_FUNCTION(Format, avformat_find_stream_info);
  return real ? real(ic, options) : kCodecFunctionMissing;
}

void avformat_free_context(AVFormatContext* s) {
  VELMAR_REAL_FUNCTION(Format, avformat_free_context);
  if (real) real(s);
}

AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c) {
  VELMAR_REAL_FUNCTION(Format, avformat_new_stream);
  return real ? real(s, c) : nullptr;
}

int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options) {
  VELMAR_REAL_FUNCTION(Format, avformat_open_input);
  return real ? real(ps, url, fmt, options) : kCodecFunctionMissing;
}

int avformat_write_header(AVFormatContext* s, AVDictionary** options) {
  VELMAR_REAL_FUNCTION(Format, avformat_write_header);
  return real ? real(s, options) : kCodecFunctionMissing;
}

AVIOContext* avio_alloc_context(unsigned char* buffer, int buffer_size, int write_flag, void* opaque,
                                int (*read_packet)(void* opaque, uint8_t* buf, int buf_size),
                                int (*write_packet)(void* opaque, uint8_t* buf, int buf_size),
                                int64_t (*seek)(void* opaque, int64_t offset, int whence)) {
  VELMAR_REAL_FUNCTION(Format, avio_alloc_context);
  return real ? real(buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek) : nullptr;
}

int avio_close_dyn_buf(AVIOContext* s, uint8_t** pbuffer) {
  VELMAR_REAL_FUNCTION(Format, avio_close_dyn_buf);
  if (real) return real(s, pbuffer);
  *pbuffer = nullptr;
  return 0;
}

int avio_closep(AVIOContext** s) {
  VELMAR_REAL_FUNCTION(Format, avio_closep);
  return real ? real(s) : kCodecFunctionMissing;
}

void avio_context_free(AVIOContext** s) {
  VELMAR_REAL_FUNCTION(Format, avio_context_free);
  if (real) real(s);
}

void avio_flush(AVIOContext* s) {
  VELMAR_REAL_FUNCTION(Format, avio_flush);
  if (real) real(s);
}

int avio_open(AVIOContext** s, const char* url, int flags) {
  VELMAR_REAL_FUNCTION(Format, avio_open);
  if (real) return real(s, url, flags);
  *s = nullptr;
  return kCodecFunctionMissing;
}

int avio_open_dyn_buf(AVIOContext** s) {
  VELMAR_REAL_FUNCTION(Format, avio_open_dyn_buf);
  return real ? real(s) : kCodecFunctionMissing;
}

}  // extern "C"
