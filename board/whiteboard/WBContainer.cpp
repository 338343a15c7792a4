#include "board/whiteboard/WBContainer.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "board/BoardHost.h"
#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "core/Log.h"
#include "courseware/WBOfficeWnd.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/WindowClass.h"

namespace {

constexpr char kPageClass[] = "CWBContainer";

std::unique_ptr<CWnd> MakePane(CWnd* parent, UINT id, DWORD style) {
  auto pane = std::make_unique<CLumbrixWnd>();
  if (!pane->Create(parent, id, style)) return nullptr;
  return pane;
}

}  // namespace

CWBContainer::CWBContainer() { m_pageTool.owner = this; }

CWBContainer::~CWBContainer() {
  if (m_hWnd) DestroyWindow();
}

BOOL CWBContainer::Create(CWnd* parent, UINT id) {
  WNDCLASS wc;
  wc.style = CS_DBLCLKS;
  wc.lpszClassName = kPageClass;
  if (!AfxRegisterClass(&wc)) return FALSE;
  return CWnd::Create(kPageClass, "", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CWBContainer::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  CCreateContext context;
  context.m_pNewViewClass = MakePane;
  if (!m_splitter.Create(this, 2, 2, SIZE{50, 50}, &context, WS_CHILD | WS_VISIBLE | SPLS_DYNAMIC_SPLIT,
                         CSplitterWnd::kFirstPaneId)) {
    return -1;
  }
  NumberPanes();
  ApplyTool(TRUE);
  return 0;
}

int CWBContainer::Rows() const { return m_splitter.m_hWnd ? m_splitter.GetRowCount() : 0; }
int CWBContainer::Cols() const { return m_splitter.m_hWnd ? m_splitter.GetColumnCount() : 0; }

CLumbrixWnd* CWBContainer::GetPane(int row, int col) const {
  if (row >= Rows() || col >= Cols()) return nullptr;
  return dynamic_cast<CLumbrixWnd*>(m_splitter.GetPane(row, col));
}

void CWBContainer::MakeCurrent(CLumbrixWnd* pane) { m_pageTool.canvas = pane ? &pane->GetCanvas() : nullptr; }

BOOL CWBContainer::HasCurrentPane() const {
  if (!m_hWnd) return m_currentPane >= 0;
  return m_pageTool.canvas != nullptr;
}

CLumbrixWnd* CWBContainer::GetCurrentPane() {
  CLumbrixWnd* current = nullptr;
  ForEachPane([&](CLumbrixWnd* pane) {
    if (&pane->GetCanvas() == m_pageTool.canvas) current = pane;
  });
  if (current) return current;
  CLumbrixWnd* first = GetPane(0, 0);
  MakeCurrent(first);
  return first;
}

void CWBContainer::UpdateSmoothing(CLumbrixWnd* pane) {
  CDrawWnd& canvas = pane->GetCanvas();
  canvas.m_smoothing = pane->m_bHasContent || canvas.m_backColor != 0xFFFFFF ? 0 : 1;
}

void CWBContainer::ApplyTool(BOOL redraw) {
  ++m_toolApplications;
  ForEachPane([&](CLumbrixWnd* pane) {
    UpdateSmoothing(pane);
    pane->Invalidate(FALSE);
    pane->GetCanvas().SetTool(&m_pageTool, redraw);
  });
  if (!m_pageTool.canvas) MakeCurrent(GetPane(0, 0));
}

void CWBContainer::SetLayout(int layout) {
  if (layout == m_layout || !m_splitter.m_hWnd) return;
  m_layout = layout;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width();
  const int h = client.Height();
  auto currentIn = [this](std::initializer_list<std::pair<int, int>> places) {
    for (auto [row, col] : places) {
      CWnd* pane = m_splitter.GetPane(row, col);
      auto* view = dynamic_cast<CLumbrixWnd*>(pane);
      if (view && &view->GetCanvas() == m_pageTool.canvas) return true;
    }
    return false;
  };
  switch (layout) {
    case kOnePane:
      if (Rows() > 1) m_splitter.DeleteRow(1);
      if (Cols() > 1) m_splitter.DeleteColumn(1);
      MakeCurrent(GetPane(0, 0));
      break;
    case kSideBySide:
      if (Cols() < 2) m_splitter.SplitColumn(w / 2);
      if (Rows() == 2) {
        if (currentIn({{1, 0}, {1, 1}})) MakeCurrent(GetPane(0, 0));
        m_splitter.DeleteRow(1);
      }
      break;
    case kAboveEachOther:
      if (Rows() < 2) m_splitter.SplitRow(h / 2);
      if (Cols() == 2) {
        if (currentIn({{0, 1}, {1, 1}})) MakeCurrent(GetPane(0, 0));
        m_splitter.DeleteColumn(1);
      }
      break;
    case kFourPanes:
      if (Cols() == 1) m_splitter.SplitColumn(w / 2);
      if (Rows() == 1) m_splitter.SplitRow(h / 2);
      break;
    default:
      break;
  }
  ApplyTool(TRUE);
  ShowPanes(SW_SHOWNORMAL);
  NumberPanes();
  Refresh(FALSE);
}

void CWBContainer::ShowPanes(int nCmdShow) {
  if (!m_splitter.m_hWnd) return;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      auto* pane = dynamic_cast<CLumbrixWnd*>(m_splitter.GetDlgItem(m_splitter.IdFromRowCol(row, col)));
      if (!pane) continue;
      if (row < Rows() && col < Cols()) {
        pane->ShowWindow(SW_SHOW);
        pane->ShowView(nCmdShow);
      } else {
        pane->ShowView(SW_HIDE);
      }
    }
  }
}

void CWBContainer::NumberPanes() {
  if (!m_splitter.m_hWnd) return;
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 2; ++col) {
      auto* pane = dynamic_cast<CLumbrixWnd*>(m_splitter.GetDlgItem(m_splitter.IdFromRowCol(row, col)));
      if (pane) pane->GetCanvas().m_paneNo = 2 * row + col;
    }
  }
}

void CWBContainer::PlaceCanvases() {
  ForEachPane([](CLumbrixWnd* pane) {
    if (pane->GetCanvas().m_hWnd) pane->PlaceCanvas();
  });
}

void CWBContainer::Refresh(BOOL later) {
  if (!m_hWnd) return;
  if (later) {
    SetTimer(kRefreshTimer, kRefreshMs);
    return;
  }
  SetFocus();
  ForEachPane([](CLumbrixWnd* pane) {
    UpdateSmoothing(pane);
    if (pane->GetCanvas().m_hWnd) pane->GetCanvas().Invalidate(FALSE);
    if (pane->m_picture.GetRenderWnd().m_hWnd) pane->m_picture.GetRenderWnd().Invalidate(FALSE);
    pane->Invalidate(FALSE);
    if (pane->m_pOfficeWnd && pane->m_pOfficeWnd->m_hWnd) pane->m_pOfficeWnd->RecalcLayout();
  });
}

void CWBContainer::OnTimer(UINT_PTR id) {
  if (id != kRefreshTimer) {
    CWnd::OnTimer(id);
    return;
  }
  KillTimer(id);
  Refresh(FALSE);
}

void CWBContainer::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type == SIZE_MINIMIZED || !m_splitter.m_hWnd) return;
  m_splitter.MoveWindow(0, 0, cx, cy, TRUE);
  m_splitter.RecalcLayout();
  Refresh(FALSE);
}

void CWBContainer::InvalidatePanes() {
  ForEachPane([](CLumbrixWnd* pane) { pane->Invalidate(FALSE); });
}

void CWBContainer::HideCanvases() {
  ForEachPane([](CLumbrixWnd* pane) {
    pane->ShowCanvas(FALSE);
    pane->ShowHookWindow(FALSE);
  });
}

void CWBContainer::PauseVideos(BOOL pause) {
  m_videosPaused = pause;
  ForEachPane([pause](CLumbrixWnd* pane) {
    if (pane->m_picture.IsLiveIn(pane) && pane->m_picture.HasInstance()) pane->m_picture.Pause(FALSE, pause, -1);
  });
}

BOOL CWBContainer::IsDocumentOpen(const std::string& path) {
  if (!m_hWnd) return FALSE;
  SetFocus();
  BOOL open = FALSE;
  ForEachPane([&](CLumbrixWnd* pane) {
    pane->Invalidate(FALSE);
    if (pane->m_pOfficeWnd && EqualsIgnoringAsciiCase(pane->m_pOfficeWnd->GetFilePath(), path)) open = TRUE;
  });
  return open;
}

void CWBContainer::SyncFromCamera() {
  m_syncPane = GetCurrentPane();
  if (!m_syncPane) return;
  BoardHost* host = GetBoardHost();
  if (!host) return;
  CCameraPicture& live = host->GetLivePicture();
  if (live.ShowCamera("", m_syncPane, kFitInside)) {
    LogInfo("主界面  ：白板：同步微课仪成功");
  } else {
    Log(kLogError, "主界面  ：白板：同步微课仪失败");
  }
  // Even a failed start leaves the pane the camera's place, so the next start shows there.
  live.GetRenderWnd().m_pTarget = m_syncPane;
  if (live.GetRenderWnd().m_hWnd) live.GetRenderWnd().AttachToTarget();
  m_syncPane->m_picture.ClearPictures();
}

void CWBContainer::ReleaseCamera() {
  if (!m_syncPane) return;
  BoardHost* host = GetBoardHost();
  if (host) {
    CCameraPicture& live = host->GetLivePicture();
    ForEachPane([&live](CLumbrixWnd* pane) {
      if (live.IsLiveIn(pane)) pane->m_bHasContent = FALSE;
    });
    if (CLumbrixWnd* current = GetCurrentPane()) current->m_bHasContent = FALSE;
    if (CLumbrixWnd* main = host->GetMainCameraView()) {
      live.AttachToView(main);
      live.Relayout(main);
    }
  }
  m_syncPane = nullptr;
}
