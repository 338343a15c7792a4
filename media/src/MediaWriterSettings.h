// The encoder settings the media writer derives from its arguments and from what each encoder
// offers. Kept apart from the writer so that the rules can be checked without writing a file.
// Any thread.
#pragma once

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace tramino {

// FFmpeg's muxer name of a ContainerType value; unknown values write avi.
const char* ContainerName(int containerType);

// The encoders of a container: its muxer's defaults, except the H.264 FLV (libx264 and AAC).
// Null when the machine has no such encoder.
const AVCodec* VideoEncoderFor(int containerType, const AVOutputFormat& format);
const AVCodec* AudioEncoderFor(int containerType, const AVOutputFormat& format);
// The encoder preset of a container, null for the encoder's own. The H.264 FLV is written while
// the screen is grabbed: the quick preset keeps up with a full screen at 30 frames per second.
const char* VideoPresetFor(int containerType);

// The lowest quantiser for quality 0..100 (the highest is 3 more): each codec family has its
// own useful range.
int VideoQmin(AVCodecID codec, int quality);
// bitRate when given (1 or more), else one computed from the picture rate; the MPEG-4 family
// compresses better at the same quality and gets less.
std::int64_t VideoBitRate(AVCodecID codec, int width, int height, int fps, int bitRate);

std::int64_t AudioBitRate(AVCodecID codec);
// The encoder's first sample format (planar float when it lists none).
AVSampleFormat AudioSampleFormat(const AVCodec& codec);
// 44100 unless the encoder lists rates without it (then its highest).
int AudioSampleRate(const AVCodec& codec);
// Stereo when the encoder lists no layouts; else the first mono (planar formats) or stereo
// (packed formats) layout it lists, else its last one.
AVChannelLayout AudioChannelLayout(const AVCodec& codec, AVSampleFormat format);

// Interface result code of a failed write: 10 disk full, 12 anything else.
int WriteErrorCode(int averror);

}  // namespace tramino
