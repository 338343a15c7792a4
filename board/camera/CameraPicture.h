// The model behind every picture surface of the main window. It owns one media-engine player
// instance with the render window the engine draws into, and keeps the geometry that places
// that window inside a view: rotation, zoom, pan and fit mode. It also shows still pictures
// dropped on a view (the view paints them through DrawPictures), plays dropped video and
// audio files, hosts a dropped office document, takes snapshots and plays the advanced
// editor's timeline as a preview.
//
// Two kinds of instances exist: the application's one live document-camera picture
// (built with PictureKind::DocumentCamera), which moves between the views, and each view's
// own picture (PictureKind::ViewOwn) for what is dropped on that view.
//
// Thread: the UI thread, except the two engine callbacks (they only post to the owner view)
// and SeekWorker (its own thread; it only calls the engine's seek).
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "board/camera/PlayCtrlWnd.h"
#include "core/threads/CircleThread.h"
#include "core/PlaneGeometry.h"
#include "platform/base/Geometry.h"

class CLumbrixWnd;
class CWBOfficeWnd;
class ZBImage;
struct CClip;
namespace Gdiplus {
class Bitmap;
class Graphics;
class ImageAttributes;
}  // namespace Gdiplus

// Messages the pictures' engine callbacks post to their owner view.
inline constexpr UINT WM_PLAYER_TASK = 0x81C8;   // wParam = lParam = engine result (25: camera unplugged)
inline constexpr UINT WM_PLAYER_VSIZE = 0x81C9;  // the displayed video size changed
// Engine result of a task that ended because the camera went away.
inline constexpr int kTaskCameraUnplugged = 25;

// `path` when nothing exists there; else the name with `suffix` before the extension (when
// the suffix is not empty), then with "(1)", "(2)", ... until a free name is found. Empty when
// the path has no folder or no file name.
std::filesystem::path MakeUniquePath(const std::filesystem::path& path, const std::string& suffix);
// The local time as "YYYYMMDDhhmmss".
std::string GetTimeStamp();

// One picture dropped on a view, with its own copy of the geometry.
struct _tagPicInfo {
  _tagPicInfo();
  ~_tagPicInfo();
  _tagPicInfo(const _tagPicInfo&) = delete;
  _tagPicInfo& operator=(const _tagPicInfo&) = delete;

  int srcWidth = 0;
  int srcHeight = 0;
  int dispWidth = 0;
  int dispHeight = 0;
  float anchorX = 0.0f;
  float anchorY = 0.0f;
  std::unique_ptr<ZBImage> image;
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  PointF2 tl, bl, tr, br;
  float centerX = 0.5f;
  float centerY = 0.5f;
  float scale = 1.0f;

  bool HasImage() const;
};

// The engine's task callback gets one of these (by its index in the picture's tag list) as
// its extra value: the source text the task was started for.
struct PlayerTaskTag {
  std::string source;
  int flag = 1;
};

enum class PictureKind { ViewOwn, DocumentCamera };

// How SetViewRect sizes the picture.
enum FitMode : int {
  kFitKeepScale = 0,
  kFitInside = 1,
  kFitFill = 2,
  kFitSourceSize = 3,
};

class CCameraPicture {
 public:
  explicit CCameraPicture(PictureKind kind);
  virtual ~CCameraPicture();
  CCameraPicture(const CCameraPicture&) = delete;
  CCameraPicture& operator=(const CCameraPicture&) = delete;

  // Construction and binding.
  // Makes the engine instance in *handle (TRUE at once when it is set), rendering into the
  // render window (created on first use as a child of `view`). FALSE leaves *handle null.
  BOOL CreateInstance(void** handle, CLumbrixWnd* view, PlayerTaskTag* tag);
  // Makes `view` the owner and moves the render window into it.
  void AttachToView(CLumbrixWnd* view);
  // Lays the picture out in its owner again; nothing when `view` is not the owner.
  void Relayout(CLumbrixWnd* view);
  BOOL IsLiveIn(const CLumbrixWnd* view) const;

  // Opening. A FALSE result leaves nothing live.
  BOOL OpenSource(const std::string& source, BOOL noVideo, CLumbrixWnd* view, BOOL startPaused, int fitMode);
  BOOL OpenCamera(const std::string& deviceName, CLumbrixWnd* view);
  // An empty name with the same running source only resumes it and moves it into `view`.
  BOOL ShowCamera(const std::string& deviceName, CLumbrixWnd* view, int fitMode);
  BOOL OpenCameraAt(const std::string& deviceName, CLumbrixWnd* view, int width, int height);
  BOOL OpenVideo(const std::string& path, CLumbrixWnd* view, BOOL startPaused);
  void OpenAudio(const std::string& path, CLumbrixWnd* view);
  void OpenPicture(const std::string& path, CLumbrixWnd* view);
  void OpenDocument(const std::string& path, CLumbrixWnd* view);
  // The advanced editor's timeline as a preview.
  BOOL OpenComposition(CLumbrixWnd* view, int startMs, BOOL withAudio);
  void Close(BOOL relayout);
  void StopPlayback();
  void ClearPictures();
  void RemoveCurrentPicture();

  // Playback and picture control.
  void Pause(BOOL toggle, BOOL pause, int seekMs);
  void SeekTo(int ms);
  void SetLightness(int value);
  void SetContrast(int value);
  void SetSaturation(int value);
  void SetMirrorLeftRight(BOOL on);
  void SetMirrorUpDown(BOOL on);
  // The pop-up's quarter turns of the live picture; the angle is stored as the default.
  void Rotate90(int delta);
  void Rotate(int delta);
  void SetViewRect(const RECT& view);
  // Clamped to 0.25..4.0.
  void SetScale(float scale, BOOL redraw);
  // A positive x moves the picture left by x pixels, a positive y moves it up.
  void Pan(int x, int y);
  void ShowOriginalSize();
  void FitHeight();
  void FitWidth();
  void PlaceRenderWindow(BOOL redraw);
  void GetRenderRect(RECT* out) const;
  BOOL OnMouseWheel(short delta, CLumbrixWnd* view);
  void OnMouseMove(UINT flags, CLumbrixWnd* view, int x, int y, int screenX, int screenY);
  void OnLButtonDown(UINT flags, CLumbrixWnd* view, int x, int y, int screenX, int screenY);
  void OnLButtonUp(UINT flags, CLumbrixWnd* view, int x, int y, int screenX, int screenY);
  // Writes the frame on screen (or one of `source`) as JPEG; an empty path becomes a new
  // "Cap_<stamp>.jpg" in the save folder's "Image" folder and is handed back.
  BOOL CaptureSnapshot(const std::string& source, std::string& path);
  BOOL DrawPictures(Gdiplus::Graphics* graphics);
  // While a sound file plays: its cover or name card fitted into `area`; FALSE (nothing drawn)
  // otherwise.
  BOOL DrawSoundStill(Gdiplus::Graphics* graphics, const CRect& area) const;
  BOOL HasSoundStill() const { return m_soundStill != nullptr; }

  // Engine callbacks (engine threads).
  static int32_t PlayerTaskCallback(void* handle, int32_t result, void* user, int32_t extra);
  static void PlayerVSizeCallback(void* handle, void* user);
  // The owner view's WM_PLAYER_TASK handler ends the live state here, on the UI thread; TRUE
  // when the ended task was the running instance's (a task of a closed instance is stale).
  BOOL OnTaskEnded();
  // The view's WM_PLAYER_VSIZE handler: the size being displayed, then a new layout.
  void OnVideoSizeChanged();

  // State read by the views, the pop-up and the main window.
  BOOL IsDocumentCamera() const { return m_bDocCamera; }
  BOOL IsLive() const { return m_bLive.load() != 0; }
  BOOL IsPaused() const { return m_bPaused; }
  BOOL HasInstance() const { return m_hPlayer != nullptr; }
  void* GetPlayer() const { return m_hPlayer; }
  CLumbrixWnd* GetOwner() const { return m_pOwner; }
  CPlayCtrlWnd& GetRenderWnd() { return m_wndRender; }
  const std::string& GetSource() const { return m_strSource; }
  BOOL IsNoVideo() const { return m_bNoVideo; }
  int GetFitMode() const { return m_nFitMode; }
  void SetFitMode(int mode) { m_nFitMode = mode; }
  int GetRotationAngle() const { return m_nRotationAngle; }
  float GetScale() const { return m_fScale; }
  float GetCenterX() const { return m_fCenterX; }
  float GetCenterY() const { return m_fCenterY; }
  PointF2 GetAnchor() const { return {m_fAnchorX, m_fAnchorY}; }
  int GetDispWidth() const { return m_nDispWidth; }
  int GetDispHeight() const { return m_nDispHeight; }
  int GetSrcWidth() const { return m_nSrcWidth; }
  int GetSrcHeight() const { return m_nSrcHeight; }
  int GetLightness() const { return m_nLightness; }
  int GetContrast() const { return m_nContrast; }
  int GetSaturation() const { return m_nSaturation; }
  BOOL GetMirrorLeftRight() const { return m_bMirrorLR; }
  BOOL GetMirrorUpDown() const { return m_bMirrorUD; }
  int GetDragMode() const { return m_nDragMode; }
  int GetPictureCount() const { return static_cast<int>(m_pictures.size()); }
  const _tagPicInfo* GetCurrentPicture() const { return m_pCurPicture; }
  CWBOfficeWnd* GetOfficeWnd() const { return m_pOfficeWnd; }

  // Where the render window was last put, in the owner view's client coordinates.
  CRect m_rcRender;
  // Set by the view before it reopens a file; its task handler consumes it.
  BOOL m_bReopenPending = FALSE;

 private:
  static void SeekWorker(void* self, DWORD generation);
  void RunSeeks(DWORD generation);
  void ApplyColours();
  void ApplyMirrors();
  BOOL FailOpen(const std::string& source, const char* call, int code);
  BOOL OpenCameraSource(const std::string& name, const std::string& text, CLumbrixWnd* view, int fit, bool resumeSame,
                        bool* turnedOnce);
  CLumbrixWnd* TargetView(CLumbrixWnd* view) const;
  void SetOwner(CLumbrixWnd* view);
  bool HasPicture() const;  // live, or a current entry with an image
  bool IsOwner(const CLumbrixWnd* view) const { return view && view == m_pOwner; }
  void ParkRenderWindow();
  bool IsSoundOnlyClip() const;
  void FitToView(int fitMode);
  void UpdateCorners();
  void UpdateColorMatrix();
  void UpdateCursor();
  void LoadEntry(const _tagPicInfo& entry);
  void StoreGeometry();
  PointF2 PointToFractions(PointF2 p) const;
  CRect BoundingBox() const;
  _tagPicInfo* HitTestPicture(int x, int y);
  void ApplyRotationToEngine();
  int StartAngle() const;

  std::vector<std::unique_ptr<PlayerTaskTag>> m_taskTags;
  const BOOL m_bDocCamera;
  BOOL m_bNoVideo = FALSE;
  std::unique_ptr<Gdiplus::Bitmap> m_soundStill;  // what the view shows while a sound file plays
  CPlayCtrlWnd m_wndRender;
  std::string m_strSource;
  CLumbrixWnd* m_pOwner = nullptr;
  CPJCircleThread m_seekThread;
  std::atomic<int> m_nSeekTarget{-1};
  std::atomic<DWORD> m_seekGeneration{0};
  void* m_hPlayer = nullptr;
  CClip* m_pClip = nullptr;
  std::atomic<int> m_bLive{0};
  BOOL m_bPaused = FALSE;
  int m_nFitMode = kFitInside;
  int m_nLightness = 0;
  int m_nContrast = 0;
  int m_nSaturation = 0;
  int m_nRotationAngle = 0;
  int m_nPrevAngle = 0;
  BOOL m_bMirrorLR = FALSE;
  BOOL m_bMirrorUD = FALSE;
  CWBOfficeWnd* m_pOfficeWnd = nullptr;  // owned; destroyed by Close
  float m_fLeft = 0.0f;
  float m_fTop = 0.0f;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  PointF2 m_ptTL, m_ptBL, m_ptTR, m_ptBR;
  float m_fCenterX = 0.5f;
  float m_fCenterY = 0.5f;
  float m_fScale = 1.0f;
  std::unique_ptr<Gdiplus::ImageAttributes> m_pImageAttr;
  CPoint m_ptPress;
  CPoint m_ptLast;
  int m_nDragMode = 1;  // 0 off the picture, 1 over it, 2 dragging
  int m_nSrcWidth = 0;
  int m_nSrcHeight = 0;
  int m_nDispWidth = 0;
  int m_nDispHeight = 0;
  std::vector<std::unique_ptr<_tagPicInfo>> m_pictures;  // drawing order
  _tagPicInfo* m_pCurPicture = nullptr;
  float m_fAnchorX = 0.0f;
  float m_fAnchorY = 0.0f;
  CRect m_rcView{-1, -1, -1, -1};
  _tagPicInfo* m_pPlacePending = nullptr;

  // The owner's window, for the engine callbacks.
  std::atomic<HWND> m_ownerWnd{nullptr};
  // Each instance registers its task callback with a serial of its own; the callback notes
  // which serial ended.
  int m_taskSerial = 0;
  int m_liveSerial = 0;
  std::atomic<int> m_endedSerial{0};
  // Held while the seek worker calls the engine, and while the instance is freed.
  std::mutex m_playerLock;
};
