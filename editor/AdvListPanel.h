// The right-hand panel of the advanced editor: the way out (back to the document camera, back
// to simple editing), the import of media into the bin, and the three lists under a tab bar
// (the material bin, the template list, the transitions), one shown at a time.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "editor/timeline/LayerListWnd.h"
#include "library/lists/ListCtrlMaterial.h"
#include "skin/controls/ZBPanel.h"
#include "skin/controls/ZBToolBar.h"

class CAdvanceEditWnd;

class CAdvListPanel : public ZBPanel {
 public:
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kTabBarId = 10002;
  static constexpr int kToolBarHeight = 42;
  static constexpr int kTabBarHeight = 32;
  enum ToolItem : int { kBackToCamera = 7, kBackToSimpleEdit = 8, kImport = 9 };
  enum Tab : int { kTabMaterial = 7, kTabTemplate = 8, kTabTransition = 9 };

  explicit CAdvListPanel(CAdvanceEditWnd* editor);
  ~CAdvListPanel() override;

  BOOL Create(CWnd* parent, UINT id);

  // Each file into the bin, selected and scrolled into view; refused files are skipped quietly.
  void ImportFiles(const std::vector<std::string>& paths);
  void OnBackToCamera();
  void OnBackToSimpleEdit();
  void OnImportMedia();
  void ShowTab(int tab);
  int GetShownTab() const { return m_tab; }
  // The timeline's view of a list item: the bin's entry, else the transition's.
  bool FindItem(const std::string& path, TimelineItem& item) const;
  // The import dialog's filter, from the skin's texts.
  static std::string ImportFilter();

  CListCtrlMaterial& GetBin() { return m_bin; }
  CListCtrlMaterialTemplate& GetTemplates() { return m_templates; }
  CListCtrlSpecialEffect& GetEffects() { return m_effects; }
  ZBToolBar& GetToolBar() { return m_toolBar; }
  ZBToolBar& GetTabBar() { return m_tabBar; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Adds one file to the bin, selected; its index, or -1 when refused.
  int AddSelected(const std::string& path, CListCtrlMaterial::Refusal* refusal = nullptr);

  CAdvanceEditWnd* m_editor;
  ZBToolBar m_toolBar;
  ZBToolBar m_tabBar;
  CListCtrlMaterial m_bin;
  CListCtrlMaterialTemplate m_templates;
  CListCtrlSpecialEffect m_effects;
  int m_tab = kTabMaterial;
};
