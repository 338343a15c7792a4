#include "tools/obs32/ObsLaunch.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "platform/base/AsciiCase.h"

namespace {

Unexpected Refused(std::string text) { return MakeError(2, std::move(text)); }

// A whole decimal number, nothing before or after it.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

// "a,b,c" into exactly `count` numbers.
std::optional<std::vector<int>> NumberList(std::string_view text, std::size_t count) {
  std::vector<int> numbers;
  while (true) {
    const std::size_t comma = text.find(',');
    const auto number = WholeNumber(text.substr(0, comma));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

bool IsFlag(int value) { return value == 0 || value == 1; }

}  // namespace

Result<ObsLaunch> ParseObsLaunch(const std::vector<std::string>& args) {
  if (args.size() != 8) return Refused("8 arguments expected, " + std::to_string(args.size()) + " given");
  ObsLaunch launch;
  const auto margins = NumberList(args[0], 4);
  if (!margins || std::any_of(margins->begin(), margins->end(), [](int m) { return m < 0; }))
    return Refused("margins \"" + args[0] + "\" are not four numbers of 0 or more");
  launch.left = (*margins)[0];
  launch.top = (*margins)[1];
  launch.rightMargin = (*margins)[2];
  launch.bottomMargin = (*margins)[3];
  launch.segmentFile = args[1];
  launch.toolFolder = args[2];
  const auto bitrate = WholeNumber(args[3]);
  if (!bitrate || *bitrate <= 0) return Refused("bitrate \"" + args[3] + "\" is not a positive number");
  launch.bitrateKbps = *bitrate;
  const auto flags = NumberList(args[4], 3);
  if (!flags || !std::all_of(flags->begin(), flags->end(), IsFlag))
    return Refused("flags \"" + args[4] + "\" are not three of 0 or 1");
  launch.drawMouse = (*flags)[0] == 1;
  launch.systemSound = (*flags)[1] == 1;
  launch.microphone = (*flags)[2] == 1;
  launch.microphoneName = args[5];
  const auto go = WholeNumber(args[6]);
  if (!go || !IsFlag(*go)) return Refused("go \"" + args[6] + "\" is not 0 or 1");
  launch.go = *go == 1;
  const auto rate = WholeNumber(args[7]);
  if (!rate || *rate < 1 || *rate > 60) return Refused("frame rate \"" + args[7] + "\" is not 1..60");
  launch.frameRate = *rate;
  return launch;
}

ObsCommand ParseObsCommand(std::string_view text) {
  ObsCommand command;
  // A C string's end: what follows a NUL is no part of the text.
  text = text.substr(0, text.find('\0'));
  if (text.size() < 2 || text[0] != '-') return command;
  const std::string_view rest = text.substr(2);
  switch (text[1]) {
    case 's':
      command.kind = ObsCommand::Start;
      command.file = std::string(rest);
      break;
    case 'p': command.kind = ObsCommand::Finish; break;
    case 'e': command.kind = ObsCommand::Exit; break;
    case 'r':
      if (const auto margins = NumberList(rest, 4);
          margins && std::all_of(margins->begin(), margins->end(), [](int m) { return m >= 0; })) {
        command.kind = ObsCommand::Region;
        std::copy(margins->begin(), margins->end(), command.margins);
      }
      break;
    default: break;
  }
  return command;
}

int QualityForBitrate(int kbps) { return std::clamp((kbps - 600) * 100 / 5400, 0, 100); }

Result<void> CheckSegmentFile(const std::string& file) {
  const std::filesystem::path path(file);
  if (file.empty() || !path.is_absolute()) return Refused("not an absolute path");
  if (!EqualsIgnoringAsciiCase(path.extension().string(), ".flv")) return Refused("not an .flv file");
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return Refused("exists already");
  return {};
}
