// The capture devices' formats, registered from their library loaded on first use.
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "media/src/decode/DeviceFormats.h"

TEST(DeviceFormats, ACameraFormatIsFoundOnceTheyAreRegistered) {
  EXPECT_TRUE(tramino::RegisterDeviceFormats());
  EXPECT_TRUE(tramino::RegisterDeviceFormats()) << "a second call changes nothing";
  EXPECT_NE(av_find_input_format("v4l2"), nullptr);
}
