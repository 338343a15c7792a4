// What the four simple-edit job dialogs have in common: one frame size, the caption, Execute
// and Cancel under the form, the quality slider, and a job run that writes through the
// registered runner, logs how it went and closes the dialog (a job runs at most once).
// Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "library/jobs/EditJobRunner.h"
#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"
#include "skin/controls/ZBProgressBar.h"

class CDC;

class CEditJobDlg : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 322;

  CEditJobDlg(const char* skinName, CWnd* parent);
  ~CEditJobDlg() override;

  // The file written by a successful job.
  const std::string& GetOutput() const { return m_output; }

  BOOL m_bDone = FALSE;
  int m_quality = 100;

 protected:
  // The form's own drawing over the frame.
  virtual void DrawForm(CDC* dc) = 0;
  void OnPaint() override;

  using Job = std::function<EditJobOutcome(EditJobRunner& runner, const std::string& partPath)>;

  // First in OnInitDialog: frame size, caption, Execute and Cancel.
  void InitJobDialog(const char* titleKey);
  void UseJobFont(CWnd& control) const;
  void CreateQuality(const RECT& rect, UINT id);
  // Handles the quality slider's notifications; false for any other.
  bool OnQualityNotify(WPARAM wParam, LPARAM lParam);
  void RunJob(const std::string& finalPath, const char* logFormat, const Job& job);

  std::string m_output;

 private:
  UINT m_qualityId = 0;
  std::unique_ptr<ZBProgressBar> m_qualitySlider;
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};

// The white text of a job dialog's paint in the skin font `font`; restores the DC after.
class JobTextPainter {
 public:
  JobTextPainter(CDC* dc, const char* font);
  ~JobTextPainter();
  void Text(const std::string& text, RECT rect, UINT format) const;
  void Key(const char* key, RECT rect, UINT format) const;
  void Line(int left, int right, int y) const;

 private:
  CDC* m_dc;
  HGDIOBJ m_oldFont = nullptr;
};
