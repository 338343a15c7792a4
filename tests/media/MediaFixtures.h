// Small media files made at test time with the ffmpeg program (320x240, a few seconds), one
// file per kind and test process, made on first use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace media_test {

enum class Fixture {
  Mp4H264Aac,      // 4 s, 25 fps, key frame every second, 44.1 kHz stereo sound
  Mp4H264Silent,   // 4 s, 25 fps, pictures only
  AviMpeg4Mp3,     // 3 s, MPEG-4 Part 2 pictures, MP3 sound
  FlvH264,         // 3 s FLV
  TsH264Aac,       // 3 s MPEG transport stream (its demuxer asks for a key-frame index)
  StillPng,        // one picture
  Mp3Audio,        // 3 s of sound
  Mp3WithCover,    // the same sound with a cover picture attached
  WavAudio,        // 2 s of 16-bit PCM
  RedMp4,          // 1 s of plain red pictures
  Truncated,       // the first half of an MP4 whose index sits at its end
  Garbage,         // 64 KiB of pseudo-random bytes
  MkvTimeJump,     // streamed Matroska (no duration, so indexed): 10 pictures at 10 fps, then 10 more 3e6 s later
};

// The file, made when missing. Fails the test (and answers an empty path) when ffmpeg fails.
std::filesystem::path FixturePath(Fixture fixture);

// Runs a program found on PATH with an argument vector; answers its exit code (-1 when it
// could not run). Output goes nowhere.
int RunProgram(const std::vector<std::string>& argv);

}  // namespace media_test
