#include "record/VideoParaTip.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/ShellOpen.h"
#include "core/db/SqliteDb.h"
#include "media/Tramino.h"
#include "platform/base/AsciiCase.h"
#include "platform/sys/Folders.h"
#include "platform/ui/window/SystemMetrics.h"
#include "record/DlgFrameSection.h"
#include "record/RecordController.h"
#include "record/RecordWndHost.h"
#include "record/VideoParaHost.h"
#include "skin/WindowVisibility.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

struct Resolution {
  int anchor;
  int minimumWidth;  // of the screen less the side panels; 0: any
  const char* refusal;
  const char* log;
  const char* value;
};
constexpr Resolution kResolutions[] = {
    {CVideoParaTip::k480p, 720, "str_notsupport480p", "主界面  ：视频设置：分辨率 480P", "0"},
    {CVideoParaTip::k720p, 1280, "str_notsupport720p", "主界面  ：视频设置：分辨率 720P", "1"},
    {CVideoParaTip::k1080p, 1920, "str_notsupport1080p", "主界面  ：视频设置：分辨率 1080P", "2"},
    {CVideoParaTip::kFitScreen, 0, nullptr, "主界面  ：视频设置：分辨率 自适应", "3"},
};

constexpr const char* kEffectKeys[] = {"str_effcient_none", "str_effcient_meifu", "str_effcient_rouguang",
                                       "str_effcient_fugu"};

void ShowErrorBox(const char* key) {
  if (RecordWndHost* host = GetRecordWndHost()) host->ShowError(host->GetSkinText(key));
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

CVideoParaHost::Colour ColourOf(WPARAM id) {
  switch (id) {
    case CColorAdjustTip::kSaturationId: return CVideoParaHost::Colour::Saturation;
    case CColorAdjustTip::kContrastId: return CVideoParaHost::Colour::Contrast;
    default: return CVideoParaHost::Colour::Brightness;
  }
}

bool Visible(CWnd& window) { return window.m_hWnd && window.IsWindowVisible(); }

}  // namespace

CVideoParaTip::CVideoParaTip() = default;

CVideoParaTip::~CVideoParaTip() {
  if (m_hWnd) DestroyWindow();
}

BOOL CVideoParaTip::Create(const RECT* rect, CWnd* parent, UINT id) {
  if (!CreateTip("CVideoParaTip", rect, parent, id)) return FALSE;
  m_createdTick = GetTickCount();
  return TRUE;
}

CRecordController& CVideoParaTip::Controller() { return m_pController ? *m_pController : GetRecordController(); }

int CVideoParaTip::DefaultResolutionAnchor(int screenWidth) {
  switch (screenWidth - kPanelsWidth) {
    case 720: return k480p;
    case 1280: return k720p;
    case 1920: return k1080p;
    default: return kFitScreen;
  }
}

std::vector<CVideoParaTip::Camera> CVideoParaTip::ListCameras() {
  static char names[10][256];
  static char paths[10][1024];
  std::memset(names, 0, sizeof names);
  std::memset(paths, 0, sizeof paths);
  std::vector<Camera> cameras;
  const int count = std::clamp(Tramino_GetCameras(names, paths), 0, 10);
  for (int i = 0; i < count; ++i) cameras.emplace_back(names[i], paths[i]);
  return cameras;
}

int CVideoParaTip::ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }

BOOL CVideoParaTip::PickRegion(RECT& region) {
  CDlgFrameSection picker(this);
  picker.m_rcSelection = region;
  picker.DoModal();
  if (picker.m_nResult != 1) return FALSE;
  region = picker.GetSelection();
  return TRUE;
}

void CVideoParaTip::RunCameraTool() {
  const std::filesystem::path tool = platform::sys::ProgramFolder() / "VelmarCam";
  std::error_code ec;
  if (std::filesystem::exists(tool, ec)) ShellOpen(tool.string(), "open");
}

BOOL CVideoParaTip::CanClose() { return Visible(m_cameraColour) || Visible(m_portraitColour) ? FALSE : TRUE; }

int CVideoParaTip::OnCreate(LPCREATESTRUCT cs) {
  if (CVirtualTip::OnCreate(cs) == -1) return -1;
  ZBSkinLoader* skin = RecordSkin();
  m_cameraColour.UseSkin(skin);
  m_portraitColour.UseSkin(skin);
  HFONT font = nullptr;
  if (skin) skin->GetFont("common_txt", font);
  if (!m_toolBar.LoadSkin(skin, "toolbar_videopara") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kToolBarId)) {
    return 0;
  }
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  const struct {
    CComboBox* combo;
    CRect rect;
    UINT id;
  } combos[] = {{&m_mainCombo, {60, 8, 140, 40}, kMainComboId},
                {&m_portraitCombo, {600, 8, 680, 40}, kPortraitComboId},
                {&m_effectCombo, {960, 8, 1040, 40}, kEffectComboId}};
  for (const auto& c : combos) {
    if (!c.combo->Create(comboStyle, c.rect, this, c.id)) return 0;
    if (font) c.combo->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (const char* key : kEffectKeys) m_effectCombo.AddString(RecordSkinText(key).c_str());
  CSqliteDb& db = GetSqliteDb();
  m_effectCombo.SetCurSel(std::atoi(db.GetConfigValue("TOTAL", kCfgTexiaoIndex).c_str()));

  m_toolBar.AddRadioGroup(k480p, kCustom);
  const std::string stored = db.GetConfig(kCfgQingxiIndex);
  m_toolBar.SelectInGroup(stored.empty() ? DefaultResolutionAnchor(ScreenWidth()) : std::atoi(stored.c_str()) + k480p);
  return 0;
}

void CVideoParaTip::OnSize(UINT type, int cx, int cy) {
  CVirtualTip::OnSize(type, cx, cy);
  LayOutBar(m_toolBar, {&m_mainCombo, &m_portraitCombo, &m_effectCombo});
}

void CVideoParaTip::OnPaint() { PaintAroundBar(m_toolBar); }

void CVideoParaTip::OnShowWindow(BOOL show, UINT status) {
  CVirtualTip::OnShowWindow(show, status);
  CVideoParaHost* host = GetVideoParaHost();
  ShowPair(kFullView, host && host->IsPortraitFullView() ? TRUE : FALSE);
}

void CVideoParaTip::ShowPair(int offAnchor, BOOL on) {
  if (!m_toolBar.m_hWnd) return;
  m_toolBar.SetItemState(on ? offAnchor + 1 : offAnchor, nullptr, _ZB_ANCHOR::kVisible, 0);
  m_toolBar.SetItemState(on ? offAnchor : offAnchor + 1, nullptr, 0, _ZB_ANCHOR::kVisible);
  m_toolBar.InvalidateSkin(nullptr);
}

void CVideoParaTip::OnResolution(int anchor) {
  const CRecordController& c = Controller();
  if (c.HasEngine() && c.GetState() != CRecordApp::kIdle) {
    ShowErrorBox("str_msg_recordint_videomsg");
    return;
  }
  const Resolution* r = nullptr;
  for (const Resolution& candidate : kResolutions) {
    if (candidate.anchor == anchor) r = &candidate;
  }
  if (!r) return;
  CVideoParaHost* host = GetVideoParaHost();
  // 480p gives up the region frame even when the screen then refuses it.
  if (anchor == k480p && host && host->HasRegionFrame()) host->ResetRegionFrame();
  if (ScreenWidth() - kPanelsWidth < r->minimumWidth) {
    ShowErrorBox(r->refusal);
    return;
  }
  LogInfo("%s", r->log);
  if (anchor != k480p && host && host->HasRegionFrame()) host->ResetRegionFrame();
  m_toolBar.SelectInGroup(anchor);
  GetSqliteDb().SetConfig(kCfgQingxiIndex, r->value);
  if (host) host->RecalcLayout();
}

void CVideoParaTip::OnCustomRegion() {
  CRecordController& c = Controller();
  CVideoParaHost* host = GetVideoParaHost();
  const bool obs = c.IsObsEngine() != FALSE;
  if (c.HasEngine() && c.GetState() == CRecordApp::kRecording) {
    if (!obs) {
      ShowErrorBox("str_msg_recordint_videomsg");
      return;
    }
    if (host) host->PauseRecording();
  }
  LogInfo("主界面  ：视频设置：分辨率 自定义");
  if (host && host->HasRegionFrame()) host->ConfirmCustomRegion(FALSE);
  RECT region = host ? host->GetCustomCaptureRect() : RECT{};
  if (PickRegion(region)) {
    SaveWeikeRecordRect(region.left, region.top, region.right, region.bottom);
    if (host) host->SetCustomCaptureRect(region);
    c.SetCaptureRegion(region);
  }
  // A cancelled picker still leaves the custom choice, which shows the region frame to adjust.
  m_toolBar.SelectInGroup(kCustom);
  m_bAdjustingRegion = TRUE;
  GetSqliteDb().SetConfig(kCfgQingxiIndex, "4");
  if (host) {
    host->RecalcLayout();
    host->SwitchToCurrentMode();
  }
  if (obs && c.GetState() == CRecordApp::kPaused && host) host->ResumeRecording();
}

BOOL CVideoParaTip::RebuildCameraLists() {
  m_mainNames.clear();
  m_portraitNames.clear();
  for (const Camera& camera : ListCameras()) {
    const std::string& name = camera.first;
    const std::string path = AsciiLower(camera.second);
    if (m_bForeignCameras) {
      if (Has(path, "pid_c498")) {
        m_mainNames.insert(m_mainNames.begin(), name);
      } else {
        m_portraitNames.insert(m_portraitNames.begin(), name);
      }
      continue;
    }
    if (!Has(path, "vid_0ac8") && !Has(path, "vid_0ac9")) continue;
    if (Has(path, "pid_c498")) {
      m_mainNames.insert(m_mainNames.begin(), name);
    } else if (Has(path, "pid_c499") || Has(path, "pid_c497")) {
      m_portraitNames.push_back(name);
    }
  }
  return m_mainNames.empty() ? FALSE : TRUE;
}

void CVideoParaTip::FillCombos() {
  for (const std::string& name : m_mainNames) m_mainCombo.AddString(name.c_str());
  for (const std::string& name : m_portraitNames) m_portraitCombo.AddString(name.c_str());
  m_mainCombo.SetCurSel(0);
  m_portraitCombo.SetCurSel(0);
}

void CVideoParaTip::RefillCameraLists() {
  if (!m_hWnd) return;
  m_mainCombo.ResetContent();
  m_portraitCombo.ResetContent();
  // Without a document camera both lists stay empty, portrait cameras or not.
  if (RebuildCameraLists()) FillCombos();
}

BOOL CVideoParaTip::OpenMainCamera() {
  if (!m_hWnd) return FALSE;
  return OpenFirstMainCamera(Open::Show);
}

void CVideoParaTip::ReopenMainCamera() {
  ++m_mainCameraReopens;
  if (!m_hWnd) return;
  OpenFirstMainCamera(Open::Reopen);
}

BOOL CVideoParaTip::OpenFirstMainCamera(Open how) {
  m_mainCombo.ResetContent();
  m_portraitCombo.ResetContent();
  if (!RebuildCameraLists()) return FALSE;
  FillCombos();
  // The first listed camera is opened, whatever the combo showed before.
  const std::string& name = m_mainNames.front();
  const DWORD t0 = GetTickCount();
  CVideoParaHost* host = GetVideoParaHost();
  const BOOL opened = host && (how == Open::Reopen ? host->ReopenMainCamera(name) : host->ShowMainCamera(name));
  const int elapsed = static_cast<int>(GetTickCount() - t0);
  if (!opened) {
    Log(kLogError, "主程序  ：摄像头打开失败：%s", name.c_str());
  } else if (how == Open::Reopen) {
    LogInfo("主程序  ：重新打开摄像头：%s 用时：%d ms", name.c_str(), elapsed);
  } else {
    LogInfo("主程序  ：打开摄像头：%s 用时：%d ms", name.c_str(), elapsed);
  }
  m_mainCombo.SetCurSel(0);
  m_portraitCombo.SetCurSel(0);
  return TRUE;
}

void CVideoParaTip::LoadPortraitEffect() {
  int brightness = 0, saturation = 0, contrast = 0;
  // A missing row reads 0 each, and the portrait gets -100: start-up recreates the rows.
  GetSqliteDb().GetEffect(m_effectCombo.GetCurSel(), brightness, saturation, contrast);
  if (CVideoParaHost* host = GetVideoParaHost()) {
    host->SetPortraitEffectValues(brightness - 100, contrast - 100, saturation - 100);
  }
}

void CVideoParaTip::ReopenPortraitCamera() {
  ++m_portraitCameraReopens;
  if (!m_hWnd) return;
  if (!m_bPortraitOn) return;
  CVideoParaHost* host = GetVideoParaHost();
  const int index = m_portraitCombo.GetCurSel();
  if (index < 0) {
    if (host) host->StopPortraitCamera();
    return;
  }
  ShowPair(kPortraitOn, TRUE);
  if (host) host->ShowPortrait(TRUE);
  std::string name;
  m_portraitCombo.GetLBText(index, name);
  LoadPortraitEffect();
  if (host && host->StartPortraitCamera(name)) {
    LogInfo("主程序  ：重新打开人像: %s ", name.c_str());
    host->SetCameraPortraitMode(TRUE);
  } else {
    Log(kLogError, "主程序  ：重新打开人像失败: %s", name.c_str());
  }
}

void CVideoParaTip::OpenPortrait() {
  ++m_portraitOpens;
  if (!m_hWnd) return;
  CVideoParaHost* host = GetVideoParaHost();
  int index = m_portraitCombo.GetCurSel();
  if (m_portraitCombo.GetCount() == 0) {
    RefillCameraLists();
    index = m_portraitCombo.GetCurSel();
    if (index < 0) {
      if (host) {
        host->StopPortraitCamera();
        host->ShowPortrait(FALSE);
      }
      m_bPortraitOn = FALSE;
      RecordWndHost* windows = GetRecordWndHost();
      if (windows &&
          windows->ShowBox(MB_ICONQUESTION | MB_YESNO, windows->GetSkinText("str_notpersonhead")) == IDYES) {
        RunCameraTool();
      }
      SetFocus();
      return;
    }
  }
  ShowPair(kPortraitOn, TRUE);
  if (host) host->ShowPortrait(TRUE);
  std::string name;
  if (index >= 0) m_portraitCombo.GetLBText(index, name);
  if (host && host->StartPortraitCamera(name)) {
    LogInfo("主程序  ：人像打开成功 %s", name.c_str());
  } else {
    Log(kLogError, "主程序  ：人像打开失败 %s", name.c_str());
  }
  LoadPortraitEffect();
  m_bPortraitOn = TRUE;
  if (host) host->SetCameraPortraitMode(TRUE);
  SetFocus();
}

void CVideoParaTip::ClosePortrait() {
  ++m_portraitCloses;
  if (!m_hWnd) return;
  if (!m_bPortraitOn) return;
  ShowPair(kPortraitOn, FALSE);
  CVideoParaHost* host = GetVideoParaHost();
  if (host) {
    host->StopPortraitCamera();
    host->ShowPortrait(FALSE);
  }
  m_bPortraitOn = FALSE;
  if (host) host->SetCameraPortraitMode(FALSE);
  ShowPair(kFullView, FALSE);
}

void CVideoParaTip::OnFullView(BOOL full) {
  CVideoParaHost* host = GetVideoParaHost();
  if (!host || !host->IsPortraitVisible()) return;
  LogInfo("%s", full ? "主界面  ：视频设置：人像居中" : "主界面  ：视频设置：人像取消居中");
  ShowPair(kFullView, full);
  host->SetPortraitFullView(full);
}

void CVideoParaTip::OnForeignCameras(BOOL on) {
  ShowPair(kForeignOn, on);
  m_bForeignCameras = on;
  RefillCameraLists();
  if (m_bPortraitOn) OpenPortrait();
}

std::string CVideoParaTip::GetMainCameraName() {
  const int index = m_mainCombo.GetCurSel();
  return index >= 0 && static_cast<std::size_t>(index) < m_mainNames.size() ? m_mainNames[index] : std::string();
}

std::string CVideoParaTip::GetPortraitCameraName() {
  const int index = m_portraitCombo.GetCurSel();
  return index >= 0 && static_cast<std::size_t>(index) < m_portraitNames.size() ? m_portraitNames[index]
                                                                                 : std::string();
}

void CVideoParaTip::OnEffectChanged() {
  const int index = m_effectCombo.GetCurSel();
  LoadPortraitEffect();
  if (CVideoParaHost* host = GetVideoParaHost()) host->ApplyPortraitEffects();
  GetSqliteDb().SetConfigValue("TOTAL", kCfgTexiaoIndex, std::to_string(index));
}

void CVideoParaTip::ShowColourTip(int anchor) {
  CRect item;
  m_toolBar.GetItemRect(anchor, &item);
  m_toolBar.ClientToScreen(&item);
  CRect bar;
  m_toolBar.GetWindowRect(&bar);
  const int x = item.left + item.Width() / 2;
  const int y = bar.top - 1;
  if (anchor == kLight) {
    m_cameraColour.ShowAt(x, y, this);
    HideWindowIfVisible(&m_portraitColour);
  } else {
    HideWindowIfVisible(&m_cameraColour);
    m_portraitColour.SetEffectIndex(m_effectCombo.GetCurSel());
    m_portraitColour.ShowAt(x, y, this);
  }
}

BOOL CVideoParaTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (wParam != kToolBarId) return CVirtualTip::OnNotify(wParam, lParam, result);
  const int code = static_cast<int>(reinterpret_cast<const NMHDR*>(lParam)->code);
  CVideoParaHost* host = GetVideoParaHost();
  switch (code) {
    case kLight:
    case kPortraitLight: ShowColourTip(code); break;
    case k480p:
    case k720p:
    case k1080p:
    case kFitScreen: OnResolution(code); break;
    case kCustom: OnCustomRegion(); break;
    case kPortraitOn: OpenPortrait(); break;
    case kPortraitOff: ClosePortrait(); break;
    case kFullView: OnFullView(TRUE); break;
    case kNormalView: OnFullView(FALSE); break;
    case kTurn:
      if (host) host->RotatePortrait();
      SetFocus();
      break;
    case kForeignOn: OnForeignCameras(TRUE); break;
    case kForeignOff: OnForeignCameras(FALSE); break;
  }
  *result = 0;
  return TRUE;
}

BOOL CVideoParaTip::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kEffectComboId) {
    OnEffectChanged();
    return TRUE;
  }
  return CVirtualTip::OnCommand(wParam, lParam);
}

LRESULT CVideoParaTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COLOR_ADJUST) {
    CVideoParaHost* host = GetVideoParaHost();
    const int value = static_cast<int>(lParam);
    if (host && Visible(m_cameraColour)) {
      host->SetLiveColour(ColourOf(wParam), value);
    } else if (host && Visible(m_portraitColour)) {
      host->SetPortraitColour(ColourOf(wParam), value);
    }
    return 0;
  }
  return CVirtualTip::WindowProc(message, wParam, lParam);
}
