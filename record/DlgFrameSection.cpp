#include "record/DlgFrameSection.h"

#include "platform/ui/DC.h"
#include "platform/ui/SystemMetrics.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 120;

}  // namespace

BOOL CDlgFrameSection::CreateSplash(CWnd* owner) {
  const int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, "CDlgFrameSection", WS_POPUP,
                  CRect(x, y, x + kWidth, y + kHeight), owner, 0);
}

void CDlgFrameSection::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(34, 34, 34));
  dc.Draw3dRect(&client, RGB(0, 161, 233), RGB(0, 161, 233));
}

void CDlgFrameSection::OnDestroy() {
  if (m_onGone) m_onGone(this);
  CWnd::OnDestroy();
}

void CDlgFrameSection::PostNcDestroy() {
  if (m_deleteWhenGone) delete this;  // made with new by whoever shows the splash
}
