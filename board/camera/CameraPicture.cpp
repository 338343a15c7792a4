#include "board/camera/CameraPicture.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "board/BoardHost.h"
#include "board/camera/LumbrixWnd.h"
#include "board/camera/Snapshot.h"
#include "board/camera/SoundStill.h"
#include "core/Log.h"
#include "courseware/WBOfficeWnd.h"
#include "editor/compose/TimelineComposer.h"
#include "media/Tramino.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdiplus/GdiplusGraphics.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/gdiplus/GdiplusPen.h"
#include "skin/ZBImage.h"

namespace {

constexpr int kWorkModeCamera = 1;

int ShowBox(UINT type, const char* key) {
  BoardHost* host = GetBoardHost();
  return host ? host->ShowSkinBox(type, key) : 0;
}

}  // namespace

_tagPicInfo::_tagPicInfo() = default;
_tagPicInfo::~_tagPicInfo() = default;

bool _tagPicInfo::HasImage() const { return image && !image->IsEmpty(); }

CCameraPicture::CCameraPicture(PictureKind kind)
    : m_bDocCamera(kind == PictureKind::DocumentCamera ? TRUE : FALSE),
      m_seekThread(&CCameraPicture::SeekWorker, this),
      m_nRotationAngle(kind == PictureKind::DocumentCamera ? -90 : 0),
      m_pImageAttr(std::make_unique<Gdiplus::ImageAttributes>()) {}

CCameraPicture::~CCameraPicture() {
  m_seekThread.Stop();
  Close(FALSE);
  ClearPictures();
  if (m_wndRender.m_hWnd) m_wndRender.DestroyWindow();
}

BOOL CCameraPicture::CreateInstance(void** handle, CLumbrixWnd* view, PlayerTaskTag* tag) {
  if (*handle) return TRUE;
  if (!m_wndRender.m_hWnd && (!view || !m_wndRender.Create(view, this))) {
    LogInfo("camera picture: no render window");
    return FALSE;
  }
  if (Tramino_GetNewInstance(1, handle) != 0 || !*handle) {
    *handle = nullptr;
    return FALSE;
  }
  const int serial = ++m_taskSerial;
  (void)tag;
  if (Tramino_SetVPlayWnd(*handle, m_wndRender.m_hWnd) != 0 ||
      Tramino_RegTaskJsCB(*handle, &CCameraPicture::PlayerTaskCallback, this, serial) != 0) {
    Tramino_FreeInstance(handle);
    *handle = nullptr;
    return FALSE;
  }
  if (handle == &m_hPlayer) m_liveSerial = serial;
  return TRUE;
}

CLumbrixWnd* CCameraPicture::TargetView(CLumbrixWnd* view) const { return view ? view : m_pOwner; }

void CCameraPicture::SetOwner(CLumbrixWnd* view) {
  m_pOwner = view;
  m_ownerWnd.store(view ? view->m_hWnd : nullptr);
}

void CCameraPicture::AttachToView(CLumbrixWnd* view) {
  if (!view) return;
  SetOwner(view);
  if (m_wndRender.m_hWnd && view->m_hWnd) {
    m_wndRender.m_pTarget = view;
    m_wndRender.SetParent(view);
  }
  Relayout(view);
}

void CCameraPicture::ParkRenderWindow() {
  if (m_wndRender.m_hWnd) m_wndRender.MoveWindow(-1, -1, 1, 1, TRUE);
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->Invalidate(FALSE);
}

void CCameraPicture::Relayout(CLumbrixWnd* view) {
  if (!view || view != m_pOwner) return;
  if (!IsLive()) {
    ParkRenderWindow();
    if (!m_pCurPicture) return;
  }
  if (!view->m_hWnd) return;
  CRect client;
  view->GetClientRect(&client);
  SetViewRect(client);
}

BOOL CCameraPicture::IsLiveIn(const CLumbrixWnd* view) const { return view && view == m_pOwner && IsLive(); }

int CCameraPicture::StartAngle() const {
  if (!m_bDocCamera) return 0;
  BoardHost* host = GetBoardHost();
  const int stored = host ? host->GetDefaultAngle() : -1;
  if (stored == -1) return -90;
  LogInfo("主程序  ：微课仪默认旋转 %d", stored);
  return stored;
}

BOOL CCameraPicture::FailOpen(const std::string& source, const char* call, int code) {
  LogInfo("camera picture: %s of %s failed (%d)", call, source.c_str(), code);
  BoardHost* host = GetBoardHost();
  if (host && host->GetWorkMode() == kWorkModeCamera) ShowBox(MB_ICONERROR, "str_msg_play_failed");
  m_bLive = 0;
  Relayout(m_pOwner);
  return FALSE;
}

BOOL CCameraPicture::OpenSource(const std::string& source, BOOL noVideo, CLumbrixWnd* view, BOOL startPaused,
                                int fitMode) {
  Close(FALSE);
  m_bNoVideo = noVideo;
  SetOwner(view);
  auto tag = std::make_unique<PlayerTaskTag>();
  tag->source = source;
  if (!CreateInstance(&m_hPlayer, view, tag.get())) return FailOpen(source, "Tramino_GetNewInstance", -1);
  Tramino_DelAllClip(m_hPlayer);
  if (const int r = Tramino_AddVFile(m_hPlayer, source.c_str(), 3, 50, &m_pClip, 1, 1, 0); r != 0) {
    return FailOpen(source, "Tramino_AddVFile", r);
  }
  if (!noVideo) {
    if (const int r = Tramino_GetVSize(m_hPlayer, m_pClip, &m_nSrcWidth, &m_nSrcHeight); r != 0) {
      // A video file without pictures plays as the sound file it is.
      if (!IsSoundOnlyClip()) return FailOpen(source, "Tramino_GetVSize", r);
      noVideo = TRUE;
      m_bNoVideo = TRUE;
    } else {
      Tramino_RegVSizeCB(m_hPlayer, &CCameraPicture::PlayerVSizeCallback, this);
    }
  }
  if (noVideo) m_soundStill = MakeSoundStill(m_hPlayer, m_pClip, source);
  if (const int r = Tramino_Run(m_hPlayer, m_pClip, 1, 0, startPaused ? 1 : 0, 0); r != 0) {
    return FailOpen(source, "Tramino_Run", r);
  }
  m_strSource = source;
  m_nFitMode = fitMode;
  m_fCenterX = m_fCenterY = 0.5f;
  StoreGeometry();
  m_nRotationAngle = StartAngle();
  m_bLive = 1;
  // The view may have drawn its placeholder before the picture went live (a busy start paints
  // it before the view's watch timer opens the camera): around the picture it shows the live
  // background from now on.
  if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->Invalidate(FALSE);
  m_taskTags.push_back(std::move(tag));
  if (noVideo) {
    ParkRenderWindow();
  } else {
    Rotate(0);
  }
  m_bPaused = FALSE;
  return TRUE;
}

BOOL CCameraPicture::OpenCameraSource(const std::string& name, const std::string& text, CLumbrixWnd* view, int fit,
                                      bool resumeSame, bool* turnedOnce) {
  CLumbrixWnd* target = TargetView(view);
  if (target && &target->m_picture != this) target->m_picture.Close(FALSE);
  if (text.empty()) {
    if (target) SetOwner(target);
    return FALSE;
  }
  if (resumeSame && IsLive() && text == m_strSource) {
    Pause(FALSE, FALSE, -1);
    AttachToView(target);
    return TRUE;
  }
  const BOOL opened = OpenSource(text, FALSE, target, FALSE, fit);
  m_nContrast = std::clamp(m_nContrast, -100, 100);
  m_nSaturation = std::clamp(m_nSaturation, -100, 100);
  m_nLightness = std::clamp(m_nLightness, -100, 100);
  ApplyColours();
  if (opened && !*turnedOnce && EqualsIgnoringAsciiCase(name, "VM-K3")) {
    // This model is mounted upside down; its picture is turned once, without storing it.
    *turnedOnce = true;
    Rotate(180);
  }
  return opened;
}

BOOL CCameraPicture::OpenCamera(const std::string& deviceName, CLumbrixWnd* view) {
  static bool s_turned = false;
  const std::string text = deviceName.empty() ? m_strSource : "Camera:" + deviceName + ":1600x1200";
  return OpenCameraSource(deviceName, text, view, kFitInside, false, &s_turned);
}

BOOL CCameraPicture::ShowCamera(const std::string& deviceName, CLumbrixWnd* view, int fitMode) {
  static bool s_turned = false;
  const std::string text = deviceName.empty() ? m_strSource : "Camera:" + deviceName + ":1600x1200";
  const BOOL shown = OpenCameraSource(deviceName, text, view, fitMode, true, &s_turned);
  // Later layouts keep the scale the first one fitted.
  m_nFitMode = kFitKeepScale;
  return shown;
}

BOOL CCameraPicture::OpenCameraAt(const std::string& deviceName, CLumbrixWnd* view, int width, int height) {
  static bool s_turned = false;
  std::string text = m_strSource;
  if (!deviceName.empty()) text = "Camera:" + deviceName + ":" + std::to_string(width) + "x" + std::to_string(height);
  return OpenCameraSource(deviceName, text, view, kFitInside, true, &s_turned);
}

BOOL CCameraPicture::OpenVideo(const std::string& path, CLumbrixWnd* view, BOOL startPaused) {
  ClearPictures();
  m_nRotationAngle = 0;
  if (m_pOwner && m_pOwner != view) return FALSE;
  m_pCurPicture = nullptr;
  return OpenSource(path, FALSE, view, startPaused, kFitInside);
}

void CCameraPicture::OpenAudio(const std::string& path, CLumbrixWnd* view) {
  ClearPictures();
  m_nRotationAngle = 0;
  if (m_pOwner && m_pOwner != view) return;
  OpenSource(path, TRUE, view, FALSE, kFitInside);
}

void CCameraPicture::OpenPicture(const std::string& path, CLumbrixWnd* view) {
  m_pCurPicture = nullptr;
  m_pPlacePending = nullptr;
  m_nFitMode = kFitSourceSize;
  Close(TRUE);
  if (m_pOwner && m_pOwner != view) return;
  m_rcView = CRect(-1, -1, -1, -1);
  m_fCenterX = m_fCenterY = 0.5f;
  m_nDispWidth = m_nDispHeight = 0;
  auto entry = std::make_unique<_tagPicInfo>();
  entry->image = std::make_unique<ZBImage>();
  if (!entry->image->LoadFromFile(path)) LogInfo("camera picture: cannot read the picture %s", path.c_str());
  m_nSrcWidth = static_cast<int>(entry->image->GetWidth());
  m_nSrcHeight = static_cast<int>(entry->image->GetHeight());
  entry->srcWidth = m_nSrcWidth;
  entry->srcHeight = m_nSrcHeight;
  m_pCurPicture = entry.get();
  m_pPlacePending = entry.get();
  m_pictures.push_back(std::move(entry));
  UpdateColorMatrix();
  if (view) {
    SetOwner(view);
    if (m_wndRender.m_hWnd && view->m_hWnd) m_wndRender.SetParent(view);
    Relayout(view);
  }
}

void CCameraPicture::OpenDocument(const std::string& path, CLumbrixWnd* view) {
  ClearPictures();
  Close(TRUE);
  if (!view) return;
  auto office = std::make_unique<CWBOfficeWnd>();
  if (!office->CreateViewer(view)) return;
  office->OpenDocument(path);
  m_pOfficeWnd = office.release();  // owned from here; Close destroys it
  // The view the document lies in is the one whose reference Close clears.
  SetOwner(view);
  view->m_pOfficeWnd = m_pOfficeWnd;
}

BOOL CCameraPicture::OpenComposition(CLumbrixWnd* view, int startMs, BOOL withAudio) {
  Close(FALSE);
  SetOwner(view);
  const bool opened = CreateInstance(&m_hPlayer, view, nullptr) &&
                      TimelineComposer::Get().BuildFromTracks(m_hPlayer, 0, withAudio, 0) &&
                      Tramino_RegVSizeCB(m_hPlayer, &CCameraPicture::PlayerVSizeCallback, this) == 0 &&
                      Tramino_Run(m_hPlayer, nullptr, 1, startMs, 0, 1) == 0;
  if (!opened) {
    m_bLive = 0;
    Relayout(m_pOwner);
    return FALSE;
  }
  m_nFitMode = kFitInside;
  m_fCenterX = m_fCenterY = 0.5f;
  StoreGeometry();
  m_bLive = 1;
  m_nRotationAngle = 0;
  Rotate(0);
  m_bPaused = FALSE;
  return TRUE;
}

void CCameraPicture::Close(BOOL relayout) {
  if (m_pOfficeWnd) {
    if (m_pOwner && m_pOwner->m_pOfficeWnd == m_pOfficeWnd) m_pOwner->m_pOfficeWnd = nullptr;
    if (m_pOfficeWnd->m_hWnd) m_pOfficeWnd->DestroyWindow();
    delete m_pOfficeWnd;
    m_pOfficeWnd = nullptr;
  }
  m_nSeekTarget = -1;
  const bool shown = IsLive() || (m_pCurPicture && m_pCurPicture->HasImage());
  if (m_hPlayer) {
    Tramino_Stop(m_hPlayer, 0);
    // The seek worker may be inside the engine with this handle.
    std::lock_guard<std::mutex> lock(m_playerLock);
    Tramino_FreeInstance(&m_hPlayer);
    m_hPlayer = nullptr;
    m_pClip = nullptr;
  }
  m_liveSerial = 0;
  m_bLive = 0;
  m_strSource.clear();
  m_bNoVideo = FALSE;
  if (m_soundStill) {
    m_soundStill.reset();
    if (m_pOwner && m_pOwner->m_hWnd) m_pOwner->Invalidate(FALSE);
  }
  if (relayout && shown) Relayout(m_pOwner);
}

bool CCameraPicture::IsSoundOnlyClip() const {
  // The engine leaves the picture facts of a sound clip alone.
  int32_t width = -1;
  int32_t height = -1;
  int32_t period = 0;
  int32_t bitRate = 0;
  return Tramino_GetCMediaInfo(m_hPlayer, m_pClip, &width, &height, &period, &bitRate) == 0 && width == -1 &&
         height == -1;
}

BOOL CCameraPicture::DrawSoundStill(Gdiplus::Graphics* graphics, const CRect& area) const {
  if (!m_soundStill || !IsLive()) return FALSE;
  ::DrawSoundStill(*graphics, *m_soundStill, area);
  return TRUE;
}

void CCameraPicture::StopPlayback() {
  if (m_hPlayer) Tramino_Stop(m_hPlayer, 0);
  m_bNoVideo = FALSE;
  if (IsLive()) {
    m_bLive = 0;
    Relayout(m_pOwner);
  }
}

void CCameraPicture::ClearPictures() {
  m_pCurPicture = nullptr;
  m_pPlacePending = nullptr;
  m_pictures.clear();
}

void CCameraPicture::RemoveCurrentPicture() {
  for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
    if (it->get() != m_pCurPicture) continue;
    if (m_pPlacePending == m_pCurPicture) m_pPlacePending = nullptr;
    m_pCurPicture = nullptr;
    m_pictures.erase(it);
    return;
  }
}

void CCameraPicture::Pause(BOOL toggle, BOOL pause, int seekMs) {
  if (!m_hPlayer) return;
  if (toggle) pause = !m_bPaused;
  m_nSeekTarget = -1;
  Tramino_Pause(m_hPlayer, pause ? 1 : 0);
  m_bPaused = pause;
  if (seekMs >= 0) SeekTo(seekMs);
}

void CCameraPicture::SeekTo(int ms) {
  if (!IsLive()) return;
  if (!m_strSource.empty()) {
    const DWORD generation = ++m_seekGeneration;
    m_nSeekTarget = ms;
    m_seekThread.SetArgument(generation);
    m_seekThread.Start();
    return;
  }
  // A composition seeks by being built again from that time.
  const BOOL wasPaused = m_bPaused;
  CLumbrixWnd* owner = m_pOwner;
  StopPlayback();
  OpenComposition(owner, ms, !wasPaused);
  if (wasPaused) {
    Pause(TRUE, TRUE, -1);
    if (m_wndRender.m_hWnd) m_wndRender.Invalidate(FALSE);
  }
}

void CCameraPicture::SeekWorker(void* self, DWORD generation) {
  static_cast<CCameraPicture*>(self)->RunSeeks(generation);
}

void CCameraPicture::RunSeeks(DWORD generation) {
  while (IsLive() && generation == m_seekGeneration.load()) {
    int target = m_nSeekTarget.load();
    if (target < 0) return;
    {
      std::lock_guard<std::mutex> lock(m_playerLock);
      if (m_hPlayer) Tramino_SeekPTimeXxStartPlay(m_hPlayer, target);
    }
    // Only the newest target is served; one that came meanwhile gets another round.
    if (m_nSeekTarget.compare_exchange_strong(target, -1)) return;
  }
}

void CCameraPicture::ApplyColours() {
  if (!IsLive()) return;
  Tramino_SetVLightness(m_hPlayer, m_nLightness);
  Tramino_SetVContrast(m_hPlayer, m_nContrast);
  Tramino_SetVSaturation(m_hPlayer, m_nSaturation);
}

void CCameraPicture::SetLightness(int value) {
  m_nLightness = std::clamp(value, -100, 100);
  if (IsLive()) Tramino_SetVLightness(m_hPlayer, m_nLightness);
}

void CCameraPicture::SetContrast(int value) {
  m_nContrast = std::clamp(value, -100, 100);
  if (IsLive()) Tramino_SetVContrast(m_hPlayer, m_nContrast);
}

void CCameraPicture::SetSaturation(int value) {
  m_nSaturation = std::clamp(value, -100, 100);
  if (IsLive()) Tramino_SetVSaturation(m_hPlayer, m_nSaturation);
}

void CCameraPicture::SetMirrorLeftRight(BOOL on) {
  m_bMirrorLR = on ? TRUE : FALSE;
  if (m_hPlayer) Tramino_SetVMirrorLeftRight(m_hPlayer, m_bMirrorLR ? 1 : 0);
}

void CCameraPicture::SetMirrorUpDown(BOOL on) {
  m_bMirrorUD = on ? TRUE : FALSE;
  if (m_hPlayer) Tramino_SetVMirrorUpDown(m_hPlayer, m_bMirrorUD ? 1 : 0);
}

void CCameraPicture::UpdateColorMatrix() {
  // Pictures are drawn opaque and unchanged.
  m_pImageAttr->ClearColorKey();
}

int32_t CCameraPicture::PlayerTaskCallback(void* handle, int32_t result, void* user, int32_t extra) {
  (void)handle;
  auto* self = static_cast<CCameraPicture*>(user);
  // Engine thread: only a note and a message; the view ends the live state on its thread.
  self->m_endedSerial.store(extra);
  if (HWND owner = self->m_ownerWnd.load()) PostMessage(owner, WM_PLAYER_TASK, result, result);
  return 0;
}

void CCameraPicture::PlayerVSizeCallback(void* handle, void* user) {
  (void)handle;
  auto* self = static_cast<CCameraPicture*>(user);
  if (HWND owner = self->m_ownerWnd.load()) PostMessage(owner, WM_PLAYER_VSIZE, 0, 0);
}

BOOL CCameraPicture::OnTaskEnded() {
  // A task of an instance closed since then says nothing about the one running now.
  const int ended = m_endedSerial.exchange(0);
  if (ended == 0 || ended != m_liveSerial) return FALSE;
  m_bLive = 0;
  Relayout(m_pOwner);
  return TRUE;
}

void CCameraPicture::OnVideoSizeChanged() {
  if (!m_hPlayer) return;
  int width = 0;
  int height = 0;
  if (Tramino_GetVSizeByPTime(m_hPlayer, &width, &height, -1) != 0) return;
  m_nSrcWidth = width;
  m_nSrcHeight = height;
  Relayout(m_pOwner);
}

BOOL CCameraPicture::DrawPictures(Gdiplus::Graphics* graphics) {
  auto draw = [&](const _tagPicInfo& e) {
    if (!e.HasImage() || e.srcWidth <= 0 || e.srcHeight <= 0) return;
    graphics->TranslateTransform(m_fAnchorX, m_fAnchorY);
    graphics->RotateTransform(static_cast<Gdiplus::REAL>(m_nRotationAngle));
    graphics->TranslateTransform(-m_fAnchorX, -m_fAnchorY);
    const Gdiplus::RectF dest(e.left, e.top, e.width, e.height);
    graphics->DrawImage(e.image->GetBitmap(), dest, 0.0f, 0.0f, static_cast<Gdiplus::REAL>(e.srcWidth),
                        static_cast<Gdiplus::REAL>(e.srcHeight), Gdiplus::UnitPixel, m_pImageAttr.get());
    if (&e == m_pCurPicture) {
      Gdiplus::Pen frame(Gdiplus::Color(0xFF0000FF), 2.0f);
      graphics->DrawRectangle(&frame, dest);
    }
    graphics->ResetTransform();
  };
  for (const auto& entry : m_pictures) {
    if (entry.get() != m_pCurPicture) draw(*entry);
  }
  if (m_pCurPicture) draw(*m_pCurPicture);
  return TRUE;
}

BOOL CCameraPicture::CaptureSnapshot(const std::string& source, std::string& path) {
  return ::CaptureSnapshot({m_hPlayer, IsLive() != FALSE, m_wndRender.m_hWnd}, source, path);
}
