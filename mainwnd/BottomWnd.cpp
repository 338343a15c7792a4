#include "mainwnd/BottomWnd.h"

#include <memory>

#include "core/AppServices.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiRuntime.h"

namespace {

// Carries a warning posted from another thread: wParam the id, lParam a heap string that the
// bar takes over.
constexpr UINT kMsgPostedWarning = WM_APP + 0x101;

constexpr COLORREF kBackground = RGB(49, 49, 49);
constexpr COLORREF kSeparator = RGB(70, 70, 70);
constexpr COLORREF kWarningText = RGB(255, 196, 0);
constexpr COLORREF kLoadText = RGB(221, 221, 221);
constexpr int kMargin = 12;
constexpr int kLoadWidth = 110;

}  // namespace

BOOL CBottomWnd::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, id);
}

void CBottomWnd::SetWarning(int id, const std::string& text) {
  ASSERT_UI_THREAD();
  bool found = false;
  for (Warning& warning : m_warnings) {
    if (warning.id == id) {
      warning.text = text;
      found = true;
    }
  }
  if (!found) m_warnings.push_back({id, text});
  if (m_hWnd) Invalidate(FALSE);
}

BOOL CBottomWnd::PostWarning(HWND bottomBar, int id, const std::string& text) {
  auto carried = std::make_unique<std::string>(text);
  if (!::PostMessage(bottomBar, kMsgPostedWarning, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(carried.get()))) {
    return FALSE;
  }
  carried.release();  // the bar's window procedure deletes it
  return TRUE;
}

LRESULT CBottomWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CPU_USAGE: {
      const int load = static_cast<int>(wParam);
      m_cpuUsage = load < 0 ? 0 : (load > 99 ? 99 : load);
      Invalidate(FALSE);
      return 0;
    }
    case kMsgPostedWarning: {
      const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
      if (text) SetWarning(static_cast<int>(wParam), *text);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CBottomWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CBottomWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, kBackground);
  dc.FillSolidRect(client.left, client.top, client.Width(), 1, kSeparator);

  CFont font;
  font.CreatePointFont(100, "微软雅黑", &dc);
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);

  CRect load(client.right - kLoadWidth, client.top, client.right - kMargin, client.bottom);
  if (m_cpuUsage >= 0) {
    dc.SetTextColor(kLoadText);
    dc.DrawText("CPU " + std::to_string(m_cpuUsage) + "%", &load, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }

  std::string warnings;
  for (const Warning& warning : m_warnings) {
    if (!warnings.empty()) warnings += "    ";
    warnings += "● " + warning.text;
  }
  CRect ticker(client.left + kMargin, client.top, load.left - kMargin, client.bottom);
  dc.SetTextColor(kWarningText);
  dc.DrawText(warnings, &ticker, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  dc.SelectObject(oldFont);
}
