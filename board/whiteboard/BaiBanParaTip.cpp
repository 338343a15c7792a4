#include "board/whiteboard/BaiBanParaTip.h"

#include <cstdio>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "board/whiteboard/BaiBanWnd.h"
#include "core/Log.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr COLORREF kDefaultBack = RGB(34, 34, 34);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kColorButtonX = 124;
constexpr int kColorButtonWidth = 46;

// Only focus changes during the menu's own creation could call back in.
bool g_inShowBkMenu = false;

}  // namespace

CBaiBanParaTip::CBaiBanParaTip() : CSolidWnd(kDefaultBack) {}

CBaiBanParaTip::~CBaiBanParaTip() {
  if (m_bkMenu && m_bkMenu->m_hWnd) m_bkMenu->DestroyWindow();
}

BOOL CBaiBanParaTip::Create(CWnd* parent, UINT id) {
  BoardHost* host = GetBoardHost();
  m_pSkin = host ? host->GetBoardSkin() : nullptr;
  return CreateSolid(0, "CBaiBanParaTip", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, CRect(0, 0, 0, 0),
                     parent, id);
}

int CBaiBanParaTip::OnCreate(LPCREATESTRUCT cs) {
  if (CSolidWnd::OnCreate(cs) == -1) return -1;
  if (!m_pSkin) return 0;
  if (!m_toolBar.LoadSkin(m_pSkin, "toolbar_baibanpara") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
    return -1;
  }
  RECT item{};
  m_toolBar.GetItemRect(kBackground, &item);
  if (!m_colorButton.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, item, &m_toolBar, kColorButtonId)) return -1;
  m_colorButton.SetColor(kWhite);
  m_colorButton.EnableOtherButton(m_pSkin->GetString("str_more_colors", "More colors…"));
  m_toolBar.AddRadioGroup(kPrevPage, kNextPage);
  m_toolBar.AddRadioGroup(kOnePane, kFourPanes);
  m_toolBar.SelectInGroup(kOnePane);
  if (CWBContainer* page = Page()) m_pageRecord = &page->m_record;
  return 0;
}

CWBContainer* CBaiBanParaTip::Page() const { return m_pBoard ? m_pBoard->GetCurrentPage() : nullptr; }

void CBaiBanParaTip::OnSize(UINT type, int cx, int cy) {
  CSolidWnd::OnSize(type, cx, cy);
  CRect client;
  GetClientRect(&client);
  if (!m_toolBar.m_hWnd || client.IsRectEmpty()) return;
  const int x = std::max<int>(client.left + client.Width() / 2 - kBarWidth / 2, 1);
  m_toolBar.MoveWindow(x, client.top + 1, kBarWidth, client.Height() - 2, TRUE);
  if (!m_colorButton.m_hWnd) return;
  CRect bar, button;
  m_toolBar.GetClientRect(&bar);
  m_colorButton.GetWindowRect(&button);
  const int height = button.Height();
  m_colorButton.MoveWindow(kColorButtonX, (bar.Height() - height) / 2, kColorButtonWidth, height, TRUE);
}

void CBaiBanParaTip::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  COLORREF back = kNoColor;
  if (!m_pSkin || !m_pSkin->GetColor("bottom_isack", back) || back == kNoColor) back = kDefaultBack;
  dc.FillSolidRect(&client, back);
}

void CBaiBanParaTip::ShowSyncPair(BOOL synced) {
  m_item13Shown = !synced;
  m_item14Shown = synced;
  if (!m_toolBar.m_hWnd) return;
  m_toolBar.ShowItem(kSyncOn, !synced);
  m_toolBar.ShowItem(kSyncOff, synced);
}

void CBaiBanParaTip::ShowPage() {
  CWBContainer* page = Page();
  if (page) m_pageRecord = &page->m_record;
  if (!m_pageRecord) return;
  if (m_colorButton.m_hWnd) m_colorButton.SetColor(m_pageRecord->m_pageColor);
  ShowSyncPair(m_pageRecord->m_camSynced);
  if (!m_toolBar.m_hWnd) return;
  m_toolBar.SelectInGroup(m_pageRecord->m_layoutItem);
  char counter[32];
  std::snprintf(counter, sizeof counter, "%d/%d", m_pBoard->GetCurrentIndex() + 1,
                static_cast<int>(m_pBoard->Pages().size()));
  m_toolBar.SetItemText(kCounter, counter);
  m_toolBar.Invalidate(FALSE);
}

void CBaiBanParaTip::OnItem(int id) {
  CWBContainer* page = Page();
  switch (id) {
    case kPrevPage:
      LogInfo("主界面  ：白板：前一页");
      if (m_pBoard) m_pBoard->PreviousPage();
      ShowPage();
      return;
    case kNextPage:
      LogInfo("主界面  ：白板：后一页");
      if (m_pBoard) m_pBoard->NextPage();
      ShowPage();
      return;
    case kBackground:
      ShowBkMenu(TRUE);
      return;
    case kFit:
    case kSourceSize: {
      CLumbrixWnd* pane = page ? page->GetCurrentPane() : nullptr;
      if (!pane) return;
      BoardHost* host = GetBoardHost();
      CCameraPicture* picture = &pane->m_picture;
      if (host && host->GetLivePicture().IsLiveIn(pane)) picture = &host->GetLivePicture();
      id == kFit ? picture->FitHeight() : picture->ShowOriginalSize();
      return;
    }
    case kSyncOn: {
      if (!page) return;
      page->m_record.m_camSynced = TRUE;
      ShowSyncPair(TRUE);
      CLumbrixWnd* pane = page->GetCurrentPane();
      if (!pane) return;
      if (pane->m_picture.m_bReopenPending) pane->m_picture.StopPlayback();
      pane->m_bHasContent = TRUE;
      pane->GetCanvas().Invalidate(FALSE);
      pane->Invalidate(FALSE);
      page->SyncFromCamera();
      page->Refresh(FALSE);
      return;
    }
    case kSyncOff:
      if (!page) return;
      page->m_record.m_camSynced = FALSE;
      ShowSyncPair(FALSE);
      page->ReleaseCamera();
      page->Refresh(FALSE);
      return;
    case kOnePane:
    case kSideBySide:
    case kAboveEachOther:
    case kFourPanes: {
      static const char* const kLogs[] = {"主界面  ：白板：一分屏", "主界面  ：白板：二分屏（左右）",
                                          "主界面  ：白板：二分屏（上下）", "主界面  ：白板：四分屏"};
      LogInfo("%s", kLogs[id - kOnePane]);
      if (m_toolBar.m_hWnd) m_toolBar.SelectInGroup(id);
      if (!page) return;
      page->m_record.m_layoutItem = id;
      page->SetLayout(id - kOnePane);
      return;
    }
    default:
      return;
  }
}

void CBaiBanParaTip::OnPattern(int id) {
  CWBContainer* page = Page();
  CDrawWnd* canvas = page ? page->m_pageTool.canvas : nullptr;
  if (!canvas) return;
  canvas->m_pattern = id - 7;
  if (canvas->m_view) canvas->m_view->Invalidate(FALSE);
}

void CBaiBanParaTip::ShowBkMenu(BOOL show) {
  if (g_inShowBkMenu) return;
  g_inShowBkMenu = true;
  const bool open = m_bkMenu && m_bkMenu->m_hWnd;
  CPoint cursor;
  GetCursorPos(&cursor);
  CRect menuArea;
  if (open) m_bkMenu->GetWindowRect(&menuArea);
  if (open && menuArea.PtInRect(cursor)) {
    g_inShowBkMenu = false;
    return;
  }
  if (show && !open && m_toolBar.m_hWnd) {
    RECT item{};
    m_toolBar.GetItemRect(kBackground, &item);
    CRect anchor(item);
    m_toolBar.ClientToScreen(&anchor);
    m_bkMenu = std::make_unique<CBKMenuBar>(this, m_pSkin);
    if (m_bkMenu->CreateMenu(anchor.left, anchor.top - CBKMenuBar::kHeight)) {
      m_bkMenu->ShowWindow(SW_SHOW);
      m_bkMenu->SetFocus();
    }
  } else if (!show && open) {
    // The object stays until the next opening: this may run inside one of its own handlers.
    m_bkMenu->DestroyWindow();
  }
  g_inShowBkMenu = false;
}

BOOL CBaiBanParaTip::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kColorButtonId) {
    CWBContainer* page = Page();
    if (page && page->m_pageTool.canvas) {
      page->m_pageTool.canvas->SetBackground(m_colorButton.GetColor());
      if (CLumbrixWnd* view = page->m_pageTool.canvas->m_view) view->Invalidate(FALSE);
    }
    return TRUE;
  }
  return CSolidWnd::OnCommand(wParam, lParam);
}

BOOL CBaiBanParaTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return CSolidWnd::OnNotify(wParam, lParam, result);
  if (m_bkMenu && m_bkMenu->m_hWnd && header->hwndFrom == m_bkMenu->m_hWnd) {
    OnPattern(static_cast<int>(header->code));
    *result = TRUE;
    return TRUE;
  }
  if (header->idFrom == kToolBarId) {
    OnItem(static_cast<int>(header->code));
    return TRUE;
  }
  return CSolidWnd::OnNotify(wParam, lParam, result);
}
