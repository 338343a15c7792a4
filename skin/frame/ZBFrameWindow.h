// The message glue of skinned top-level windows over a window class Base (a dialog or a
// frame window): each message the skin takes part in goes through the frame machinery of
// ZBFrameCore, and every message the skin does not take reaches Base as it would without a
// skin. Handlers are the window's virtual On... handlers, so windows built on a skinned
// frame override them as usual and call these to keep the skin's part.
// Thread: the UI thread.
#pragma once

#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/Wnd.h"
#include "skin/frame/ZBFrameCore.h"

template <typename Base>
class ZBFrameWindow : public Base, public ZBFrameCore {
 public:
  template <typename... BaseArgs>
  explicit ZBFrameWindow(Kind kind, BaseArgs&&... baseArgs)
      : Base(std::forward<BaseArgs>(baseArgs)...), ZBFrameCore(kind) {}
  // The window goes while this class's handlers still run.
  ~ZBFrameWindow() override {
    if (this->m_hWnd) this->DestroyWindow();
  }

  BOOL PreTranslateMessage(MSG* msg) override {
    RelayToolTip(msg);
    if (HandleMessage(msg)) return TRUE;
    return Base::PreTranslateMessage(msg);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kNcUahDrawCaption || message == kNcUahDrawFrame) return 133;
    if (message == WM_CTLCOLORSTATIC) {
      if (HBRUSH brush = FrameCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam))) {
        return reinterpret_cast<LRESULT>(brush);
      }
    }
    return Base::WindowProc(message, wParam, lParam);
  }

 protected:
  CWnd& FrameWnd() override { return *this; }

  void OnDestroy() override {
    FrameDestroying();
    Base::OnDestroy();
  }
  void OnTimer(UINT_PTR id) override {
    if (!FrameTimer(id)) Base::OnTimer(id);
  }
  void OnSize(UINT type, int cx, int cy) override {
    Base::OnSize(type, cx, cy);
    FrameSized();
  }
  void OnGetMinMaxInfo(MINMAXINFO* info) override {
    FrameMinMaxInfo(info);
    Base::OnGetMinMaxInfo(info);
  }
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) override {
    Base::OnNcCalcSize(calcValidRects, params);
    FrameNcCalcSize(params);
  }
  LRESULT OnNcHitTest(CPoint point) override { return IsLoaded() ? NcHitTest(point.x, point.y) : Base::OnNcHitTest(point); }
  void OnNcLButtonDown(UINT hit, CPoint point) override {
    if (!IsLoaded() || !NcButtonDown(hit, point.x, point.y)) Base::OnNcLButtonDown(hit, point);
  }
  void OnNcLButtonUp(UINT hit, CPoint point) override {
    if (!IsLoaded() || !NcButtonUp(hit, point.x, point.y)) Base::OnNcLButtonUp(hit, point);
  }
  void OnNcMouseMove(UINT hit, CPoint point) override {
    if (IsLoaded()) NcMouseMove(hit, point.x, point.y, FALSE);
    Base::OnNcMouseMove(hit, point);
  }
  void OnNcMouseLeave() override {
    if (IsLoaded()) NcMouseLeave(FALSE);
  }
  void OnLButtonDown(UINT flags, CPoint point) override {
    if (!IsLoaded() || !ClientButtonDown(flags, point.x, point.y)) Base::OnLButtonDown(flags, point);
  }
  void OnLButtonUp(UINT flags, CPoint point) override {
    if (!IsLoaded() || !ClientButtonUp(flags, point.x, point.y)) Base::OnLButtonUp(flags, point);
  }
  void OnMouseMove(UINT flags, CPoint point) override {
    if (IsLoaded()) ClientMouseMove(flags, point.x, point.y);
    Base::OnMouseMove(flags, point);
  }
  void OnMouseLeave() override {
    if (IsLoaded()) ClientMouseLeave();
  }
  void OnNcPaint() override {
    if (!IsLoaded()) {
      Base::OnNcPaint();
      return;
    }
    CWindowDC dc(this);
    PaintFrame(&dc, TRUE);
  }
  void OnPaint() override {
    if (!IsLoaded()) {
      Base::OnPaint();
      return;
    }
    CPaintDC dc(this);
    PaintFrame(&dc, FALSE);
  }
  BOOL OnEraseBkgnd(CDC* dc) override { return IsLoaded() ? TRUE : Base::OnEraseBkgnd(dc); }
  void OnWindowPosChanged(WINDOWPOS* pos) override {
    Base::OnWindowPosChanged(pos);
    FramePosChanged(pos);
  }
  BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override {
    return FrameSetCursor() ? TRUE : Base::OnSetCursor(window, hitTest, message);
  }
};
