#include "record/VoiceParaTip.h"

#include <cstdlib>
#include <string>

#include "platform/base/AsciiCase.h"
#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/ShellOpen.h"
#include "core/db/SqliteDb.h"
#include "media/Tramino.h"
#include "platform/base/Thread.h"
#include "platform/base/Tick.h"
#include "platform/sys/Folders.h"
#include "record/MicLevel.h"
#include "record/RecordWndHost.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// The bottom bar's warning type of a missing microphone.
constexpr int kNoMicrophoneWarning = 3;

struct Voice {
  int anchor;
  const char* log;
  const char* value;
};
constexpr Voice kVoices[] = {
    {CVoiceParaTip::kDenoise, "主界面  ：音频设置： 降噪", "0"},
    {CVoiceParaTip::kBaritone, "主界面  ：音频设置： 男中音", "1"},
    {CVoiceParaTip::kMezzo, "主界面  ：音频设置： 女中音", "2"},
};

}  // namespace

CVoiceParaTip::CVoiceParaTip() = default;

CVoiceParaTip::~CVoiceParaTip() {
  StopLevelMeter();
  if (m_hWnd) DestroyWindow();
  // The listing calls ListInputs of this object: it ends while the object is whole.
  if (m_lister.joinable()) m_lister.join();
}

BOOL CVoiceParaTip::Create(const RECT* rect, CWnd* parent, UINT id) {
  m_creating = true;
  const BOOL made = CreateTip("CVoiceParaTip", rect, parent, id);
  m_creating = false;
  return made;
}

CRecordController& CVoiceParaTip::Controller() { return m_pController ? *m_pController : GetRecordController(); }

std::vector<AudioInput> CVoiceParaTip::ListInputs() { return EnumAudioInputs(); }

void* CVoiceParaTip::StartMeter(int deviceId) {
  void* meter = nullptr;
  // A meter that cannot start leaves the bar as it is; nothing to tell the teacher.
  if (Tramino_StartCheckSound(&CVoiceParaTip::CheckSoundCB, this, &meter, deviceId) != 0) return nullptr;
  return meter;
}

void CVoiceParaTip::StopMeter(void* meter) { Tramino_StopCheckSound(meter); }

void CVoiceParaTip::RunMicTest() {
  const std::filesystem::path program = platform::sys::ProgramFolder() / "record";
  std::error_code ec;
  if (std::filesystem::exists(program, ec)) ShellOpen(program.string(), "open");
}

BOOL CVoiceParaTip::CanClose() {
  for (CWnd* tip : {static_cast<CWnd*>(&m_micVolumeTip), static_cast<CWnd*>(&m_speakerTip)}) {
    if (tip->m_hWnd && tip->IsWindowVisible()) return FALSE;
  }
  return TRUE;
}

int CVoiceParaTip::OnCreate(LPCREATESTRUCT cs) {
  if (CVirtualTip::OnCreate(cs) == -1) return -1;
  m_meterTarget = m_hWnd;
  ZBSkinLoader* skin = RecordSkin();
  HFONT font = nullptr;
  if (skin) skin->GetFont("common_txt", font);
  if (!m_toolBar.LoadSkin(skin, "toolbar_voicepara") ||
      !m_toolBar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(), this, kToolBarId)) {
    return 0;
  }
  const DWORD comboStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS;
  if (!m_micCombo.Create(comboStyle, CRect(64, 4, 144, 36), this, kMicComboId)) return 0;
  if (font) m_micCombo.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  m_micCombo.SetDroppedWidth(200);
  if (m_levelBar.Create(WS_CHILD | WS_VISIBLE, CRect(450, 4, 650, 24), this, kLevelBarId)) {
    m_levelBar.SetRange(kLevelLow, kLevelHigh);
    m_toolBar.AddRadioGroup(kDenoise, kMezzo);
    // An empty or unknown value reads as 0: noise reduction.
    m_toolBar.SelectInGroup(std::atoi(GetSqliteDb().GetConfig(kCfgVoiceIndex).c_str()) + kDenoise);
  }
  return 0;
}

void CVoiceParaTip::OnSize(UINT type, int cx, int cy) {
  CVirtualTip::OnSize(type, cx, cy);
  LayOutBar(m_toolBar, {&m_micCombo, &m_levelBar});
}

void CVoiceParaTip::OnPaint() { PaintAroundBar(m_toolBar); }

void CVoiceParaTip::OnShowWindow(BOOL show, UINT status) {
  CVirtualTip::OnShowWindow(show, status);
  m_meterShown = show != FALSE;
  if (show && m_creating) {
    ListInBackground();
  } else if (show) {
    FillMicrophones();
  } else {
    StopLevelMeter();
  }
}

void CVoiceParaTip::OnDestroy() {
  m_meterShown = false;
  StopLevelMeter();
  m_meterTarget = nullptr;
  CVirtualTip::OnDestroy();
}

void CVoiceParaTip::StopLevelMeter() {
  if (!m_meter) return;
  StopMeter(m_meter);
  m_meter = nullptr;
}

void CVoiceParaTip::ListInBackground() {
  // A pop-up made again in the same object waits for the listing of its earlier window.
  if (m_lister.joinable()) m_lister.join();
  const HWND target = m_hWnd;
  const WPARAM fills = m_fills;
  m_lister = platform::StartThread("mic-list", [this, target, fills](std::stop_token) {
    std::vector<AudioInput> inputs = ListInputs();
    {
      std::lock_guard<std::mutex> lock(m_listedLock);
      m_listed = std::move(inputs);
    }
    // A pop-up destroyed meanwhile refuses the post, and its listing is simply dropped.
    ::PostMessage(target, WM_MICROPHONES_LISTED, fills, 0);
  });
}

void CVoiceParaTip::OnMicrophonesListed(WPARAM fillsBefore) {
  std::vector<AudioInput> inputs;
  {
    std::lock_guard<std::mutex> lock(m_listedLock);
    inputs = std::move(m_listed);
  }
  // A show since the listing started has filled the combo with a fresher answer.
  if (fillsBefore != m_fills) return;
  ShowInputs(std::move(inputs));
}

void CVoiceParaTip::FillMicrophones() { ShowInputs(ListInputs()); }

void CVoiceParaTip::ShowInputs(std::vector<AudioInput> inputs) {
  ++m_fills;
  m_micCombo.ResetContent();
  m_inputs = std::move(inputs);
  std::vector<std::string> names;
  for (const AudioInput& input : m_inputs) {
    m_micCombo.AddString(input.name.c_str());
    names.push_back(input.name);
  }
  if (m_inputs.empty()) {
    if (s_warnMissingMicrophone) {
      if (RecordWndHost* host = GetRecordWndHost()) {
        host->AddWarning(kNoMicrophoneWarning, host->GetSkinText("str_msg_no_microphone"));
      }
      s_warnMissingMicrophone = false;
    }
    return;
  }
  CRecordController& c = Controller();
  const std::string chosen = ChooseMicrophoneAmong(names, c.m_configuredMicrophone);
  int index = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoringAsciiCase(names[i], chosen)) {
      index = static_cast<int>(i);
      break;
    }
  }
  // The configured name takes the list's letter case.
  c.m_configuredMicrophone = names[index];
  m_micCombo.SetCurSel(index);
  OnMicrophoneChosen();
}

void CVoiceParaTip::OnMicrophoneChosen() {
  const int index = m_micCombo.GetCurSel();
  if (index < 0) return;
  std::string name;
  m_micCombo.GetLBText(index, name);
  StopLevelMeter();
  Sleep(1);
  if (name.empty()) return;
  LogInfo("主界面  ：音频设置： %s", name.c_str());
  Controller().m_configuredMicrophone = name;
  // The entry's own device id: the list leaves out the system-sound capturers, so the list
  // position would meter another microphone. A hidden pop-up has no meter to feed.
  if (m_meterShown && static_cast<std::size_t>(index) < m_inputs.size()) m_meter = StartMeter(m_inputs[index].deviceId);
}

void CVoiceParaTip::CheckSoundCB(void*, const std::uint8_t* pcm, std::int32_t bytes, void* user) {
  auto* tip = static_cast<CVoiceParaTip*>(user);
  if (!tip || !tip->m_meterShown.load()) return;
  const HWND target = tip->m_meterTarget.load();
  if (!target) return;
  if (const std::optional<int> level = MicLevelOf(pcm, bytes)) ::PostMessage(target, WM_MIC_LEVEL, *level, 0);
}

void CVoiceParaTip::OnVoice(int anchor) {
  CRecordController& c = Controller();
  if (c.HasEngine() && c.GetState() != CRecordApp::kIdle) {
    if (RecordWndHost* host = GetRecordWndHost()) host->ShowError(host->GetSkinText("str_msg_recordint_voicemsg"));
    return;
  }
  for (const Voice& v : kVoices) {
    if (v.anchor != anchor) continue;
    LogInfo("%s", v.log);
    m_toolBar.SelectInGroup(anchor);
    GetSqliteDb().SetConfig(kCfgVoiceIndex, v.value);
  }
}

POINT CVoiceParaTip::AnchorTop(int anchor, int above) {
  CRect item;
  m_toolBar.GetItemRect(anchor, &item);
  m_toolBar.ClientToScreen(&item);
  CRect bar;
  m_toolBar.GetWindowRect(&bar);
  return POINT{item.left + item.Width() / 2, bar.top - above};
}

BOOL CVoiceParaTip::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (wParam != kToolBarId) return CVirtualTip::OnNotify(wParam, lParam, result);
  const int code = static_cast<int>(reinterpret_cast<const NMHDR*>(lParam)->code);
  switch (code) {
    case kDenoise:
    case kBaritone:
    case kMezzo: OnVoice(code); break;
    case kMicVolume: {
      const POINT at = AnchorTop(kMicVolume, 0);
      m_micVolumeTip.ShowAt(at.x, at.y, this);
      break;
    }
    case kMicTest:
      LogInfo("主界面  ：音频设置： 麦克风检测");
      RunMicTest();
      break;
    case kSpeakerVolume: {
      const POINT at = AnchorTop(kSpeakerVolume, 1);
      m_speakerTip.m_bSetDirectly = TRUE;
      m_speakerTip.ShowAt(at.x, at.y, this);
      break;
    }
  }
  *result = 0;
  return TRUE;
}

BOOL CVoiceParaTip::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == kMicComboId) {
    OnMicrophoneChosen();
    return TRUE;
  }
  return CVirtualTip::OnCommand(wParam, lParam);
}

LRESULT CVoiceParaTip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MICROPHONES_LISTED) {
    OnMicrophonesListed(wParam);
    return 0;
  }
  if (message == WM_MIC_LEVEL) {
    if (m_levelBar.m_hWnd) m_levelBar.SetPos(static_cast<int>(wParam));
    return 0;
  }
  if (message == WM_MIC_VOLUME) {
    const int v = static_cast<int>(lParam);
    GetSqliteDb().SetConfig(kCfgRecordVolume, std::to_string(v));
    CRecordController& c = Controller();
    c.m_micVolume = v + 1;
    LogInfo("主界面  ：音频设置： 麦克风音量 %d", v);
    c.m_storedMicVolume = v;
    return 0;
  }
  return CVirtualTip::WindowProc(message, wParam, lParam);
}
