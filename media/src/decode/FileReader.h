// FileReader: one demuxer over a file source, read through the source's own callbacks (never
// by name inside FFmpeg), with the codec contexts of the streams it decodes. Thread: the
// thread that owns the reader (the caller while opening, then one decoder or index thread).
#pragma once

#include <memory>

#include "media/src/Source.h"
#include "platform/av/FfmpegHandles.h"

namespace tramino {

using namespace platform::av;  // the FFmpeg handles

struct FileReader {
  enum Mode : int { kPictures = 0, kSound = 1, kUnset = 2 };

  CSource* source = nullptr;                // the source read from
  std::unique_ptr<CSource> ownedSource;     // set when the reader owns it (the sound reader)
  int mode = kUnset;
  IoCtx io;
  InputCtx input;
  CodecCtx videoCodec;
  CodecCtx audioCodec;
  int videoIndex = -1;
  int audioIndex = -1;
  Frame frame;
  bool isMain = false;
  int volume = 50;

  // Codecs first, then the demuxer, then its input context (which the demuxer reads from).
  void Close();
};

// Opens a demuxer on the source (positioned at 0 first) and reads its stream information.
// flvFlag (optional) becomes 2 for an FLV container. Codes: 80 demuxer not allocated, 81 input
// context not allocated, 82 format not recognised, 96 open failed, 101 no stream information.
int OpenFileReader(CSource& source, FileReader& reader, int* flvFlag);

// Opens a decoder for the stream: 105 no decoder for its codec, 108 not opened, 1 memory.
// Pictures are decoded on as many threads as FFmpeg picks for the machine.
int OpenStreamDecoder(const AVStream& stream, CodecCtx* out);

// A stream that carries moving pictures (a cover picture attached to a sound file does not).
bool IsPictureStream(const AVStream& stream);

}  // namespace tramino
