// What the simple-edit job tests share: clips of one colour made by ffmpeg, the look of an
// output as ffprobe and ffmpeg read it, a dialog run by a script once it is up, and runners
// that stand in for the export runner.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "library/jobs/EditJobRunner.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"

namespace editjobtest {

// `seconds` of one colour with a tone, at width x height and 25 fps.
bool MakeClip(const std::filesystem::path& path, const std::string& color, double seconds, int width = 320,
              int height = 240);
bool MakePicture(const std::filesystem::path& path, const std::string& color, int width = 320, int height = 240);

struct Probe {
  std::string format;  // ffprobe's format name: "mov,mp4,...", "asf", "flv", "avi"
  double seconds = 0;
  int width = 0;
  int height = 0;
  double fps = 0;
};
Probe ProbeFile(const std::filesystem::path& path);

struct Rgb {
  int r = -1, g = -1, b = -1;
};
// The colour of one pixel of the frame at `seconds`.
Rgb PixelAt(const std::filesystem::path& path, double seconds, int x, int y);
bool Near(const Rgb& got, const Rgb& want, int tolerance);
// Whether some pixel of the w x h box at (x, y) of the frame at `seconds` is near `want`.
bool AnyPixelNear(const std::filesystem::path& path, double seconds, const RECT& box, const Rgb& want, int tolerance);

// Every file of the folder, dot names included.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

// Runs `script` once the dialog is up, then cancels whatever is still open.
template <class Dialog>
class Scripted : public Dialog {
 public:
  static constexpr UINT kRunScript = WM_APP + 77;
  template <class... Args>
  explicit Scripted(std::function<void(Scripted&)> script, Args&&... args)
      : Dialog(std::forward<Args>(args)...), m_script(std::move(script)) {}

  void Press(UINT id) { this->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  void Anchor(UINT code) {
    NMHDR header{this->m_hWnd, static_cast<UINT_PTR>(this->GetDlgCtrlID()), code};
    this->SendMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
  }

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = Dialog::OnInitDialog();
    this->PostMessage(kRunScript, 0, 0);
    return r;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRunScript) {
      if (m_script) m_script(*this);
      if (this->m_hWnd) this->PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    }
    return Dialog::WindowProc(message, wParam, lParam);
  }

 private:
  std::function<void(Scripted&)> m_script;
};

// Stands in for the export runner: writes `bytes` (or copies `copyFrom`) to the part file,
// runs `during`, and answers `outcome`.
class StandInRunner : public EditJobRunner {
 public:
  EditJobOutcome outcome = EditJobOutcome::Done;
  std::string bytes = "partial";
  std::filesystem::path copyFrom;
  std::function<void(const EditJobOutput&)> during;
  std::vector<EditJobOutput> outputs;
  std::vector<std::vector<EditJobPiece>> timelines;

  EditJobOutcome RunTimeline(CWnd*, bool, const std::vector<EditJobPiece>& pieces, const EditJobOutput& out) override;
  EditJobOutcome RunFiles(CWnd*, const std::vector<std::string>&, const EditJobOutput& out,
                          const EditJobWatermark*) override;

 private:
  EditJobOutcome Write(const EditJobOutput& out);
};

}  // namespace editjobtest
