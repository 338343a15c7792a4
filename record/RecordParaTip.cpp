/*
 * Shows the recording settings in a toolbar and two combo boxes and turns clicks into new
 * settings. OnCreate sets the first display from the configuration store and the controller; later
 * OnNotify and OnCommand lead to one handler per kind of change. The options go to both the
 * controller and the store, the format only to the store, and the engine choice only to the
 * controller, whose engine is then replaced. The handlers check the controller's state before they
 * change anything.
 */
#include "record/RecordParaTip.h"

#include <cstdlib>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/db/SqliteDb.h"
#include "core/SystemProbes.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "record/DlgRecordSet.h"
#include "record/RecordController.h"
#include "record/RecordServices.h"
#include "record/RecordWndHost.h"
#include "record/VideoParaHost.h"
#include "record/VideoParaTip.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr const char* kFormats[] = {".mp4", ".avi", ".wmv", ".flv"};

// What a click on one anchor means: the store key and the value it gets. OnOption looks the row up
// by the clicked anchor's id.
struct Option {
  int code;
  const char* log;  // null: no line
  const char* key;
  bool on;
};

constexpr Option kOptions[] = {
    {CRecordParaTip::kSpeakerOn, "主界面  ：录制设置：扬声器 YES", kCfgRecordSpeaker, true},
    {CRecordParaTip::kSpeakerOff, "主界面  ：录制设置：扬声器 NO", kCfgRecordSpeaker, false},
    {CRecordParaTip::kMicrophoneOn, "主界面  ：录制设置：麦克风 YES", kCfgRecordPhone, true},
    {CRecordParaTip::kMicrophoneOff, "主界面  ：录制设置：麦克风 NO", kCfgRecordPhone, false},
    {CRecordParaTip::kMouseOn, "主界面  ：录制设置：鼠标 YES", kCfgRecordMouse, true},
    {CRecordParaTip::kMouseOff, nullptr, kCfgRecordMouse, false},
};

// The anchor ids of an option's pair: the _chek one (off) is the odd one.
int OffAnchorOf(int code) { return code % 2 ? code : code - 1; }

void ShowErrorBox(const char* key) {
  if (RecordWndHost* host = GetRecordWndHost()) host->ShowError(host->GetSkinText(key));
}

}  // namespace

CRecordParaTip::CRecordParaTip() = default;

CRecordParaTip::~CRecordParaTip() {
  // Destroyed here, while the toolbar and combo members still exist and this class's overrides
  // still apply; in the base destructor both would be gone.
  if (m_hWnd) DestroyWindow();
}

CRecordController& CRecordParaTip::Controller() { return m_pController ? *m_pController : GetRecordController(); }

BOOL CRecordParaTip::IsRecording() {
  const CRecordController& c = Controller();
  return c.HasEngine() && c.GetState() != CRecordApp::kIdle;
}

BOOL CRecordParaTip::ObsUsable() { return IsObsUsable(); }

int CRecordParaTip::ProcessorCount() {
  std::string name, type;
  int count = 0, mhz = 0;
  GetCpuInfo(name, type, count, mhz);
  return count;
}

// Text without a leading number gives 0, not 3: "2" gives 2, "abc" gives 0.
int CRecordParaTip::DetailsIndex(const std::string& stored) { return stored.empty() ? 3 : std::atoi(stored.c_str()); }

void CRecordParaTip::RunDetails(int index) {
  CRecordController& c = Controller();
  CDlgRecordSet dialog(this, index, c.m_frameRate, c.m_quality, &c);
  dialog.m_applyResolution = [this](int choice) { ApplyResolutionChoice(choice); };
  dialog.DoModal();
  // Runs however the dialog was closed; its result is not looked at.
  if (CVideoParaHost* host = GetVideoParaHost()) host->SwitchToCurrentMode();
}

void CRecordParaTip::ApplyResolutionChoice(int choice) {
  // Without a video pop-up the choice is dropped, as is a value outside the cases below. The cases
  // translate between two separate enumerations, so a new resolution needs an entry in both.
  if (!m_pVideoTip) return;
  switch (choice) {
    case CDlgRecordSet::kFitScreen: m_pVideoTip->OnResolution(CVideoParaTip::kFitScreen); break;
    case CDlgRecordSet::k480p: m_pVideoTip->OnResolution(CVideoParaTip::k480p); break;
    case CDlgRecordSet::k720p: m_pVideoTip->OnResolution(CVideoParaTip::k720p); break;
    case CDlgRecordSet::k1080p: m_pVideoTip->OnResolution(CVideoParaTip::k1080p); break;
    case CDlgRecordSet::kCustom: m_pVideoTip->OnCustomRegion(); break;
  }
}

int CRecordParaTip::OnCreate(LPCREATESTRUCT cs) {
  if (CVirtualTip::OnCreate(cs) == -1) return -1;
  ZBSkinLoader* skin = RecordSkin();
  HFONT font = nullptr;
  if (skin) skin->GetFont("common_txt", font);
  if (!m_toolBar.LoadSkin(skin, "toolbar_recordpara") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kToolBarId)) {
    // Returning 0 keeps the pop-up window, without its combo boxes; -1 would make its creation
    // fail.
    return 0;
  }
  CSqliteDb& db = GetSqliteDb();
  // Anything but exactly "0" is on, a missing key too.
  ShowOption(kMicrophoneOn, db.GetConfig(kCfgRecordPhone) != "0");
  // The id passed is the pair's off anchor: 7 shows while the speaker is off, and a click on it
  // means "on", hence the name kSpeakerOn.
  ShowOption(kSpeakerOn, db.GetConfig(kCfgRecordSpeaker) != "0");
  ShowOption(kMouseOn, db.GetConfig(kCfgRecordMouse) != "0");

  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  if (!m_formatCombo.Create(comboStyle, CRect(384, 4, 464, 36), this, kFormatComboId)) return 0;
  // Entries follow the order of kFormats and the style does not sort, so a combo index is also an
  // index into kFormats; the selection below relies on that.
  for (const char* format : kFormats) m_formatCombo.AddString(format);
  if (!m_engineCombo.Create(comboStyle, CRect(640, 8, 740, 40), this, kEngineComboId)) return 0;
  m_engineCombo.SetDroppedWidth(100);
  m_engineCombo.AddString(RecordSkinText("str_record_mode_ext").c_str());
  m_engineCombo.AddString(RecordSkinText("str_record_mode_com").c_str());
  // Entry 0 is the enhanced mode and entry 1 the common one; OnEngineChanged reads the selection
  // by the same positions.
  m_engineCombo.SetCurSel(Controller().m_engineChoice == kEngineEnhanced ? 0 : 1);
  if (font) m_engineCombo.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  // Only the exact lower-case names select their entry; anything else shows ".mp4", which
  // is what a recording then gets.
  const std::string format = db.GetConfig(kCfgRecordFmt);
  int index = 0;
  for (int i = 1; i < 4; ++i) {
    if (format == kFormats[i]) index = i;
  }
  m_formatCombo.SetCurSel(index);
  if (font) m_formatCombo.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return 0;
}

void CRecordParaTip::OnSize(UINT type, int cx, int cy) {
  CVirtualTip::OnSize(type, cx, cy);
  LayOutBar(m_toolBar, {&m_formatCombo, &m_engineCombo});
}

void CRecordParaTip::OnPaint() { PaintAroundBar(m_toolBar); }

BOOL CRecordParaTip::IsOptionOn(int offAnchor) const {
  const _ZB_ANCHOR* on = m_toolBar.GetAnchor(offAnchor + 1);
  // The on anchor's id is one above the off anchor's; an anchor missing from the skin reads as
  // off.
  return on && (on->state & _ZB_ANCHOR::kVisible) ? TRUE : FALSE;
}

void CRecordParaTip::ShowOption(int offAnchor, BOOL on) {
  // Exactly one anchor of the pair stays visible: for the speaker, on shows 8 and hides 7, off
  // shows 7 and hides 8.
  m_toolBar.SetItemState(on ? offAnchor + 1 : offAnchor, nullptr, _ZB_ANCHOR::kVisible, 0);
  m_toolBar.InvalidateSkin(nullptr);
  m_toolBar.SetItemState(on ? offAnchor : offAnchor + 1, nullptr, 0, _ZB_ANCHOR::kVisible);
  m_toolBar.InvalidateSkin(nullptr);
}

void CRecordParaTip::OnOption(int code) {
  if (IsRecording()) {
    ShowErrorBox("str_msg_recordint_Rmsg");
    return;
  }
  for (const Option& o : kOptions) {
    if (o.code != code) continue;
    // Switching the mouse off has no log text, and a null must not reach "%s".
    if (o.log) LogInfo("%s", o.log);
    CRecordController& c = Controller();
    const BOOL value = o.on ? TRUE : FALSE;
    if (code == kSpeakerOn || code == kSpeakerOff) c.m_recordSystemSound = value;
    if (code == kMicrophoneOn || code == kMicrophoneOff) c.m_recordMicrophone = value;
    if (code == kMouseOn || code == kMouseOff) c.m_recordMouse = value;
    // Both ids of a pair lead to the same off anchor: 11 and 12 both give 11, and the value
    // decides which of the two shows.
    ShowOption(OffAnchorOf(code), value);
    GetSqliteDb().SetConfig(o.key, o.on ? "1" : "0");
    return;
  }
}

void CRecordParaTip::OnFormatChanged() {
  if (IsRecording()) {
    ShowErrorBox("str_msg_recordint_Rmsg");
    return;
  }
  std::string text;
  const int index = m_formatCombo.GetCurSel();
  // Without a selection the index is negative and the text stays empty, so the stored format is
  // left as it is.
  if (index >= 0) m_formatCombo.GetLBText(index, text);
  LogInfo("主界面  ：录制设置： 视频格式 %s", text.c_str());
  if (!text.empty()) GetSqliteDb().SetConfig(kCfgRecordFmt, text);
}

void CRecordParaTip::OnEngineChanged() {
  CRecordController& c = Controller();
  // Stricter than IsRecording: a missing engine refuses the change too. The engine has to be idle
  // because PrepareRecorder below replaces it.
  if (!c.HasEngine() || c.GetState() != CRecordApp::kIdle) {
    ShowErrorBox("str_msg_recordint_Rmsg");
    return;
  }
  if (m_engineCombo.GetCurSel() == 0 && !ObsUsable()) {
    // The recorder program is always below the program folder once the processors suffice,
    // or it was removed; the shader compiler the other system needs does not exist here.
    m_engineCombo.SetCurSel(1);
    // Up to two processors the machine is named as the reason; from three on, the absent recorder
    // program is.
    ShowErrorBox(ProcessorCount() <= 2 ? "str_msg_record_Computer_to_low_Rmsg" : "str_msg_record_obs_not_exists");
  }
  // Reads the selection again, so a refused enhanced mode, just set back to entry 1, carries on as
  // a choice of the normal mode.
  if (m_engineCombo.GetCurSel() != 0) {
    LogInfo("主界面  ：录制设置： 普通模式录制");
    c.m_engineChoice = kEngineNormal;
  } else {
    LogInfo("主界面  ：录制设置： 增强模式录制");
    c.m_engineChoice = kEngineEnhanced;
  }
  // The choice alone changes nothing in the existing engine; this builds the one that matches it.
  c.PrepareRecorder();
}

void CRecordParaTip::OnDetails() {
  if (IsRecording()) {
    ShowErrorBox("str_msg_recordint_recordset");
    return;
  }
  const int index = DetailsIndex(GetSqliteDb().GetConfig(kCfgQingxiIndex));
  LogInfo("主界面  ：录制设置：详细设置");
  RunDetails(index);
}

BOOL CRecordParaTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (wParam != kToolBarId) return CVirtualTip::OnNotify(wParam, lParam, result);
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  const int code = static_cast<int>(header->code);
  // The range test needs the six option ids to stay consecutive, 7 to 12. Id 13 matches neither
  // test and does nothing, yet counts as handled like every notification of this toolbar.
  if (code >= kSpeakerOn && code <= kMouseOff) OnOption(code);
  if (code == kDetails) OnDetails();
  *result = 0;
  return TRUE;
}

BOOL CRecordParaTip::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The high word carries the notification and the low word the control's id; other notifications
  // of the two combo boxes go to the base class.
  if (HIWORD(wParam) == CBN_SELCHANGE) {
    if (LOWORD(wParam) == kFormatComboId) {
      OnFormatChanged();
      return TRUE;
    }
    if (LOWORD(wParam) == kEngineComboId) {
      OnEngineChanged();
      return TRUE;
    }
  }
  return CVirtualTip::OnCommand(wParam, lParam);
}
