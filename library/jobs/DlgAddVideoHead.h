// The head-and-tail dialog: a video or a picture put before one video, after it, or both,
// exported as a new video. A video head or tail gives its first seconds, a picture is shown
// for the seconds typed (at most two minutes).
// Thread: the UI thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "library/jobs/EditJobDlg.h"
#include "library/jobs/EditJobFiles.h"
#include "platform/ui/shell/ThumbnailLoader.h"
#include "skin/controls/CPJEdit.h"

class CDlgAddVideoHead : public CEditJobDlg {
 public:
  static constexpr int IDC_HEAD_SECONDS = 1001;
  static constexpr int IDC_TAIL_SECONDS = 1002;
  static constexpr int IDC_QUALITY = 1003;
  enum Code : UINT { kHeadBrowse = 7, kHeadReset = 8, kTailBrowse = 9, kTailReset = 10 };

  // A head or a tail.
  struct End {
    std::string path;
    int isVideo = 0;
    int durationMs = 0;
    int width = 0, height = 0, frameRate = 25, bitRate = 0;
    std::unique_ptr<ThumbnailPixels> preview;  // set while the end is set
  };

  CDlgAddVideoHead(CWnd* parent, const std::string& source);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // What browse does with a chosen file (tail: the tail); false when it changed nothing.
  bool UseFile(bool tail, const std::string& path);
  void Reset(bool tail);
  // The pieces and their total the job would export; empty with the refusal's key in `refusal`.
  std::vector<EditJobPiece> BuildPieces(int* totalMs, std::string* refusal);
  const End& Head() const { return m_head; }
  const End& Tail() const { return m_tail; }

 protected:
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void DrawForm(CDC* dc) override;

 private:
  // Adds the end at `t` when its seconds give it a length; its length, -1 when refused.
  int AddEnd(bool tail, int t, std::vector<EditJobPiece>& pieces, std::string* refusal);
  CPJEdit& SecondsBox(bool tail) { return tail ? m_tailSeconds : m_headSeconds; }

  const ProbedVideo m_video;
  End m_head;
  End m_tail;
  CPJEdit m_headSeconds;
  CPJEdit m_tailSeconds;
};
