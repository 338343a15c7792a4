/*
 * Turns a fixture kind into a file on disk: a recipe names the file and its ffmpeg arguments, a
 * child process runs them, and the resulting path is remembered under a lock, so later calls in
 * the same process return it without running ffmpeg again. The inputs are generated by ffmpeg
 * itself, so no sample media is read. Two kinds leave this path: Garbage is written straight from
 * a seeded generator, and Truncated is cut from a whole file that is made first.
 */
#include "tests/media/MediaFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <random>

#include "platform/sys/ChildProcess.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;

namespace media_test {
namespace {

struct Recipe {
  const char* file;
  std::vector<std::string> args;  // between "ffmpeg -y -v error" and the output file
};

// Neither input ends by itself, so a recipe built on them must bound its output with -t or
// -frames:v, or ffmpeg would run on.
const std::vector<std::string> kVideo = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25"};
const std::vector<std::string> kSound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Recipe RecipeFor(Fixture fixture) {
  const std::vector<std::string> x264 = {"-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"};
  switch (fixture) {
    case Fixture::Mp4H264Aac:
      // The fast-start flag moves the index to the front of this file; the whole.mp4 recipe leaves
      // it out, so that cutting the file in half loses the index.
      return {"h264-aac.mp4", Join({kVideo, kSound, {"-t", "4"}, x264, {"-c:a", "aac", "-ac", "2", "-movflags", "+faststart"}})};
    case Fixture::Mp4H264Silent:
      return {"h264-silent.mp4", Join({kVideo, {"-t", "4"}, x264})};
    case Fixture::AviMpeg4Mp3:
      return {"mpeg4-mp3.avi", Join({kVideo, kSound, {"-t", "3", "-c:v", "mpeg4", "-g", "25", "-c:a", "libmp3lame"}})};
    case Fixture::FlvH264:
      return {"h264.flv", Join({kVideo, kSound, {"-t", "3"}, x264, {"-c:a", "aac"}})};
    case Fixture::TsH264Aac:
      return {"h264-aac.ts", Join({kVideo, kSound, {"-t", "3"}, x264, {"-c:a", "aac"}})};
    case Fixture::StillPng:
      return {"still.png", Join({kVideo, {"-frames:v", "1"}})};
    case Fixture::Mp3Audio:
      return {"sound.mp3", Join({kSound, {"-t", "3", "-c:a", "libmp3lame"}})};
    case Fixture::Mp3WithCover:
      return {"cover.mp3", Join({kSound, {"-f", "lavfi", "-i", "color=c=blue:size=64x64"}, {"-t", "3", "-frames:v", "1", "-map", "0:a", "-map", "1:v", "-c:a", "libmp3lame", "-c:v", "mjpeg", "-disposition:v", "attached_pic", "-id3v2_version", "3"}})};
    case Fixture::WavAudio:
      return {"sound.wav", Join({kSound, {"-t", "2", "-c:a", "pcm_s16le"}})};
    case Fixture::RedMp4:
      return {"red.mp4", Join({{"-f", "lavfi", "-i", "color=c=red:size=320x240:rate=25"}, {"-t", "1"}, x264})};
    case Fixture::Truncated:
      return {"whole.mp4", Join({kVideo, kSound, {"-t", "3"}, x264, {"-c:a", "aac"}})};
    case Fixture::Garbage:
      return {"garbage.mp4", {}};
    case Fixture::MkvTimeJump:
      // Pictures 0 to 9 keep their times; from picture 10 on, 3000000 seconds, divided by the time
      // base to give ticks, are added.
      return {"time-jump.mkv", {"-f", "lavfi", "-i", "testsrc=duration=2:size=64x48:rate=10", "-vf",
                                "setpts='if(gte(N,10),PTS+3000000/TB,PTS)'", "-c:v", "mpeg4", "-g", "5", "-live", "1",
                                "-f", "matroska"}};
  }
  return {"", {}};
}

fs::path Folder() {
  static const fs::path folder = testing_support::MakeTempDir("media-fixtures");
  return folder;
}

bool MakeWithFfmpeg(const Recipe& recipe, const fs::path& out) {
  std::vector<std::string> argv = {"ffmpeg", "-y", "-v", "error", "-nostdin"};
  argv.insert(argv.end(), recipe.args.begin(), recipe.args.end());
  argv.push_back(out.string());
  return RunProgram(argv) == 0 && fs::exists(out);
}

}  // namespace

int RunProgram(const std::vector<std::string>& argv) {
  using platform::sys::ChildProcess;
  platform::sys::StartOptions options;
  options.output = platform::sys::ChildOutput::Discard;
  auto child = ChildProcess::Start(argv, options);
  if (!child || child->Wait(INFINITE) != WAIT_OBJECT_0) return -1;
  return child->ExitCode().value_or(-1);
}

fs::path FixturePath(Fixture fixture) {
  static std::mutex lock;
  static std::map<Fixture, fs::path> made;
  // Held while ffmpeg runs, so two threads asking for the same kind cannot write one file at the
  // same time.
  std::lock_guard guard(lock);
  if (const auto it = made.find(fixture); it != made.end()) return it->second;

  const Recipe recipe = RecipeFor(fixture);
  fs::path path = Folder() / recipe.file;
  if (fixture == Fixture::Garbage) {
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    std::string bytes(64 * 1024, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    testing_support::WriteFileBytes(path, bytes);
  } else if (!MakeWithFfmpeg(recipe, path)) {
    // Nothing is stored in made on failure, so the next call tries again.
    ADD_FAILURE() << "ffmpeg could not make " << recipe.file;
    return {};
  }
  if (fixture == Fixture::Truncated) {
    // The cut file gets its own name and only its path is stored; whole.mp4 stays beside it.
    const std::string whole = testing_support::ReadFileBytes(path);
    path = Folder() / "truncated.mp4";
    testing_support::WriteFileBytes(path, whole.substr(0, whole.size() / 2));
  }
  made[fixture] = path;
  return path;
}

}  // namespace media_test
