// The recorder's launch line from both ends. The main program builds it from the recording
// settings (a stored capture rectangle, bitrate, frame rate, microphone and file names) for the
// enhanced mode's recorder and for the ffmpeg program; the enhanced recorder parses it, and the
// texts the main program sends it later; the normal mode reads the ffmpeg program's progress
// lines. The input is cut at NUL bytes into fields: each field is parsed as a line, the fields
// together as a launch line, and the first 32 bytes give the numbers of the settings.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "record/RecorFFMPEGApp.h"
#include "record/RecorOBSApp.h"
#include "record/RecordApp.h"
#include "tools/obs32/ObsLaunch.h"

namespace {

std::vector<std::string> Fields(std::string_view bytes) {
  std::vector<std::string> fields;
  for (;;) {
    const std::size_t end = bytes.find('\0');
    fields.emplace_back(bytes.substr(0, end));
    if (end == std::string_view::npos) return fields;
    bytes.remove_prefix(end + 1);
  }
}

std::int32_t NumberAt(std::string_view bytes, std::size_t index) {
  std::int32_t value = 0;
  if (bytes.size() >= (index + 1) * 4) std::memcpy(&value, bytes.data() + index * 4, 4);
  return value;
}

void ParseLines(const std::vector<std::string>& fields) {
  if (auto launch = ParseObsLaunch(fields)) {
    if (launch->left < 0 || launch->top < 0 || launch->rightMargin < 0 || launch->bottomMargin < 0 ||
        launch->bitrateKbps <= 0 || launch->frameRate < 1 || launch->frameRate > 60)
      __builtin_trap();
    const int quality = QualityForBitrate(launch->bitrateKbps);
    if (quality < 0 || quality > 100) __builtin_trap();
    (void)CheckSegmentFile(launch->segmentFile);  // any answer will do: it must only not fail inside
  }
  for (const std::string& field : fields) {
    const ObsCommand command = ParseObsCommand(field);
    if (command.kind == ObsCommand::Region) {
      for (int margin : command.margins) {
        if (margin < 0) __builtin_trap();
      }
    }
    ParseFfmpegProgress(field);
    FormatSizeKb(RunningSegmentKb());
  }
}

// The settings the program holds: the numbers as stored, the names as the fields give them.
void BuildLines(std::string_view bytes, const std::vector<std::string>& fields) {
  RecordParams params;
  params.rect = RECT{NumberAt(bytes, 0), NumberAt(bytes, 1), NumberAt(bytes, 2), NumberAt(bytes, 3)};
  params.bitrate = NumberAt(bytes, 4);
  params.frameRate = NumberAt(bytes, 5);
  const std::int32_t flags = NumberAt(bytes, 6);
  params.drawMouse = flags & 1;
  params.recordSystemSound = (flags >> 1) & 1;
  params.recordMicrophone = (flags >> 2) & 1;
  const bool go = (flags >> 3) & 1;
  const SIZE screen{1 + (NumberAt(bytes, 7) & 0x3FFF), 1 + ((NumberAt(bytes, 7) >> 14) & 0x3FFF)};
  params.recorderPath = fields.size() > 1 ? fields[1] : "obs32";
  params.segmentFile = fields.size() > 2 ? fields[2] : "/tmp/a.flv";
  params.toolFolder = fields.size() > 3 ? fields[3] : "/opt/velmar/";
  params.microphoneName = fields.size() > 4 ? fields[4] : "";

  RecordParams obsParams = params;
  const std::vector<std::string> obs = BuildObsArgs(obsParams, screen, go ? TRUE : FALSE);
  BuildObsCompareArgs(obsParams);
  RECT clamped{};
  BuildObsRegionText(params.rect, screen, clamped);
  std::string sizeText;
  EstimateObsSizeKb(params.bitrate, NumberAt(bytes, 5) * 1000LL, sizeText);
  // A launch line the program builds from settings in their ranges is one the recorder takes,
  // with the same file and microphone.
  const std::vector<std::string> line(obs.begin() + 1, obs.end());
  auto launch = ParseObsLaunch(line);
  if (params.bitrate > 0 && params.frameRate >= 1 && params.frameRate <= 60) {
    if (!launch || launch->segmentFile != params.segmentFile || launch->microphoneName != params.microphoneName ||
        launch->go != go)
      __builtin_trap();
  }

  RecordParams ffmpegParams = params;
  CaptureSources sources;
  sources.systemSoundMonitor = fields.size() > 5 ? fields[5] : "";
  sources.microphoneSource = fields.size() > 6 ? fields[6] : "";
  const std::vector<std::string> argv =
      BuildFfmpegCaptureArgs(ffmpegParams, screen, ":0", sources, flags & 16, (flags >> 5) & 1 ? 1.7e9 : 0);
  // The file is named as a file, whatever its name looks like.
  if (argv.empty() || argv.back() != "file:" + params.segmentFile) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> fields = Fields(bytes);
  ParseLines(fields);
  BuildLines(bytes, fields);
  ResetRunningSegmentKb();
  return 0;
}
