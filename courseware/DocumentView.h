// Shows a courseware document as pages: an office document once LibreOffice has converted it
// to PDF (the view shows a progress text meanwhile), or a PDF itself. Slides are fitted into
// the view and letterboxed in black; document pages are fitted and centred; sheets are shown
// at 96 dpi (narrower when they do not fit the width) and texts at the view's width, both
// scrolled by one view height. The wheel and the page keys turn. Thread: the UI thread.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "courseware/PageRenderer.h"
#include "platform/ui/window/Wnd.h"

// Text is a word-processing document: shown at the page's width and scrolled one view
// height per step, as its own program's page-width view does. Document pages (PDF) are fitted.
enum class DocumentKind { Slides, Document, Sheet, Text };

// To the view's parent when an open ends: wParam TRUE (shown) or FALSE (failed), lParam the
// conversion's code (0 when it did not come to a conversion).
inline constexpr UINT WM_DOCVIEW_OPENED = WM_USER + 212;

class CDocumentView : public CWnd {
 public:
  enum class State { Empty, Converting, Showing, Failed };
  static constexpr UINT WM_DOCVIEW_CONVERTED = WM_USER + 210;
  static constexpr UINT WM_DOCVIEW_RENDERED = WM_USER + 211;
  static constexpr COLORREF kSlideBack = RGB(0, 0, 0);
  static constexpr COLORREF kPageBack = RGB(0x22, 0x22, 0x22);
  static constexpr int kSheetDpi = 96;

  ~CDocumentView() override;
  BOOL Create(CWnd* parent, const RECT& rect, UINT id);

  void SetKind(DocumentKind kind) { m_kind = kind; }
  DocumentKind GetKind() const { return m_kind; }
  // Converts `document` (or takes its PDF from the cache) and shows it; FALSE when no
  // conversion could start. The parent hears WM_DOCVIEW_OPENED.
  BOOL OpenOffice(const std::filesystem::path& document);
  // Shows the PDF now; FALSE when it cannot be read (damaged, locked by a password).
  BOOL OpenPdf(const std::filesystem::path& pdf);
  // The view shows `text` in place of pages.
  void ShowFailure(const std::string& text);
  // Lets a running conversion go on without this view: whoever closes the view ends it.
  void ReleaseConversion() { m_job = 0; }
  BOOL IsConverting() const { return m_state == State::Converting; }

  // False at the first (last) page, or the bottom of the last sheet.
  BOOL PageUp();
  BOOL PageDown();

  State GetState() const { return m_state; }
  int GetPage() const { return m_page; }
  int GetPageCount() const { return m_renderer ? m_renderer->PageCount() : 0; }
  int GetScrollTop() const { return m_top; }
  const std::string& GetMessageText() const { return m_text; }
  // Where the current page lies in the client area, and the picture it shows.
  CRect PageRect() const;
  PageKey CurrentKey() const { return KeyFor(m_page, m_top); }

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  PageKey KeyFor(int page, int top) const;
  // Sheets and texts scroll through a page taller than the view; the others show it whole.
  bool Scrolls() const { return m_kind == DocumentKind::Sheet || m_kind == DocumentKind::Text; }
  // The page's height in pixels at the scale it is shown with (sheets scroll through it).
  int ScaledHeight(int page) const;
  void Turned();
  void PrefetchAround();
  void Finish(BOOL opened, int code);
  COLORREF Background() const;

  DocumentKind m_kind = DocumentKind::Document;
  State m_state = State::Empty;
  std::string m_text;
  std::filesystem::path m_pdf;
  int m_job = 0;
  int m_page = 0;
  int m_top = 0;
  std::unique_ptr<PageRenderer> m_renderer;
  // The picture each paint is composed in, kept while the size stays: a full-screen one is
  // 8 MB, and fresh memory at every paint made the first turns slow.
  CBitmap m_back;
};
