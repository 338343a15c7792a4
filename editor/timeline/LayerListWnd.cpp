#include "editor/timeline/LayerListWnd.h"

#include <algorithm>
#include <cstdlib>

#include "core/Log.h"
#include "editor/EditorPage.h"
#include "editor/EditorSkin.h"
#include "editor/timeline/AudioWaveSrv.h"
#include "library/OleDropTargetVM.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/window/WindowClass.h"
#include "skin/controls/ZBScrollBar.h"
#include "skin/controls/ZBToolBar.h"

namespace {

using ReadSide = GateReadScope;

// Private: a voice-over's end, posted from the engine thread; wParam the length.
constexpr UINT WM_DUBBING_END = WM_USER + 51;

// The snap guide's pen and how far either side of its x it may colour a pixel.
constexpr int kSnapGuideWidth = 2;
constexpr int kSnapGuideReach = kSnapGuideWidth + 1;

}  // namespace

struct CLayerListWnd::BackBuffer {
  // The DC goes first, so that the bitmap is never deleted while selected into it.
  CBitmap bitmap;
  CDC dc;
  int width = 0;
  int height = 0;
};

CLayerListWnd::CLayerListWnd(EditorPage* page) : m_page(page), m_ruler(this) {
  AddTrack(kLayerVideo, 0);
  m_separateAudio = AddTrack(kLayerAudio, 1);
  AddTrack(kLayerTransition, 0);
  AddTrack(kLayerSubtitle, 0);
  AddTrack(kLayerDubbing, 0);
  AddTrack(kLayerAudio, 0);
}

CLayerListWnd::~CLayerListWnd() {
  m_postTarget = nullptr;
  // The capture's thread reports to this window: it goes before anything else does.
  DestroyCaptureObject();
  if (m_hWnd) DestroyWindow();
  m_history.Clear();
  m_trackGate.EnterWrite();
  m_tracks.clear();
  m_trackGate.LeaveWrite();
}

CLayer* CLayerListWnd::AddTrack(int layerType, int hidden) {
  auto track = std::make_unique<CLayer>(m_trackCounter++, layerType, hidden, this);
  CLayer* added = track.get();
  m_trackGate.EnterWrite();
  m_tracks.push_back(std::move(track));
  m_trackGate.LeaveWrite();
  InvalidateArea(m_body);
  return added;
}

std::vector<CLayer*> CLayerListWnd::GetTracks() {
  ReadSide read(m_trackGate);
  std::vector<CLayer*> list;
  for (const auto& track : m_tracks) list.push_back(track.get());
  return list;
}

std::vector<TimelineTrack*> CLayerListWnd::GetTimelineTracks() {
  std::vector<CLayer*> tracks = GetTracks();
  return std::vector<TimelineTrack*>(tracks.begin(), tracks.end());
}

CLayer* CLayerListWnd::FindTrack(int layerType, BOOL skipLocked) {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (!track->m_hidden && track->LayerType == layerType && !(skipLocked && track->IsLayerLock)) return track.get();
  }
  return nullptr;
}

int CLayerListWnd::CountAudioTracks() {
  ReadSide read(m_trackGate);
  return static_cast<int>(std::count_if(m_tracks.begin(), m_tracks.end(), [](const auto& track) {
    return !track->m_hidden && track->LayerType == kLayerAudio;
  }));
}

int CLayerListWnd::GetTimelineLength() {
  ReadSide read(m_trackGate);
  int length = 0;
  for (const auto& track : m_tracks) {
    if (!track->m_hidden) length = std::max(length, track->GetEndTime());
  }
  return length;
}

int CLayerListWnd::GetTracksHeight() {
  ReadSide read(m_trackGate);
  return kTrackHeight * static_cast<int>(std::count_if(m_tracks.begin(), m_tracks.end(),
                                                       [](const auto& track) { return !track->m_hidden; }));
}

bool CLayerListWnd::IsPlayHeadAtVideoEnd() {
  CLayer* video = FindTrack(kLayerVideo, FALSE);
  int end = video ? video->GetEndTime() : 0;
  return std::abs(m_ruler.XFromTime(m_ruler.GetPlayTime()) - m_ruler.XFromTime(end)) < 2;
}

void CLayerListWnd::ClearSelection() {
  ReadSide read(m_trackGate);
  for (const auto& track : m_tracks) {
    if (track->m_hidden) continue;
    track->SetSelectedQuiet(nullptr);
    track->InvalidateBody();
  }
}

void CLayerListWnd::SetSnapGuide(int time) {
  if (time == m_snapTime) return;
  m_snapTime = time;
  // Only the columns of the old and the new guide: during a drag the guide comes and goes
  // with every step, and a whole body repainted each time made the drag lag.
  const int oldX = m_snapX;
  m_snapX = time < 0 ? -1 : m_ruler.XFromTime(time);
  for (int x : {oldX, m_snapX}) {
    if (x >= 0) InvalidateArea(RECT{x - kSnapGuideReach, 0, x + kSnapGuideReach, m_body.bottom});
  }
}

void CLayerListWnd::UpdateScrollRange() {
  const int len = GetTimelineLength() / 1000;
  const double base = len < 59 ? 58.0 : len * 1.2;
  const ZoomLevel& z = m_ruler.GetZoomLevel();
  const RECT& area = m_ruler.GetTimeArea();
  const int visibleEnd = static_cast<int>(static_cast<float>(area.right - area.left) * static_cast<float>(z.span) /
                                              static_cast<float>(z.px) +
                                          static_cast<float>(m_hPos) * 1000.0f + 0.5f);
  m_hMax = std::max(static_cast<int>(base), visibleEnd / 1000);
  m_hPage = (visibleEnd - m_hPos * 1000) / 1000;
  if (m_hMax <= m_hPage) m_hPos = 0;
  SyncHScrollBar();
}

void CLayerListWnd::UpdateVScrollRange() {
  const int content = GetTracksHeight();
  const int view = m_body.bottom - m_body.top;
  m_vMax = content;
  m_vPage = view;
  if (content <= view) {
    m_vPos = 0;
  } else if (content < view + m_vPos) {
    m_vPos = content - view;
  }
  SyncVScrollBar();
}

namespace {

void SyncBar(ZBScrollBar* bar, int max, int page, int pos) {
  if (!bar || !bar->m_hWnd) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = max;
  info.nPage = static_cast<UINT>(std::max(page, 0));
  info.nPos = pos;
  bar->SetScrollInfo(&info, TRUE);
}

}  // namespace

void CLayerListWnd::SyncHScrollBar() { SyncBar(m_hBar.get(), m_hMax, m_hPage, m_hPos); }

void CLayerListWnd::SyncVScrollBar() { SyncBar(m_vBar.get(), m_vMax, m_vPage, m_vPos); }

void CLayerListWnd::SetHScrollPos(int second) {
  m_hPos = second;
  SyncHScrollBar();
}

void CLayerListWnd::SetClientSize(int width, int height) {
  m_client = RECT{0, 0, width, height};
  LayoutChildren();
  UpdateScrollRange();
  UpdateVScrollRange();
}

void CLayerListWnd::LayoutChildren() {
  const RECT& c = m_client;
  m_body = RECT{kHeaderWidth, kRulerHeight, c.right, c.bottom};
  const int h = m_hBar && m_hBar->GetThickness() > 0 ? m_hBar->GetThickness() : kScrollBarThickness;
  m_body.bottom -= h;
  if (m_hBar && m_hBar->m_hWnd) m_hBar->MoveWindow(kHeaderWidth, c.bottom - h, (c.right - c.left) - kHeaderWidth, h);
  const int w = m_vBar && m_vBar->GetThickness() > 0 ? m_vBar->GetThickness() : kScrollBarThickness;
  m_body.right -= w;
  if (m_vBar && m_vBar->m_hWnd) m_vBar->MoveWindow(c.right - w, kRulerHeight, w, m_body.bottom - kRulerHeight);
  if (m_cornerBar && m_cornerBar->m_hWnd) m_cornerBar->MoveWindow(0, 0, kHeaderWidth, kRulerHeight);
  if (m_lowerBar && m_lowerBar->m_hWnd) m_lowerBar->MoveWindow(0, m_body.bottom, kHeaderWidth, kTrackHeight);
  m_ruler.SetAreas(RECT{kHeaderWidth, c.top, c.right, kRulerHeight}, m_body.right, m_body.top, m_body.bottom);
  m_ruler.Relayout();
  LayoutTracks();
}

void CLayerListWnd::LayoutTracks() {
  m_trackGate.EnterWrite();
  int y = 0;
  int audio = 0;
  for (const auto& track : m_tracks) {
    if (track->m_hidden) continue;
    track->m_row = RECT{0, m_body.top + y - m_vPos, m_body.right, m_body.top + y + kTrackHeight - m_vPos};
    track->m_visibleTop = m_body.top;
    track->m_visibleBottom = m_body.bottom;
    track->LayerShowIdx = track->LayerType == kLayerAudio ? ++audio : 0;
    y += kTrackHeight;
  }
  m_trackGate.LeaveWrite();
}

void CLayerListWnd::PostWaveReady() {
  ++m_waveNotices;
  if (HWND target = m_postTarget.load()) ::PostMessage(target, WM_WAVE_READY, 0, 0);
}

void CLayerListWnd::PostDubbingEnd(int length) {
  if (HWND target = m_postTarget.load()) {
    ::PostMessage(target, WM_DUBBING_END, static_cast<WPARAM>(std::max(length, 0)), 0);
  } else {
    LogInfo("高级编辑：轨道窗口已关闭，配音长度 %d 未记入", length);
  }
}

void CLayerListWnd::InvalidateArea(const RECT& area) {
  if (m_hWnd) InvalidateRect(&area, FALSE);
}

void CLayerListWnd::CaptureMouse() {
  if (m_hWnd) SetCapture();
}

void CLayerListWnd::ReleaseMouse() {
  if (m_hWnd && CWnd::GetCapture() == this) ::ReleaseCapture();
}

void CLayerListWnd::SetTrackCursor(int kind) {
  if (!m_hWnd) return;
  HCURSOR cursor = nullptr;
  switch (kind) {
    case kCursorSizeWE: cursor = LoadCursor(nullptr, IDC_SIZEWE); break;
    // The program's own hands: open over a block, closed while moving it.
    case kCursorOver: cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(318)); break;
    case kCursorMove: cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(319)); break;
    case kCursorWait: cursor = LoadCursor(nullptr, IDC_WAIT); break;
    default: cursor = LoadCursor(nullptr, IDC_ARROW); break;
  }
  m_cursor = cursor;
  if (!cursor) return;
  SetClassLongPtr(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
  ::SetCursor(cursor);
}

// ---- window ----

BOOL CLayerListWnd::Create(CWnd* parent, const RECT& rect, UINT id) {
  const char* windowClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  return CreateEx(0, windowClass, "CLayerListWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

int CLayerListWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // Without a skin (a bare test window) there are no bars; the tracks work all the same.
  if (ZBSkinLoader* skin = GetEditorSkin()) {
    for (auto* bar : {&m_cornerBar, &m_lowerBar}) {
      *bar = std::make_unique<ZBToolBar>();
      if (!(*bar)->LoadSkin(skin, "edit_layer_toolbar2") ||
          !(*bar)->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
        LogInfo("高级编辑：轨道工具栏创建失败");
        return -1;
      }
    }
    m_hBar = std::make_unique<ZBScrollBar>(skin, "edit_layer_scrollbarh");
    m_vBar = std::make_unique<ZBScrollBar>(skin, "edit_layer_scrollbarv");
    if (!m_hBar->Create(m_hWnd, static_cast<int>(kHScrollId)) || !m_vBar->Create(m_hWnd, static_cast<int>(kVScrollId))) {
      LogInfo("高级编辑：轨道滚动条创建失败");
      return -1;
    }
  }
  m_dropTarget = std::make_unique<COleDropTargetVM>();
  m_dropTarget->Register(this);
  m_postTarget = m_hWnd;
  return 0;
}

void CLayerListWnd::OnDestroy() {
  m_postTarget = nullptr;
  if (m_separator.joinable()) {
    m_separator.request_stop();
    m_separator.join();
  }
  if (m_dropTarget) m_dropTarget->Revoke();
  CWnd::OnDestroy();
}

void CLayerListWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (cx <= 0 || cy <= 0) return;
  SetClientSize(cx, cy);
}

BOOL CLayerListWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CLayerListWnd::OnPaint() {
  CPaintDC dc(this);
  const int width = m_client.right - m_client.left;
  const int height = m_client.bottom - m_client.top;
  if (width <= 0 || height <= 0) return;
  if (!m_backBuffer || m_backBuffer->width != width || m_backBuffer->height != height) {
    m_backBuffer.reset();
    auto buffer = std::make_unique<BackBuffer>();
    if (!buffer->dc.CreateCompatibleDC(&dc) || !buffer->bitmap.CreateCompatibleBitmap(&dc, width, height)) return;
    buffer->dc.SelectObject(&buffer->bitmap);
    buffer->width = width;
    buffer->height = height;
    m_backBuffer = std::move(buffer);
  }
  CDC& memory = m_backBuffer->dc;
  const int saved = memory.SaveDC();
  // Only what was invalidated is drawn: a block dragged along one track repaints that track.
  RECT dirty = dc.m_ps.rcPaint;
  if (dirty.right > dirty.left && dirty.bottom > dirty.top) memory.IntersectClipRect(&dirty);
  else dirty = RECT{0, 0, width, height};
  DrawAll(&memory);
  memory.RestoreDC(saved);
  dc.BitBlt(dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, &memory, dirty.left, dirty.top,
            SRCCOPY);
}

void CLayerListWnd::DrawAll(CDC* dc) {
  dc->FillSolidRect(&m_client, RGB(0, 0, 0));
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(0, m_body.top, m_body.right, m_body.bottom);
  RECT clip{};
  dc->GetClipBox(&clip);
  {
    ReadSide read(m_trackGate);
    for (const auto& track : m_tracks) {
      if (track->m_hidden) continue;
      const RECT& row = track->m_row;
      if (row.bottom <= clip.top || row.top >= clip.bottom) continue;
      track->DrawHeader(dc, row);
      track->DrawBody(dc, row);
    }
  }
  dc->RestoreDC(saved);
  m_ruler.Draw(dc);
  if (m_snapX >= 0) {
    CPen pen(PS_SOLID, kSnapGuideWidth, RGB(255, 255, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->MoveTo(m_snapX, 0);
    dc->LineTo(m_snapX, m_body.bottom);
    dc->SelectObject(oldPen);
  }
}

BOOL CLayerListWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kToolBarId && header->code == static_cast<UINT>(kAddAudioItem)) {
    OnAddAudioTrack();
    return TRUE;
  }
  return CWnd::OnNotify(wParam, lParam, result);
}

BOOL CLayerListWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (RunCommand(LOWORD(wParam))) return TRUE;
  return CWnd::OnCommand(wParam, lParam);
}

LRESULT CLayerListWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WAVE_READY:
      InvalidateArea(m_body);
      return 0;
    case WM_SEPARATE_DONE:
      FinishSeparateAudio(wParam != 0);
      return 0;
    case WM_DUB_ERROR:
      OnDubbingError(static_cast<int>(wParam), static_cast<int>(lParam & 0xFF));
      return 0;
    case WM_DUB_DONE:
      OnDubbingDone(static_cast<int>(wParam));
      return 0;
    case WM_DUBBING_END:
      if (CLayer* dubbing = FindTrack(kLayerDubbing, FALSE)) dubbing->EndDubbingClip(static_cast<int>(wParam));
      return 0;
    case WM_OLE_DRAGENTER:
    case WM_OLE_DRAGOVER:
    case WM_OLE_DROP:
    case WM_OLE_DROPEX:
    case WM_OLE_DRAGLEAVE:
      return OnDropMessage(message, reinterpret_cast<const COleDropInfo*>(wParam));
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CLayerListWnd::NotifySoundChanged() {
  if (m_page) m_page->ReloadPreview();
}

void CLayerListWnd::ReloadPreviewIfPlaying() {
  if (m_page && m_page->IsPreviewPlaying()) m_page->ReloadPreview();
}
