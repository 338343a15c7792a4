// The convert dialog: one video re-encoded into another container, optionally at another
// resolution and frame rate, at a chosen quality, into a chosen folder. It opens with the
// page's video or with none, when the teacher picks the source here.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>

#include "library/jobs/EditJobDlg.h"
#include "platform/ui/controls/ComboBox.h"
#include "skin/controls/CPJEdit.h"

class CDlgVideoConvert : public CEditJobDlg {
 public:
  static constexpr int IDC_SOURCE = 1001;
  static constexpr int IDC_FOLDER = 1002;
  static constexpr int IDC_FORMAT = 1003;
  static constexpr int IDC_FPS = 1004;
  static constexpr int IDC_RESOLUTION = 1005;
  static constexpr int IDC_QUALITY = 1006;
  enum Code : UINT { kSelectVideo = 7, kSelectPath = 8 };

  CDlgVideoConvert(CWnd* parent, const std::string& source, const std::string& sizeText);

  BOOL OnInitDialog() override;
  // What the browse for a source does with the chosen file.
  void UseSource(const std::string& path);
  const EditJobOutput& GetLastJob() const { return m_lastJob; }

 protected:
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DrawForm(CDC* dc) override;

 private:
  void Refuse(const std::string& key, CWnd* focus, bool error);

  std::string m_source;
  int m_width = 0, m_height = 0, m_fps = 25, m_bitRate = 0, m_durationMs = 0;
  EditJobOutput m_lastJob;
  CPJEdit m_sourceBox;
  CPJEdit m_folder;
  CComboBox m_formats;
  CComboBox m_resolutions;
  CComboBox m_rates;
};
