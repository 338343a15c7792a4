#include "record/SizingSeeker.h"

#include "platform/ui/DC.h"

BOOL CSizingSeeker::Create(CWnd* owner, const RECT& rect, int frameStyle, int /*reserved*/) {
  m_frameStyle = frameStyle;
  return CreateEx(WS_EX_TOOLWINDOW, nullptr, "CSizingSeeker", WS_POPUP, rect, owner, 0);
}

void CSizingSeeker::Reset() {
  ++m_resets;
  if (m_hWnd) ShowWindow(SW_HIDE);
  CSeekerBaseWnd::Reset();
}

void CSizingSeeker::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, RGB(0, 0, 0));
  for (int i = 0; i < 3; ++i) {
    dc.Draw3dRect(client.left + i, client.top + i, client.Width() - 2 * i, client.Height() - 2 * i, RGB(255, 0, 0),
                  RGB(255, 0, 0));
  }
}
