// The frame the system draws for windows that do not draw their own: borders by style, a
// caption with icon, title and the close, maximize and minimize buttons.
#include <QMargins>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/impl/ScrollBarState.h"
#include "platform/ui/impl/WndInternals.h"

namespace platform::ui::detail {
namespace {

struct CaptionButton {
  LRESULT hit;
  QRect rect;  // window coordinates
};

int CaptionHeight(DWORD style, DWORD exStyle) {
  if ((style & WS_CAPTION) != WS_CAPTION) return 0;
  return GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

QRect CaptionRect(const WndState* state) {
  const QMargins m = SystemFrameInsets(state->style, state->exStyle, state->IsChild());
  const int height = CaptionHeight(state->style, state->exStyle);
  return QRect(m.left(), m.left(), state->rect.width() - m.left() - m.right(), height);
}

std::vector<CaptionButton> CaptionButtons(const WndState* state) {
  std::vector<CaptionButton> buttons;
  if (!(state->style & WS_SYSMENU)) return buttons;
  const QRect caption = CaptionRect(state);
  if (caption.isEmpty()) return buttons;
  const int width = std::min(GetSystemMetrics(SM_CXSIZE), caption.height() * 2);
  int right = caption.right() + 1;
  buttons.push_back({HTCLOSE, QRect(right - width, caption.top(), width, caption.height())});
  right -= width;
  if (state->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
    buttons.push_back({HTMAXBUTTON, QRect(right - width, caption.top(), width, caption.height())});
    right -= width;
    buttons.push_back({HTMINBUTTON, QRect(right - width, caption.top(), width, caption.height())});
  }
  return buttons;
}

}  // namespace

QMargins SystemFrameInsets(DWORD style, DWORD exStyle, bool) {
  int border = 0;
  if (style & WS_THICKFRAME) border = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) border = GetSystemMetrics(SM_CXDLGFRAME);
  else if (style & WS_BORDER) border = GetSystemMetrics(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) border += GetSystemMetrics(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) border += GetSystemMetrics(SM_CXBORDER);
  return QMargins(border, border + CaptionHeight(style, exStyle), border, border);
}

LRESULT SystemHitTest(const WndState* state, QPoint p) {
  const QRect window = state->WindowRectLocal();
  if (!window.contains(p)) return HTNOWHERE;
  if (state->client.contains(p)) return HTCLIENT;
  if (const LRESULT bar = ScrollBarHitTest(state, p); bar != HTNOWHERE) return bar;
  const QMargins m = SystemFrameInsets(state->style, state->exStyle, state->IsChild());
  const int border = m.left();
  if ((state->style & WS_THICKFRAME) && !(state->style & WS_MAXIMIZE) && border > 0) {
    const int corner = 16;
    const int w = window.width();
    const int h = window.height();
    const bool left = p.x() < border, right = p.x() >= w - border;
    const bool top = p.y() < border, bottom = p.y() >= h - border;
    const bool nearLeft = p.x() < corner, nearRight = p.x() >= w - corner;
    const bool nearTop = p.y() < corner, nearBottom = p.y() >= h - corner;
    if ((left && nearTop) || (top && nearLeft)) return HTTOPLEFT;
    if ((right && nearTop) || (top && nearRight)) return HTTOPRIGHT;
    if ((left && nearBottom) || (bottom && nearLeft)) return HTBOTTOMLEFT;
    if ((right && nearBottom) || (bottom && nearRight)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  const QRect caption = CaptionRect(state);
  if (caption.contains(p)) {
    for (const CaptionButton& button : CaptionButtons(state)) {
      if (button.rect.contains(p)) return button.hit;
    }
    if ((state->style & WS_SYSMENU) && p.x() < caption.left() + caption.height()) return HTSYSMENU;
    return HTCAPTION;
  }
  return HTBORDER;
}

void PaintSystemFrame(WndState* state, bool active) {
  const QRegion frame = QRegion(state->WindowRectLocal()) - QRegion(state->client);
  if (frame.isEmpty()) return;
  CWindowDC dc(state->wnd);
  const QRect c = state->client;
  dc.ExcludeClipRect(c.left(), c.top(), c.left() + c.width(), c.top() + c.height());
  const QRect window = state->WindowRectLocal();
  const COLORREF face = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  dc.FillSolidRect(0, 0, window.width(), window.height(), face);
  if (state->style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) {
    RECT outline{0, 0, window.width(), window.height()};
    CBrush edge(GetSysColor(COLOR_WINDOWFRAME));
    dc.FrameRect(&outline, &edge);
  }
  const QRect caption = CaptionRect(state);
  if (caption.isEmpty()) return;
  CFont font;
  font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "微软雅黑");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  const auto buttons = CaptionButtons(state);
  const int textRight = buttons.empty() ? caption.right() : buttons.back().rect.left() - 4;
  RECT title{caption.left() + 8, caption.top(), textRight, caption.top() + caption.height()};
  dc.DrawText(state->text, &title, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  CPen pen(PS_SOLID, 1, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  CPen* oldPen = dc.SelectObject(&pen);
  for (const CaptionButton& button : buttons) {
    const QPoint m = button.rect.center();
    const int s = 5;
    if (button.hit == HTCLOSE) {
      dc.MoveTo(m.x() - s, m.y() - s);
      dc.LineTo(m.x() + s + 1, m.y() + s + 1);
      dc.MoveTo(m.x() + s, m.y() - s);
      dc.LineTo(m.x() - s - 1, m.y() + s + 1);
    } else if (button.hit == HTMAXBUTTON) {
      CBrush* hollow = static_cast<CBrush*>(dc.SelectStockObject(NULL_BRUSH));
      dc.Rectangle(m.x() - s, m.y() - s, m.x() + s + 1, m.y() + s + 1);
      dc.SelectObject(hollow);
    } else {
      dc.MoveTo(m.x() - s, m.y() + s);
      dc.LineTo(m.x() + s + 1, m.y() + s);
    }
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldFont);
}

}  // namespace platform::ui::detail
