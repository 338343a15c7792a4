#include "library/pictures/DlgPicEdit.h"

#include <algorithm>

#include "core/Log.h"
#include "library/FileListHost.h"
#include "library/LibraryHost.h"
#include "library/lists/ListCtrlBase.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "skin/ColorAdjustTip.h"
#include "skin/frame/DialogOutline.h"
#include "skin/WindowVisibility.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr COLORREF kLineColor = RGB(10, 123, 173);
constexpr COLORREF kOutlineColor = RGB(0, 161, 233);

UINT RegisterPicEditTemplate() {
  if (!FindDialogTemplate(CDlgPicEdit::IDD)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 800, 600};
    RegisterDialogTemplate(CDlgPicEdit::IDD, std::move(t));
  }
  return CDlgPicEdit::IDD;
}

ZBSkinLoader* HostSkin() { return GetFileListHost().GetSkin(); }

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

}  // namespace

void InstallPictureEditor() {
  CListCtrlBase::SetPictureEditor([](CWnd* owner, const std::string& path) -> BOOL {
    CDlgPicEdit dialog(owner, path);
    dialog.DoModal();
    return dialog.m_saved ? TRUE : FALSE;
  });
}

CDlgPicEdit::CDlgPicEdit(CWnd* parent, const std::string& path)
    : ZBDialogFrame(HostSkin(), "child_picedit", RegisterPicEditTemplate(), parent), m_path(path) {}

CDlgPicEdit::~CDlgPicEdit() {
  if (m_colourTip && m_colourTip->m_hWnd) m_colourTip->DestroyWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CDlgPicEdit::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(LibraryText("str_title_picedit").c_str());
  InvalidateSkin(nullptr);

  ZBSkinLoader* skin = HostSkin();
  if (!skin || !m_toolBar.LoadSkin(skin, "toolbar_picedit") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, kToolBarId)) {
    Log(kLogError, "图片处理：工具栏创建失败");
    return FALSE;
  }
  m_picture.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), this, kPictureId);
  m_picture.LoadFile(m_path);

  // The picture first fits the dialog.
  int width = 0, height = 0;
  m_picture.GetImageSize(&width, &height);
  if (width > 0 && height > 0) {
    CRect client;
    GetClientRect(&client);
    const double factor = std::min(static_cast<double>(client.Height()) / height,
                                   static_cast<double>(client.Width()) / width);
    m_picture.Zoom(static_cast<float>(factor));
  }
  Layout();
  return TRUE;
}

void CDlgPicEdit::Layout() {
  if (!m_picture.m_hWnd || !m_toolBar.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int top = client.top + m_captionHeight + 6;
  m_picture.MoveWindow(client.left + 4, top, client.Width() - 8, client.bottom - top - 46);
  m_toolBar.MoveWindow(client.left + client.Width() / 2 - kToolBarWidth / 2, client.bottom - kToolBarHeight,
                       kToolBarWidth, kToolBarHeight);
}

void CDlgPicEdit::OnSize(UINT type, int cx, int cy) {
  ZBDialogFrame::OnSize(type, cx, cy);
  Layout();
}

void CDlgPicEdit::ShowColourTip() {
  if (!m_colourTip) m_colourTip = std::make_unique<CColorAdjustTip>(HostSkin());
  RECT item{};
  m_toolBar.GetItemRect(kColour, &item);
  CRect bar;
  m_toolBar.GetWindowRect(&bar);
  const int centre = bar.left + (item.left + item.right) / 2;
  m_colourTip->ShowAt(centre, bar.top - 1, this);
  m_picture.PrepareAdjusting();
}

BOOL CDlgPicEdit::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header || !m_toolBar.m_hWnd || header->hwndFrom != m_toolBar.m_hWnd) {
    return ZBDialogFrame::OnNotify(wParam, lParam, result);
  }
  switch (static_cast<int>(header->code)) {
    case kTurnLeft: m_picture.Rotate(-90); break;
    case kTurnRight: m_picture.Rotate(90); break;
    case kZoomOut: m_picture.Zoom(0.8f); break;
    case kOneToOne: m_picture.OneToOne(); break;
    case kZoomIn: m_picture.Zoom(1.2f); break;
    case kColour: ShowColourTip(); break;
    case kCut: m_picture.ArmCrop(); break;
    case kSave: OnSave(); break;
    default: return ZBDialogFrame::OnNotify(wParam, lParam, result);
  }
  *result = 0;
  return TRUE;
}

BOOL CDlgPicEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COLOR_ADJUST) {
    const int value = static_cast<int>(lParam);
    switch (static_cast<int>(wParam)) {
      case CColorAdjustTip::kBrightnessId: m_picture.SetBrightness(value); break;
      case CColorAdjustTip::kSaturationId: m_picture.SetSaturation(value); break;
      case CColorAdjustTip::kContrastId: m_picture.SetContrast(value); break;
      default: break;
    }
    *result = 0;
    return TRUE;
  }
  if (message == WM_TOOLBAR_HOTITEM && static_cast<UINT>(lParam) == kToolBarId &&
      static_cast<int>(wParam) != kColour) {
    HideWindowIfVisible(m_colourTip.get());
  }
  return ZBDialogFrame::OnWndMsg(message, wParam, lParam, result);
}

void CDlgPicEdit::OnSave() {
  FileListHost& host = GetFileListHost();
  CPicture* picture = m_picture.Current();
  const bool saved =
      !m_path.empty() && picture && picture->SaveAs(m_path, [this](int percent) { ShowSaveProgress(percent); });
  ShowSaveProgress(-1);
  if (saved) {
    host.ShowMessageBox(host.GetSkinText("str_msg_saveok"), MB_OK);
    m_saved = 1;
    return;
  }
  if (LibraryHost* library = GetLibraryHost()) {
    library->ShowError(host.GetSkinText("str_msg_savefailed"));
  } else {
    host.ShowMessageBox(host.GetSkinText("str_msg_savefailed"), MB_OK | MB_ICONERROR);
  }
}

void CDlgPicEdit::ShowSaveProgress(int percent) {
  if (percent < 0) {
    if (m_saveProgress.m_hWnd) m_saveProgress.ShowWindow(SW_HIDE);
    return;
  }
  if (!m_saveProgress.m_hWnd) {
    if (!m_saveProgress.Create(WS_CHILD | PBS_SMOOTH, CRect(0, 0, 0, 0), this, kSaveProgressId)) return;
    m_saveProgress.SetRange(0, 100);
  }
  // Left of the tool bar, in its band at the foot.
  CRect client;
  GetClientRect(&client);
  const int right = client.left + client.Width() / 2 - kToolBarWidth / 2 - 8;
  m_saveProgress.MoveWindow(client.left + 8, client.bottom - kToolBarHeight / 2 - 5, std::max(0, right - client.left - 8),
                            10);
  m_saveProgress.SetPos(percent);
  m_saveProgress.ShowWindow(SW_SHOWNA);
  // The save holds the UI thread: the bar is drawn now, not when the save is over.
  m_saveProgress.UpdateWindow();
}

BOOL CDlgPicEdit::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                BOOL maximized) {
  if (!ZBDialogFrame::DrawNonClient(dc, windowRect, title, active, maximized)) return FALSE;
  const CRect r(*windowRect);
  DrawDialogOutline(dc, r, m_captionHeight, m_backgroundColor);
  // The band of the tool bar at the foot.
  CPen line(PS_SOLID, 1, kLineColor);
  CPen* old = dc->SelectObject(&line);
  Line(dc, r.left + 1, r.bottom - 43, r.right - 1, r.bottom - 43);
  CPen outline(PS_SOLID, 1, kOutlineColor);
  dc->SelectObject(&outline);
  Line(dc, r.left + 2, r.bottom - 44, r.right - 2, r.bottom - 44);
  dc->SelectObject(old);
  return TRUE;
}
