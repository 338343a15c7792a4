// The search bar at the top right of the simple-edit page: an edit with a grey hint and a
// search button in a white box. Every change of the text, Enter and the button send the text
// to the page (WM_VIDEO_SEARCH), which filters its grid with it.
// Thread: the UI thread.
#pragma once

#include <string>

#include "skin/controls/CPJEdit.h"

// The edit of the search bar: the program's edit with its hint, Ctrl keys and input-method
// typing, telling the bar of Enter and Esc.
class CSearchEdit : public CPJEdit {
 public:
  CSearchEdit(CWnd* target, const std::string& hint) : CPJEdit(target, nullptr, hint.c_str()) {}
};

class CSearchWnd : public CWnd {
 public:
  static constexpr UINT kControlId = 1001;
  static constexpr UINT kEditId = 10001;
  static constexpr int kButton = -1;
  static constexpr int kNothing = -999;

  CSearchWnd();
  ~CSearchWnd() override;

  BOOL Create(CWnd* parent, const RECT& rect);
  CSearchEdit* GetEdit() const { return m_edit.get(); }
  std::string GetText() const;
  RECT GetButtonRect() const { return m_buttonRect; }
  const std::string& GetLastSent() const { return m_lastSent; }
  // -1 on the button, -999 elsewhere.
  int HitTest(CPoint point) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void UpdateHover();
  // Enter and the button: sends the text even when it was sent before.
  void Search();
  void Send(const std::string& text);

  std::unique_ptr<CSearchEdit> m_edit;
  std::string m_lastSent;
  RECT m_buttonRect{};
  int m_hover = kNothing;
  int m_pressed = kNothing;
  COLORREF m_boxColor = RGB(255, 255, 255);
};
