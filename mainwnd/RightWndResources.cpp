// The lower half of the right-hand panel: the photo, material, video and photo-frame tabs,
// their snapshots and imports, all filed in the material index under the media library's
// module.
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "board/camera/CameraPicture.h"
#include "board/camera/HeadWnd.h"
#include "core/db/ConfigKeys.h"
#include "core/FileUtils.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "library/MaterialIndex.h"
#include "mainwnd/CenterWnd.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainWndHost.h"
#include "mainwnd/RightWnd.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdiplus/GdiplusImage.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/window/WinStyles.h"
#include "record/VideoParaTip.h"
#include "skin/controls/CPjMenu.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

struct Subject {
  const char* key;
  int type;
};
// The subject menu in its order; choice n (6..12) is entry n - 6.
constexpr Subject kSubjects[CRightWnd::kSubjectCount] = {
    {"shuxue", kMaterialMath},        {"linin", kMaterialGeography}, {"huaxue", kMaterialChemistry},
    {"shenwu", kMaterialBiology},     {"wuli", kMaterialPhysical},   {"str_other", kMaterialOther},
    {"quanbu", kMaterialAnyType},
};
constexpr int kFirstChoice = 6;
constexpr UINT kFirstSubjectItem = 92001;
constexpr COLORREF kSubjectMenuHighlight = 0x009906;

constexpr char kPictureFilter[] = "Images (*.jpg; *.png; *.bmp)|*.jpg;*.png;*.bmp||";
constexpr char kVideoFilter[] = "Videos (*.mp4; *.avi; *.wmv; *.flv)|*.mp4;*.avi;*.wmv;*.flv||";
constexpr char kMaterialFilter[] =
    "material (*.jpg; *.png; *.bmp;*.doc;*.docx;*.xls;*.xlsx;*.ppt;*.pptx)|"
    "*.jpg;*.png;*.bmp;*.doc;*.docx;*.xls;*.xlsx;*.ppt;*.pptx||";

std::string SkinText(const char* key) {
  MainWndHost* host = GetMainWndHost();
  return host ? host->GetSkinText(key) : std::string(key);
}

void ShowError(const char* key) {
  if (MainWndHost* host = GetMainWndHost()) host->ShowBox(MB_ICONEXCLAMATION, host->GetSkinText(key));
}

bool CreateBar(ZBToolBar& bar, ZBSkinLoader* skin, const char* name, CWnd* parent, UINT id) {
  return skin && bar.LoadSkin(skin, name) &&
         bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), parent, id);
}

void Show(CWnd& wnd, bool shown) {
  if (wnd.m_hWnd) wnd.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

bool ListIsEmpty(const CListCtrlLocalFile& list) { return list.m_hWnd && list.m_items.empty(); }

}  // namespace

std::filesystem::path ReserveSnapshotFile(const std::filesystem::path& folder, const char* prefix, int limit) {
  for (int number = 1; number <= limit; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%04d.jpg", prefix, number);
    const std::filesystem::path candidate = folder / name;
    std::error_code ec;
    if (std::filesystem::exists(candidate, ec)) continue;
    // "x": a file that appeared since the look stays untouched and the next number is tried.
    if (std::FILE* file = std::fopen(candidate.c_str(), "wbx")) {
      std::fclose(file);
      return candidate;
    }
    if (!std::filesystem::exists(candidate, ec)) return {};  // the folder refuses new files
  }
  return {};
}

bool SaveScreenJpeg(const RECT& rect, const std::filesystem::path& path) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  const HDC screen = ::GetDC(nullptr);
  if (!screen) return false;
  CDC* source = CDC::FromHandle(screen);
  CDC memory;
  CBitmap picture;
  bool copied = false;
  if (memory.CreateCompatibleDC(source) && picture.CreateCompatibleBitmap(source, width, height)) {
    CBitmap* old = memory.SelectObject(&picture);
    copied = memory.BitBlt(0, 0, width, height, source, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    memory.SelectObject(old);
  }
  ::ReleaseDC(nullptr, screen);
  if (!copied) return false;
  Gdiplus::Bitmap bitmap(static_cast<HBITMAP>(picture.GetSafeHandle()), nullptr);
  return bitmap.GetLastStatus() == Gdiplus::Ok &&
         bitmap.Save(path.c_str(), Gdiplus::ImageFormat::Jpeg) == Gdiplus::Ok;
}

// ---- creation and layout ----

BOOL CRightWnd::CreateResourceTabs() {
  if (!CreateBar(m_tabBar, m_skin, "sctab", this, kTabBarId) ||
      !CreateBar(m_photoBar, m_skin, "scpic", this, kPhotoBarId))
    return FALSE;
  if (!m_photoList.Create(this, kPhotoListId)) return FALSE;
  m_photoList.SetViewMode(CPJListCtrl::kIconView);
  FILE_LIST_FILTER pictures;
  pictures.type = kHcaPicture;
  pictures.AddSortKey("CREATETIME", FALSE);
  m_photoList.SetFilter(pictures);
  m_photoList.ResourceMode = TRUE;
  ReloadPictureList();
  if (!CreateBar(m_videoBar, m_skin, "scvid", this, kVideoBarId) ||
      !CreateBar(m_materialBar, m_skin, "scvim", this, kMaterialBarId))
    return FALSE;
  m_materialList.ResourceMode = TRUE;
  m_materialList.AllowDelete = TRUE;
  if (!m_materialList.Create(this, kMaterialListId)) return FALSE;
  m_materialList.SetViewMode(CPJListCtrl::kIconView);
  if (!m_videoList.Create(this, kVideoListId)) return FALSE;
  m_videoList.SetViewMode(CPJListCtrl::kIconView);
  m_videoList.ResourceMode = TRUE;
  FILE_LIST_FILTER videos;
  videos.type = kHcaVideo;
  videos.AddSortKey("CREATETIME", FALSE);
  m_videoList.SetFilter(videos);
  ReloadVideoList();
  m_tabBar.AddRadioGroup(kTabPhotos, kTabFrames);
  if (!m_frameList.Create(this)) return FALSE;
  // A frame is chosen by a click; the pointer passing over the sets must not pick one.
  m_frameList.m_selectOnIconHitTest = FALSE;
  m_frameList.SetChooser([](int frame) {
    if (MainWndHost* host = GetMainWndHost()) host->SelectRahmen(frame);
  });
  FilterMaterials(kFirstChoice + 5);
  SelectTab(kTabPhotos);
  return TRUE;
}

void CRightWnd::LayoutResourceTabs(const CRect& client) {
  const int tabTop = kToolBarHeight;
  const int barTop = tabTop + kTabBarHeight;
  const int listTop = barTop + kResourceBarHeight;
  const int width = client.Width();
  const int listHeight = std::max(0, static_cast<int>(client.bottom) - listTop);
  auto place = [](CWnd& wnd, int x, int y, int cx, int cy) {
    if (wnd.m_hWnd) wnd.SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(m_tabBar, client.left, tabTop, width, kTabBarHeight);
  for (ZBToolBar* bar : {&m_photoBar, &m_videoBar, &m_materialBar}) place(*bar, client.left, barTop, width, kResourceBarHeight);
  for (CListCtrlLocalFile* list : {&m_photoList, &m_videoList, &m_materialList})
    place(*list, client.left, listTop, width, listHeight);
  // The frames have no tool bar: their list takes its place too.
  place(m_frameList, client.left, barTop, width, std::max(0, static_cast<int>(client.bottom) - barTop));
}

// ---- tabs ----

void CRightWnd::OnResourceTab(int code) {
  if (MaterialImportBusy.load()) {
    ShowError("loading");
    return;
  }
  static const char* const kLines[] = {"主界面  ：资源：照片", "主界面  ：资源：素材", "主界面  ：资源：视频",
                                       "主界面  ：资源：相框"};
  if (code < kTabPhotos || code > kTabFrames) return;
  LogInfo("%s", kLines[code - kTabPhotos]);
  SelectTab(code);
}

void CRightWnd::SelectTab(int code) {
  if (code < kTabPhotos || code > kTabFrames) return;
  m_resourceTab = code;
  if (m_tabBar.m_hWnd) {
    m_tabBar.SelectInGroup(code);
    m_tabBar.Invalidate(FALSE);
  }
  const bool busy = MaterialImportBusy.load();
  Show(m_photoList, code == kTabPhotos);
  Show(m_photoBar, code == kTabPhotos);
  if (code == kTabPhotos && !busy && ListIsEmpty(m_photoList)) ReloadPictureList();
  Show(m_materialList, code == kTabMaterial);
  if (code == kTabMaterial && !busy && ListIsEmpty(m_materialList)) FillList(m_materialList, m_subject);
  Show(m_videoList, code == kTabVideos);
  Show(m_videoBar, code == kTabVideos);
  if (code == kTabVideos && !busy && ListIsEmpty(m_videoList)) ReloadVideoList();
  Show(m_materialBar, code == kTabMaterial);
  if (code == kTabFrames && m_frameList.m_hWnd) {
    std::vector<CListCtrlRahmen::Frame> frames;
    if (MainWndHost* host = GetMainWndHost()) {
      for (const RAHMEN_DATA* set : host->GetRahmenSets()) {
        frames.push_back({set->name, const_cast<_ZB_IMAGEEX*>(set->images[kRahmenAll])});
      }
    }
    m_frameList.FillFrames(frames);
  }
  Show(m_frameList, code == kTabFrames);
}

// ---- lists ----

void CRightWnd::FillList(CListCtrlLocalFile& list, int type) {
  if (!list.m_hWnd) return;
  std::vector<LOCAL_FILE_INFO> entries;
  LoadMaterialList(entries, type);
  for (const LOCAL_FILE_INFO& entry : entries) {
    list.AddFile(entry.path, entry.resourceRow,
                 entry.unavailable ? CListCtrlLocalFile::FileState::Unavailable : CListCtrlLocalFile::FileState::Present);
  }
}

void CRightWnd::ReloadPictureList() {
  if (!m_photoList.m_hWnd) return;
  m_photoList.ResetSelection();
  m_photoList.DeleteAllItems();
  FillList(m_photoList, kMaterialSnapshot);
}

void CRightWnd::ReloadVideoList() {
  if (!m_videoList.m_hWnd) return;
  m_videoList.ResetSelection();
  m_videoList.DeleteAllItems();
  FillList(m_videoList, kMaterialImportedVideo);
}

void CRightWnd::FilterMaterials(int choice) {
  if (m_materialList.m_hWnd) {
    m_materialList.ResetSelection();
    m_materialList.DeleteAllItems();
  }
  if (choice < kFirstChoice || choice >= kFirstChoice + kSubjectCount) return;
  const Subject& subject = kSubjects[choice - kFirstChoice];
  FillList(m_materialList, subject.type);
  if (m_materialBar.m_hWnd) {
    std::string text = SkinText(subject.key);
    // Cut to 80 bytes without splitting a character.
    if (text.size() > 80) {
      std::size_t end = 80;
      while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      text.resize(end);
    }
    m_materialBar.SetItemText(kTabMaterial, text.c_str());
    m_materialBar.Invalidate(FALSE);
  }
  m_subject = subject.type;
}

void CRightWnd::OnSubjectMenu() {
  if (MaterialImportBusy.load()) {
    ShowError("loading");
    return;
  }
  CPjMenu menu;
  if (!menu.CreatePopupMenu()) return;
  menu.m_highlightColor = kSubjectMenuHighlight;
  for (int i = 0; i < kSubjectCount; ++i) {
    menu.AppendItem(0, new CPjMenuText(static_cast<int>(kFirstSubjectItem + i), SkinText(kSubjects[i].key), nullptr));
  }
  CRect window;
  GetWindowRect(&window);
  ModalCountScope modal;
  menu.TrackPopupMenu(TPM_LEFTBUTTON, window.right - 10, window.top + 330, this);
}

BOOL CRightWnd::OnSubjectCommand(UINT id) {
  if (id < kFirstSubjectCommand || id >= kFirstSubjectCommand + kSubjectCount) return FALSE;
  FilterMaterials(kFirstChoice + static_cast<int>(id - kFirstSubjectCommand));
  return TRUE;
}

BOOL CRightWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (OnSubjectCommand(LOWORD(wParam))) return TRUE;
  return CSolidWnd::OnCommand(wParam, lParam);
}

BOOL CRightWnd::OnResourceNotify(HWND from, int code) {
  if (!from) return FALSE;
  if (from == m_tabBar.m_hWnd) {
    OnResourceTab(code);
  } else if (from == m_photoBar.m_hWnd) {
    switch (code) {
      case 7: OnCameraSnapshot(); break;
      case 8: OnPortraitSnapshot(); break;
      case 9: OnScreenSnapshot(); break;
      case 10: OnImportPictures(); break;
      default: break;
    }
  } else if (from == m_videoBar.m_hWnd) {
    if (code == 7) OnImportVideos();
  } else if (from == m_materialBar.m_hWnd) {
    if (code == 7) OnImportMaterial();
    if (code == 8) OnSubjectMenu();
  } else {
    return FALSE;
  }
  return TRUE;
}

// ---- snapshots ----

std::filesystem::path CRightWnd::SnapshotFolder() const {
  return std::filesystem::path(GetSqliteDb().GetConfig(kCfgSavePath)) / "Image";
}

void CRightWnd::AddSnapshot(const std::filesystem::path& path) {
  const int row = ImportMaterialFile(path.string(), kMaterialModule, kMaterialSnapshot);
  if (m_photoList.m_hWnd) m_photoList.AddFile(path.string(), row);
}

void CRightWnd::OnCameraSnapshot() {
  MainWndHost* host = GetMainWndHost();
  if (!host) return;
  const std::string device = m_paraTip ? m_paraTip->GetMainCameraName() : std::string();
  if (device.find("8M") == std::string::npos) {
    LogInfo("主界面  ：资源：微课仪拍照(K5)");
    TakeCameraSnapshot(TRUE);
    return;
  }
  LogInfo("主界面  ：资源：微课仪拍照(V5ove)");
  CCameraPicture& camera = host->GetCameraPicture();
  const std::string& source = camera.GetSource();
  const std::size_t first = source.find(':');
  const std::size_t last = source.rfind(':');
  const std::string name = first != std::string::npos && last > first ? source.substr(first + 1, last - first - 1)
                           : first != std::string::npos               ? source.substr(first + 1)
                                                                       : source;
  const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  camera.Close(TRUE);
  if (camera.OpenCameraAt(name, nullptr, 2448, 1824)) {
    TakeCameraSnapshot(TRUE);
    camera.Close(TRUE);
  }
  // The live picture comes back at its working size also when the large opening failed.
  camera.OpenCameraAt(name, nullptr, 1600, 1200);
  ::SetCursor(previous);
}

void CRightWnd::TakeCameraSnapshot(BOOL mainCamera) {
  MainWndHost* host = GetMainWndHost();
  if (!host) return;
  const std::filesystem::path folder = SnapshotFolder();
  if (!std::filesystem::is_directory(folder)) CreateFolder(folder);
  const std::filesystem::path path = ReserveSnapshotFile(folder, mainCamera ? "WK" : "PH");
  if (path.empty()) {
    ShowError("str_msg_savefailed");
    return;
  }
  std::string written = path.string();
  BOOL captured = FALSE;
  if (mainCamera) {
    const std::string source = "Camera:" + (m_paraTip ? m_paraTip->GetMainCameraName() : std::string());
    captured = host->GetCameraPicture().CaptureSnapshot(source, written);
  } else if (m_center) {
    const std::string source = "Camera:" + (m_paraTip ? m_paraTip->GetPortraitCameraName() : std::string());
    captured = m_center->m_headWnd.CaptureSnapshot(source, written);
  }
  if (!captured) {
    // The reserved name must not stay behind as an empty picture.
    DeleteFileForce(path);
    return;
  }
  AddSnapshot(written);
}

void CRightWnd::OnPortraitSnapshot() {
  LogInfo("主界面  ：资源：人像拍照");
  if (m_center && m_center->m_headWnd.m_hWnd && m_center->m_headWnd.m_bLive) {
    TakeCameraSnapshot(FALSE);
  } else {
    ShowError("str_preson_not_open");
  }
}

void CRightWnd::OnScreenSnapshot() {
  LogInfo("主界面  ：资源：屏幕拍照");
  MainWndHost* host = GetMainWndHost();
  CMainFrame* frame = host ? host->GetMainFrame() : nullptr;
  RECT rect{};
  if (frame) {
    frame->ConfirmCustomRegion(FALSE);
    frame->GetCaptureRect(&rect);
  }
  const std::filesystem::path folder = SnapshotFolder();
  if (!std::filesystem::is_directory(folder)) CreateFolder(folder);
  const std::filesystem::path path = ReserveSnapshotFile(folder, "SR");
  if (path.empty()) {
    ShowError("str_msg_savefailed");
    return;
  }
  if (!SaveScreenJpeg(rect, path)) {
    DeleteFileForce(path);
    ShowError("str_msg_savefailed");
    return;
  }
  AddSnapshot(path);
}

// ---- imports ----

void CRightWnd::ImportFiles(const char* filter, const char* logLine, int type, CListCtrlLocalFile& list) {
  std::vector<std::string> paths;
  {
    ModalCountScope modal;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, filter,
                       this);
    if (dialog.DoModal() != IDOK) return;
    paths = dialog.GetPathNames();
  }
  LogInfo("%s", logLine);
  std::string duplicates;
  for (const std::string& path : paths) {
    const int resource = GetResourceIdByPath(path);
    if (resource >= 0 && GetResourceMoudleId(resource, kMaterialModule, type) >= 0) {
      // The whole path: files of one import may come from different folders.
      duplicates += path + "  ";
      continue;
    }
    const int row = ImportMaterialFile(path, kMaterialModule, type);
    if (row >= 0 && list.m_hWnd) list.AddFile(path, row);
  }
  if (!duplicates.empty()) {
    if (MainWndHost* host = GetMainWndHost())
      host->ShowBox(MB_ICONEXCLAMATION, duplicates + "  " + host->GetSkinText("str_msg_file_existEx"));
  }
}

void CRightWnd::OnImportPictures() {
  ImportFiles(kPictureFilter, "主界面  ：资源：导入图片资源", kMaterialSnapshot, m_photoList);
}

void CRightWnd::OnImportVideos() {
  ImportFiles(kVideoFilter, "主界面  ：资源：导入视频资源", kMaterialImportedVideo, m_videoList);
}

void CRightWnd::OnImportMaterial() {
  const int type = m_subject == kMaterialAnyType ? kMaterialOther : m_subject;
  ImportFiles(kMaterialFilter, "主界面  ：资源：导入素材", type, m_materialList);
}
