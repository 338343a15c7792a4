#include "tests/library/EditJobSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/TestHome.h"

namespace fs = std::filesystem;

namespace editjobtest {

namespace {

bool Run(const std::string& command) {
  const fs::path log = testing_support::MakeTempDir("run") / "stderr.txt";
  const bool ok = std::system((command + " 2>'" + log.string() + "'").c_str()) == 0;
  if (!ok) ADD_FAILURE() << "failed: " << command << "\n" << testing_support::ReadFileBytes(log);
  return ok;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

}  // namespace

bool MakeClip(const fs::path& path, const std::string& color, double seconds, int width, int height) {
  std::ostringstream command;
  command << "ffmpeg -nostdin -y -f lavfi -i color=c=" << color << ":s=" << Size(width, height)
          << ":r=25:d=" << seconds << " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=" << seconds
          << " -pix_fmt yuv420p -c:v libx264 -preset ultrafast -g 25 -c:a aac -shortest " << Quoted(path);
  return Run(command.str());
}

bool MakePicture(const fs::path& path, const std::string& color, int width, int height) {
  return Run("ffmpeg -nostdin -y -f lavfi -i color=c=" + color + ":s=" + Size(width, height) + " -frames:v 1 " +
             Quoted(path));
}

Probe ProbeFile(const fs::path& path) {
  const fs::path text = testing_support::MakeTempDir("probe") / "probe.txt";
  Probe probe;
  if (!Run("ffprobe -v error -select_streams v:0 -show_entries format=format_name,duration:stream=width,height,"
           "r_frame_rate -of default=nw=1 " +
           Quoted(path) + " > " + Quoted(text))) {
    return probe;
  }
  const std::string found = testing_support::ReadFileBytes(text);
  if (found.empty()) ADD_FAILURE() << "ffprobe said nothing about " << path;
  std::istringstream lines(found);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const std::string value = line.substr(eq + 1);
    if (key == "format_name") probe.format = value;
    if (key == "duration") probe.seconds = std::atof(value.c_str());
    if (key == "width") probe.width = std::atoi(value.c_str());
    if (key == "height") probe.height = std::atoi(value.c_str());
    if (key == "r_frame_rate") {
      const std::size_t slash = value.find('/');
      const double d = slash == std::string::npos ? 1 : std::atof(value.c_str() + slash + 1);
      probe.fps = d > 0 ? std::atof(value.c_str()) / d : 0;
    }
  }
  return probe;
}

namespace {

// The whole frame at `seconds` as 24-bit pixels, row by row; empty when it cannot be read.
std::string FramePixels(const fs::path& path, double seconds, int* width, int* height) {
  const fs::path ppm = testing_support::MakeTempDir("frame") / "frame.ppm";
  std::ostringstream command;
  command << "ffmpeg -nostdin -v error -y -ss " << seconds << " -i " << Quoted(path) << " -frames:v 1 "
          << Quoted(ppm);
  if (!Run(command.str())) return {};
  const std::string bytes = testing_support::ReadFileBytes(ppm);
  std::istringstream header(bytes);
  std::string magic;
  int maxValue = 0;
  header >> magic >> *width >> *height >> maxValue;
  if (magic != "P6" || *width <= 0 || *height <= 0) return {};
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  return bytes.size() >= start ? bytes.substr(start) : std::string();
}

Rgb PixelOf(const std::string& pixels, int width, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  if (at + 2 >= pixels.size()) return {};
  return Rgb{static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
             static_cast<unsigned char>(pixels[at + 2])};
}

}  // namespace

Rgb PixelAt(const fs::path& path, double seconds, int x, int y) {
  int width = 0, height = 0;
  const std::string pixels = FramePixels(path, seconds, &width, &height);
  if (x >= width || y >= height) return {};
  return PixelOf(pixels, width, x, y);
}

bool Near(const Rgb& got, const Rgb& want, int tolerance) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

bool AnyPixelNear(const fs::path& path, double seconds, const RECT& box, const Rgb& want, int tolerance) {
  int width = 0, height = 0;
  const std::string pixels = FramePixels(path, seconds, &width, &height);
  for (int y = box.top; y < std::min<int>(box.bottom, height); ++y) {
    for (int x = box.left; x < std::min<int>(box.right, width); ++x) {
      if (Near(PixelOf(pixels, width, x, y), want, tolerance)) return true;
    }
  }
  return false;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

EditJobOutcome StandInRunner::Write(const EditJobOutput& out) {
  outputs.push_back(out);
  if (!copyFrom.empty()) {
    fs::copy_file(copyFrom, out.path, fs::copy_options::overwrite_existing);
  } else {
    testing_support::WriteFileBytes(out.path, bytes);
  }
  if (during) during(out);
  return outcome;
}

EditJobOutcome StandInRunner::RunTimeline(CWnd*, bool, const std::vector<EditJobPiece>& pieces,
                                          const EditJobOutput& out) {
  timelines.push_back(pieces);
  return Write(out);
}

EditJobOutcome StandInRunner::RunFiles(CWnd*, const std::vector<std::string>&, const EditJobOutput& out,
                                       const EditJobWatermark*) {
  return Write(out);
}

}  // namespace editjobtest
