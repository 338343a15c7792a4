// The cover picture a sound file carries (an attached picture stream: ID3 APIC, MP4 "covr",
// FLAC PICTURE), decoded once, so that a view playing the file has something to show.
// Keeps no state between calls. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/Tramino.h"

namespace tramino {

// Fills *info (format TRAMINO_PIX_YUV420P, even width and height) and *picture (planar 4:2:0,
// chroma V before U, as the decoders hand out pictures). TRAMINO_E_MISSING when the file has
// no cover picture, another code when it cannot be read or decoded.
int ReadCoverPicture(const std::string& path, FrameInfo* info, std::vector<std::uint8_t>* picture);

}  // namespace tramino
