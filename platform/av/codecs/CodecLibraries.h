// FFmpeg's codec and container libraries, opened on the first call of one of their functions
// instead of at every start of a program. Linked, the two pull in about 120 further libraries
// whose loading and start-up code were the largest part of the main program's start before its
// window showed; the scaler, resampler and utility libraries are small and stay linked.
//
// The forwarders (AvcodecForwarders.cpp, AvformatForwarders.cpp) define the functions the suite
// calls, under their own names and with their headers' signatures: callers include the FFmpeg
// headers and call as before, and a target links platform_codecs in place of the two libraries.
// A function added to the callers needs its forwarder, or the link fails. When a library cannot
// be opened, each forwarder returns the failure its caller handles already (an AVERROR, null,
// nothing) and the opening failure is logged once.
//
// Thread: any.
#pragma once

namespace platform::av {

enum class CodecLibrary { Codec, Format };

// The address of one of the library's functions, opening the library on the first call; null
// when the library or the function is missing (logged).
void* FindCodecFunction(CodecLibrary library, const char* name);

// Opens both libraries on a thread of its own, so that the first recording or video opened
// later does not wait for them. Harmless when they are open, or being opened, already.
void PreloadCodecs();

}  // namespace platform::av
