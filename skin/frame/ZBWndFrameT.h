// The skinned frame window: a top-level window of the class "ZBFrame" over the window class
// Base, whose caption, border, caption buttons and background come from a frame skin and
// whose caption anchors work as in the skinned dialog. The program's main frame derives from
// it (skin "main"). It differs from the dialog where a main window should: it is sized only
// with WS_THICKFRAME, leaves the System anchor and the right button on the caption alone,
// starts no auto-close timer and applies no window texts.
// Thread: the UI thread.
#pragma once

#include <string_view>

#include <cstdint>

#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/frame/ZBFrameWindow.h"

template <typename Base = CWnd>
class ZBWndFrameT : public ZBFrameWindow<Base> {
 public:
  using Kind = ZBFrameCore::Kind;
  static constexpr const char* kClassName = "ZBFrame";

  ZBWndFrameT(ZBSkinLoader* loader, std::string_view skinName) : ZBFrameWindow<Base>(Kind::MainFrame) {
    ZBFrameSkin::LoadSkin(loader, skinName);
  }
  ~ZBWndFrameT() override {
    if (this->m_hWnd) this->DestroyWindow();
  }

  // A top-level (or child) window of the class "ZBFrame", sized as the skin wants.
  virtual BOOL Create(const char* windowName, DWORD style, const RECT& rect, CWnd* parent = nullptr,
                      UINT controlId = 0, DWORD exStyle = 0) {
    return this->CreateEx(exStyle, kClassName, windowName, style, rect, parent, controlId, nullptr);
  }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    WNDCLASS wc;
    if (!GetClassInfo(nullptr, kClassName, &wc)) {
      wc = WNDCLASS{};
      wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
      wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_MENU + 1));
      wc.lpszClassName = kClassName;
      if (!RegisterClass(&wc)) return FALSE;
    }
    cs.lpszClass = kClassName;
    SIZE size;
    this->GetFrameSize(&size, cs.cx, cs.cy);
    cs.cx = size.cx;
    cs.cy = size.cy;
    cs.style |= static_cast<LONG>(WS_CLIPCHILDREN);
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    if (this->m_transparencyKind != ZBSkinBase::kOpaque) {
      cs.dwExStyle |= WS_EX_LAYERED;
    } else {
      cs.dwExStyle &= ~WS_EX_LAYERED;
    }
    return Base::PreCreateWindow(cs);
  }

  int OnCreate(LPCREATESTRUCT cs) override {
    // A base that failed to make its parts fails the window.
    if (Base::OnCreate(cs) == -1) return -1;
    if (this->GetAnchor(_ZB_ANCHOR::kMinimize)) this->ModifyStyle(0, WS_MINIMIZEBOX);
    if (this->GetAnchor(_ZB_ANCHOR::kMaximize)) this->ModifyStyle(0, WS_MAXIMIZEBOX);
    this->UpdateRegion();
    this->SetAlpha(this->m_transparency);
    this->RebuildTooltips();
    return 0;
  }

  BOOL OnNcActivate(BOOL active) override {
    if (!this->IsLoaded()) return Base::OnNcActivate(active);
    this->InvalidateSkin(nullptr);
    return TRUE;
  }

  // A right click on the caption or border does nothing: there is no system context menu.
  void OnNcRButtonDown(UINT, CPoint) override {}
};
