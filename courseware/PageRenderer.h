// Pages of one PDF as bitmaps, kept for the last six pictures asked for, and a thread that
// renders the pages the view is likely to show next before they are asked for.
// Thread: Find, RenderNow and Prefetch on the UI thread; the render thread posts
// `renderedMessage` to the window once a prefetched picture is ready.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/base/Result.h"
#include "platform/base/WinTypes.h"
#include "platform/office/PdfDocument.h"
#include "platform/ui/gdi/Bitmap.h"

// One picture: the page scaled to width x height, rows [top, top + rows) of it.
struct PageKey {
  int page = 0;
  int width = 0;
  int height = 0;
  int top = 0;
  int rows = 0;
  bool operator==(const PageKey&) const = default;
};

struct RenderedPage {
  PageKey key;
  CBitmap bitmap;
};

class PageRenderer {
 public:
  static constexpr std::size_t kKept = 6;

  // Opens the PDF; fails as PdfDocument::Open does.
  static Result<std::unique_ptr<PageRenderer>> Open(const std::filesystem::path& pdf, HWND notify, UINT renderedMessage);
  ~PageRenderer();

  int PageCount() const { return static_cast<int>(m_sizes.size()); }
  platform::office::PageSizePoints PageSize(int page) const;

  std::shared_ptr<const RenderedPage> Find(const PageKey& key);
  // Renders on the calling thread when the picture is not kept yet.
  std::shared_ptr<const RenderedPage> RenderNow(const PageKey& key);
  // Replaces the pictures waiting to be prefetched.
  void Prefetch(std::vector<PageKey> keys);

 private:
  PageRenderer(platform::office::PdfDocument document, HWND notify, UINT message);
  std::shared_ptr<const RenderedPage> Render(const PageKey& key);
  void Keep(std::shared_ptr<const RenderedPage> page);
  void Run(std::stop_token stop);

  std::vector<platform::office::PageSizePoints> m_sizes;
  HWND m_notify;
  UINT m_message;
  std::mutex m_documentLock;  // the document renders for one thread at a time
  platform::office::PdfDocument m_document;
  std::mutex m_lock;
  std::condition_variable_any m_wake;
  std::condition_variable_any m_landed;  // the render thread finished m_inFlight
  // Guarded by m_lock:
  std::deque<std::shared_ptr<const RenderedPage>> m_kept;  // newest first
  std::vector<PageKey> m_wanted;
  std::optional<PageKey> m_inFlight;  // what the render thread draws now
  std::jthread m_thread;  // last: stops and joins before the members above go
};
