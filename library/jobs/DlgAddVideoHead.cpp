/*
 * Builds a timeline of up to three pieces, an optional head, the main video and an optional tail,
 * and passes it to the job runner. UseFile fills an end with a path, its measurements and a
 * preview; a set preview pointer is what marks the end as chosen, for painting as well as for the
 * export. The typed seconds live only in the edit boxes and are read when BuildPieces asks AddEnd
 * for each end. Times are milliseconds from the start of the new video. Refusals travel back as
 * text keys, and an empty key means the pieces can be exported.
 */
#include "library/jobs/DlgAddVideoHead.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "library/LibraryHost.h"
#include "library/jobs/EditJobFiles.h"
#include "library/lists/ThumbNailCache.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/window/WinMessages.h"

namespace {

// Limits pictures only; a video end is cut to its own duration instead.
constexpr int kLongestPictureMs = 120000;
// The rows of the two ends: preview box, label and seconds box.
constexpr int kHeadTop = 118;
constexpr int kTailTop = 258;
// Also the preview's height. The rows start 140 px apart, so 20 px remain between them and
// DrawForm rules its line in the middle: 118 + 120 + 10 = 248.
constexpr int kRowHeight = 120;

// Rounds down but never shows 0: 2999 ms gives 2, 900 ms gives 1.
int WholeSeconds(int ms) { return std::max(ms / 1000, 1); }

// The format is a text looked up at run time, so the compiler can't check it: it may use at most
// three int fields. Unused arguments are ignored, and a result over 511 bytes is cut.
std::string Printf(const std::string& format, int a, int b = 0, int c = 0) {
  char text[512];
  std::snprintf(text, sizeof text, format.c_str(), a, b, c);
  return text;
}

}  // namespace

CDlgAddVideoHead::CDlgAddVideoHead(CWnd* parent, const std::string& source)
    : CEditJobDlg("child_add_video_head_dlg", parent), m_video(source) {}

BOOL CDlgAddVideoHead::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  InitJobDialog("str_title_add_video_head");
  for (bool tail : {false, true}) {
    CPJEdit& box = SecondsBox(tail);
    const int top = tail ? kTailTop : kHeadTop;
    // An emptied box is allowed: AddEnd parses it with atof, which gives 0, and then leaves that
    // end out.
    box.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL, CRect(420, top, 470, top + 20), this,
               tail ? IDC_TAIL_SECONDS : IDC_HEAD_SECONDS);
    box.SetWindowText("0");
    UseJobFont(box);
  }
  CreateQuality(CRect(90, 428, 650, 440), IDC_QUALITY);
  if (IsLoaded()) InvalidateSkin(nullptr);
  CenterWindow();
  return TRUE;
}

BOOL CDlgAddVideoHead::PreTranslateMessage(MSG* msg) {
  // Enter in a seconds box would run the job half-typed.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return TRUE;
  return ZBDialogFrame::PreTranslateMessage(msg);
}

// Everything is loaded into locals and the end is written only after the last check, so a failed
// load or a declined size question keeps the earlier choice.
bool CDlgAddVideoHead::UseFile(bool tail, const std::string& path) {
  End& end = tail ? m_tail : m_head;
  auto preview = std::make_unique<ThumbnailPixels>();
  // The extension alone decides the kind; whatever is not a listed video extension is tried as a
  // picture.
  const bool video = IsListVideoExt(std::filesystem::path(path).extension().string()) != FALSE;
  int width = 0, height = 0, duration = 0, fps = 25, bitRate = 0;
  if (video) {
    int thumbDuration = 0;
    if (!GetThumbNailCache().GetVideoThumbnail(path, 0, preview.get(), &thumbDuration, &width, &height)) {
      EditJobError("str_msg_ldimg_fail");
      return false;
    }
    // The thumbnail's own duration is dropped; the one from this probe is stored and later limits
    // the typed seconds.
    ProbeVideoFile(path, &width, &height, &fps, &bitRate, &duration);
  } else if (!LoadPictureThumbnail(path, 0, preview.get(), &width, &height)) {
    EditJobError("str_msg_ldimg_fail");
    return false;
  }
  // A different size is only a question. After a yes the file keeps its own size, which goes into
  // its piece.
  if ((width != m_video.width || height != m_video.height) && !EditJobAsk("str_msg_add_beg_end_size_not_same")) {
    return false;
  }
  end.path = path;
  end.isVideo = video ? 1 : 0;
  end.width = width;
  end.height = height;
  end.durationMs = video ? duration : 0;
  end.frameRate = fps;
  end.bitRate = bitRate;
  end.preview = std::move(preview);
  // A video is offered at its whole seconds, so 12700 ms fills in 12; a picture has no duration
  // and starts at 5.
  SecondsBox(tail).SetWindowText(video ? std::to_string(WholeSeconds(duration)) : std::string("5"));
  Invalidate(FALSE);
  return true;
}

// The path and measurements stay behind, so readers must test the preview before using them.
void CDlgAddVideoHead::Reset(bool tail) {
  End& end = tail ? m_tail : m_head;
  if (!end.preview) return;
  end.preview.reset();
  end.isVideo = 0;
  Invalidate(FALSE);
}

// A return of 0 leaves the end out without a refusal; only -1 comes with a key in refusal.
int CDlgAddVideoHead::AddEnd(bool tail, int t, std::vector<EditJobPiece>& pieces, std::string* refusal) {
  End& end = tail ? m_tail : m_head;
  if (!end.preview) return 0;
  if (end.isVideo && end.durationMs < 1) return 0;
  const double seconds = std::atof(SecondsBox(tail).GetWindowText().c_str());
  // Exactly 120 seconds still passes, 121 is refused.
  if (!end.isVideo && seconds * 1000 > kLongestPictureMs) {
    *refusal = tail ? "str_msg_add_end_error" : "str_msg_add_beg_error";
    return -1;
  }
  if (seconds <= 0.1) return 0;
  int length = static_cast<int>(seconds * 1000);
  // With 30 typed for a clip of 12700 ms, the piece gets 12700 and the box is corrected to 12.
  if (end.isVideo && length > end.durationMs) {
    length = end.durationMs;
    SecondsBox(tail).SetWindowText(std::to_string(WholeSeconds(end.durationMs)));
  }
  Log(kLogInfo, tail ? "          片尾：%s" : "          片头：%s", end.path.c_str());
  pieces.push_back({end.path, end.isVideo == 0, t, length, end.width, end.height});
  return length;
}

// A 5 s picture, a 60 s video and a 3 s tail start at 0, 5000 and 65000 and total 68000. On a
// refusal totalMs is not written.
std::vector<EditJobPiece> CDlgAddVideoHead::BuildPieces(int* totalMs, std::string* refusal) {
  std::vector<EditJobPiece> pieces;
  refusal->clear();
  if (!m_head.preview && !m_tail.preview) {
    *refusal = "str_msg_add_beg_end";
    return {};
  }
  int t = AddEnd(false, 0, pieces, refusal);
  if (t < 0) return {};
  Log(kLogInfo, "          主片：%s", m_video.path.c_str());
  pieces.push_back({m_video.path, false, t, m_video.durationMs, m_video.width, m_video.height});
  t += m_video.durationMs;
  const int tail = AddEnd(true, t, pieces, refusal);
  if (tail < 0) return {};
  *totalMs = t + tail;
  return pieces;
}

void CDlgAddVideoHead::OnOK() {
  m_bDone = FALSE;
  if (!m_video.Readable()) return EditJobError("str_msg_video_unreadable");
  std::string refusal;
  int total = 0;
  const std::vector<EditJobPiece> pieces = BuildPieces(&total, &refusal);
  // The key is tested, not the vector, because it also names the message to show.
  if (!refusal.empty()) return EditJobMessage(refusal);
  EditJobOutput out = m_video.SameFormatOutput(m_quality, total);
  const std::string final = EditJobOutputPath(m_video.path, "str_fmt_piantou", out.container, {});
  // RunJob supplies the path to write to, so out.path is set inside the lambda and not from final.
  // The lambda borrows locals by reference and must be run before OnOK returns.
  RunJob(final, "          用时：%s %s %s", [&](EditJobRunner& runner, const std::string& part) {
    out.path = part;
    return runner.RunTimeline(this, false, pieces, out);
  });
}

BOOL CDlgAddVideoHead::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Relies on the four codes being consecutive with both head codes below the tail codes: 8 is a
  // head reset, 9 a tail browse.
  if (header && header->hwndFrom == m_hWnd && header->code >= kHeadBrowse && header->code <= kTailReset) {
    const bool tail = header->code >= kTailBrowse;
    if (header->code == kHeadBrowse || header->code == kTailBrowse) {
      CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         "video/Images (*.mp4;*.avi;*.flv;*.wmv;*.jpg;*.png;*.bmp)|"
                         "*.mp4;*.avi;*.flv;*.wmv;*.jpg;*.png;*.bmp||",
                         this);
      if (dialog.DoModal() == IDOK) UseFile(tail, dialog.GetPathName());
    } else {
      Reset(tail);
    }
    return TRUE;
  }
  if (OnQualityNotify(wParam, lParam)) return TRUE;
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

void CDlgAddVideoHead::DrawForm(CDC* dc) {
  CRect c;
  GetClientRect(&c);
  const JobTextPainter text(dc, "font_songti12_normal");
  const std::string name = std::filesystem::path(m_video.path).filename().string();
  int h = 0, m = 0, s = 0;
  SplitDurationMs(m_video.durationMs, &h, &m, &s);
  char first[512];
  std::snprintf(first, sizeof first, LibraryText("str_fmt_edit_vid").c_str(), name.c_str());
  text.Text(first, {30, 50, 330, 70}, DT_LEFT | DT_END_ELLIPSIS);
  text.Text(Printf(LibraryText("str_fmt_resolution"), m_video.width, m_video.height), {340, 50, 520, 70},
            DT_LEFT);
  text.Text(Printf(LibraryText("str_fmt_VideoTotalLen"), h, m, s), {520, 50, c.right - 10, 70}, DT_LEFT);
  text.Key("str_note_addf", {30, 78, c.right - 10, 98}, DT_LEFT | DT_END_ELLIPSIS);
  text.Line(10, c.right - 10, 106);
  for (bool tail : {false, true}) {
    const End& end = tail ? m_tail : m_head;
    const int top = tail ? kTailTop : kHeadTop;
    text.Key(tail ? "str_pianwei" : "str_piantou", {30, top, 100, top + 20}, DT_LEFT);
    const RECT preview{100, top, 250, top + kRowHeight};
    // The same test as in AddEnd, so a white box means nothing will be added at this end.
    if (end.preview) {
      DrawPixels(dc, *end.preview, preview);
    } else {
      dc->FillSolidRect(&preview, RGB(255, 255, 255));
    }
    text.Key("str_showtime", {270, top, 420, top + 20}, DT_LEFT);
    text.Key("str_second", {476, top, 560, top + 20}, DT_LEFT);
    // A picture has no length of its own, so this line appears for videos only.
    if (end.preview && end.isVideo && end.durationMs > 0) {
      text.Text(Printf(LibraryText("str_VideoTotaltime"), WholeSeconds(end.durationMs)),
                {270, top + 40, c.right - 10, top + 60}, DT_LEFT | DT_END_ELLIPSIS);
    }
    text.Line(10, c.right - 10, top + kRowHeight + 10);
  }
  text.Key("str_quality", {30, 428, 90, 472}, DT_LEFT);
  // Above the slider (which starts at y 428), whole.
  text.Text(std::to_string(m_quality) + "%", {340, 408, 400, 427}, DT_CENTER | DT_BOTTOM);
}
