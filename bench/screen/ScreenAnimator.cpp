// bench_screen_animator [fps]: keeps the root window of $DISPLAY moving (coloured blocks that
// travel over a gradient) until it is ended, so that a recording of the screen has real
// motion to encode.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  const int fps = argc > 1 ? std::atoi(argv[1]) : 30;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "bench_screen_animator: no X server\n");
    return 1;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;

  // The gradient, as the root window's background, restores what a block leaves behind.
  const xcb_pixmap_t background = xcb_generate_id(c);
  xcb_create_pixmap(c, screen->root_depth, background, screen->root, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height));
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, background, 0, nullptr);
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[x] = static_cast<std::uint32_t>((x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x + y) & 0xFF));
    }
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, background, gc, static_cast<std::uint16_t>(width), 1, 0,
                  static_cast<std::int16_t>(y), 0, screen->root_depth, static_cast<std::uint32_t>(width * 4),
                  reinterpret_cast<const std::uint8_t*>(row.data()));
  }
  xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &background);
  xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);

  struct Block {
    int x, y, dx, dy;
    std::uint32_t colour;
  };
  std::vector<Block> blocks;
  for (int i = 0; i < 40; ++i) {
    blocks.push_back({(i * 97) % (width - 160), (i * 53) % (height - 120), 3 + i % 7, 2 + i % 5,
                      static_cast<std::uint32_t>((i * 0x3F1F7) & 0xFFFFFF)});
  }
  const xcb_gcontext_t paint = xcb_generate_id(c);
  xcb_create_gc(c, paint, screen->root, 0, nullptr);
  const auto period = std::chrono::microseconds(1000000 / fps);
  auto due = std::chrono::steady_clock::now();
  for (;;) {
    for (Block& b : blocks) {
      xcb_clear_area(c, 0, screen->root, static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y), 160, 120);
      b.x += b.dx;
      b.y += b.dy;
      if (b.x < 0 || b.x + 160 > width) b.dx = -b.dx, b.x += 2 * b.dx;
      if (b.y < 0 || b.y + 120 > height) b.dy = -b.dy, b.y += 2 * b.dy;
      xcb_change_gc(c, paint, XCB_GC_FOREGROUND, &b.colour);
      const xcb_rectangle_t r{static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y), 160, 120};
      xcb_poly_fill_rectangle(c, screen->root, paint, 1, &r);
    }
    xcb_flush(c);
    if (xcb_connection_has_error(c)) return 0;
    due += period;
    std::this_thread::sleep_until(due);
  }
}
