#include "mainwnd/CenterWnd.h"

#include <algorithm>

#include "board/HandBoard.h"
#include "board/camera/CameraPicture.h"
#include "core/Log.h"
#include "mainwnd/CenterPane.h"
#include "mainwnd/MainWndHost.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"

namespace {

constexpr int kFramePenWidth = 3;

void ShowIf(CWnd& wnd, int cmd) {
  if (wnd.m_hWnd) wnd.ShowWindow(cmd);
}

}  // namespace

CCenterWnd::~CCenterWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CCenterWnd::Create(CWnd* pane, UINT id, ZBSkinLoader* skin) {
  m_skin = skin;
  const CRect none(0, 0, 0, 0);
  if (!m_weiKeTip.Create(none, pane, kWeiKeTipId, skin) || !m_baiBanTip.Create(pane, kBaiBanTipId) ||
      !m_keJianTip.Create(pane, kKeJianTipId)) {
    return FALSE;
  }
  return CreateEx(0, nullptr, "CCenterWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                  none, pane, id);
}

int CCenterWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_lumbrixWnd.m_bInteractive = TRUE;
  m_lumbrixWnd.m_bMainView = TRUE;
  m_officeContainer.SetCanvas(&m_officeCanvas);
  if (!m_lumbrixWnd.Create(this, kLumbrixId, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP) ||
      !m_baiBanWnd.Create(this, kBaiBanId) || !m_officeContainer.Create(this, kOfficeId) || !m_headWnd.CreatePopup(this, m_skin)) {
    return -1;
  }
  // The whiteboard's pop-up was made first (a child of the pane): now it has a board to show.
  m_baiBanTip.m_pBoard = &m_baiBanWnd;
  m_baiBanTip.ShowPage();
  m_officeContainer.SetTip(&m_keJianTip);
  m_keJianTip.SetContainer(&m_officeContainer);
  LogInfo("主界面  ：进入微课仪模式");
  SwitchMode(kModeCamera);
  return 0;
}

void CCenterWnd::OnDestroy() {
  // The portrait is a pop-up: it is not one of the children that go with this window.
  if (m_headWnd.m_hWnd) m_headWnd.DestroyWindow();
  CWnd::OnDestroy();
}

int CCenterWnd::CurrentMode() const {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetModeState().workMode : kModeCamera;
}

void CCenterWnd::ShowTip(CWnd& tip, BOOL show) { ShowIf(tip, show && m_tipsVisible ? SW_SHOW : SW_HIDE); }

void CCenterWnd::UpdateModeWindows() {
  const int mode = CurrentMode();
  auto hideCameraView = [this] {
    ShowIf(m_lumbrixWnd, SW_HIDE);
    m_lumbrixWnd.ShowCanvas(FALSE);
    m_lumbrixWnd.ShowHookWindow(FALSE);
  };
  auto quietCourseware = [this] {
    m_officeContainer.ShowCanvas(FALSE);
    m_officeContainer.ShowSecondPopup(FALSE);
  };
  switch (mode) {
    case kModeCamera:
      m_baiBanWnd.ShowPages(FALSE);
      quietCourseware();
      ShowIf(m_lumbrixWnd, SW_SHOWNORMAL);
      m_lumbrixWnd.PlaceCanvas();
      m_lumbrixWnd.ShowCanvas(TRUE);
      m_lumbrixWnd.ApplyTool(FALSE);
      ShowTip(m_baiBanTip, FALSE);
      ShowTip(m_keJianTip, FALSE);
      ShowTip(m_weiKeTip, TRUE);
      break;
    case kModeWhiteboard:
      hideCameraView();
      quietCourseware();
      m_baiBanWnd.ShowPages(TRUE);
      ShowTip(m_baiBanTip, TRUE);
      ShowTip(m_weiKeTip, FALSE);
      ShowTip(m_keJianTip, FALSE);
      break;
    case kModeCourseware:
      hideCameraView();
      m_baiBanWnd.ShowPages(FALSE);
      m_officeContainer.ShowCanvas(TRUE);
      m_officeContainer.ShowSecondPopup(m_officeContainer.m_bShowSecondPopup);
      ShowTip(m_keJianTip, TRUE);
      ShowTip(m_weiKeTip, FALSE);
      ShowTip(m_baiBanTip, FALSE);
      break;
    default:
      hideCameraView();
      m_baiBanWnd.ShowPages(FALSE);
      quietCourseware();
      ShowTip(m_weiKeTip, FALSE);
      ShowTip(m_baiBanTip, FALSE);
      ShowTip(m_keJianTip, FALSE);
      break;
  }
}

void CCenterWnd::HideAllButWhiteboard() {
  ShowIf(m_keJianTip, SW_HIDE);
  ShowIf(m_officeContainer, SW_HIDE);
  ShowIf(m_weiKeTip, SW_HIDE);
  ShowIf(m_lumbrixWnd, SW_HIDE);
}

void CCenterWnd::ShowCourseware() {
  ShowIf(m_baiBanTip, SW_HIDE);
  ShowIf(m_baiBanWnd, SW_HIDE);
  ShowIf(m_weiKeTip, SW_HIDE);
  ShowIf(m_lumbrixWnd, SW_HIDE);
  ShowTip(m_keJianTip, TRUE);
  if (!m_officeContainer.HasDocument()) {
    if (auto* pane = dynamic_cast<CCenterPane*>(GetParent())) pane->m_rightWnd.OnToolMouse();
  }
  m_officeContainer.RecalcLayout();
  ShowIf(m_officeContainer, SW_SHOWNORMAL);
}

void CCenterWnd::SwitchMode(int mode) {
  if (MainWndHost* host = GetMainWndHost()) host->SetWorkMode(mode, FALSE);
  switch (mode) {
    case kModeCamera: {
      ShowIf(m_baiBanTip, SW_HIDE);
      ShowIf(m_baiBanWnd, SW_HIDE);
      ShowIf(m_keJianTip, SW_HIDE);
      ShowIf(m_officeContainer, SW_HIDE);
      ShowTip(m_weiKeTip, TRUE);
      ShowIf(m_lumbrixWnd, SW_SHOWNORMAL);
      if (MainWndHost* host = GetMainWndHost()) host->GetCameraPicture().AttachToView(&m_lumbrixWnd);
      break;
    }
    case kModeWhiteboard:
      HideAllButWhiteboard();
      ShowWhiteboard(SW_SHOWNORMAL);
      break;
    case kModeCourseware:
      ShowCourseware();
      break;
    default:
      for (CWnd* wnd : {static_cast<CWnd*>(&m_lumbrixWnd), static_cast<CWnd*>(&m_baiBanWnd),
                        static_cast<CWnd*>(&m_officeContainer), static_cast<CWnd*>(&m_weiKeTip),
                        static_cast<CWnd*>(&m_baiBanTip), static_cast<CWnd*>(&m_keJianTip)}) {
        ShowIf(*wnd, SW_HIDE);
      }
      break;
  }
  if (CWBContainer* page = m_baiBanWnd.GetCurrentPage()) page->ApplyTool(TRUE);
}

void CCenterWnd::ShowWhiteboard(int nCmdShow) {
  CWBContainer* page = m_baiBanWnd.GetCurrentPage();
  if (nCmdShow != SW_HIDE) {
    ShowTip(m_baiBanTip, TRUE);
    if (page) page->Refresh();
    if (!m_baiBanTip.m_pageRecord && page) m_baiBanTip.m_pageRecord = &page->m_record;
    if (m_baiBanTip.m_pageRecord && m_baiBanTip.m_pageRecord->m_camSynced) {
      m_baiBanTip.m_item14Shown = TRUE;
      m_baiBanTip.m_item13Shown = FALSE;
    }
  } else {
    ShowIf(m_baiBanTip, SW_HIDE);
  }
  ShowIf(m_baiBanWnd, nCmdShow);
}

void CCenterWnd::RefreshView() {
  const int mode = CurrentMode();
  switch (mode) {
    case kModeCamera:
      m_lumbrixWnd.PlaceCanvas();
      break;
    case kModeWhiteboard:
      if (CWBContainer* page = m_baiBanWnd.GetCurrentPage()) page->PlaceCanvases();
      break;
    case kModeCourseware:
      m_officeContainer.RecalcLayout();
      break;
    default:
      return;
  }
  if (m_headWnd.m_hWnd && m_headWnd.IsWindowVisible()) m_headWnd.UpdatePlacement(m_headWnd.m_bFullView);
}

void CCenterWnd::PlaceTips(const RECT& strip, BOOL visible) {
  m_tipsVisible = visible ? 1 : 0;
  m_headWnd.m_bPanelsVisible = visible;
  for (CWnd* tip : {static_cast<CWnd*>(&m_weiKeTip), static_cast<CWnd*>(&m_baiBanTip),
                    static_cast<CWnd*>(&m_keJianTip)}) {
    if (!tip->m_hWnd) continue;
    tip->MoveWindow(&strip, FALSE);
    tip->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    // Moved without repaint: what the larger strip uncovers is painted once it is shown.
    if (visible) tip->Invalidate(FALSE);
  }
}

void CCenterWnd::RepaintCanvas() {
  ++m_canvasRepaints;
  if (m_lumbrixWnd.m_hWnd && m_lumbrixWnd.IsWindowVisible()) {
    m_lumbrixWnd.Invalidate(FALSE);
  } else if (m_baiBanWnd.m_hWnd && m_baiBanWnd.IsWindowVisible()) {
    if (CWBContainer* page = m_baiBanWnd.GetCurrentPage()) page->Refresh();
  } else if (m_officeContainer.m_hWnd && m_officeContainer.IsWindowVisible()) {
    m_officeContainer.Invalidate(FALSE);
  }
}

void CCenterWnd::ShowPortrait(BOOL show) {
  m_portraitVisible = show ? 1 : 0;
  m_headWnd.m_bVisible = show;
  if (show && !m_headWnd.m_hWnd && !m_headWnd.CreatePopup(this, m_skin)) return;
  if (!m_headWnd.m_hWnd) return;
  m_headWnd.ShowWindow(show ? SW_SHOWNOACTIVATE : SW_HIDE);
  if (show) m_headWnd.UpdatePlacement(m_headWnd.m_bFullView);
}

void CCenterWnd::SetPortraitLightness(int value) { m_headWnd.SetLightness(value); }
void CCenterWnd::SetPortraitContrast(int value) { m_headWnd.SetContrast(value); }
void CCenterWnd::SetPortraitSaturation(int value) { m_headWnd.SetSaturation(value); }

void CCenterWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  for (CWnd* view : {static_cast<CWnd*>(&m_lumbrixWnd), static_cast<CWnd*>(&m_baiBanWnd),
                     static_cast<CWnd*>(&m_officeContainer)}) {
    if (!view->m_hWnd) continue;
    CRect rect;
    view->GetWindowRect(&rect);
    ScreenToClient(&rect);
    if (rect != client) view->MoveWindow(&client, TRUE);
  }
  if (m_portraitVisible && m_headWnd.m_hWnd) m_headWnd.UpdatePlacement(m_headWnd.m_bFullView);
}

void CCenterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CPen pen(PS_SOLID, kFramePenWidth, kFrameColor);
  CPen* old = dc.SelectObject(&pen);
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&client);
  dc.SelectObject(oldBrush);
  dc.SelectObject(old);
}

// ---- tool forwarding ----

void CCenterWnd::ApplyToolToPages(BOOL redraw) {
  for (auto& page : m_baiBanWnd.Pages()) page->ApplyTool(redraw);
}

void CCenterWnd::SetPenMode(BOOL flash) {
  m_baiBanWnd.SetFlashPen(flash);
  tagDrawTool& tool = m_lumbrixWnd.m_toolRecord;
  tool.flash = flash ? 1 : 0;
  if (tool.kind < DRAWKIND_LINE || tool.kind > DRAWKIND_WAVE) tool.kind = DRAWKIND_PEN;
  m_lumbrixWnd.ApplyTool(TRUE);
  tagDrawTool& courseware = m_officeCanvas.m_toolRecord;
  courseware.flash = tool.flash;
  courseware.kind = tool.kind;
  m_officeCanvas.ApplyTool(TRUE);
}

void CCenterWnd::SetDrawKind(int kind) {
  // Only the tablet tool takes the pen; with any other the pen is a pointer again.
  if (kind != DRAWKIND_HANDBOARD) {
    if (CHandBoard* tablet = GetHandBoard()) tablet->ClearTarget();
  }
  m_baiBanWnd.SetToolKind(kind);
  m_lumbrixWnd.m_toolRecord.kind = kind;
  m_lumbrixWnd.ApplyTool(TRUE);
  m_officeCanvas.m_toolRecord.kind = kind;
  m_officeCanvas.ApplyTool(TRUE);
}

void CCenterWnd::SetTableSize(int rows, int cols) {
  m_baiBanWnd.SetTableSize(rows, cols);
  ApplyToolToPages(TRUE);
  if (tagDrawSettings* settings = m_lumbrixWnd.m_toolRecord.settings) {
    settings->tableRows = rows;
    settings->tableCols = cols;
  }
  m_lumbrixWnd.ApplyTool(TRUE);
  m_officeCanvas.ApplyTool(TRUE);
}

void CCenterWnd::ApplyPenSettings() {
  if (m_sharedSettings) CLumbrixWnd::s_sharedSettings = m_sharedSettings;
  m_lumbrixWnd.ApplySharedSettings();
  m_baiBanWnd.ResetPageSettings();
  m_officeCanvas.ApplySharedSettings(CLumbrixWnd::s_sharedSettings);
}

// The panel works on the canvas the teacher sees: the whiteboard's current page when the
// whiteboard is up, the courseware's over an open document, else the document-camera view's.
CDrawWnd* CCenterWnd::VisibleCanvas() {
  if (m_baiBanWnd.m_hWnd && m_baiBanWnd.IsWindowVisible()) {
    CWBContainer* page = m_baiBanWnd.GetCurrentPage();
    CDrawWnd* canvas = page ? page->m_pageTool.canvas : nullptr;
    return canvas && canvas->m_hWnd ? canvas : nullptr;
  }
  if (m_officeContainer.m_hWnd && m_officeContainer.IsWindowVisible()) {
    return m_officeCanvas.IsShown() ? &m_officeCanvas.GetCanvas() : nullptr;
  }
  if (!m_lumbrixWnd.m_hWnd || !m_lumbrixWnd.IsWindowVisible()) return nullptr;
  CDrawWnd& canvas = m_lumbrixWnd.GetCanvas();
  return canvas.m_hWnd ? &canvas : nullptr;
}

void CCenterWnd::AddJiaoJu(int kind) {
  if (CDrawWnd* canvas = VisibleCanvas()) {
    canvas->AddJiaoJu(kind);
    canvas->Invalidate(FALSE);
  }
}

void CCenterWnd::SetSelectionWidth(int width) {
  if (CDrawWnd* canvas = VisibleCanvas()) canvas->SetSelectionWidth(width);
}

void CCenterWnd::SetSelectionColor(COLORREF color) {
  if (CDrawWnd* canvas = VisibleCanvas()) canvas->SetSelectionColor(color);
}

void CCenterWnd::SetSelectionAlpha(int alpha) {
  if (CDrawWnd* canvas = VisibleCanvas()) canvas->SetSelectionAlpha(alpha);
}

void CCenterWnd::DeleteSelection() {
  if (CDrawWnd* canvas = VisibleCanvas()) canvas->DeleteSelection();
}

void CCenterWnd::ClearVisibleCanvas() {
  if (m_baiBanWnd.m_hWnd && m_baiBanWnd.IsWindowVisible()) {
    m_baiBanWnd.ClearCurrentCanvas();
    return;
  }
  if (CDrawWnd* canvas = VisibleCanvas()) canvas->ClearAll();
}
