// The dialog in which the teacher turns the advanced editor's timeline into a video file:
// output folder, file name, format, resolution, frame rate and quality. Execute runs the
// export runner in its generate mode, then shows where the file went.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls/ComboBox.h"
#include "skin/controls/CPJEdit.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBProgressBar.h"

class CDlgShengCheng : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 322;
  static constexpr int IDC_FOLDER = 1002;
  static constexpr int IDC_FORMAT = 1003;
  static constexpr int IDC_FPS = 1004;
  static constexpr int IDC_RESOLUTION = 1005;
  static constexpr int IDC_NAME = 1010;
  static constexpr int IDC_QUALITY = 1011;
  // The caption's "selvideo" anchor.
  static constexpr UINT kBrowseCode = 7;

  // What Execute hands the export runner.
  struct Job {
    std::string output;
    int container = 1;
    int width = -1, height = -1, fps = -1, quality = 100, bitRate = -1, totalMs = 0;
  };

  CDlgShengCheng(CWnd* parent, int timelineMs);
  ~CDlgShengCheng() override;

  // The container of a format index (mp4, avi, flv, wmv → 1, 0, 2, 3) and its extension.
  static int ContainerOfFormat(int format);
  static const char* ExtensionOfFormat(int format);
  // The refusal's text key for a typed file name and format; empty when accepted.
  static std::string CheckFileName(const std::string& name, int format);
  // Where the name proposal and the export start: the Output folder of the save folder.
  static std::string DefaultFolder();

  // How the export runner ended: a failure carries the engine's code (0 when none was given).
  struct ExportOutcome {
    enum class Kind { Done, Cancelled, Failed } kind = Kind::Cancelled;
    int engineResult = 0;
  };

  // Replaced by tests: the export, the export-finished dialog, messages, the question whether
  // an existing file may be replaced (true: yes) and the failure box with its reason.
  std::function<ExportOutcome(const Job&)> m_runExport;
  std::function<void(const std::string&)> m_showEnd;
  std::function<void(const std::string& key)> m_showMessage;
  std::function<bool(const std::string& name)> m_askOverwrite;
  std::function<void(const std::string& reason)> m_showFailure;

  // The format update: the folder checked, the next free name proposed.
  void UpdateFormat();
  const Job& GetLastJob() const { return m_lastJob; }
  int GetQuality() const { return m_quality; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnPaint() override;

 private:
  void Browse();
  void Refuse(const std::string& key, CWnd* focus);
  // Puts the finished part file in its place; false with the reason when it could not take
  // `final` (it is then kept under a free name beside it, or as the part file itself).
  bool PlaceOutput(const std::filesystem::path& part, const std::filesystem::path& final, bool replace,
                   std::string& reason);
  std::string FolderText() const;

  int m_timelineMs;
  int m_format = 0;
  int m_quality = 100;
  Job m_lastJob;
  CPJEdit m_folder;
  CPJEdit m_name;
  CComboBox m_formats;
  CComboBox m_resolutions;
  CComboBox m_rates;
  std::unique_ptr<ZBProgressBar> m_slider;
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};
