#include "courseware/PageRenderer.h"

#include "platform/base/Thread.h"
#include "platform/ui/window/Wnd.h"

PageRenderer::PageRenderer(platform::office::PdfDocument document, HWND notify, UINT message)
    : m_notify(notify), m_message(message), m_document(std::move(document)) {
  m_sizes.reserve(static_cast<std::size_t>(m_document.PageCount()));
  for (int i = 0; i < m_document.PageCount(); ++i) m_sizes.push_back(m_document.PageSize(i));
  m_thread = platform::StartThread("page-render", [this](std::stop_token stop) { Run(stop); });
}

PageRenderer::~PageRenderer() {
  m_thread.request_stop();
  m_wake.notify_all();
}

Result<std::unique_ptr<PageRenderer>> PageRenderer::Open(const std::filesystem::path& pdf, HWND notify, UINT message) {
  auto document = platform::office::PdfDocument::Open(pdf);
  if (!document) return Unexpected{document.error()};
  return std::unique_ptr<PageRenderer>(new PageRenderer(std::move(*document), notify, message));
}

platform::office::PageSizePoints PageRenderer::PageSize(int page) const {
  if (page < 0 || page >= PageCount()) return {};
  return m_sizes[static_cast<std::size_t>(page)];
}

std::shared_ptr<const RenderedPage> PageRenderer::Find(const PageKey& key) {
  std::lock_guard guard(m_lock);
  for (const auto& page : m_kept) {
    if (page->key == key) return page;
  }
  return nullptr;
}

std::shared_ptr<const RenderedPage> PageRenderer::Render(const PageKey& key) {
  std::vector<std::uint32_t> pixels;
  {
    std::lock_guard guard(m_documentLock);
    if (!m_document.RenderBand(key.page, key.width, key.height, key.top, key.rows, pixels)) return nullptr;
  }
  auto page = std::make_shared<RenderedPage>();
  page->key = key;
  if (!page->bitmap.CreateBitmap(key.width, key.rows, 1, 32, pixels.data())) return nullptr;
  return page;
}

void PageRenderer::Keep(std::shared_ptr<const RenderedPage> page) {
  std::lock_guard guard(m_lock);
  std::erase_if(m_kept, [&](const auto& kept) { return kept->key == page->key; });
  m_kept.push_front(std::move(page));
  while (m_kept.size() > kKept) m_kept.pop_back();
}

std::shared_ptr<const RenderedPage> PageRenderer::RenderNow(const PageKey& key) {
  {
    // A turn that comes while the render thread draws that very picture waits for it: drawing
    // it a second time here would take longer than the rest of the first.
    std::unique_lock lock(m_lock);
    m_landed.wait(lock, [&] { return !(m_inFlight && *m_inFlight == key); });
    for (const auto& page : m_kept) {
      if (page->key == key) return page;
    }
  }
  auto page = Render(key);
  if (page) Keep(page);
  return page;
}

void PageRenderer::Prefetch(std::vector<PageKey> keys) {
  {
    std::lock_guard guard(m_lock);
    m_wanted = std::move(keys);
  }
  m_wake.notify_all();
}

void PageRenderer::Run(std::stop_token stop) {
  for (;;) {
    PageKey key;
    {
      std::unique_lock lock(m_lock);
      for (;;) {
        if (stop.stop_requested()) return;
        // Drop what is kept already; take the first that is not.
        while (!m_wanted.empty()) {
          const PageKey first = m_wanted.front();
          bool kept = false;
          for (const auto& page : m_kept) kept = kept || page->key == first;
          if (!kept) break;
          m_wanted.erase(m_wanted.begin());
        }
        if (!m_wanted.empty()) break;
        m_wake.wait(lock, stop, [&] { return !m_wanted.empty(); });
      }
      key = m_wanted.front();
      m_wanted.erase(m_wanted.begin());
      m_inFlight = key;
    }
    auto page = Render(key);
    {
      std::lock_guard guard(m_lock);
      if (page) {
        // A picture prefetched must not push out the one on screen: it goes in behind it.
        std::erase_if(m_kept, [&](const auto& kept) { return kept->key == page->key; });
        m_kept.insert(m_kept.size() > 0 ? m_kept.begin() + 1 : m_kept.begin(), std::move(page));
        while (m_kept.size() > kKept) m_kept.pop_back();
      }
      m_inFlight.reset();
    }
    m_landed.notify_all();
    ::PostMessage(m_notify, m_message, 0, 0);
  }
}
