// The pointer as the program places it, against the test's private X server: another client
// finds it there, also when it is put on the same spot twice.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "platform/ui/input/Cursor.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/AvSession.h"

namespace {

using testing_support::AvSession;
namespace ui = platform::ui::testing;

TEST(CursorPosOnX, ThePointerGoesWhereItIsPut) {
  ASSERT_TRUE(AvSession::Get().Ok());
  ui::EnsureUiRuntime();
  std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> other(xcb_connect(nullptr, nullptr), &xcb_disconnect);
  ASSERT_EQ(xcb_connection_has_error(other.get()), 0);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data->root;
  auto pointer = [&]() -> POINT {
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(other.get(), xcb_query_pointer(other.get(), root), nullptr), &std::free);
    return reply ? POINT{reply->root_x, reply->root_y} : POINT{-1, -1};
  };
  struct Case {
    const char* name;
    int x, y;
  };
  const Case cases[] = {
      {"top left", 10, 20}, {"far", 900, 600}, {"the same spot again", 900, 600}, {"back", 11, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetCursorPos(c.x, c.y));
    EXPECT_TRUE(ui::WaitFor([&] {
      const POINT at = pointer();
      return at.x == c.x && at.y == c.y;
    }, 1000));
    POINT asked{};
    ASSERT_TRUE(GetCursorPos(&asked));
    EXPECT_EQ(asked.x, c.x);
    EXPECT_EQ(asked.y, c.y);
  }
}

}  // namespace
