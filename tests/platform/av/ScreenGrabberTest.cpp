/*
 * Compares what a ScreenGrabber reads with a screen whose contents the test controls. Before each
 * fixture test the session shows a picture computed by Pattern and a new grabber is opened, so the
 * expected colour of a pixel follows from its position alone. The other tests move the pointer or
 * press buttons through the session and read the result back from the grabber. Button changes
 * arrive with a delay and are polled for, and the pointer and buttons belong to the shared
 * session, so the button test ends with both released.
 */
#include "platform/av/ScreenGrabber.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "tests/support/AvSession.h"

namespace {

using platform::av::ScreenGrabber;
using testing_support::AvSession;

constexpr int kWidth = AvSession::kScreenWidth;
constexpr int kHeight = AvSession::kScreenHeight;

// Colour as a function of position, 0x00RRGGBB with each channel cut to 8 bits. At 100,50 red is
// 700 & 0xFF = 0xBC, green is 250 = 0xFA and blue is 150 = 0x96, giving 0x00BCFA96. A copy shifted
// by one pixel or with swapped channels therefore shows up as wrong colours.
std::uint32_t Pattern(int x, int y) {
  return static_cast<std::uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y) & 0xFF));
}

class ScreenGrabberTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AvSession::Get().Ok());
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) picture[static_cast<std::size_t>(y) * kWidth + x] = Pattern(x, y);
    }
    AvSession::Get().ShowPicture(picture);
    auto grabber = ScreenGrabber::Open();
    // A fatal failure in SetUp keeps the test body from running, so the tests use m_grabber
    // without checking it.
    ASSERT_TRUE(grabber) << grabber.error().text;
    m_grabber = std::move(*grabber);
  }

  // Waits up to a second for the server to report the buttons.
  ScreenGrabber::Buttons ButtonsBecome(bool left, bool right) {
    ScreenGrabber::Buttons buttons;
    // If the wanted state never comes, the last state read is returned, and the caller's
    // expectations then show which button differs.
    for (int i = 0; i < 100; ++i) {
      buttons = m_grabber->PointerButtons();
      if (buttons.left == left && buttons.right == right) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return buttons;
  }

  std::unique_ptr<ScreenGrabber> m_grabber;
};

TEST_F(ScreenGrabberTest, DescribesTheScreen) {
  EXPECT_EQ(m_grabber->Width(), kWidth);
  EXPECT_EQ(m_grabber->Height(), kHeight);
  EXPECT_EQ(m_grabber->BitsPerPixel(), 32);
  EXPECT_TRUE(m_grabber->UsesSharedMemory()) << "the server runs on this machine";
}

TEST_F(ScreenGrabberTest, CopiesRectanglesWithBlackOutsideTheScreen) {
  struct Case {
    const char* name;
    int x, y, w, h;
    bool bottomUp;
  };
  // The corner cases mix both kinds of pixel in one copy: at -10,-20 the first 20 rows and first
  // 10 columns must be black, and at kWidth - 30 the last 34 of 64 columns.
  const Case kCases[] = {
      {"whole screen", 0, 0, kWidth, kHeight, false},
      {"inner rectangle", 100, 50, 320, 240, false},
      {"stored bottom row first", 100, 50, 320, 240, true},
      {"over the top left corner", -10, -20, 100, 100, false},
      {"over the bottom right corner", kWidth - 30, kHeight - 40, 64, 64, true},
      {"wholly outside", kWidth + 5, 0, 16, 16, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The filler is neither black nor zero, so pixels outside the screen pass only if Grab writes
    // them.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(c.w) * c.h * 4, 0xAB);
    // With rows stored bottom first, `top` points at the last row in memory and the stride is
    // negative. For 320x240 the stride is -1280 and the top row starts at byte 239 * 1280 =
    // 305920, so row 239 lands at byte 0.
    const std::ptrdiff_t stride = c.bottomUp ? -c.w * 4 : c.w * 4;
    std::uint8_t* top = c.bottomUp ? picture.data() + static_cast<std::size_t>(c.h - 1) * c.w * 4 : picture.data();
    ASSERT_TRUE(m_grabber->Grab(c.x, c.y, c.w, c.h, top, stride));
    int wrong = 0;
    for (int row = 0; row < c.h; ++row) {
      for (int col = 0; col < c.w; ++col) {
        const int sx = c.x + col, sy = c.y + row;
        const bool onScreen = sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight;
        const std::uint32_t want = onScreen ? Pattern(sx, sy) : 0;
        std::uint32_t got;
        std::memcpy(&got, top + row * stride + col * 4, 4);
        // The top byte is masked off because it carries no colour. At most four wrong pixels are
        // printed, while the count goes on for the check after the loops.
        if ((got & 0xFFFFFF) != want && ++wrong < 5) {
          ADD_FAILURE() << "pixel " << sx << "," << sy << ": " << std::hex << got << " instead of " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(ScreenGrabberTest, CursorImageFollowsThePointer) {
  AvSession::Get().MovePointer(300, 200);
  const ScreenGrabber::Cursor& cursor = m_grabber->ReadCursor();
  ASSERT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.x, 300);
  EXPECT_EQ(cursor.y, 200);
  ASSERT_GT(cursor.width, 0);
  ASSERT_GT(cursor.height, 0);
  EXPECT_EQ(cursor.argb.size(), static_cast<std::size_t>(cursor.width) * cursor.height);
  EXPECT_LT(cursor.hotX, cursor.width);
  EXPECT_LT(cursor.hotY, cursor.height);
  // The top byte is alpha. A wholly transparent image would satisfy the size checks above.
  EXPECT_TRUE(std::any_of(cursor.argb.begin(), cursor.argb.end(), [](std::uint32_t p) { return (p >> 24) != 0; }))
      << "the image has visible pixels";
  AvSession::Get().MovePointer(10, 700);
  EXPECT_EQ(m_grabber->ReadCursor().x, 10);
  EXPECT_EQ(m_grabber->ReadCursor().y, 700);
}

TEST_F(ScreenGrabberTest, ButtonsFollowRawEvents) {
  EXPECT_EQ(m_grabber->ButtonsFrom(), ScreenGrabber::ButtonSource::RawEvents);
  struct Step {
    int button;
    bool down;
    bool left, right;
  };
  // The presses overlap and each step changes one flag, so mixed-up buttons or a release that
  // clears both would be noticed.
  const Step kSteps[] = {{1, true, true, false}, {3, true, true, true}, {1, false, false, true}, {3, false, false, false}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(testing::Message() << "button " << s.button << (s.down ? " down" : " up"));
    AvSession::Get().SetButton(s.button, s.down);
    const ScreenGrabber::Buttons buttons = ButtonsBecome(s.left, s.right);
    EXPECT_EQ(buttons.left, s.left);
    EXPECT_EQ(buttons.right, s.right);
  }
}

TEST(ScreenGrabberOpen, FailsWithoutAnXServer) {
  EXPECT_FALSE(ScreenGrabber::Open(":9999"));
}

}  // namespace
