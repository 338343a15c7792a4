// CProgressCtrl: a window of the system class "msctls_progress32", a bar that fills from the
// left as its position moves through its range (0..100 until told otherwise). PBS_SMOOTH
// fills evenly; without it the bar is drawn in blocks. Thread: the UI thread only.
#pragma once

#include "platform/ui/window/Wnd.h"

constexpr DWORD PBS_SMOOTH = 0x01;

constexpr UINT PBM_SETRANGE = WM_USER + 1;    // lParam MAKELPARAM(low, high); the old range
constexpr UINT PBM_SETPOS = WM_USER + 2;      // wParam the position; the old position
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;  // wParam low, lParam high
constexpr UINT PBM_GETRANGE = WM_USER + 7;    // wParam TRUE: the low end, else the high end
constexpr UINT PBM_GETPOS = WM_USER + 8;

class CProgressCtrl : public CWnd {
 public:
  // A child window of the class "msctls_progress32".
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);  // the position before; kept inside the range
  int GetPos() const;
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();
};
