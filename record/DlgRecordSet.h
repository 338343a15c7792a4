// The detailed recording settings: capture resolution (fit to screen, 480p, 720p and 1080p
// where the screen is wide enough, custom region), frame rate (10 to 30) and quality (0 to
// 100), with an estimate of the file size per minute and per hour. The quality reaches the
// recorder as the slider moves; the rest, and the stored settings, only on OK. Enter and Esc
// do nothing. Thread: the UI thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBProgressBar.h"

class CRecordController;

class CDlgRecordSet : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 322;
  static constexpr UINT kSliderId = 11;
  static constexpr UINT kResolutionComboId = 1003;
  static constexpr UINT kFrameRateComboId = 1004;
  // Choice codes of the resolution entries.
  enum Choice : int { kFitScreen = 0, k480p = 1, k720p = 2, k1080p = 3, kCustom = 4 };
  // The room the side panels take from the screen's width beside the picture.
  static constexpr int kPanelsWidth = 342;

  // The entries offered on a screen that wide, in list order.
  static std::vector<Choice> OfferedChoices(int screenWidth);
  // The list entry a stored QINGXI_INDEX (0 480p, 1 720p, 2 1080p, 3 fit, 4 custom) selects;
  // an entry not offered, or any other value, selects "fit to screen".
  static int EntryForStored(int stored, int screenWidth);
  // The frame rate of a list entry; 25 for no selection.
  static int FrameRateOfEntry(int entry);
  // The list entry that shows a frame rate: its own, or the default 25's for a rate the list
  // does not hold (the rate it counts as).
  static int EntryForFrameRate(int frameRate);
  // Megabytes per minute at a bit rate (kbit/s at 25 fps) and frame rate, and the two texts.
  static double MegabytesPerMinute(int bitrateAt25, int frameRate);
  static std::string MinuteText(double megabytesPerMinute);
  static std::string HourText(double megabytesPerMinute);

  // The controller's bit rate follows `quality` at once.
  CDlgRecordSet(CWnd* parent, int storedResolution, int frameRate, int quality,
                CRecordController* controller = nullptr);
  ~CDlgRecordSet() override;

  // Applies a chosen resolution the way the video pop-up's entry does (stores QINGXI_INDEX and
  // lays the main window out anew); set by whoever opens the dialog.
  std::function<void(int choice)> m_applyResolution;

  int GetResolutionChoice() const;
  int GetQuality() const { return m_nQuality; }
  int GetFrameRate() const { return m_nFrameRate; }
  const std::string& GetMinuteText() const { return m_strMinute; }
  const std::string& GetHourText() const { return m_strHour; }
  CComboBox& ResolutionCombo() { return m_resolutionCombo; }
  CComboBox& FrameRateCombo() { return m_frameRateCombo; }
  void SetQuality(int quality);
  void ResetDefaults();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                     BOOL maximized) override;

 protected:
  void OnOK() override;
  void OnCancel() override;
  void OnSize(UINT type, int cx, int cy) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  CRecordController& Controller();
  void ReadFrameRate();
  void UpdateEstimate();

  std::string m_strMinute;
  std::string m_strHour;
  int m_nQuality;
  ZBProgressBar m_slider;
  CComboBox m_resolutionCombo;
  CComboBox m_frameRateCombo;
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
  int m_nStoredResolution;
  int m_nFrameRate;
  int m_nScreenWidth = 0;
  std::vector<Choice> m_offered;
  CRecordController* m_pController;
  // What the controller had before the slider moved, given back on cancel.
  int m_nQualityAtOpen = 0;
  int m_nBitrateAtOpen = 0;
};
