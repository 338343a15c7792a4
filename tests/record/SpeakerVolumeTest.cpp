// The speakers' volume against a private sound server whose default sink is a null sink.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "record/VolumeTipSystem.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
using testing_support::NoSoundServer;

class SpeakerVolume : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AvSession::Get().Ok()); }
  // One value given to pactl applies to every channel, so this undoes both the level and any
  // imbalance a test left on the shared sink.
  void TearDown() override { SetRaw({"65536"}); }

  static void SetRaw(const std::vector<std::string>& channels) {
    std::vector<std::string> args{"set-sink-volume", AvSession::kSink};
    args.insert(args.end(), channels.begin(), channels.end());
    ASSERT_EQ(AvSession::Get().Pactl(args), 0);
  }
  // The raw volume of one channel ("front-left") as the server reports it.
  static int Channel(const std::string& name) {
    std::string out;
    EXPECT_EQ(AvSession::Get().Pactl({"get-sink-volume", AvSession::kSink}, &out), 0);
    std::smatch m;
    // A channel the server does not list gives -1, which equals no volume expected here.
    if (!std::regex_search(out, m, std::regex(name + ":\\s*([0-9]+)"))) return -1;
    return std::stoi(m[1]);
  }
};

TEST_F(SpeakerVolume, ReadsTheLoudestChannelRoundedToWholePercent) {
  struct Case {
    const char* name;
    std::vector<std::string> raw;  // 65536 is the normal volume
    int want;
  };
  // The raw value over 65536, times 100, plus a half, is cut to a whole number: 48103 gives 73.4 +
  // 0.5 = 73.9, so 73, while 65274 gives 99.6 + 0.5 = 100.1, so 100. 98304 would be 150.
  const Case kCases[] = {
      {"0.734 truncates after half a percent", {"48103"}, 73},
      {"0.996 rounds up", {"65274"}, 100},
      {"silent", {"0"}, 0},
      {"amplified is held to 100", {"98304"}, 100},
      {"the louder channel counts", {"13107", "39322"}, 60},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SetRaw(c.raw);
    EXPECT_EQ(GetSpeakerVolume(), c.want);
  }
}

TEST_F(SpeakerVolume, SetKeepsTheBalanceBetweenTheChannels) {
  // The louder channel takes the requested percentage and the other follows in proportion: 50 %
  // makes 60000 into 32768, and 30000, half of it, into 16384.
  SetRaw({"30000", "60000"});
  ASSERT_TRUE(SetSpeakerVolume(50));
  EXPECT_EQ(Channel("front-right"), 32768);
  EXPECT_EQ(Channel("front-left"), 16384);
  EXPECT_EQ(GetSpeakerVolume(), 50);
  // Beyond the range it is held to 0..100.
  ASSERT_TRUE(SetSpeakerVolume(140));
  EXPECT_EQ(Channel("front-right"), 65536);
  EXPECT_EQ(Channel("front-left"), 32768);
}

TEST_F(SpeakerVolume, WithoutSoundServerReadingAndSettingFail) {
  // Held in a named local so that it lasts through both calls below.
  NoSoundServer none;
  EXPECT_EQ(GetSpeakerVolume(), -1);
  EXPECT_FALSE(SetSpeakerVolume(50));
}

}  // namespace
