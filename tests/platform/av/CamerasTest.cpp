// Camera names and the inputs that open them; fakes come from the environment.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/av/Cameras.h"

namespace {

using platform::av::ListCameras;
using platform::av::ResolveCamera;

// Sets the fakes for each test and removes them after, so that later tests in the same process see
// only real devices.
class FakeCameras : public testing::Test {
 protected:
  // The first equals sign parts name from input, so Portrait keeps "duration=2" in its input.
  // "bad" has no equals sign and "=x" no name; both must be dropped.
  void SetUp() override { setenv("VELMAR_FAKE_CAMERAS", "Doc Camera=testsrc2;Portrait=smptebars:duration=2;bad;=x", 1); }
  void TearDown() override { unsetenv("VELMAR_FAKE_CAMERAS"); }
};

TEST_F(FakeCameras, AreListedAfterRealDevicesAndMalformedEntriesSkipped) {
  const auto cameras = ListCameras();
  // Real cameras may come first, so the fakes are taken from the end; the check keeps size() - 2
  // from wrapping around.
  ASSERT_GE(cameras.size(), 2u);
  const auto& doc = cameras[cameras.size() - 2];
  const auto& portrait = cameras.back();
  EXPECT_EQ(doc.name, "Doc Camera");
  EXPECT_EQ(doc.path, "lavfi:testsrc2");
  EXPECT_EQ(portrait.name, "Portrait");
  EXPECT_EQ(portrait.path, "lavfi:smptebars:duration=2");
}

TEST_F(FakeCameras, ResolveToRealTimeTestSourcesOfTheAskedSize) {
  struct Case {
    const char* name;
    const char* size;
    const char* url;
  };
  // The size is joined with "=" to a source without options and with ":" to one that has some; an
  // empty size adds nothing.
  const Case kCases[] = {
      {"Doc Camera", "640x480", "testsrc2=size=640x480,realtime"},
      {"Doc Camera", "", "testsrc2,realtime"},
      {"Portrait", "320x240", "smptebars:duration=2:size=320x240,realtime"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.url);
    const auto input = ResolveCamera(c.name, c.size);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->inputFormat, "lavfi");
    EXPECT_EQ(input->url, c.url);
  }
  EXPECT_FALSE(ResolveCamera("No Such Camera", "640x480"));
}

}  // namespace
