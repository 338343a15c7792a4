#include "platform/ui/controls/ProgressCtrl.h"

#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/impl/ControlSupport.h"
#include "platform/ui/impl/SystemClasses.h"
#include "platform/ui/impl/WndState.h"

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}

void CProgressCtrl::SetRange(short lower, short upper) {
  SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
}
void CProgressCtrl::SetRange32(int lower, int upper) {
  SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), static_cast<LPARAM>(upper));
}
void CProgressCtrl::GetRange(int& lower, int& upper) const {
  lower = static_cast<int>(::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, 0));
  upper = static_cast<int>(::SendMessage(m_hWnd, PBM_GETRANGE, FALSE, 0));
}
int CProgressCtrl::SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos), 0)); }
int CProgressCtrl::GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0)); }
int CProgressCtrl::OffsetPos(int delta) {
  return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta), 0));
}
int CProgressCtrl::SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0)); }
int CProgressCtrl::StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT, 0, 0)); }

namespace platform::ui::detail {
namespace {

constexpr COLORREF kBarColor = RGB(6, 176, 37);
constexpr COLORREF kTrackColor = RGB(230, 230, 230);
constexpr COLORREF kFrameColor = RGB(188, 188, 188);
constexpr int kBlockWidth = 8;
constexpr int kBlockGap = 2;

struct ProgressData : ControlData {
  int lower = 0;
  int upper = 100;
  int pos = 0;
  int step = 10;
};

int Clamp(const ProgressData& d, int pos) { return std::clamp(pos, std::min(d.lower, d.upper), std::max(d.lower, d.upper)); }

LRESULT Move(HWND hwnd, ProgressData& d, int pos) {
  const int old = d.pos;
  d.pos = Clamp(d, pos);
  if (d.pos != old) ::InvalidateRect(hwnd, nullptr, FALSE);
  return old;
}

void Paint(HWND hwnd, const ProgressData& d) {
  PAINTSTRUCT paint;
  HDC hdc = ::BeginPaint(hwnd, &paint);
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return;
  CRect client;
  ::GetClientRect(hwnd, &client);
  CBrush frame(kFrameColor);
  CBrush track(kTrackColor);
  CBrush bar(kBarColor);
  dc->FillRect(&client, &frame);
  CRect inner(client);
  inner.DeflateRect(1, 1);
  dc->FillRect(&inner, &track);
  const int span = d.upper - d.lower;
  if (span > 0 && inner.Width() > 0) {
    const int filled = static_cast<int>(static_cast<long long>(inner.Width()) * (d.pos - d.lower) / span);
    if (GetWindowLongPtr(hwnd, GWL_STYLE) & PBS_SMOOTH) {
      CRect done(inner.left, inner.top, inner.left + filled, inner.bottom);
      dc->FillRect(&done, &bar);
    } else {
      for (int x = inner.left; x < inner.left + filled; x += kBlockWidth + kBlockGap) {
        CRect block(x, inner.top, std::min(x + kBlockWidth, inner.left + filled), inner.bottom);
        dc->FillRect(&block, &bar);
      }
    }
  }
  ::EndPaint(hwnd, &paint);
}

}  // namespace

LRESULT ProgressWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ProgressData* d = ControlDataOf<ProgressData>(hwnd);
  if (!d) return DefWindowProc(hwnd, message, wParam, lParam);
  switch (message) {
    case PBM_SETRANGE: {
      const LRESULT old = MAKELONG(static_cast<WORD>(d->lower), static_cast<WORD>(d->upper));
      d->lower = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      d->upper = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)));
      Move(hwnd, *d, d->pos);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = MAKELONG(static_cast<WORD>(d->lower), static_cast<WORD>(d->upper));
      d->lower = static_cast<int>(wParam);
      d->upper = static_cast<int>(lParam);
      Move(hwnd, *d, d->pos);
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return old;
    }
    case PBM_GETRANGE: return wParam ? d->lower : d->upper;
    case PBM_SETPOS: return Move(hwnd, *d, static_cast<int>(wParam));
    case PBM_DELTAPOS: return Move(hwnd, *d, d->pos + static_cast<int>(wParam));
    case PBM_GETPOS: return d->pos;
    case PBM_SETSTEP: {
      const int old = d->step;
      d->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end starts again at the beginning.
      int next = d->pos + d->step;
      if (next > d->upper) next = d->lower + (next - d->upper);
      return Move(hwnd, *d, next);
    }
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: Paint(hwnd, *d); return 0;
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace platform::ui::detail
