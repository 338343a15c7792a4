// The bottom bar of the main window. It shows the warnings the program raises about the
// computer (one entry per warning number; a number raised again changes its text) and the
// processor load that the system monitor reports.
//
// Thread: the UI thread. Other threads post: WM_CPU_USAGE, or PostWarning for a warning.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class CBottomWnd : public CWnd {
 public:
  static constexpr int kHeight = 40;

  struct Warning {
    int id = 0;
    std::string text;
  };

  CBottomWnd() = default;

  BOOL Create(CWnd* parent, UINT id);

  // Adds the warning, or replaces the text of the one with the same id.
  void SetWarning(int id, const std::string& text);
  // SetWarning from any thread: the text travels with a posted message. FALSE when the window
  // is gone (the warning is dropped then).
  static BOOL PostWarning(HWND bottomBar, int id, const std::string& text);

  const std::vector<Warning>& GetWarnings() const { return m_warnings; }
  // The processor load last reported (0..99); -1 before the first report.
  int GetCpuUsage() const { return m_cpuUsage; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;

 private:
  std::vector<Warning> m_warnings;  // in the order first raised
  int m_cpuUsage = -1;
};
