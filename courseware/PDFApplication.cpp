#include "courseware/PDFApplication.h"

BOOL IsPdfViewerInstalled() { return TRUE; }

BOOL CPDFApplication::DoOpen() {
  if (!CreateView(DocumentKind::Document)) return FALSE;
  if (m_view->OpenPdf(m_documentPath)) return TRUE;
  m_view->DestroyWindow();
  m_view.reset();
  return FALSE;
}

void CPDFApplication::DoClose() {
  if (m_view && m_view->m_hWnd) m_view->DestroyWindow();
  m_view.reset();
}
