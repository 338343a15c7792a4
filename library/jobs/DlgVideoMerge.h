// The merge dialog: the videos the page handed over, checked, in the merge list, where the
// teacher checks, orders, removes and adds rows and picks folder, format, resolution and
// quality; Execute joins the checked rows that have a duration, in list order, into a new video.
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/jobs/EditJobDlg.h"
#include "library/lists/ListCtrlCombineVideo.h"
#include "platform/ui/controls/ComboBox.h"
#include "skin/controls/CPJEdit.h"

class CDlgVideoMerge : public CEditJobDlg {
 public:
  static constexpr int IDC_FOLDER = 1501;
  static constexpr int IDC_FORMAT = 1502;
  static constexpr int IDC_RESOLUTION = 1503;
  static constexpr int IDC_QUALITY = 1505;
  enum Code : UINT { kUp = 7, kDown = 8, kDelete = 9, kAddVideo = 10, kBrowse = 11 };

  CDlgVideoMerge(const std::vector<std::string>& paths, CWnd* parent);

  BOOL OnInitDialog() override;
  void MoveCheckedUp();
  void MoveCheckedDown();
  void DeleteChecked();
  // Appends the files unchecked, as the add-video command does after its file dialog.
  void AddVideos(const std::vector<std::string>& paths);

  CListCtrlCombineVideo& List() { return m_list; }
  // The pieces Execute would hand the runner, and their total length.
  std::vector<EditJobPiece> CheckedPieces(int* totalMs) const;

 protected:
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DrawForm(CDC* dc) override;

 private:
  std::vector<std::string> m_paths;
  CListCtrlCombineVideo m_list;
  CPJEdit m_folder;
  CComboBox m_formats;
  CComboBox m_resolutions;
};
