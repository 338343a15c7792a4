// The main window: a skinned frame over the whole screen with the bottom bar along its lower
// edge. Closing it is the program's usual way out: it writes the clean-exit bookkeeping, tidies
// the recorder's leftovers and ends every process of the program.
//
// Thread: the UI thread. Other threads reach it with posted or sent messages
// (WM_TOGGLE_PORTRAIT).
#pragma once

#include <string>
#include <string_view>

#include "mainwnd/BottomWnd.h"
#include "skin/ZBWndFrameT.h"

// Frame styles of the class library, beside the window styles of LoadFrame.
inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
inline constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
inline constexpr DWORD FWS_SNAPTOBARS = 0x00002000;
// The main window's resources: its icon.
inline constexpr UINT IDR_MAINFRAME = 128;

class CMainFrame : public ZBWndFrameT<CWnd> {
 public:
  // Drawn with the skin `skinName` ("main") of the loader's document.
  CMainFrame(ZBSkinLoader* loader, std::string_view skinName);
  ~CMainFrame() override;

  // Creates the window with the icon of resource `resourceId`. FALSE when it cannot be created.
  BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                 void* context = nullptr);

  const std::string& GetSkinName() const { return m_skinName; }
  CBottomWnd& GetBottomWnd() { return m_bottomWnd; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnClose() override;
  void OnPaint() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string m_skinName;
  CBottomWnd m_bottomWnd;
};
