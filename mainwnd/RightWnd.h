// The right-hand panel of the main window: its upper part is the annotation tool bar whose
// buttons choose the tool of every annotation canvas of the main window, open the tool
// menus, palette and transparency slider, clear the visible canvas and delete its
// selection. The panel keeps no drawing state: kinds go to the canvases through the centre
// window, width, colour, alpha, font and sides into the shared pen settings.
// Its lower part holds the lesson's resources in four tabs (photos, material by subject,
// videos, photo frames), filled from the material index; snapshots and imports are filed
// there and listed at once.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "board/DropDownOpener.h"
#include "library/lists/ListCtrlLocalFile.h"
#include "library/lists/ListCtrlMaterial.h"
#include "platform/ui/controls/ComboBox.h"
#include "skin/SolidWnd.h"
#include "skin/controls/ZBToolBar.h"

class CCenterWnd;
class CVideoParaTip;
class CWBColorBar;
class CWBMenuBar;
class CWBMenuBar2;
class ZBSkinLoader;
struct tagDrawSettings;

// The first free "<prefix>_NNNN.jpg" of the folder (1..limit), created empty and exclusively so
// that nothing else takes the name meanwhile; empty when every name is taken or the folder
// cannot be written.
std::filesystem::path ReserveSnapshotFile(const std::filesystem::path& folder, const char* prefix,
                                          int limit = 30000);
// The pixels of a screen rectangle as a JPEG file written over `path`; false when the rectangle
// is empty or nothing could be read or written.
bool SaveScreenJpeg(const RECT& rect, const std::filesystem::path& path);

// The shared alpha of new annotations and of the selection (0..255).
void SetAnnotationAlpha(int alpha);

class CRightWnd : public CSolidWnd, public CDropDownOpener {
 public:
  enum Item : int {
    kItemMouse = 7,
    kItemSelect,
    kItemPen,
    kItemLine,
    kItemText,
    kItemShape,
    kItemAids,
    kItemWidth,
    kItemColor,
    kItemAlpha,
    kItemEraser,
    kItemClear,
    kItemTablet,
    kItemDelete,
  };
  static constexpr UINT kToolBarId = 406;
  static constexpr int kToolBarHeight = 260;
  static constexpr COLORREF kDefaultColor = 0x3131FF;

  CRightWnd();
  ~CRightWnd() override;
  BOOL Create(CWnd* parent, UINT id);

  // ---- the tool bar's buttons ----
  void OnToolMouse();
  void OnToolSelect();
  void OnToolEraser();
  void OnToolHandBoard();
  void OnClearCanvas();
  void OnDeleteSelection();
  // Items 9 to 16: the remembered kind, then the drop-down.
  void OnGroupButton(int item);
  void ShowToolPopup(int item);

  // ---- what the menus and key commands call ----
  void OnPenNormal();
  void OnPenFlash();
  void OnToolFreeLine();
  void OnToolLine();
  void OnToolWave();
  void OnToolDashLine();
  void OnToolArrow();
  void OnToolTextH();
  void OnToolTextV();
  void OnToolRect();
  void OnToolTriangle();
  void OnToolEllipse();
  void OnToolStar();
  void OnToolParallelogram();
  void OnToolPolygon();
  void OnToolTable();
  void OnToolCube();
  void OnToolCuboid();
  void OnToolSphere();
  void OnToolCylinder();
  void OnToolCone();
  void OnTextBold();
  void OnTextItalic();
  void OnTextUnderline();
  void SetPenWidth(int width);
  void SetPenColor(COLORREF color);
  void AddTeachingAid(int kind);
  // A click in one of the tool menus: the item's tool, then the menu's last choice.
  BOOL OnMenuItem(CWBMenuBar* menu, int code);
  // The text menu's font face and size boxes.
  void OnFontFaceChosen();
  void OnFontSizeChosen();

  // Hides the open drop-down and, with stamp, starts the 100 ms in which no button reopens
  // one; forgets it either way.
  void SelectToolButton(BOOL stamp, int item, const char* icon, int kind);
  void HideToolPopup(BOOL stamp);
  int GetStoredKind(int item) const;
  tagDrawSettings* Settings() const;
  void RecalcLayout();

  CCenterWnd* m_center = nullptr;
  ZBSkinLoader* m_skin = nullptr;
  ZBToolBar m_toolBar;
  std::unique_ptr<CWBMenuBar> m_penMenu, m_lineMenu, m_textMenu, m_shapeMenu, m_widthMenu, m_aidMenu;
  std::unique_ptr<CWBColorBar> m_colorBar;
  std::unique_ptr<CWBMenuBar2> m_slider;
  CComboBox m_fontCombo;
  CComboBox m_sizeCombo;
  int m_tableRows = 4;
  int m_tableCols = 4;
  int m_storedKinds[kItemDelete + 1] = {};
  int m_mouseSelections = 0;
  // The tick count the drop-downs' reopening rule reads (tests give their own clock).
  std::function<DWORD()> m_tickCount;

  // ---- the resource tabs below the tool bar ----
  enum ResourceTab : int { kTabPhotos = 7, kTabMaterial, kTabVideos, kTabFrames };
  static constexpr UINT kTabBarId = 408;
  static constexpr UINT kPhotoBarId = 10001;
  static constexpr UINT kVideoBarId = 10002;
  static constexpr UINT kMaterialBarId = 10010;
  static constexpr UINT kPhotoListId = 10003;
  static constexpr UINT kVideoListId = 10004;
  static constexpr UINT kMaterialListId = 10006;
  // The subject menu's items as they reach WM_COMMAND (92001.. in their low 16 bits).
  static constexpr UINT kFirstSubjectCommand = 26465;
  static constexpr int kSubjectCount = 7;
  // The material type of the subject "other", chosen at start.
  static constexpr int kSubjectOther = 11;
  static constexpr int kResourceBarHeight = 40;
  static constexpr int kTabBarHeight = 32;

  void OnResourceTab(int code);
  void SelectTab(int code);
  void ReloadPictureList();
  void ReloadVideoList();
  // Choices 6..12 of the subject menu; any other choice only empties the list.
  void FilterMaterials(int choice);
  void OnSubjectMenu();
  BOOL OnSubjectCommand(UINT id);
  void OnCameraSnapshot();
  void OnPortraitSnapshot();
  void OnScreenSnapshot();
  void TakeCameraSnapshot(BOOL mainCamera);
  void OnImportPictures();
  void OnImportVideos();
  void OnImportMaterial();
  // The save folder's "Image" folder, where snapshots go.
  std::filesystem::path SnapshotFolder() const;

  ZBToolBar m_tabBar;
  ZBToolBar m_photoBar;
  ZBToolBar m_videoBar;
  ZBToolBar m_materialBar;
  CListCtrlLocalFile m_photoList;
  CListCtrlLocalFile m_videoList;
  CListCtrlLocalFile m_materialList;
  CListCtrlRahmen m_frameList;
  CVideoParaTip* m_paraTip = nullptr;  // the camera names of snapshot sources
  int m_subject = kSubjectOther;
  int m_resourceTab = kTabPhotos;

  // The modal dialogs of the table and polygon tools; tests answer in their place.
  static INT_PTR (*s_tableDialog)(CWnd* parent, int& rows, int& cols);
  static INT_PTR (*s_polygonDialog)(CWnd* parent, int& sides);

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD Now() const;
  // The drop-down of an item, made on first use; null when it cannot be made.
  CWnd* PopupFor(int item);
  void PreparePopup(int item);
  void BuildTextControls();
  void ApplyKind(int kind);
  void ApplyPenSettings();
  BOOL CreateResourceTabs();
  void LayoutResourceTabs(const CRect& client);
  BOOL OnResourceNotify(HWND from, int code);
  void FillList(CListCtrlLocalFile& list, int type);
  void ImportFiles(const char* filter, const char* logLine, int type, CListCtrlLocalFile& list);
  void AddSnapshot(const std::filesystem::path& path);
};
