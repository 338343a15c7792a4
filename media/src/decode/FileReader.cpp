#include "media/src/decode/FileReader.h"

#include <cstdio>
#include <cstring>

#include "media/Tramino.h"

namespace tramino {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

int ReadPacket(void* opaque, std::uint8_t* buffer, int size) {
  const int got = static_cast<CSource*>(opaque)->Read(buffer, size);
  if (got == 0) return AVERROR_EOF;
  if (got < 0) return AVERROR(EIO);
  return got;
}

std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
  CSource* source = static_cast<CSource*>(opaque);
  if (whence & AVSEEK_SIZE) return source ? source->GetFileSize() : -1;
  if (!source) return -1;
  std::int64_t target;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = source->Tell() + offset; break;
    case SEEK_END: target = source->GetFileSize() + offset; break;
    default: return -1;
  }
  if (!source->SeekTo(target)) return -1;
  return target;
}

}  // namespace

void FileReader::Close() {
  frame.reset();
  videoCodec.reset();
  audioCodec.reset();
  input.reset();
  io.reset();
  videoIndex = -1;
  audioIndex = -1;
  mode = kUnset;
}

int OpenFileReader(CSource& source, FileReader& reader, int* flvFlag) {
  reader.Close();
  source.SeekTo(0);
  FormatCtx format(avformat_alloc_context());
  if (!format) return TRAMINO_E_DEMUX_ALLOC;
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return TRAMINO_E_IO_ALLOC;
  IoCtx io(avio_alloc_context(buffer, kIoBufferBytes, 0, &source, &ReadPacket, nullptr, &Seek));
  if (!io) {
    av_free(buffer);
    return TRAMINO_E_IO_ALLOC;
  }
  const AVInputFormat* probed = nullptr;
  if (av_probe_input_buffer(io.get(), &probed, "", nullptr, 0, 0) < 0 || !probed) return TRAMINO_E_FORMAT;
  format->pb = io.get();
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVFormatContext* opened = format.release();  // avformat_open_input frees it on failure
  if (avformat_open_input(&opened, "", probed, nullptr) < 0) return TRAMINO_E_OPEN_INPUT;
  reader.input.reset(opened);
  reader.io = std::move(io);
  if (flvFlag && std::strstr(probed->name, "flv")) *flvFlag = 2;
  if (avformat_find_stream_info(reader.input.get(), nullptr) < 0) {
    reader.Close();
    return TRAMINO_E_STREAM_INFO;
  }
  return TRAMINO_OK;
}

int OpenStreamDecoder(const AVStream& stream, CodecCtx* out) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) return TRAMINO_E_NO_DECODER;
  CodecCtx context(avcodec_alloc_context3(codec));
  if (!context) return TRAMINO_E_ALLOC;
  if (avcodec_parameters_to_context(context.get(), stream.codecpar) < 0) return TRAMINO_E_DECODER_OPEN;
  context->pkt_timebase = stream.time_base;
  if (codec->type == AVMEDIA_TYPE_VIDEO) context->thread_count = 0;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return TRAMINO_E_DECODER_OPEN;
  *out = std::move(context);
  return TRAMINO_OK;
}

bool IsPictureStream(const AVStream& stream) {
  return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC);
}

}  // namespace tramino
