// The small dialog that asks for the polygon tool's side count, 3 to 100. Callers preset
// m_sides and read it after DoModal; a cancelled dialog hands back the count it opened with,
// so a refused count never reaches the settings. Thread: the UI thread.
#pragma once

#include "platform/ui/dialog/Dialog.h"

class CDlgPolygonParam : public CDialog {
 public:
  static constexpr UINT IDD = 316;
  static constexpr int IDC_EDIT_SIDES = 1004;
  static constexpr int IDC_LABEL_SIDES = 1005;
  static constexpr int IDC_LABEL_RANGE = 1006;
  static constexpr int kMinSides = 3;
  static constexpr int kMaxSides = 100;

  explicit CDlgPolygonParam(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_sides = kMinSides;

 private:
  int m_openedWith = kMinSides;
};

// Runs the dialog modally with `sides` preset; `sides` becomes its count, whatever the result.
INT_PTR AskPolygonSides(CWnd* parent, int& sides);
