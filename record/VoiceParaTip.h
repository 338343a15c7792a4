// The voice pop-up of the bottom bar: the microphone the recorder uses, a live level meter of
// it while the pop-up shows, the stored voice choice (noise reduction, baritone, mezzo), the
// microphone and speaker volume pop-ups and the outside microphone test. Thread: the UI
// thread, except CheckSoundCB (the engine's capture thread), which only reads an atomic flag
// and posts WM_MIC_LEVEL, and the listing made at creation (its own thread), which only calls
// ListInputs and posts WM_MICROPHONES_LISTED.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "record/RecordController.h"
#include "record/VirtualTip.h"
#include "record/VolumeTip.h"
#include "record/VolumeTipSystem.h"
#include "skin/controls/ZBToolBar.h"

// wParam the level 56..100.
inline constexpr UINT WM_MIC_LEVEL = 0x806F;
// The listing made at creation is ready; wParam the count of fills it was started after.
inline constexpr UINT WM_MICROPHONES_LISTED = 0x8070;

class CVoiceParaTip : public CVirtualTip {
 public:
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kMicComboId = 10101;
  static constexpr UINT kLevelBarId = 10102;
  static constexpr int kLevelLow = 56;
  static constexpr int kLevelHigh = 100;
  // Anchor ids of "toolbar_voicepara".
  enum Anchor : int {
    kDenoise = 8,
    kBaritone = 9,
    kMezzo = 10,
    kMicVolume = 12,
    kMicTest = 14,
    kSpeakerVolume = 16,
  };

  CVoiceParaTip();
  ~CVoiceParaTip() override;

  // Made shown, as every content of the tip frame, and hidden by the frame at once: the
  // microphones of that first show are listed on a thread of their own, so that the sound
  // server's answer does not hold up the main window's first paint.
  virtual BOOL Create(const RECT* rect, CWnd* parent, UINT id);
  // FALSE while the microphone or the speaker volume pop-up shows.
  BOOL CanClose() override;

  // The level meter's callback; `user` is the pop-up.
  static void CheckSoundCB(void* soundIn, const std::uint8_t* pcm, std::int32_t bytes, void* user);

  // The controller the pop-up drives; the program's one unless a test gives another.
  CRecordController* m_pController = nullptr;
  // The bottom bar warns of a missing microphone once per run of the program.
  static inline bool s_warnMissingMicrophone = true;

  ZBToolBar& ToolBar() { return m_toolBar; }
  CComboBox& MicCombo() { return m_micCombo; }
  CProgressCtrl& LevelBar() { return m_levelBar; }
  CVolumeTip& MicVolumeTip() { return m_micVolumeTip; }
  CVolumeTipSystem& SpeakerTip() { return m_speakerTip; }
  // The engine's device id of each listed microphone, in list order.
  const std::vector<AudioInput>& Inputs() const { return m_inputs; }

 protected:
  // The machine's microphones, the meter and the test program; tests put stand-ins here.
  // ListInputs runs on the UI thread when the pop-up shows, and once on a thread of its own
  // for the show at creation.
  virtual std::vector<AudioInput> ListInputs();
  // A running meter of the device, or null when it cannot start.
  virtual void* StartMeter(int deviceId);
  virtual void StopMeter(void* meter);
  virtual void RunMicTest();

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CRecordController& Controller();
  void FillMicrophones();
  // The combo, the missing-microphone warning and the choice from `inputs`; the meter starts
  // only while the pop-up shows.
  void ShowInputs(std::vector<AudioInput> inputs);
  void ListInBackground();
  void OnMicrophonesListed(WPARAM fillsBefore);
  void OnMicrophoneChosen();
  void StopLevelMeter();
  void OnVoice(int anchor);
  // x is the anchor's centre on the screen, y the bar's top less `above`.
  POINT AnchorTop(int anchor, int above);

  ZBToolBar m_toolBar;
  CComboBox m_micCombo;
  CProgressCtrl m_levelBar;
  CVolumeTip m_micVolumeTip;
  CVolumeTipSystem m_speakerTip;
  std::vector<AudioInput> m_inputs;
  void* m_meter = nullptr;
  // Kept by WM_SHOWWINDOW for the meter's thread, which must not ask the window itself.
  std::atomic<bool> m_meterShown{false};
  std::atomic<HWND> m_meterTarget{nullptr};
  bool m_creating = false;
  // Fills of the combo so far: a listing started before a later fill is out of date.
  WPARAM m_fills = 0;
  std::mutex m_listedLock;
  // Guarded by m_listedLock:
  std::vector<AudioInput> m_listed;
  // Last, so that it ends before the members it writes to.
  std::jthread m_lister;
};
