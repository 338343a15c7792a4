#include "library/lists/ListCtrlFileTip.h"

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {
constexpr COLORREF kFrameColor = RGB(29, 117, 222);
}

CListCtrlFileTip::CListCtrlFileTip() = default;

CListCtrlFileTip::~CListCtrlFileTip() {
  if (GetSafeHwnd()) DestroyWindow();
  DeleteImage();
  if (m_hiddenOwner && m_hiddenOwner->GetSafeHwnd()) m_hiddenOwner->DestroyWindow();
}

void CListCtrlFileTip::DeleteImage() {
  if (m_image) {
    delete m_image->image;
    delete m_image;
  }
  m_image = nullptr;
}

void CListCtrlFileTip::Show(const RECT& screen, _ZB_IMAGEEX* image, CWnd* owner) {
  m_owner = owner;
  if (!GetSafeHwnd()) {
    CWnd* ownerWindow = owner && owner->GetSafeHwnd() ? owner : nullptr;
    if (!ownerWindow) {
      m_hiddenOwner = std::make_unique<CWnd>();
      m_hiddenOwner->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0);
      ownerWindow = m_hiddenOwner.get();
    }
    const char* className = AfxRegisterWndClass(CS_DBLCLKS);
    if (!CreateEx(WS_EX_TOOLWINDOW, className, "", WS_POPUP, CRect(screen), ownerWindow, 0)) {
      delete image->image;
      delete image;
      return;
    }
  }
  DeleteImage();
  m_image = image;
  MoveWindow(&screen, FALSE);
  ShowWindow(SW_SHOWNOACTIVATE);
  SetTimer(kOwnerCheckTimer, 200);
  Invalidate(FALSE);
}

void CListCtrlFileTip::Hide() {
  DeleteImage();
  if (GetSafeHwnd() && ::IsWindowVisible(GetSafeHwnd())) {
    KillTimer(kOwnerCheckTimer);
    ShowWindow(SW_HIDE);
  }
}

void CListCtrlFileTip::Paint() {
  PAINTSTRUCT ps;
  CDC* screen = BeginPaint(&ps);
  if (screen && m_image && m_image->image) {
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap bitmap;
    bool drawn = false;
    if (memory.CreateCompatibleDC(screen) && bitmap.CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr)) {
      CBitmap* old = memory.SelectObject(&bitmap);
      memory.FillSolidRect(&client, kFrameColor);
      const RECT& s = m_image->source;
      drawn = m_image->image->Draw(memory.GetSafeHdc(), 2, 2, client.Width() - 4, client.Height() - 4, s.left, s.top,
                                   s.right - s.left, s.bottom - s.top, kNoColor, kNoColor) &&
              screen->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
      memory.SelectObject(old);
    }
    if (!drawn) Invalidate(FALSE);
  }
  EndPaint(&ps);
}

LRESULT CListCtrlFileTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_TIMER:
      if (wParam == kOwnerCheckTimer) {
        KillTimer(kOwnerCheckTimer);
        if (m_owner && m_owner->GetSafeHwnd() && !m_owner->IsWindowVisible()) {
          Hide();
        } else {
          SetTimer(kOwnerCheckTimer, 200);
        }
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      Hide();
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
