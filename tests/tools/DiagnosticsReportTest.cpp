// The environment report over fixed probe answers: its exact text, line by line, in both
// languages, and the device listings' rules (what is left out, how many, how long a name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/FakeProbes.h"
#include "tools/velmartool/DeviceNameTable.h"
#include "tools/velmartool/DiagnosticsReport.h"

namespace {

// The report tests set answers in a FakeProbes, pass it to BuildDiagnosticsReport and compare the
// returned string, whole or by fragments; the name table and the camera lookup are called directly
// with literal lists. Expected text is joined from the blocks below, which repeat what the
// FakeProbes defaults produce. They are initialised from top to bottom, so S has to stay above the
// strings that append it.
const std::string S = "===============================================\r\n";

// The report of the probes as a test writes it out: each piece as the lines it adds.
std::string Expected(const std::vector<std::string>& parts) {
  std::string text;
  // Nothing goes between the parts, so each brings its own \r\n and a caller lists S wherever a
  // rule is due.
  for (const std::string& part : parts) text += part;
  return text;
}

// Holds the default osName of FakeProbes; a case that changes the name has to spell these lines
// out itself.
const std::string kHead =
    "操作系统\t\tDebian GNU/Linux 12 (bookworm)\r\n" + S +
    "DirectX版本\t不适用\r\n" + S +
    "VC运行库安装情况：\r\nVC2010运行库\t\t不适用\r\nVC2012运行库\t\t不适用\r\nVC2015运行库\t\t不适用\r\n" + S;
// PPT has two tabs here but only one before 未安装, while Word and Excel keep two in both states.
const std::string kOfficeAll = "office安装情况：\r\nWord\t\t已安装\r\nExcel\t\t已安装\r\nPPT\t\t已安装\r\n" + S;
const std::string kNothingAttached =
    "主摄\t\t 未检测到\r\n副摄\t\t 未检测到\r\n一键微课\t\t未运行\r\nVelmar微课\t\t未运行\r\n" + S;

TEST(DiagnosticsReport, GivesTheExactTextForEachSituation) {
  struct Case {
    const char* name;
    // A plain function pointer: the lambdas in the table cannot capture anything.
    void (*set)(FakeProbes&);
    std::string want;
  };
  const Case kCases[] = {
      {"one microphone without a number, speakers numbered, enhanced mode",
       [](FakeProbes& p) {
         // A single device gets the bare label and two tabs; from two on, the label carries a
         // number and one tab.
         p.microphones = {"Built-in Audio Analog Stereo"};
         p.speakers = {"HDMI Audio", "Built-in Audio Analog Stereo"};
       },
       Expected({kHead, kOfficeAll, kNothingAttached, "录制模式\t\t增强模式\r\n", S,
                 "麦克风\t\tBuilt-in Audio Analog Stereo\r\n", S,
                 "扬声器1\tHDMI Audio\r\n扬声器2\tBuilt-in Audio Analog Stereo\r\n",
                 "Audio:\t音频播放器打开成功！\r\n", S})},
      {"two microphones numbered; virtual, Default and DirectSound devices neither listed nor counted",
       [](FakeProbes& p) {
         // Numbers count the names that are kept: without "virtual cable", "Webcam Mic" is 2, not
         // 3. Of the speakers one remains, so its label has no number.
         p.microphones = {"USB Mic", "virtual cable", "Webcam Mic"};
         p.speakers = {"Default Sink", "DirectSound Out", "Speakers"};
       },
       Expected({kHead, kOfficeAll, kNothingAttached, "录制模式\t\t增强模式\r\n", S,
                 "麦克风1\tUSB Mic\r\n麦克风2\tWebcam Mic\r\n", S, "扬声器\t\tSpeakers\r\n",
                 "Audio:\t音频播放器打开成功！\r\n", S})},
      {"no devices, no sound server, unknown system, two processors",
       [](FakeProbes& p) {
         p.osName = "";
         // Two processors are enough for 普通模式, although the enhanced recorder is still present by
         // default.
         p.processors = 2;
         // A list whose only name is left out reads the same as an empty one.
         p.speakers = {"Default"};
         // The number is printed as it is; the failure kind picks the words after ErrStr.
         p.audio = {false, 6, platform::av::SoundOpenFailure::NoServer};
       },
       Expected({"操作系统\t\t未知操作系统\r\n", S, "DirectX版本\t不适用\r\n", S,
                 "VC运行库安装情况：\r\nVC2010运行库\t\t不适用\r\nVC2012运行库\t\t不适用\r\nVC2015运行库\t\t不适用\r\n", S,
                 kOfficeAll, kNothingAttached, "录制模式\t\t普通模式\r\n", S, "麦克风\t\t未检测到\r\n", S,
                 "扬声器\t\t未检测到\r\n", "Audio:\t音频播放器打开失败, ErrorId: 6,  ErrStr:没有驱动\r\n", S})},
      {"nothing installed; cameras, programs running; format refused; no enhanced recorder",
       [](FakeProbes& p) {
         p.word = p.excel = p.powerPoint = false;
         p.mainCamera = p.secondCamera = p.dogRunning = p.mainRunning = true;
         // The other way to 普通模式: eight processors, but no recorder.
         p.enhancedRecorder = false;
         p.audio = {false, 19, platform::av::SoundOpenFailure::FormatRefused};
       },
       Expected({kHead, "office安装情况：\r\nWord\t\t未安装\r\nExcel\t\t未安装\r\nPPT\t未安装\r\n", S,
                 "主摄\t\t 已检测到\r\n副摄\t\t 已检测到\r\n一键微课\t\t已运行\r\nVelmar微课\t\t已运行\r\n", S,
                 "录制模式\t\t普通模式\r\n", S, "麦克风\t\t未检测到\r\n", S, "扬声器\t\t未检测到\r\n",
                 "Audio:\t音频播放器打开失败, ErrorId: 19,  ErrStr:企图打开一个不被支持的格式\r\n", S})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fresh probes for each case, so a setter names only what differs from the defaults.
    FakeProbes probes;
    c.set(probes);
    EXPECT_EQ(BuildDiagnosticsReport(probes, ToolLanguage::Chinese), c.want);
  }
}

TEST(DiagnosticsReport, OtherSoundErrorsPointAtTheNumber) {
  FakeProbes probes;
  probes.audio = {false, 8, platform::av::SoundOpenFailure::Other};
  const std::string report = BuildDiagnosticsReport(probes, ToolLanguage::Chinese);
  // The trailing S pins the end of the line: extra words after the error text would fail the
  // search.
  EXPECT_NE(report.find("Audio:\t音频播放器打开失败, ErrorId: 8,  ErrStr:未知错误，请参考ErrorId\r\n" + S), std::string::npos)
      << report;
}

// Support people compare reports by their layout: the English one has the same tabs, blanks
// and line ends in the same places.
TEST(DiagnosticsReport, EnglishHasTheSameLayout) {
  FakeProbes probes;
  // Two names bring in the numbered label, and the missing PowerPoint its one-tab line, so both
  // spacings are compared.
  probes.microphones = {"A", "B"};
  probes.word = false;
  probes.powerPoint = false;
  const std::string chinese = BuildDiagnosticsReport(probes, ToolLanguage::Chinese);
  const std::string english = BuildDiagnosticsReport(probes, ToolLanguage::English);
  // Keeps only tabs, line ends and the signs of the rules, in order: "Mic1\tA\r\n" becomes
  // "\t\r\n". Going byte by byte is fine for Chinese, as no byte of a multibyte UTF-8 character
  // equals one of these.
  auto shape = [](const std::string& text) {
    std::string kept;
    for (char c : text) {
      if (c == '\t' || c == '\r' || c == '\n' || c == '=') kept += c;
    }
    return kept;
  };
  EXPECT_EQ(shape(english), shape(chinese));
  EXPECT_NE(english.find("Mic1\tA\r\nMic2\tB\r\n"), std::string::npos) << english;
  EXPECT_NE(english.find("PPT\tnot installed\r\n"), std::string::npos) << english;
}

TEST(DeviceNameTable, KeepsTenNamesCutOnAWholeCharacter) {
  std::vector<std::string> names;
  // Two more than the table takes: "Mic 10" and "Mic 11" are dropped and the count returned is 10.
  for (int i = 0; i < 12; ++i) names.push_back("Mic " + std::to_string(i));
  DeviceNameTable table{};
  EXPECT_EQ(FillDeviceNames(names, DeviceListing::Microphones, table), 10);
  EXPECT_STREQ(table[9].data(), "Mic 9");

  // 254 ASCII bytes and then a three-byte character: it does not fit whole, so it goes.
  const std::string longName = std::string(254, 'x') + "麦" + "tail";
  ASSERT_EQ(FillDeviceNames({longName}, DeviceListing::Speakers, table), 1);
  // A cut at 255 bytes would keep one byte of the character's three; the name ends at 254 instead,
  // and "tail" does not move up into the gap.
  EXPECT_EQ(std::string(table[0].data()), std::string(254, 'x'));
  // Exactly 255 bytes fit.
  ASSERT_EQ(FillDeviceNames({std::string(252, 'y') + "麦"}, DeviceListing::Speakers, table), 1);
  // 252 + 3 = 255. Row 0 held the x's of the call before, so this also shows that a refill
  // replaces them.
  EXPECT_EQ(std::string(table[0].data()), std::string(252, 'y') + "麦");
  // The skip words compare with case.
  EXPECT_EQ(FillDeviceNames({"Virtual Mic", "default out"}, DeviceListing::Microphones, table), 2);
  // "virtual cable" and "Default Sink" are left out in the report test above; with the first
  // letter's case changed, such names stay and count.
  EXPECT_EQ(FillDeviceNames({"default out", "Virtual"}, DeviceListing::Speakers, table), 2);
}

TEST(FindCamera, TellsTheCamerasApartByVendorAndProduct) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    // What FindCamera should return when asked for the main camera and for the second one.
    int main, second;
  };
  // The vendor and the product both have to match, in either case of letters, and the match may
  // stand anywhere in the list.
  const Case kCases[] = {
      {"main camera", {"USB\\VID_0AC8&PID_C498\\1-1"}, 1, 0},
      {"second camera C497", {"USB\\VID_0AC8&PID_C497\\SN1"}, 0, 1},
      {"second camera C499, lower case", {"usb\\vid_0ac8&pid_c499\\1-2"}, 0, 1},
      {"the vendor alone", {"USB\\VID_0AC8&PID_0301\\1-3"}, 0, 0},
      {"the product of another vendor", {"USB\\VID_046D&PID_C498\\1-4"}, 0, 0},
      {"both", {"USB\\VID_1D6B&PID_0002\\1", "USB\\VID_0AC8&PID_C499\\2", "USB\\VID_0AC8&PID_C498\\3"}, 1, 1},
      {"none", {}, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each list is asked both ways, so a main camera that also passed for the second one would
    // fail: 1 looks for C498, 0 for C497 or C499.
    EXPECT_EQ(FindCamera(c.ids, 1), c.main);
    EXPECT_EQ(FindCamera(c.ids, 0), c.second);
  }
}

}  // namespace
