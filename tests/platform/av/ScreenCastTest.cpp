// The screen of a Wayland desktop: the desktop's own pictures through the ScreenCast portal and
// PipeWire, where Xwayland's root is black, and the kept permission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/av/ScreenCastPortal.h"
#include "platform/av/ScreenGrabber.h"
#include "tests/support/AvSession.h"
#include "tests/support/WaylandSession.h"

namespace {

using platform::av::ScreenGrabber;
using testing_support::GrabRgb;
using testing_support::WaylandSession;

// Checks the portal's pictures against the session's known pattern first, then asks the X server
// for the same area. The second half shows that the first could not have passed by reading
// Xwayland's root.
TEST(ScreenCast, TheDesktopComesThroughThePortalWhereTheXServerIsBlack) {
  VELMAR_REQUIRE_WAYLAND_SESSION();
  ASSERT_TRUE(ScreenGrabber::DesktopIsWayland());
  ASSERT_TRUE(platform::av::ScreenCastPortal::Offered());

  auto desktop = ScreenGrabber::Open("", ScreenGrabber::Source::Desktop);
  ASSERT_TRUE(desktop) << desktop.error().text;
  ScreenGrabber& grabber = **desktop;
  EXPECT_TRUE(grabber.FromPortal());
  EXPECT_EQ(grabber.Width(), WaylandSession::kWidth);
  EXPECT_EQ(grabber.Height(), WaylandSession::kHeight);
  EXPECT_EQ(grabber.BitsPerPixel(), 32);
  EXPECT_FALSE(grabber.ReadCursor().visible) << "the desktop draws the cursor into its pictures";

  struct Case {
    const char* name;
    int x, y, width, height;
  };
  // Both regions start away from 0,0, so a grabber that ignored the requested origin would return
  // the wrong part. The first one covers x 700 to 1339 and y 300 to 779.
  const Case kCases[] = {
      {"whole screen", 0, 0, WaylandSession::kWidth, WaylandSession::kHeight},
      {"region across the four quadrants", 700, 300, 640, 480},
      {"region inside the blue quadrant", 1200, 700, 320, 240},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> rgb = GrabRgb(grabber, c.x, c.y, c.width, c.height);
    std::string why;
    EXPECT_TRUE(WaylandSession::ShowsPattern(rgb, c.width, c.height, c.x, c.y, c.width, c.height, &why)) << why;
  }

  // Xwayland's root holds no native window: there the X server shows black (ffmpeg's grabber)
  // or nothing at all (ours, where the rootless server refuses to read its root).
  auto x11 = ScreenGrabber::Open(WaylandSession::Get().Display(), ScreenGrabber::Source::X11);
  ASSERT_TRUE(x11) << x11.error().text;
  EXPECT_FALSE((*x11)->FromPortal());
  // The expected result is that the pattern is missing, so `why` is collected but not printed.
  std::string why;
  EXPECT_FALSE(WaylandSession::ShowsPattern(GrabRgb(**x11, 0, 0, WaylandSession::kWidth, WaylandSession::kHeight),
                                            WaylandSession::kWidth, WaylandSession::kHeight, 0, 0,
                                            WaylandSession::kWidth, WaylandSession::kHeight, &why));
  // One frame scaled to 64x36 in rgb24 is 64 * 36 * 3 = 6912 bytes on ffmpeg's standard output,
  // which RunToEnd collects here.
  std::string raw;
  ASSERT_EQ(testing_support::RunToEnd({"ffmpeg", "-nostdin", "-v", "error", "-f", "x11grab", "-i",
                                       WaylandSession::Get().Display(), "-frames:v", "1", "-vf", "scale=64:36",
                                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                      &raw),
            0);
  EXPECT_TRUE(WaylandSession::IsBlack(std::vector<unsigned char>(raw.begin(), raw.end())));
}

TEST(ScreenCast, TheKeptPermissionIsOfferedAtTheNextRecordingAndNothingIsAsked) {
  VELMAR_REQUIRE_WAYLAND_SESSION();
  // Saving appends and loading returns the newest entry, or an empty string before the first save.
  // The size of this vector therefore counts the tokens the portal has handed over.
  std::vector<std::string> saved;
  platform::av::SetScreenCastTokenStore({[&saved] { return saved.empty() ? std::string() : saved.back(); },
                                         [&saved](const std::string& token) { saved.push_back(token); }});
  // The session is shared with other tests and may have asked before, so just the difference from
  // this number is compared.
  const int askedBefore = WaylandSession::Get().TimesAsked();
  {
    // The inner scope ends the first recording before the second begins. The second Open is then a
    // new request that has to present the saved token.
    auto first = ScreenGrabber::Open("", ScreenGrabber::Source::Desktop);
    ASSERT_TRUE(first) << first.error().text;
    EXPECT_FALSE((*first)->PortalUsedKeptPermission());
  }
  EXPECT_EQ(WaylandSession::Get().TimesAsked(), askedBefore + 1) << "without a kept permission the desktop asks";
  ASSERT_EQ(saved.size(), 1u) << "the portal gave no restore token";
  EXPECT_FALSE(saved[0].empty());
  {
    auto second = ScreenGrabber::Open("", ScreenGrabber::Source::Desktop);
    ASSERT_TRUE(second) << second.error().text;
    EXPECT_TRUE((*second)->PortalUsedKeptPermission());
    // Pictures are checked again because a restored permission must also lead to a working stream,
    // not just to an Open without a question.
    std::vector<unsigned char> rgb = GrabRgb(**second, 0, 0, 320, 240);
    std::string why;
    EXPECT_TRUE(WaylandSession::ShowsPattern(rgb, 320, 240, 0, 0, 320, 240, &why)) << why;
  }
  // Still one more than at the start: the first recording raised the count and the second left it
  // alone.
  EXPECT_EQ(WaylandSession::Get().TimesAsked(), askedBefore + 1) << "the kept permission was asked for again";
  EXPECT_EQ(saved.size(), 2u) << "a token serves once: the portal hands a new one";
  // The stored callbacks refer to the local `saved`, so they are taken out before it goes away. A
  // later recording would otherwise call into a destroyed vector.
  platform::av::SetScreenCastTokenStore({});
}

}  // namespace
