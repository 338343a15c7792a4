#include "editor/LayerMainWnd.h"

#include <algorithm>

#include "core/DurationText.h"
#include "core/Log.h"
#include "editor/AdvPlayCtrlPanel.h"
#include "editor/AdvanceEditWnd.h"
#include "editor/EditorHost.h"
#include "editor/EditorSkin.h"
#include "editor/export/DlgShengCheng.h"
#include "platform/base/Tick.h"
#include "platform/ui/shell/FileDialog.h"

CLayerMainWnd::CLayerMainWnd(CAdvanceEditWnd* editor)
    : ZBPanel(GetEditorSkin()),
      m_editor(editor),
      m_slider(GetEditorSkin(), "edit_progressbar"),
      m_list(std::make_unique<CLayerListWnd>(editor)) {
  if (ZBSkinLoader* skin = GetEditorSkin()) m_toolBar.LoadSkin(skin, "edit_layer_toolbar");
  m_list->SetDubbingButtonReset([this] { ResetDubbingButton(); });
}

CLayerMainWnd::~CLayerMainWnd() {
  if (m_hWnd) DestroyWindow();
  m_list.reset();
}

BOOL CLayerMainWnd::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "CLayerMainWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CLayerMainWnd::OnCreate(LPCREATESTRUCT cs) {
  if (ZBPanel::OnCreate(cs) == -1) return -1;
  if (!m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId) ||
      !m_slider.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_toolBar, kSliderId) ||
      !m_list->Create(this, CRect(0, 0, 0, 0), kListId)) {
    return -1;
  }
  m_slider.ShowThumb(0);
  m_slider.SetRange(0, kZoomLevelCount - 1);
  SetZoom(kStartZoom);
  ResetDubbingButton();
  return 0;
}

void CLayerMainWnd::OnSize(UINT type, int cx, int cy) {
  ZBPanel::OnSize(type, cx, cy);
  LayoutPanel();
}

void CLayerMainWnd::LayoutPanel() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (m_toolBar.m_hWnd) m_toolBar.MoveWindow(0, 0, client.Width(), kBarHeight, TRUE);
  if (m_slider.m_hWnd) m_slider.MoveWindow(113, (kBarHeight - 30) / 2, 148, 30, TRUE);
  if (m_list->m_hWnd) m_list->MoveWindow(0, kBarHeight, client.Width(), std::max<int>(client.Height() - kBarHeight, 0), TRUE);
}

int CLayerMainWnd::GetZoom() const { return m_list->GetRuler().GetZoomIndex(); }

void CLayerMainWnd::SetZoom(int index) {
  if (index < 0 || index >= kZoomLevelCount) return;
  m_list->GetRuler().SetZoom(index);
  m_list->UpdateScrollRange();
  m_list->InvalidateArea(m_list->GetBody());
  if (m_list->m_hWnd) m_list->Invalidate(FALSE);
  if (m_slider.m_hWnd) {
    m_slider.SetPos(index);
    m_slider.SetThumbPos(index);
  }
  m_zoomLabel = CLayerRulerBar::GetZoomLabel(index);
  if (m_toolBar.m_hWnd) m_toolBar.SetItemText(kLabel, m_zoomLabel.c_str());
}

void CLayerMainWnd::OnZoomOut() {
  LogInfo("高级编辑：缩小(工具栏)");
  SetZoom(GetZoom() - 1);
}

void CLayerMainWnd::OnZoomIn() {
  LogInfo("高级编辑：放大(工具栏)");
  SetZoom(GetZoom() + 1);
}

void CLayerMainWnd::OnUndo() {
  LogInfo("高级编辑：撤销(工具栏)");
  m_list->GetHistory().Undo();
}

void CLayerMainWnd::OnRedo() {
  LogInfo("高级编辑：重做(工具栏)");
  m_list->GetHistory().Redo();
}

void CLayerMainWnd::OnCut() {
  LogInfo("高级编辑：剪切(工具栏)");
  m_list->CutSelected();
}

void CLayerMainWnd::OnDelete() {
  LogInfo("高级编辑：删除(工具栏)");
  m_list->DeleteSelected();
}

void CLayerMainWnd::OnDeleteAll() {
  LogInfo("高级编辑：删除所有(工具栏)");
  EditorHost* host = GetEditorHost();
  if (!host || host->ShowMessageBox(MB_YESNO | MB_ICONQUESTION, EditorSkinText("str_msg_whether_del_all")) != IDYES) return;
  if (m_editor && m_editor->IsPreviewPlaying()) {
    CAdvPlayCtrlPanel& preview = m_editor->GetPlayPanel();
    if (EditorPreview* view = preview.GetPreview()) view->Close();
    preview.SetPlayState(true);
  }
  // One undo step, so that nothing the history holds points at a freed material.
  m_list->ClearAllTracksUndoably();
  if (m_hWnd) SetFocus();
}

void CLayerMainWnd::SetDubbingText(const char* key) {
  m_dubbingText = EditorSkinText(key);
  if (m_toolBar.m_hWnd) {
    m_toolBar.SetItemText(kDubbing, m_dubbingText.c_str());
    m_toolBar.Invalidate(FALSE);
  }
}

void CLayerMainWnd::ResetDubbingButton() { SetDubbingText("str_start_peiyin"); }

void CLayerMainWnd::OnDubbing() {
  if (!m_list->IsDubbingRunning()) {
    LogInfo("高级编辑：开始配音(工具栏)");
    SetDubbingText("str_stop_peiyin");
    if (!m_list->StartDubbing()) ResetDubbingButton();
    return;
  }
  LogInfo("高级编辑：停止配音(工具栏)");
  ResetDubbingButton();
  m_list->StopDubbingByButton();
}

void CLayerMainWnd::OnMakeVideo() {
  LogInfo("高级编辑：生成视频(工具栏)");
  if (m_editor && m_editor->IsPreviewPlaying()) m_editor->PausePreview();
  EditorModalScope modal;
  CLayer* video = m_list->FindTrack(kLayerVideo, FALSE);
  const int total = video ? video->GetEndTime() : 0;
  if (m_runGenerate) {
    m_runGenerate(total);
    return;
  }
  CDlgShengCheng dialog(this, total);
  dialog.DoModal();
}

int CLayerMainWnd::ClampToVideoEnd() {
  CLayer* video = m_list->FindTrack(kLayerVideo, TRUE);
  CMaterial* last = video ? video->GetLastMaterial() : nullptr;
  if (!last) return 0;
  return std::min(m_list->GetRuler().GetPlayTime(), last->SPTime + last->GetDisplayDuration() - 1);
}

void CLayerMainWnd::OnImportProject() {
  // The open replaces the timeline: its unsaved changes are asked about first.
  if (m_editor && !m_editor->ConfirmDiscardChanges()) return;
  std::string path;
  {
    EditorModalScope modal;
    CFileDialog dialog(TRUE, "vmv", nullptr, OFN_HIDEREADONLY, EditorSkinText("str_open_project_filter").c_str(), nullptr);
    LogInfo("高级编辑：导入工程");
    if (dialog.DoModal() != IDOK) return;
    path = dialog.GetPathName();
  }
  LogInfo("                    %s", path.c_str());
  if (!m_editor || !m_editor->LoadProject(path)) {
    LogInfo("                    导入失败");
    if (EditorHost* host = GetEditorHost()) host->ShowInfo(EditorSkinText("str_msg_openfailed"));
    return;
  }
  m_list->GetRuler().SetPlayPosition(0, TRUE);
}

void CLayerMainWnd::OnSaveProject() {
  std::string path;
  {
    EditorModalScope modal;
    CFileDialog dialog(FALSE, "vmv", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       EditorSkinText("str_open_project_filter").c_str(), nullptr);
    LogInfo("高级编辑：保存工程");
    if (dialog.DoModal() != IDOK) return;
    path = dialog.GetPathName();
  }
  LogInfo("                    %s", path.c_str());
  const DWORD started = GetTickCount();
  if (!m_editor || !m_editor->SaveProject(path)) {
    LogInfo("                    保存失败");
    if (EditorHost* host = GetEditorHost()) host->ShowError(EditorSkinText("str_msg_savefailed"));
    return;
  }
  const std::string took = "保存用时:" + FormatDurationMs(GetTickCount() - started);
  if (EditorHost* host = GetEditorHost()) host->ShowInfo(EditorSkinText("str_msg_saveok"));
  LogInfo("                    %s", took.c_str());
}

BOOL CLayerMainWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kToolBarId) {
    switch (header->code) {
      case kZoomOut: OnZoomOut(); break;
      case kZoomIn: OnZoomIn(); break;
      case kUndo: OnUndo(); break;
      case kRedo: OnRedo(); break;
      case kCut: OnCut(); break;
      case kDelete: OnDelete(); break;
      case kDeleteAll: OnDeleteAll(); break;
      case kDubbing: OnDubbing(); break;
      case kMakeVideo: OnMakeVideo(); break;
      case kOpen: OnImportProject(); break;
      case kSave: OnSaveProject(); break;
      default: break;
    }
    return TRUE;
  }
  if (header && header->idFrom == kSliderId) {
    const auto* notify = reinterpret_cast<const ZBProgressNotify*>(lParam);
    if (header->code == ZBProgressNotify::kClick || header->code == ZBProgressNotify::kThumbDrag ||
        header->code == ZBProgressNotify::kThumbUp) {
      LogInfo(header->code == ZBProgressNotify::kClick ? "高级编辑：点击缩小放大(工具栏)" : "高级编辑：拖动缩小放大(工具栏)");
      if (notify->pos != GetZoom()) SetZoom(notify->pos);
    }
    return TRUE;
  }
  return ZBPanel::OnNotify(wParam, lParam, result);
}

LRESULT CLayerMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIP_VOLUME) return m_list->SetTrackVolume(static_cast<int>(wParam), static_cast<int>(lParam)), 0;
  return ZBPanel::WindowProc(message, wParam, lParam);
}
