// The cameras as the engine lists them: a camera on USB is named by its device path, which
// carries the USB ids the main program looks for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/Tramino.h"

TEST(TraminoCameras, AFakeWithIdsHasItsDevicePathAPlainFakeItsSource) {
  setenv("VELMAR_FAKE_CAMERAS", "VM-K5@0AC8:C498,0AC8:C497=testsrc2;Portrait=smptebars", 1);
  char names[10][256] = {};
  char paths[10][1024] = {};
  const int32_t count = Tramino_GetCameras(names, paths);
  unsetenv("VELMAR_FAKE_CAMERAS");
  ASSERT_GE(count, 2);
  EXPECT_STREQ(names[count - 2], "VM-K5");
  EXPECT_STREQ(paths[count - 2], "\\\\?\\usb#vid_0ac8&pid_c498&mi_00#fake-0#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
  EXPECT_STREQ(names[count - 1], "Portrait");
  EXPECT_STREQ(paths[count - 1], "lavfi:smptebars");
}
