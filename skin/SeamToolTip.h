// Seam: the tool-tip control the skinned frames need, until the UI layer offers one. It
// holds tools (an id, a rectangle in the owner's client coordinates and a text); the owner
// relays its mouse messages, and when the mouse rests over a tool the text shows in a small
// pop-up near the cursor until the mouse leaves the tool or a button goes down.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

namespace skin::seam {

class ToolTip {
 public:
  struct Tool {
    UINT id = 0;
    RECT rect{};
    std::string text;
  };

  // How long the mouse rests over a tool before its text shows.
  static constexpr UINT kInitialDelayMs = 500;

  ToolTip();
  ~ToolTip();
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;

  // Makes the (hidden) pop-up for an owner window; FALSE when it exists or cannot be made.
  BOOL Create(CWnd* owner);
  BOOL DestroyWindow();
  HWND GetSafeHwnd() const;

  void Activate(BOOL active);
  BOOL IsActive() const { return m_active; }
  BOOL AddTool(const std::string& text, const RECT& rect, UINT id);
  void DelTool(UINT id);
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }
  const std::vector<Tool>& Tools() const { return m_tools; }
  // The tool whose text shows now, or null.
  const Tool* ShownTool() const;

  // Mouse messages of the owner and its descendants; everything else is ignored.
  void RelayEvent(const MSG* msg);

 private:
  class Popup;
  void Hide();

  std::unique_ptr<Popup> m_popup;
  HWND m_owner = nullptr;
  BOOL m_active = FALSE;
  std::vector<Tool> m_tools;
  UINT m_hoverId = 0;  // the tool under the mouse, 0 = none
  bool m_hoverValid = false;
};

}  // namespace skin::seam
