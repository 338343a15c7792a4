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

// The finest quantiser for quality 0..100: each codec family has its own useful range.
int VideoQmin(AVCodecID codec, int quality);
// The coarsest quantiser: the codec's own limit, so that rate control can hold a busy picture
// to the bit rate. Held to qmin + 3, a fine quality made every picture fine whatever it cost
// (a 691 kbit/s file came out at 2.8 Mbit/s at quality 100); quality now says how fine a
// picture may get when the rate leaves room for it.
int VideoQmax(AVCodecID codec);
// bitRate when given (1 or more), else one computed from the picture rate; the MPEG-4 family
// compresses better at the same quality and gets less.
// Never below kMinVideoBitRate, the least the encoders take.
constexpr std::int64_t kMinVideoBitRate = 1000;
std::int64_t VideoBitRate(AVCodecID codec, int width, int height, AVRational rate, int bitRate);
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
