// The record pop-up of the bottom bar: whether the next recording captures the system sound,
// the microphone and the mouse pointer, the output file's format and the recorder engine
// (enhanced: OBS; common: FFmpeg), and the way into the detailed settings. Its choices go to
// the recording controller and the configuration store; while a recording runs or is paused
// every change is refused. Thread: the UI thread.
#pragma once

#include <string>

#include "platform/ui/controls/ComboBox.h"
#include "record/VirtualTip.h"
#include "skin/controls/ZBToolBar.h"

class CRecordController;
class CVideoParaTip;

class CRecordParaTip : public CVirtualTip {
 public:
  static constexpr UINT kToolBarId = 10001;
  static constexpr UINT kFormatComboId = 10101;
  static constexpr UINT kEngineComboId = 10102;
  // Anchor ids of "toolbar_recordpara": each option is a pair, the _chek anchor shown while the
  // option is off.
  enum Anchor : int {
    kSpeakerOn = 7,
    kSpeakerOff = 8,
    kMicrophoneOn = 9,
    kMicrophoneOff = 10,
    kMouseOn = 11,
    kMouseOff = 12,
    kDetails = 14,
  };

  CRecordParaTip();
  ~CRecordParaTip() override;

  virtual BOOL Create(const RECT* rect, CWnd* parent, UINT id) { return CreateTip("CRecordParaTip", rect, parent, id); }

  // The controller the pop-up drives; the program's one unless a test gives another.
  CRecordController* m_pController = nullptr;
  // The video pop-up, whose resolution handlers the details dialog's choice runs.
  CVideoParaTip* m_pVideoTip = nullptr;

  ZBToolBar& ToolBar() { return m_toolBar; }
  CComboBox& FormatCombo() { return m_formatCombo; }
  CComboBox& EngineCombo() { return m_engineCombo; }
  // TRUE when the option's "on" anchor (the _notchek one) shows.
  BOOL IsOptionOn(int offAnchor) const;
  // The resolution index the details dialog opens with: QINGXI_INDEX, 3 when it is empty.
  static int DetailsIndex(const std::string& stored);
  // A confirmed resolution choice of the details dialog, run as a click on the video pop-up's
  // entry for it.
  void ApplyResolutionChoice(int choice);

 protected:
  // The machine, for the enhanced mode's refusal; tests put stand-ins here.
  virtual BOOL ObsUsable();
  virtual int ProcessorCount();
  // The detailed settings dialog with the resolution index; the pop-up re-applies the work
  // mode's layout afterwards through the host.
  virtual void RunDetails(int index);

  int OnCreate(LPCREATESTRUCT cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CRecordController& Controller();
  BOOL IsRecording();
  void ShowOption(int offAnchor, BOOL on);
  void OnOption(int code);
  void OnFormatChanged();
  void OnEngineChanged();
  void OnDetails();

  ZBToolBar m_toolBar;
  CComboBox m_formatCombo;
  CComboBox m_engineCombo;
};
