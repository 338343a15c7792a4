// The portrait window: the second camera, the one that films the teacher, as a small floating
// picture over the main window (picture in picture). It owns its own engine player, apart from
// the document camera's picture. The teacher moves and resizes it with the mouse inside the
// centre area, switches it to a full view over its owner by double-click and turns it in steps
// of 90 degrees. The camera opens on a start thread while the window counts the seconds.
//
// Thread: the UI thread. The start thread gets the source text and the two window handles,
// uses only the engine and leaves the instance it made in the window's start slot before it
// posts WM_HEAD_STARTED; the engine's task callback only posts.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"  // WM_SET_CLASS_CURSOR
#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/window/Wnd.h"

class CFont;
class ZBSkinLoader;
struct CClip;

// Posted by the portrait's start thread: wParam TRUE when the preview runs, lParam 0.
inline constexpr UINT WM_HEAD_STARTED = 0x81CA;

class CHeadWnd : public CWnd {
 public:
  static constexpr UINT kVideoId = 2002;
  static constexpr UINT_PTR kCountTimer = 1;
  // Border zones of the mouse; -1 moves the whole window.
  enum HitZone : int { kZoneMove = -1, kZoneRight, kZoneLeft, kZoneTop, kZoneBottom, kZoneTopLeft,
                       kZoneBottomLeft, kZoneTopRight, kZoneBottomRight };

  CHeadWnd() = default;
  ~CHeadWnd() override;

  // A hidden pop-up owned by `owner` (the centre window), without a task-bar entry; its texts
  // come from `skin` (none without one).
  BOOL CreatePopup(CWnd* owner, ZBSkinLoader* skin = nullptr);

  // Starts the portrait camera `name`; while a start runs only the seconds count restarts.
  // FALSE only before the window exists.
  BOOL StartCamera(const std::string& name);
  BOOL StopCamera();
  void UpdatePlacement(BOOL fullView);
  void SaveMargins();
  void Rotate90();
  void SetLightness(int value);
  void SetContrast(int value);
  void SetSaturation(int value);
  void ApplyVideoEffects();
  // Used when desktop mode ends: the window comes back inside the margins.
  void Undock(BOOL fullView);
  // Desktop mode moved: a full view shrinks once to the video's rectangle.
  void ApplyPendingShift();
  // Lets a paused preview run on (the editing pages closed).
  void ResumePreview();
  void LayoutChild();
  // Writes the portrait's frame (or one of `source`) as JPEG, as the document camera's picture
  // does; an empty path becomes a new "Cap_<stamp>.jpg" and is handed back.
  BOOL CaptureSnapshot(const std::string& source, std::string& path);

  // The engine's task callback: posts WM_PLAYER_TASK to the window handle in `user`.
  static int PlayerTaskCallback(void* handle, int result, void* user, int extra);

  void* GetPlayer() const { return m_hPlayer; }
  CClip* GetClip() const { return m_pClip; }
  const std::string& GetSource() const { return m_strSource; }
  const std::string& GetMessageText() const { return m_strMessage; }
  int GetRotation() const { return m_nRotation; }
  int GetHitZone() const { return m_nHitZone; }
  // How many start threads this window has run.
  int GetStartCount() const { return m_starts; }
  // Engine players that portrait starts made and nobody has freed yet, in the whole process.
  static int LivePlayers();

  DWORD m_dwLastMoveTick = 0;
  BOOL m_bPendingShift = FALSE;
  CStatic m_wndVideo;
  BOOL m_bLive = FALSE;
  int m_nVideoWidth = 0;
  int m_nVideoHeight = 0;
  BOOL m_bDestroyed = FALSE;
  int m_nMarginLeft = 171;
  int m_nMarginTop = 53;
  int m_nMarginRight = 171;
  int m_nMarginBottom = 166;
  int m_nLightness = 0;
  int m_nContrast = 0;
  int m_nSaturation = 0;
  BOOL m_bFullView = FALSE;
  BOOL m_bDocked = FALSE;
  int m_nOffsetX = 2;
  int m_nOffsetY = 2;
  int m_nSavedOffsetX = 0;
  int m_nSavedOffsetY = 0;
  BOOL m_bStarting = FALSE;
  DWORD m_dwStartTick = 0;
  RECT m_rcWindow{};
  RECT m_rcVideo{};
  int m_nScreenWidth = 0;
  int m_nScreenHeight = 0;
  BOOL m_bDragging = FALSE;
  // Kept by the main window: the teacher wants the portrait shown, and the main window shows
  // its side panels (the margins keep the window beside them).
  BOOL m_bVisible = FALSE;
  BOOL m_bPanelsVisible = TRUE;

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnMouseWheel(UINT, short, CPoint) override { return TRUE; }
  void OnRButtonDown(UINT, CPoint) override {}
  void OnRButtonUp(UINT, CPoint) override {}
  void OnKeyDown(UINT, UINT, UINT) override {}
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // What the start thread hands back: written by it before it posts WM_HEAD_STARTED, read
  // here only after that message or after the thread has been joined.
  struct StartSlot {
    void* player = nullptr;
    CClip* clip = nullptr;
    int width = 0;
    int height = 0;
  };
  struct StartRequest {
    std::string source;
    HWND window = nullptr;
    HWND video = nullptr;
    int lightness = 0;
    int contrast = 0;
    int saturation = 0;
  };
  static void OpenCamera(const StartRequest& request, StartSlot& slot, std::stop_token stop);
  static void FreePlayer(void*& player, CClip*& clip);

  void OnPlayerTask(int result);
  void OnCameraStarted(BOOL ok);
  void OnSetClassCursor(HCURSOR cursor);
  // Joins a finished start thread and frees what it left that nobody took.
  void EndStartThread();
  void DrawContent(CDC& dc, const CRect& client);
  std::string GetSkinText(const char* key) const;
  // The fitted size of the turned video, frame included.
  CSize FittedSize() const;
  // The screen size taken at creation (the system's before).
  CSize ScreenSize() const;
  // The main window, against whose rectangle the margins are kept.
  CWnd* MainWindow() const;
  int HitZoneAt(POINT screen) const;
  void UpdateCursor(POINT screen);
  void DragStep(POINT cursor);
  // The rectangle kept inside the margins and the screen, its size unchanged where it fits.
  CRect KeepInsideMargins(CRect rect) const;

  void* m_hPlayer = nullptr;
  CClip* m_pClip = nullptr;
  std::string m_strSource;
  HCURSOR m_hCurCursor = nullptr;
  POINT m_ptDragStart{};
  RECT m_rcDragStart{};
  int m_nHitZone = kZoneMove;
  int m_nRotation = 0;
  CWnd* m_pOwner = nullptr;
  std::string m_strMessage;
  ZBSkinLoader* m_pSkin = nullptr;
  CFont* m_pFont = nullptr;  // the font cache's, made at the first text
  CBrush m_backBrush;
  StartSlot m_slot;
  std::jthread m_startThread;
  int m_starts = 0;
  static std::atomic<int> s_livePlayers;
};
