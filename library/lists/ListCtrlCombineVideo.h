// The list of the merge dialog: one row per video in joining order, each with a check box,
// its name, size, duration, resolution and frame rate. The header's check image checks or
// clears every row; the dialog moves, removes and reads the checked rows.
// Thread: the UI thread.
#pragma once

#include <string>
#include <vector>

#include "skin/list/CPJListCtrl.h"

struct COMBINE_VIDEO_INFO {
  std::string Name;
  std::string Path;
  int Checked = 0;
  std::string SizeText;
  std::string DurationText;
  std::string ResolutionText;
  int64_t FileSize = 0;
  int DurationMs = 0;
  int Width = 0;
  int Height = 0;
  RECT CheckRect{};
  RECT SpareRect{};
  int FrameRate = 0;
};

// Every field from the file; a file the engine cannot read keeps zeros and frame rate 15.
void FillCombineVideoInfo(COMBINE_VIDEO_INFO* entry, const std::string& path);
// Size, frame period and bit rate as an engine exporter reads them. TRUE when it read them.
BOOL GetMediaFramePeriod(const std::string& path, int* width, int* height, int* framePeriod, int* bitRate);

class CListCtrlCombineVideo : public CPJListCtrl {
 public:
  static constexpr UINT kId = 1504;
  static constexpr COLORREF kCheckedFill = RGB(0, 161, 233);

  CListCtrlCombineVideo();

  // FALSE without the skin's check images.
  BOOL Create(CWnd* parent);
  // The row's index, -1 when no record could be made.
  int AddFile(const std::string& path, int checked);
  // Appends `entry` (owned by the list from here) as a row.
  int AddEntry(COMBINE_VIDEO_INFO* entry);
  // Indexes of the checked rows, in list order, appended.
  void GetCheckedItems(std::vector<int>& items) const;
  // -1 on the header's check image, the row whose check image holds the point, else -2.
  int HitTestCheck(int x, int y) const;
  // Flips one row, or (-1) every row as a header click does.
  void ToggleCheck(int row);
  // Removes the row and frees its record, keeping the checked count.
  void RemoveRow(int row);
  COMBINE_VIDEO_INFO* EntryAt(int row) const;
  int GetCheckedCount() const { return m_checkedCount; }

 protected:
  std::string GetCellText(int item, int column, CPoint point) override;
  void OnLButtonDownHook(UINT flags, int x, int y) override;
  void OnLButtonUpHook(UINT flags, int x, int y) override;
  void OnMouseMoveHook(UINT flags, int x, int y) override;
  void SortByColumn(int column) override;
  BOOL DrawHeaderColumn(CDC* dc, int column, const RECT& rect, const PJLISTCTRL_DATA_COL& record) override;
  BOOL DrawItemBackground(CDC* dc, int index, const RECT& rect) override;
  BOOL DrawCell(CDC* dc, int item, int column, const RECT& rect, const std::string& text, ULONG_PTR data) override;
  BOOL DrawReportBackground(CDC* dc) override;

 private:
  BOOL DrawCheckImage(CDC* dc, bool checked, const RECT& cell, RECT* drawn);

  int m_checkedCount = 0;
  RECT m_headerCheckRect{};
  CPoint m_downPoint{-1, -1};
};
