#include "skin/SeamToolTip.h"

#include <algorithm>

#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Font.h"
#include "platform/ui/SystemMetrics.h"

namespace skin::seam {

// The pop-up that shows a tool's text; it waits out the initial delay on its own timer.
class ToolTip::Popup : public CWnd {
 public:
  static constexpr UINT_PTR kDelayTimer = 1;
  static constexpr int kPadding = 4;

  void Arm(std::string text) {
    m_text = std::move(text);
    ShowWindow(SW_HIDE);
    SetTimer(kDelayTimer, kInitialDelayMs);
  }

  void Disarm() {
    if (!m_hWnd) return;
    KillTimer(kDelayTimer);
    ShowWindow(SW_HIDE);
  }

 protected:
  void OnTimer(UINT_PTR id) override {
    if (id != kDelayTimer) return;
    KillTimer(kDelayTimer);
    if (m_text.empty()) return;
    CClientDC dc(this);
    CFont font;
    font.CreatePointFont(90, "Arial");
    CFont* old = dc.SelectObject(&font);
    const CSize extent = dc.GetTextExtent(m_text);
    dc.SelectObject(old);
    POINT cursor;
    GetCursorPos(&cursor);
    SetWindowPos(&CWnd::wndTopMost, cursor.x, cursor.y + 20, extent.cx + 2 * kPadding, extent.cy + 2 * kPadding,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate(FALSE);
  }

  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_INFOBK));
    dc.Draw3dRect(&client, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    CFont font;
    font.CreatePointFont(90, "Arial");
    CFont* old = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    dc.DrawText(m_text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.SelectObject(old);
  }

  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

 private:
  std::string m_text;
};

ToolTip::ToolTip() = default;

ToolTip::~ToolTip() { DestroyWindow(); }

BOOL ToolTip::Create(CWnd* owner) {
  if (GetSafeHwnd() || !owner || !owner->m_hWnd) return FALSE;
  m_popup = std::make_unique<Popup>();
  if (!m_popup->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, nullptr, "", WS_POPUP,
                         CRect(0, 0, 0, 0), owner, 0)) {
    m_popup.reset();
    return FALSE;
  }
  m_owner = owner->m_hWnd;
  m_active = TRUE;
  return TRUE;
}

BOOL ToolTip::DestroyWindow() {
  m_tools.clear();
  m_hoverValid = false;
  m_owner = nullptr;
  if (!m_popup) return FALSE;
  if (m_popup->m_hWnd) m_popup->DestroyWindow();
  m_popup.reset();
  return TRUE;
}

HWND ToolTip::GetSafeHwnd() const { return m_popup ? m_popup->m_hWnd : nullptr; }

void ToolTip::Activate(BOOL active) {
  m_active = active;
  if (!active) Hide();
}

BOOL ToolTip::AddTool(const std::string& text, const RECT& rect, UINT id) {
  if (!GetSafeHwnd()) return FALSE;
  m_tools.push_back(Tool{id, rect, text});
  return TRUE;
}

void ToolTip::DelTool(UINT id) {
  const auto gone = std::remove_if(m_tools.begin(), m_tools.end(), [id](const Tool& t) { return t.id == id; });
  if (gone != m_tools.end()) Hide();
  m_tools.erase(gone, m_tools.end());
}

const ToolTip::Tool* ToolTip::ShownTool() const {
  if (!m_hoverValid || !GetSafeHwnd() || !::IsWindowVisible(GetSafeHwnd())) return nullptr;
  for (const Tool& tool : m_tools) {
    if (tool.id == m_hoverId) return &tool;
  }
  return nullptr;
}

void ToolTip::Hide() {
  m_hoverValid = false;
  if (m_popup) m_popup->Disarm();
}

void ToolTip::RelayEvent(const MSG* msg) {
  if (!msg || !GetSafeHwnd() || !::IsWindow(m_owner)) return;
  if (msg->hwnd != m_owner && !::IsChild(m_owner, msg->hwnd)) return;
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
    case WM_MOUSEWHEEL: Hide(); return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: break;
    default: return;
  }
  if (!m_active) return;
  // Client messages carry the point in the client coordinates of their window, non-client
  // ones in screen coordinates; tools are in the owner's client coordinates.
  POINT point = PointFromLParam(msg->lParam);
  if (msg->message == WM_MOUSEMOVE) {
    ::MapWindowPoints(msg->hwnd, m_owner, &point, 1);
  } else {
    ::ScreenToClient(m_owner, &point);
  }
  const auto over = std::find_if(m_tools.begin(), m_tools.end(),
                                 [&](const Tool& t) { return CRect(t.rect).PtInRect(point); });
  if (over == m_tools.end()) {
    Hide();
    return;
  }
  if (m_hoverValid && m_hoverId == over->id) return;
  m_hoverValid = true;
  m_hoverId = over->id;
  m_popup->Arm(over->text);
}

}  // namespace skin::seam
