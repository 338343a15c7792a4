/* Loaded (LD_PRELOAD) into xdg-desktop-portal-wlr of the tests' headless Wayland desktop only.
 * That desktop draws in software (a container has no GPU device), so its screen copies come in
 * shared memory only. The portal backend insists that the compositor also names a GPU buffer
 * format before it starts a cast, although it then negotiates shared memory with a client that
 * asks for no GPU buffers (ours). This names one for it, the shared-memory format itself, and
 * changes nothing else. No wayland headers: a listener is a table of function pointers. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

struct wl_proxy;
extern const char* wl_proxy_get_class(struct wl_proxy* proxy);

/* The events of zwlr_screencopy_frame_v1 in the protocol's order. */
struct frame_listener {
  void (*buffer)(void* data, void* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride);
  void (*flags)(void* data, void* frame, uint32_t flags);
  void (*ready)(void* data, void* frame, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec);
  void (*failed)(void* data, void* frame);
  void (*damage)(void* data, void* frame, uint32_t x, uint32_t y, uint32_t width, uint32_t height);
  void (*linux_dmabuf)(void* data, void* frame, uint32_t format, uint32_t width, uint32_t height);
  void (*buffer_done)(void* data, void* frame);
};

/* The backend gives every frame the same listener. */
static const struct frame_listener* s_original;

static uint32_t drm_format(uint32_t shm) {
  if (shm == 0) return 0x34325241; /* ARGB8888 */
  if (shm == 1) return 0x34325258; /* XRGB8888 */
  return shm;                      /* the other wl_shm codes are the DRM ones */
}

static void on_buffer(void* data, void* frame, uint32_t format, uint32_t width, uint32_t height, uint32_t stride) {
  if (s_original->linux_dmabuf) s_original->linux_dmabuf(data, frame, drm_format(format), width, height);
  s_original->buffer(data, frame, format, width, height, stride);
}
static void on_flags(void* data, void* frame, uint32_t flags) { s_original->flags(data, frame, flags); }
static void on_ready(void* data, void* frame, uint32_t a, uint32_t b, uint32_t c) { s_original->ready(data, frame, a, b, c); }
static void on_failed(void* data, void* frame) { s_original->failed(data, frame); }
static void on_damage(void* data, void* frame, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (s_original->damage) s_original->damage(data, frame, x, y, w, h);
}
static void on_linux_dmabuf(void* data, void* frame, uint32_t format, uint32_t width, uint32_t height) {
  if (s_original->linux_dmabuf) s_original->linux_dmabuf(data, frame, format, width, height);
}
static void on_buffer_done(void* data, void* frame) {
  if (s_original->buffer_done) s_original->buffer_done(data, frame);
}

static const struct frame_listener s_wrapper = {on_buffer, on_flags, on_ready, on_failed,
                                                on_damage, on_linux_dmabuf, on_buffer_done};

int wl_proxy_add_listener(struct wl_proxy* proxy, void (**implementation)(void), void* data) {
  static int (*next)(struct wl_proxy*, void (**)(void), void*);
  if (!next) next = (int (*)(struct wl_proxy*, void (**)(void), void*))dlsym(RTLD_NEXT, "wl_proxy_add_listener");
  if (strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0) {
    s_original = (const struct frame_listener*)implementation;
    return next(proxy, (void (**)(void))&s_wrapper, data);
  }
  return next(proxy, implementation, data);
}
