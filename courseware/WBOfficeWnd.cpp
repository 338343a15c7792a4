#include "courseware/WBOfficeWnd.h"

#include <algorithm>

#include "courseware/CoursewareHost.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/shell/Clipboard.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

CRect HostArea(CWnd* host) {
  CRect area;
  host->GetClientRect(&area);
  area.DeflateRect(CWBOfficeWnd::kInset, CWBOfficeWnd::kInset);
  return area;
}

int KindOf(const std::string& path) {
  const auto dot = path.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : AsciiLower(path.substr(dot));
  if (ext == ".ppt" || ext == ".pptx") return CWBOfficeWnd::kPresentation;
  if (ext == ".doc" || ext == ".docx") return CWBOfficeWnd::kWord;
  if (ext == ".xls" || ext == ".xlsx") return CWBOfficeWnd::kSheet;
  return CWBOfficeWnd::kOther;
}

}  // namespace

CWBOfficeWnd::CWBOfficeWnd() : CSolidWnd(RGB(255, 255, 255)) {}

CWBOfficeWnd::~CWBOfficeWnd() { CloseViewer(); }

BOOL CWBOfficeWnd::CreateViewer(CWnd* host) {
  if (!host || !host->m_hWnd) return FALSE;
  if (!CreateSolid(0, "CWBOfficeWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPCHILDREN, HostArea(host), host,
                   kWindowId))
    return FALSE;
  m_view = std::make_unique<CDocumentView>();
  if (m_view->Create(this, CRect(0, kToolBarBottom, 0, 0), kViewId)) {
    m_view->ShowWindow(SW_HIDE);
  } else {
    m_view.reset();
  }
  CoursewareHost* courseHost = GetCoursewareHost();
  ZBSkinLoader* skin = courseHost ? courseHost->GetSkin() : nullptr;
  if (skin && m_toolBar.LoadSkin(skin, "toolbar_office")) {
    if (!m_toolBar.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, kToolBarId)) return FALSE;
  }
  m_dropTarget = std::make_unique<COleDropTargetVM>();
  m_dropTarget->Register(this);
  m_dropWnd = std::make_unique<CSolidWnd>(RGB(255, 255, 255));
  CRect client;
  GetClientRect(&client);
  if (m_dropWnd->CreateSolid(0, "CreateOfficeDropWnd", WS_CHILD | WS_VISIBLE | WS_TABSTOP, client, this, kDropWndId)) {
    m_dropWnd->ShowWindow(SW_HIDE);
  }
  RecalcLayout();
  return TRUE;
}

BOOL CWBOfficeWnd::OpenDocument(const std::string& path) {
  m_path.clear();
  m_opened = FALSE;
  if (!m_view || !m_view->m_hWnd) return FALSE;
  m_view->ShowWindow(SW_HIDE);
  m_kind = KindOf(path);
  m_view->SetKind(m_kind == kPresentation ? DocumentKind::Slides
                                          : (m_kind == kSheet ? DocumentKind::Sheet : DocumentKind::Document));
  m_opened = m_view->OpenOffice(path);
  if (m_opened) m_path = path;
  RecalcLayout();
  m_view->ShowWindow(SW_SHOW);
  return m_opened;
}

void CWBOfficeWnd::CloseViewer() {
  // The view's end stops a conversion still running for it.
  if (m_view && m_view->m_hWnd) m_view->DestroyWindow();
  m_view.reset();
  if (m_dropTarget) m_dropTarget->Revoke();
  m_dropTarget.reset();
  if (m_dropWnd && m_dropWnd->m_hWnd) m_dropWnd->DestroyWindow();
  m_dropWnd.reset();
  m_opened = FALSE;
}

void CWBOfficeWnd::OnDestroy() {
  CloseViewer();
  CSolidWnd::OnDestroy();
}

void CWBOfficeWnd::RecalcLayout() {
  CWnd* host = GetParent();
  if (!m_hWnd || !host) return;
  // The window keeps 3 px off the pane's edges; the strip and the view lie where they would
  // over the whole pane: the strip down to 50 px, the view from 53 px on.
  const CRect area = HostArea(host);
  MoveWindow(&area, TRUE);
  const CRect strip(0, 0, area.Width(), kToolBarBottom - kInset);
  if (m_toolBar.m_hWnd) {
    m_toolBar.MoveWindow(&strip, TRUE);
    m_toolBar.ShowWindow(SW_SHOW);
    CRect title;
    m_toolBar.GetClientRect(&title);
    title.left += 10;
    title.right -= 20;
    m_toolBar.SetItemRect(kTitle, title);
    m_toolBar.SetItemText(kTitle, m_path.c_str());
  }
  const CRect below(0, kToolBarBottom, area.Width(), std::max<LONG>(kToolBarBottom, area.Height()));
  if (m_view && m_view->m_hWnd) m_view->MoveWindow(&below, TRUE);
  if (m_dropWnd && m_dropWnd->m_hWnd) m_dropWnd->MoveWindow(&below, TRUE);
  InvalidateRect(&strip, FALSE);
}

void CWBOfficeWnd::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  RecalcLayout();
  Invalidate(FALSE);
}

void CWBOfficeWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(255, 255, 255));
  if (!m_toolBar.m_hWnd) {
    // Without a skin the strip still names the document.
    CRect strip(0, 0, client.right, kToolBarBottom - kInset);
    dc.FillSolidRect(&strip, RGB(0x22, 0x22, 0x22));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(230, 230, 230));
    strip.left += 10;
    dc.DrawText(m_path, &strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
}

BOOL CWBOfficeWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kToolBarId && header->code == kCloseEx) {
    CloseViewer();
    DestroyWindow();
    return TRUE;
  }
  return CSolidWnd::OnNotify(wParam, lParam, result);
}

BOOL CWBOfficeWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_LBUTTONDOWN) {
    // The pane learns of every press over the document (its tools and focus follow it).
    if (CWnd* pane = GetParent(); pane && pane->m_hWnd) {
      POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      ::ClientToScreen(msg->hwnd, &point);
      pane->ScreenToClient(&point);
      pane->SendMessage(WM_LBUTTONDOWN, msg->wParam, MAKELPARAM(point.x, point.y));
    }
  }
  return CSolidWnd::PreTranslateMessage(msg);
}

LRESULT CWBOfficeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* info = reinterpret_cast<const COleDropInfo*>(wParam);
  switch (message) {
    case WM_OLE_DRAGENTER:
      return DragEntered(info ? info->m_pDataObject : nullptr);
    // An open document takes no other file on top of it.
    case WM_OLE_DRAGOVER:
      return DROPEFFECT_NONE;
    case WM_OLE_DROP:
    case WM_OLE_DROPEX:
    case WM_OLE_DRAGLEAVE:
      DragLeft();
      return DROPEFFECT_NONE;
    default:
      return CSolidWnd::WindowProc(message, wParam, lParam);
  }
}

DROPEFFECT CWBOfficeWnd::DragEntered(COleDataObject* data) {
  if (m_dropWnd && m_dropWnd->m_hWnd) m_dropWnd->ShowWindow(SW_SHOW);
  if (m_view && m_view->m_hWnd) m_view->ShowWindow(SW_HIDE);
  return data && data->IsDataAvailable(CF_HDROP) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void CWBOfficeWnd::DragLeft() {
  if (m_dropWnd && m_dropWnd->m_hWnd) m_dropWnd->ShowWindow(SW_HIDE);
  if (m_view && m_view->m_hWnd) m_view->ShowWindow(SW_SHOW);
}
