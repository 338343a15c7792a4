#include "editor/AdvListPanel.h"

#include <algorithm>
#include <filesystem>

#include "core/Log.h"
#include "editor/AdvPlayCtrlPanel.h"
#include "editor/AdvanceEditWnd.h"
#include "editor/EditorHost.h"
#include "editor/EditorSkin.h"
#include "platform/ui/shell/FileDialog.h"

namespace {

constexpr const char* kVideoPatterns = "*.mp4;*.flv;*.avi;*.wmv;*.asf;*.rm;*.vob;*.rmvb;*.mpg;*.mov;*.mkv;*.3gp;*.m4v;*.mpe;*.dat;*.mpeg";
constexpr const char* kAudioPatterns = "*.mp3;*.m4a;*.aac;*.wma;*.wav;*.mid;*.ogg;*.ape";
constexpr const char* kImagePatterns = "*.bmp;*.jpeg;*.png;*.tiff;*.gif;*.tga;*.pcx;*.jpg;*.psd;*.ai;*.cdr;*.eps";

}  // namespace

std::string CAdvListPanel::ImportFilter() {
  return EditorSkinText("str_file_filter_all_media") + "|" + kVideoPatterns + ";" + kAudioPatterns + ";" +
         kImagePatterns + "|" + EditorSkinText("str_file_filter_video") + "|" + kVideoPatterns + "|" +
         EditorSkinText("str_file_filter_audio") + "|" + kAudioPatterns + "|" + EditorSkinText("str_file_filter_image") +
         "|" + kImagePatterns + "||";
}

CAdvListPanel::CAdvListPanel(CAdvanceEditWnd* editor) : ZBPanel(GetEditorSkin()), m_editor(editor) {
  if (ZBSkinLoader* skin = GetEditorSkin()) {
    LoadSkin(skin, "edit_list_panel");
    m_toolBar.LoadSkin(skin, "edit_list_toolbar");
    m_tabBar.LoadSkin(skin, "edit_list_tabbar");
  }
}

CAdvListPanel::~CAdvListPanel() {
  if (m_hWnd) DestroyWindow();
}

BOOL CAdvListPanel::Create(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "CAdvListPanel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id);
}

int CAdvListPanel::OnCreate(LPCREATESTRUCT cs) {
  if (ZBPanel::OnCreate(cs) == -1) return -1;
  if (!m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId) ||
      !m_tabBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kTabBarId) ||
      !m_bin.Create(this) || !m_templates.Create(this) || !m_effects.Create(this)) {
    return -1;
  }
  m_tabBar.AddRadioGroup(7, 10);
  ShowTab(kTabMaterial);
  return 0;
}

void CAdvListPanel::OnSize(UINT type, int cx, int cy) {
  ZBPanel::OnSize(type, cx, cy);
  if (m_toolBar.m_hWnd) m_toolBar.MoveWindow(0, 0, cx, kToolBarHeight, TRUE);
  if (m_tabBar.m_hWnd) m_tabBar.MoveWindow(0, kToolBarHeight, cx, kTabBarHeight, TRUE);
  const int top = kToolBarHeight + kTabBarHeight;
  for (CWnd* list : {static_cast<CWnd*>(&m_bin), static_cast<CWnd*>(&m_templates), static_cast<CWnd*>(&m_effects)}) {
    if (list->m_hWnd) list->MoveWindow(0, top, std::max(cx - 1, 0), std::max(cy - top, 0), TRUE);
  }
}

void CAdvListPanel::ShowTab(int tab) {
  if (m_tabBar.m_hWnd) m_tabBar.SelectInGroup(tab);
  m_tab = tab == kTabTemplate || tab == kTabTransition ? tab : kTabMaterial;
  if (m_bin.m_hWnd) m_bin.ShowWindow(m_tab == kTabMaterial ? SW_SHOW : SW_HIDE);
  if (m_templates.m_hWnd) m_templates.ShowWindow(m_tab == kTabTemplate ? SW_SHOW : SW_HIDE);
  if (m_effects.m_hWnd) m_effects.ShowWindow(m_tab == kTabTransition ? SW_SHOW : SW_HIDE);
}

int CAdvListPanel::AddSelected(const std::string& path, CListCtrlMaterial::Refusal* refusal) {
  const int index = m_bin.AddFile(path, refusal);
  if (index >= 0) m_bin.SetItemStateBits(index, PJLIST_STATE_SELECTED);
  return index;
}

void CAdvListPanel::ImportFiles(const std::vector<std::string>& paths) {
  if (!m_bin.m_hWnd) return;
  for (const std::string& path : paths) {
    m_bin.ClearItemStates(PJLIST_STATE_SELECTED, -1);
    const int index = AddSelected(path);
    if (index < 0) continue;
    m_bin.EnsureItemVisible(index);
    m_bin.Invalidate(FALSE);
  }
}

void CAdvListPanel::OnBackToCamera() {
  LogInfo("高级编辑：微课仪");
  if (m_editor && !m_editor->ConfirmDiscardChanges()) return;
  if (m_editor) m_editor->GetPlayPanel().StopForLeaving();
  if (EditorHost* host = GetEditorHost()) host->LeaveEditingArea();
}

void CAdvListPanel::OnBackToSimpleEdit() {
  LogInfo("高级编辑：普通编辑");
  if (m_editor && !m_editor->ConfirmDiscardChanges()) return;
  if (m_editor) m_editor->GetPlayPanel().StopForLeaving();
  if (EditorHost* host = GetEditorHost()) host->ShowSimpleEditPage();
}

void CAdvListPanel::OnImportMedia() {
  std::vector<std::string> chosen;
  {
    EditorModalScope modal;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       ImportFilter().c_str(), this);
    if (dialog.DoModal() != IDOK) return;
    chosen = dialog.GetPathNames();
  }
  m_bin.ClearItemStates(PJLIST_STATE_SELECTED, -1);
  ShowTab(kTabMaterial);
  int lowest = -1;
  bool lastRefused = false;
  // Every refused file with its own reason, told in one box after the batch.
  std::string refused;
  for (const std::string& path : chosen) {
    CListCtrlMaterial::Refusal refusal = CListCtrlMaterial::Refusal::None;
    const int index = AddSelected(path, &refusal);
    lastRefused = index < 0;
    if (lastRefused) {
      lowest = -1;
      refused += "\n" + std::filesystem::path(path).filename().string() + ": " +
                 EditorSkinText(CListCtrlMaterial::RefusalKey(refusal));
      continue;
    }
    lowest = lowest < 0 ? index : std::min(lowest, index);
  }
  if (!refused.empty()) {
    if (EditorHost* host = GetEditorHost()) host->ShowError(EditorSkinText("str_import_refused") + refused);
  }
  if (!lastRefused && lowest >= 0) {
    m_bin.EnsureItemVisible(lowest);
    m_bin.Invalidate(FALSE);
  }
}

bool CAdvListPanel::FindItem(const std::string& path, TimelineItem& item) const {
  if (const MATERIAL_FILE_INFO* entry = m_bin.FindItemByPath(path); entry && !entry->bTitle) {
    item.kind = entry->FileType;
    item.durationMs = entry->VideoTimeMs;
    item.width = entry->Width;
    item.height = entry->Height;
    return true;
  }
  if (const EFFECT_ITEM_INFO* effect = m_effects.FindItemByPath(path)) {
    item = TimelineItem{};
    item.kind = effect->Id == 1 ? TimelineItem::kMosaic : TimelineItem::kFade;
    return true;
  }
  return false;
}

BOOL CAdvListPanel::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kToolBarId) {
    switch (header->code) {
      case kBackToCamera: OnBackToCamera(); break;
      case kBackToSimpleEdit: OnBackToSimpleEdit(); break;
      case kImport: OnImportMedia(); break;
      default: break;
    }
    return TRUE;
  }
  if (header && header->idFrom == kTabBarId) {
    if (header->code >= 7 && header->code <= 10) ShowTab(static_cast<int>(header->code));
    return TRUE;
  }
  return ZBPanel::OnNotify(wParam, lParam, result);
}

LRESULT CAdvListPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_EFFECT_PREVIEW) {
    if (m_editor && lParam) m_editor->GetPlayPanel().PreviewFile(reinterpret_cast<const char*>(lParam));
    return 0;
  }
  return ZBPanel::WindowProc(message, wParam, lParam);
}
