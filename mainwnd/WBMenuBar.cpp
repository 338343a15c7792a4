#include "mainwnd/WBMenuBar.h"

#include <algorithm>
#include <cstdio>

#include "mainwnd/RightWnd.h"
#include "platform/ui/Brush.h"
#include "platform/ui/DC.h"
#include "platform/ui/GdiObject.h"
#include "platform/ui/WinStyles.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Static.h"
#include "skin/ZBFrameCore.h"
#include "skin/ZBSkinLoader.h"

namespace {

constexpr UINT kAutoCloseMs = 300;

// Item i of the palette's 4 x 4 grid.
RECT SwatchRect(int i) {
  const int column = i % 4;
  const int row = i / 4;
  return {2 + 34 * column, 10 + 34 * row, 36 + 34 * column, 44 + 34 * row};
}

// The pop-up stays while the cursor is over it or over the button row that opened it.
bool CursorStays(CWnd* popup, CWnd* owner) {
  return IsCursorOverWindowTree(popup) || (owner && IsCursorOverWindowTree(owner));
}

// One tick of a drop-down's auto-close timer: it runs on while the pop-up is wanted, else the
// pop-up goes (the next opening makes it again).
void AutoCloseTick(CWnd& popup, UINT_PTR& timer, bool stays) {
  popup.KillTimer(IDT_MENU_AUTOCLOSE);
  timer = 0;
  if (stays) {
    timer = popup.SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
    return;
  }
  popup.DestroyWindow();
}

}  // namespace

int AlphaToPercent(int alpha) { return (alpha * 100 + 254) / 255; }
int PercentToAlpha(int percent) { return percent * 255 / 100; }

// ---- tool menus ----

CWBMenuBar::CWBMenuBar(CRightWnd* owner, ZBSkinLoader* loader, const char* skinName, int group)
    : m_skinName(skinName), m_group(group), m_owner(owner), m_loader(loader) {}

BOOL CWBMenuBar::CreatePopup(int height) {
  if (!m_loader || !LoadSkin(m_loader, m_skinName)) return FALSE;
  return CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP, CRect(0, 0, CRightWnd::kPopupWidth, height), m_owner, 0);
}

int CWBMenuBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBToolBar::OnCreate(cs) == -1) return -1;
  m_timer = SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
  return 0;
}

void CWBMenuBar::OnTimer(UINT_PTR id) {
  if (id != IDT_MENU_AUTOCLOSE) {
    ZBToolBar::OnTimer(id);
    return;
  }
  AutoCloseTick(*this, m_timer, m_listDropped || CursorStays(this, m_owner));
}

LRESULT CWBMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && m_owner) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kFontComboId || id == kSizeComboId) {
      if (code == CBN_DROPDOWN) m_listDropped = 1;
      if (code == CBN_CLOSEUP) m_listDropped = 0;
      if (code == CBN_SELCHANGE) {
        if (id == kFontComboId)
          m_owner->OnFontFaceChosen();
        else
          m_owner->OnFontSizeChosen();
        SetFocus();
      }
      return 0;
    }
  }
  return ZBToolBar::WindowProc(message, wParam, lParam);
}

// ---- palette ----

const COLORREF CWBColorBar::kPalette[kColors] = {0x2EFFFA, 0x55FF25, 0xFFFF40, 0xFF3ECD, 0xFF2023, 0x3131FF,
                                                 0x4B1611, 0x686E1A, 0x56992C, 0x851D7C, 0x0F3A7F, 0xFCA200,
                                                 0xB2B2B2, 0x595959, 0xFF00FF, 0x000000};

CWBColorBar::CWBColorBar(CRightWnd* owner, ZBSkinLoader* loader) : m_owner(owner), m_loader(loader) {}

COLORREF CWBColorBar::ColorOf(int code) {
  const int i = code - 7;
  return i >= 0 && i < kColors ? kPalette[i] : 0;
}

BOOL CWBColorBar::CreatePopup(int height) {
  if (!m_loader || !LoadSkin(m_loader, "pen_color")) return FALSE;
  return CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP, CRect(0, 0, CRightWnd::kPopupWidth, height), m_owner, 0);
}

int CWBColorBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBToolBar::OnCreate(cs) == -1) return -1;
  // Each swatch fills its cell but a 2-px margin; the bar frames the hot one.
  for (int i = 0; i < kColors; ++i) {
    const auto it = Anchors().find(7 + i);
    if (it == Anchors().end()) continue;
    it->second->rect = SwatchRect(i);
    it->second->markerColor = kPalette[i];
    it->second->markerHalfSize = 15;
  }
  const CRect all(0, 0, CRightWnd::kPopupWidth, 160);
  Resize(&all);
  m_timer = SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
  return 0;
}

void CWBColorBar::OnTimer(UINT_PTR id) {
  if (id != IDT_MENU_AUTOCLOSE) {
    ZBToolBar::OnTimer(id);
    return;
  }
  AutoCloseTick(*this, m_timer, CursorStays(this, m_owner));
}

// ---- transparency slider ----

CWBMenuBar2::CWBMenuBar2(CWnd* owner, ZBSkinLoader* loader) : ZBProgressBar(loader, "slider"), m_owner(owner),
                                                                m_loader(loader) {}

BOOL CWBMenuBar2::CreatePopup(int height) {
  if (!m_loader) return FALSE;
  return CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP | WS_CLIPCHILDREN,
                  CRect(0, 0, CRightWnd::kPopupWidth, height), m_owner, 0);
}

int CWBMenuBar2::OnCreate(LPCREATESTRUCT cs) {
  if (ZBProgressBar::OnCreate(cs) == -1) return -1;
  const CRect progress(10, 50, 130, 66);
  SetProgressRect(&progress);
  SetRange(0, 100);
  ShowThumb(0);
  std::string label = "不透明度";
  HFONT font = nullptr;
  if (m_loader) {
    label = m_loader->GetString("str_notransparent", label.c_str());
    m_loader->GetFont("common_txt", font);
  }
  m_label.Create("Static", label.c_str(), WS_CHILD | WS_VISIBLE, CRect(10, 20, 100, 40), this, 0);
  m_value.Create("Static", "100%", WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(100, 20, 130, 40), this, kValueId);
  if (font) {
    m_label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    m_value.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  m_timer = SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
  return 0;
}

void CWBMenuBar2::SetTransparency(int percent, BOOL apply) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  if (m_value.m_hWnd) m_value.SetWindowText(text);
  if (apply) SetAnnotationAlpha(PercentToAlpha(percent));
}

std::string CWBMenuBar2::GetValueText() const { return m_value.m_hWnd ? m_value.GetWindowText() : std::string(); }

void CWBMenuBar2::OnTimer(UINT_PTR id) {
  if (id != IDT_MENU_AUTOCLOSE) {
    ZBProgressBar::OnTimer(id);
    return;
  }
  AutoCloseTick(*this, m_timer, CursorStays(this, m_owner));
}

LRESULT CWBMenuBar2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The labels are white on the pop-up's own background.
  if (message == WM_CTLCOLORSTATIC) {
    if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
      dc->SetTextColor(RGB(255, 255, 255));
      dc->SetBkColor(RGB(34, 34, 34));
    }
    if (!m_labelBrush.GetSafeHandle()) m_labelBrush.CreateSolidBrush(RGB(34, 34, 34));
    return reinterpret_cast<LRESULT>(m_labelBrush.GetSafeHandle());
  }
  return ZBProgressBar::WindowProc(message, wParam, lParam);
}
