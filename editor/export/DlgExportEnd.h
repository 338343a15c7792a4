// The small dialog shown after the advanced editor generated a video: where the file was
// saved, with a button that shows it selected in its folder.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <string>

#include "skin/controls/ZBButton.h"
#include "skin/frame/ZBDialogFrame.h"

class CDlgExportEnd : public ZBDialogFrame {
 public:
  static constexpr UINT IDD = 324;

  // The name to show and keep: "lesson.avi.mp4" (an AVI, FLV or WMV choice the engine wrote
  // as MP4) becomes "lesson.avi"; anything else stays.
  static std::string FixDoubleExtension(const std::string& path);

  CDlgExportEnd(std::string path, CWnd* parent);
  ~CDlgExportEnd() override;

  // Shows a file in its folder; replaced by tests.
  std::function<void(const std::string&)> m_showInFolder;
  const std::string& GetPath() const { return m_path; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnPaint() override;

 private:
  std::string m_path;
  ZBButton m_btnOk;
  ZBButton m_btnCancel;
};
