// A view window: one picture surface joining its background (painted here), a picture (the
// live camera's or its own) and its annotation canvas, a pop-up kept exactly over the client
// area. One class, three roles chosen before creation: the main document-camera view of the
// centre area (m_bMainView), a whiteboard pane (interactive, not main), and the advanced
// editor's preview surface (m_bInteractive cleared: no canvas, no mouse, black background,
// dropped files go to the editor).
// Thread: the UI thread; the pictures' engine callbacks reach it only by posted messages.
#pragma once

#include <string>

#include "board/DrawWnd.h"
#include "board/camera/CameraPicture.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/window/Wnd.h"

class CWBOfficeWnd;

inline constexpr UINT WM_SET_CLASS_CURSOR = 0x85B1;   // wParam: the cursor
inline constexpr UINT WM_EDITOR_ADD_MATERIAL = 1062;  // wParam: the dropped path (const char*, UTF-8)

class CLumbrixWnd : public CWnd {
 public:
  // `editor`: the advanced editor window when this view is its preview surface.
  explicit CLumbrixWnd(CWnd* editor = nullptr);
  ~CLumbrixWnd() override;

  BOOL Create(CWnd* parent, UINT id, DWORD style);

  void PlaceCanvas();
  void ShowView(int nCmdShow);
  // Points the tool record at the shared pen settings and hands it to the canvas again.
  void ApplySharedSettings();
  // The centre area's mode switch: the canvas and its catch window shown or hidden.
  void ShowCanvas(BOOL show);
  void ShowHookWindow(BOOL show);
  void ApplyTool(BOOL redraw);
  // Opens a file in the view's own picture by its kind.
  void OpenFile(const std::string& path);
  // What a drop of these files does (the first existing regular file is opened).
  void HandleDroppedFiles(const std::vector<std::string>& paths);
  // Hands a mouse event to the canvas, at a screen position.
  void ForwardToCanvas(UINT message, UINT flags, int screenX, int screenY);
  CDrawWnd& GetCanvas() { return m_canvas; }

  CWBOfficeWnd* m_pOfficeWnd = nullptr;  // a document hosted here, owned by m_picture
  CCameraPicture m_picture{PictureKind::ViewOwn};
  tagDrawTool m_toolRecord;
  CWnd* m_pEditor = nullptr;
  HCURSOR m_hCursor = nullptr;
  BOOL m_bDestroyed = FALSE;
  BOOL m_bInteractive = TRUE;
  BOOL m_bMainView = FALSE;
  BOOL m_bCameraFound = TRUE;
  // 0 until a live picture was painted or 10 s after the camera was first opened.
  int m_bReady = 0;
  BOOL m_bHasContent = FALSE;
  CDrawWnd m_canvas;
  // The shared pen settings of the main window's canvases; null until the frame gives them.
  static tagDrawSettings* s_sharedSettings;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void DrawView(CDC* dc);
  // A pane's paper: its colour and ruled pattern. A pattern is drawn once for the pane's size,
  // colour and pattern and copied at every paint after, since its lines cost many times the copy.
  void DrawPaper(CDC* dc, const CRect& area);
  void ReleasePaper();
  void DrawPlaceholder(CDC* dc, const CRect& area);
  void OnPlayerTask(int result);
  void OnPlayerVSize();
  void OnWheelMessage(short delta);
  void CameraWatch();
  CCameraPicture* LivePicture() const;

  struct PaperKey {
    int right = 0;
    int bottom = 0;
    COLORREF color = 0;
    int pattern = 0;
    bool operator==(const PaperKey&) const = default;
  };
  CDC m_paperDc;
  CBitmap m_paperBitmap;
  CBitmap* m_paperOld = nullptr;
  PaperKey m_paperKey;
};

// Offers to start the camera tool when it is installed in the program folder.
void AskStartCameraTool();
