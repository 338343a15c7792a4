/*
 * Runs one export while a dialog shows its progress. A setter stores the job before the dialog
 * opens, OnInitDialog starts a thread for it, and the thread reports through posted messages and
 * stored millisecond counts. Generate mode builds the timeline with an exporter in this process;
 * the other modes run in a job program. WindowProc handles the end or a cancel, whichever comes
 * first, through StopJob, which joins the thread before it frees the exporter and closes the
 * dialog. m_engineLock guards m_exporter, which the job thread sets and the UI thread polls and
 * frees.
 */
#include "editor/export/DlgExportProgress.h"

#include <algorithm>
#include <cstdio>

#include "core/Log.h"
#include "editor/EditorSkin.h"
#include "editor/compose/FrameGraphics.h"
#include "editor/compose/TimelineComposer.h"
#include "editor/compose/ExportJob.h"
#include "editor/export/ExportJobProcess.h"
#include "library/jobs/EditJobFiles.h"
#include "platform/base/Tick.h"
#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/dialog/DialogTemplate.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Pen.h"
#include "skin/FontCache.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// A COLORREF has blue in its high byte and red in its low one, so this is red 0x0A, green 0x7B,
// blue 0xAD.
constexpr COLORREF kFrameLine = 0xAD7B0A;
constexpr COLORREF kFallbackBackground = RGB(0x2B, 0x2B, 0x2B);
// Lies evenly about 200, the middle of the 400-wide template.
constexpr RECT kCancelRect{157, 124, 243, 152};

// The template is registered once; later dialogs find it under the same IDD.
UINT RegisterProgressTemplate() {
  if (!FindDialogTemplate(CDlgExportProgress::IDD)) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CLIPCHILDREN | DS_MODALFRAME;
    t.rect = {0, 0, 400, 170};
    DialogItemTemplate bar;
    bar.className = "msctls_progress32";
    bar.id = CDlgExportProgress::IDC_PROGRESS;
    // Left of the percentage with a gap, centred on its line.
    bar.rect = {20, 60, 348, 80};
    bar.style = WS_VISIBLE;
    t.items.push_back(bar);
    RegisterDialogTemplate(CDlgExportProgress::IDD, std::move(t));
  }
  return CDlgExportProgress::IDD;
}

// The font comes from the shared cache, so callers select it but do not delete it, and they check
// for null.
CFont* DialogFont() {
  return GetFontCache()->GetFont(
      FontDesc(EditorSkinText("font_default"), -12, FW_NORMAL, 0, 0, 0, 0, 0, 0, GB2312_CHARSET));
}

}  // namespace

CDlgExportProgress::CDlgExportProgress(CWnd* parent)
    : ZBDialogFrame(GetEditorSkin(), "child_export_prog_dlg", RegisterProgressTemplate(), parent) {}

CDlgExportProgress::~CDlgExportProgress() {
  // The thread is blocked in the job program's run, so the cancel has to come before the join,
  // which would otherwise wait for the whole export.
  if (m_process) m_process->Cancel();
  if (m_job.joinable()) m_job.join();
  // Still set only when StopJob has not run; after the join the job thread can no longer be using
  // it.
  if (m_exporter) {
    std::lock_guard lock(m_engineLock);
    Tramino_Stop(m_exporter, 1);
    Tramino_DelAllClip(m_exporter);
    Tramino_FreeInstance(&m_exporter);
  }
  if (m_hWnd) DestroyWindow();
}

// The setters of the single modes end here after clearing the inputs their mode does not use, so a
// second job carries over no files or pieces from the first.
void CDlgExportProgress::SetJob(Mode mode, std::string output, int container, int fps, int width, int height,
                                int quality, int bitRate, int totalMs) {
  m_mode = mode;
  m_output = std::move(output);
  m_container = container;
  m_fps = fps;
  m_width = width;
  m_height = height;
  m_quality = quality;
  m_bitRate = bitRate;
  m_totalMs = totalMs;
}

void CDlgExportProgress::SetWatermarkJob(std::vector<std::string> files, std::string output, int container, int fps,
                                         int width, int height, int quality, int bitRate, int totalMs) {
  m_files = std::move(files);
  m_pieces.clear();
  SetJob(Mode::Watermark, std::move(output), container, fps, width, height, quality, bitRate, totalMs);
}

void CDlgExportProgress::SetHeadTailJob(std::vector<EditJobPiece> pieces, std::string output, int container, int fps,
                                        int width, int height, int quality, int bitRate, int totalMs) {
  m_files.clear();
  m_pieces = std::move(pieces);
  SetJob(Mode::HeadTail, std::move(output), container, fps, width, height, quality, bitRate, totalMs);
}

void CDlgExportProgress::SetMergeJob(std::vector<EditJobPiece> pieces, std::string output, int container, int /*fps*/,
                                     int width, int height, int quality, int bitRate, int totalMs) {
  m_files.clear();
  m_pieces = std::move(pieces);
  // The caller's frame rate is ignored for a merge; 0 is stored instead.
  SetJob(Mode::Merge, std::move(output), container, 0, width, height, quality, bitRate, totalMs);
}

void CDlgExportProgress::SetConvertJob(std::vector<std::string> files, std::string output, int container, int fps,
                                       int width, int height, int quality, int bitRate, int totalMs) {
  m_files = std::move(files);
  m_pieces.clear();
  SetJob(Mode::Convert, std::move(output), container, fps, width, height, quality, bitRate, totalMs);
}

void CDlgExportProgress::SetGenerateJob(std::string output, int container, int width, int height, int fps,
                                        int quality, int bitRate, int totalMs) {
  m_files.clear();
  m_pieces.clear();
  SetJob(Mode::Generate, std::move(output), container, fps, width, height, quality, bitRate, totalMs);
}

OutVParam CDlgExportProgress::BuildOutParams() const { return ExportOutParams(m_width, m_height, m_fps, m_bitRate); }

// Runs on the job thread, so the settings must not change once the dialog is open.
ExportJobSpec CDlgExportProgress::BuildJobSpec() {
  ExportJobSpec job;
  switch (m_mode) {
    case Mode::Watermark: job.mode = ExportJobSpec::Mode::Watermark; break;
    case Mode::HeadTail: job.mode = ExportJobSpec::Mode::HeadTail; break;
    case Mode::Merge: job.mode = ExportJobSpec::Mode::Merge; break;
    // Generate does not get here, because OnInitDialog makes no process for it; the default
    // therefore stands for Convert.
    default: job.mode = ExportJobSpec::Mode::Convert; break;
  }
  job.files = m_files;
  job.pieces = m_pieces;
  job.output = m_output;
  job.container = m_container;
  job.fps = m_fps;
  job.width = m_width;
  job.height = m_height;
  job.quality = m_quality;
  job.bitRate = m_bitRate;
  if (m_mode == Mode::Watermark && (m_pWatermarkPicture || !m_watermarkText.empty())) {
    // The engine hands out frames of the output size, which a job keeping the source's size
    // learns from the source.
    const OutVParam out = BuildOutParams();
    int width = out.outWidth, height = out.outHeight;
    // An output size of 0 or less means that the source decides, and the first file is the one
    // asked.
    if ((width <= 0 || height <= 0) && !m_files.empty()) {
      ProbeVideoFile(m_files.front(), &width, &height, nullptr, nullptr, nullptr);
    }
    // Without a usable size the job carries no overlay.
    if (width > 0 && height > 0) {
      job.overlayWidth = width;
      job.overlayHeight = height;
      job.overlay = RenderWatermark(width, height);
    }
  }
  return job;
}

BOOL CDlgExportProgress::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  if (ZBSkinLoader* skin = GetEditorSkin(); skin && skin->IsLoaded()) m_btnCancel.LoadSkin(skin, "button_cancel");
  const int top = IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
  CRect cancel(kCancelRect);
  cancel.OffsetRect(0, top);
  const std::string cancelText = EditorSkinText("str_msg_cancel");
  m_btnCancel.Create(cancelText.empty() ? "Cancel" : cancelText.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, cancel,
                     this, IDCANCEL);
  if (CFont* font = DialogFont()) m_btnCancel.SetFont(font);
  SendDlgItemMessage(IDC_PROGRESS, PBM_SETRANGE32, 0, 100);
  m_startTick = GetTickCount64();
  SetTimer(kElapsedTimer, 400);
  // Made before the thread starts, because the thread chooses its path by whether m_process is
  // set.
  if (m_mode != Mode::Generate) m_process = std::make_unique<ExportJobProcess>(ExportJobProcess::DefaultProgram());
  m_job = std::thread([this] {
    // The UI thread reacts: a box or a timer started here would belong to the wrong thread.
    if (m_process) {
      // The job program's run returns when the export is over, so its result is the end itself,
      // with 0 for success.
      PostMessage(WM_EXPORT_END, static_cast<WPARAM>(RunJobProcess()), 0);
      return;
    }
    const int result = RunJob();
    // Here 0 only means that the engine has started, so it posts the running message; the end
    // follows from the engine's callback. Any other value ends the job at once.
    PostMessage(result != 0 ? WM_EXPORT_END : WM_EXPORT_RUNNING, static_cast<WPARAM>(result), 0);
  });
  CenterWindow();
  return TRUE;
}

// Blocks the job thread until the job program is done. The relay lives on this thread's stack for
// that time.
int CDlgExportProgress::RunJobProcess() {
  // The program's words come on this thread and go on to the UI thread as the engine's did.
  class Relay final : public ExportJobEvents {
   public:
    explicit Relay(CDlgExportProgress& dialog) : m_dialog(dialog) {}
    void OnFrames(int durationMs) override { m_dialog.PostMessage(WM_EXPORT_FRAMES, durationMs, 0); }
    void OnRunning() override { m_dialog.PostMessage(WM_EXPORT_RUNNING, 0, 0); }
    // Only stored, since the progress timer reads it twice a second; frequent reports therefore do
    // not fill the message queue.
    void OnPosition(int ms) override { m_dialog.m_writtenMs = ms; }

   private:
    CDlgExportProgress& m_dialog;
  } relay(*this);
  return m_process->Run(BuildJobSpec(), relay);
}

// The advanced editor's timeline, with this process's engine.
int CDlgExportProgress::RunJob() {
  void* exporter = nullptr;
  int r = Tramino_GetNewInstance(TRAMINO_EXPORTER, &exporter);
  if (r != 0) return r;
  {
    std::lock_guard lock(m_engineLock);
    // Stored as soon as it exists, so that StopJob or the destructor frees it when a later step
    // fails; the early returns below free nothing themselves.
    m_exporter = exporter;
  }
  m_probedMs = 0;
  // Registered before the clips are added, so that no clip's length is missed. Only a report
  // marked ready counts.
  Tramino_RegFIdxCB(
      exporter,
      [](void*, CClip*, int32_t durationMs, int32_t, int32_t ready, void* user) {
        if (ready) static_cast<CDlgExportProgress*>(user)->PostMessage(WM_EXPORT_FRAMES, durationMs, 0);
      },
      this);
  TimelineComposer::For(TimelineComposer::kExport).BuildFromTracks(exporter, TRUE);
  // Only posts the result, so that StopJob, which frees the exporter, runs on the UI thread and
  // not inside the engine's callback.
  Tramino_RegTaskJsCB(
      exporter,
      [](void*, int32_t result, void* user, int32_t) -> int32_t {
        static_cast<CDlgExportProgress*>(user)->PostMessage(WM_EXPORT_END, static_cast<WPARAM>(result), 0);
        return 0;
      },
      this, 0);
  // Every set-up step counts: an export with a wrong container or size must not be reported
  // as started.
  r = Tramino_SetOutMediaTypeXxFileName(exporter, m_container, m_output.c_str());
  if (r != 0) return r;
  const OutVParam params = BuildOutParams();
  r = Tramino_SetOutVParam(exporter, &params, m_quality, 0);
  if (r != 0) return r;
  return Tramino_Run(exporter, nullptr, 1, 0, 0, 1);
}

LRESULT CDlgExportProgress::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_EXPORT_END:
      // A cancel and an end can both be waiting in the queue. The first one handled sets
      // m_outcome, and the later one is dropped here.
      if (m_outcome != Outcome::None) return 0;
      KillTimers();
      if (wParam != 0) {
        // A negative code survives the trip: it was widened to WPARAM when posted, and the cast
        // back to int restores it.
        m_engineResult = static_cast<int>(wParam);
        StopJob(IDCANCEL);
      } else {
        // Must come before StopJob frees the exporter, because UpdateProgress returns early when
        // it finds neither an exporter nor a process.
        UpdateProgress(true);
        StopJob(IDOK);
      }
      return 0;
    case WM_EXPORT_RUNNING:
      // The message can arrive after the job has ended, and then no timer may start again.
      if (m_outcome == Outcome::None) SetTimer(kProgressTimer, 500);
      return 0;
    case WM_EXPORT_FRAMES:
      // Adds up the lengths of the clips: 4000 and 6000 give 10000 ms. The sum serves as the total
      // only when the job was given none.
      m_probedMs += static_cast<int>(wParam);
      return 0;
    case WM_EXPORT_CANCEL:
      if (m_outcome != Outcome::None) return 0;
      ++m_cancelsHandled;
      KillTimers();
      StopJob(IDCANCEL);
      return 0;
    default:
      return ZBDialogFrame::WindowProc(message, wParam, lParam);
  }
}

// Only marks the cancel and posts it; WM_EXPORT_CANCEL does the work. Further presses return at
// once, so a single message is posted.
void CDlgExportProgress::OnCancel() {
  if (m_cancelled) return;
  m_cancelled = true;
  PostMessage(WM_EXPORT_CANCEL, 0, 0);
}

void CDlgExportProgress::KillTimers() {
  KillTimer(kElapsedTimer);
  KillTimer(kProgressTimer);
}

// Runs on the UI thread, which stands still during the join. The callers have stopped the timers
// before.
void CDlgExportProgress::StopJob(int result) {
  // A cancel while the job thread still builds waits for it: the exporter must not be freed
  // under its feet. The job program stops its engine and ends before the thread does, so
  // nothing writes the output after the dialog.
  if (m_process) m_process->Cancel();
  if (m_job.joinable()) m_job.join();
  KillTimer(kProgressTimer);
  {
    std::lock_guard lock(m_engineLock);
    if (m_exporter) {
      Tramino_Stop(m_exporter, m_cancelled ? 1 : 0);
      Tramino_DelAllClip(m_exporter);
      Tramino_FreeInstance(&m_exporter);
      // Null tells the destructor that nothing is left to stop or free.
      m_exporter = nullptr;
    }
  }
  // A success that is handled before the posted cancel still gives Done, although m_cancelled is
  // set. An error after a cancel counts as Cancelled and is not logged as a failure.
  m_outcome = result == IDOK ? Outcome::Done : m_cancelled ? Outcome::Cancelled : Outcome::Failed;
  if (m_outcome == Outcome::Failed) Log(kLogError, "导出    ：导出失败(%d): %s", m_engineResult, m_output.c_str());
  EndDialog(result);
}

void CDlgExportProgress::OnTimer(UINT_PTR id) {
  if (id == kProgressTimer) {
    UpdateProgress(false);
  } else if (id == kElapsedTimer) {
    const CRect strip = ElapsedRect();
    // Repaints only the strip with the elapsed time. The background need not be erased, since
    // OnPaint fills it itself.
    InvalidateRect(&strip, FALSE);
  } else {
    ZBDialogFrame::OnTimer(id);
  }
}

// Measured from the bottom edge: in a client area 170 high the strip runs from 28 to 53, above the
// bar that starts at 60.
CRect CDlgExportProgress::ElapsedRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(client.left, client.bottom - 142, client.right, client.bottom - 117);
}

// In a client area of 400 × 170 this runs from 362 to 400 across and from 63 to 93 down, to the
// right of the bar, which ends at 348.
CRect CDlgExportProgress::PercentRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(client.right - 38, client.bottom - 107, client.right, client.bottom - 77);
}

// Called by the progress timer with false and once at a successful end with true, which sets 100
// whatever the position says.
void CDlgExportProgress::UpdateProgress(bool finished) {
  int percent = 0;
  {
    std::lock_guard lock(m_engineLock);
    if (!m_exporter && !m_process) return;
    // The total given with the job comes first; the probed lengths are used only without one.
    const int total = m_totalMs > 0 ? m_totalMs : m_probedMs.load();
    if (!finished && total <= 0) {
      SendDlgItemMessage(IDC_PROGRESS, PBM_SETRANGE32, 0, 100);
      // While the length is unknown the bar stands at 1. m_lastPercent stays as it was, so the
      // first real percentage is not held back.
      SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, 1, 0);
      return;
    }
    if (finished) {
      percent = 100;
    } else {
      int32_t position = m_writtenMs;
      // With a job program there is no exporter here, and the position it last reported stands.
      if (m_exporter) Tramino_GetCurPosTime(m_exporter, &position);
      // 30500 of 120000 ms gives 25.4 and so 25. Calculating in double matters: position × 100 in
      // 32 bits would overflow after about six hours.
      percent = static_cast<int>(static_cast<double>(position) / total * 100.0);
    }
  }
  // The bar never goes back.
  if (!finished && percent <= m_lastPercent) return;
  // The position can pass the stated total, so the shown value is held at 100.
  m_lastPercent = std::min(percent, 100);
  SendDlgItemMessage(IDC_PROGRESS, PBM_SETRANGE32, 0, 100);
  SendDlgItemMessage(IDC_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(m_lastPercent), 0);
  // A loaded skin can have its own place for the percentage; its text is changed along with the
  // one that OnPaint draws.
  if (_ZB_ANCHOR* anchor = IsLoaded() ? GetAnchor(_ZB_ANCHOR::kFirstUserId) : nullptr) {
    anchor->text = std::to_string(m_lastPercent) + "%";
    if (m_hWnd) InvalidateSkin(nullptr);
  }
  if (m_hWnd) {
    const CRect strip = PercentRect();
    InvalidateRect(&strip, FALSE);
  }
}

void CDlgExportProgress::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  COLORREF background = kFallbackBackground;
  if (ZBSkinLoader* skin = GetEditorSkin(); skin && skin->IsLoaded()) skin->GetColor("main_frame", background);
  dc->FillSolidRect(&client, background);
  {
    CPen pen(PS_SOLID, 1, kFrameLine);
    CPen* old = dc->SelectObject(&pen);
    // Rectangle fills its inside with the current brush, so an empty one is selected to keep the
    // background just painted.
    CBrush* oldBrush = dc->SelectObject(CBrush::FromHandle(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH))));
    dc->Rectangle(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
    // Brush and pen are selected out before the scope ends, because a pen must not be deleted
    // while a device context uses it.
    dc->SelectObject(oldBrush);
    dc->SelectObject(old);
  }
  CFont* old = nullptr;
  if (CFont* font = DialogFont()) old = dc->SelectObject(font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  // Before OnInitDialog has set the start, the elapsed time is shown as 0.
  const long long elapsed = m_startTick ? static_cast<long long>(GetTickCount64() - m_startTick) : 0;
  CRect elapsedRect = ElapsedRect();
  dc->DrawText(EditorSkinText("str_processing") + " " + FormatDurationMs(elapsed), &elapsedRect,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  CRect percentRect = PercentRect();
  dc->DrawText(std::to_string(std::min(m_lastPercent, 100)) + "%", &percentRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
  EndPaint(&ps);
}

// The buffer has four bytes per pixel, 8294400 for 1920 × 1080, and starts at zero, which is fully
// transparent, so that the video shows wherever nothing is drawn.
std::vector<uint8_t> CDlgExportProgress::RenderWatermark(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
  if (width <= 0 || height <= 0) return pixels;
  // The drawing ends before the pixels are handed back.
  DrawWatermarkOn(pixels.data(), width, height);
  return pixels;
}

// Draws the picture first and the text over it, in premultiplied alpha.
void CDlgExportProgress::DrawWatermarkOn(uint8_t* pixels, int width, int height) {
  FrameGraphics frame(pixels, width, height, Gdiplus::PixelFormat32bppPARGB);
  if (m_pWatermarkPicture) {
    const int bw = m_pictureBox.right - m_pictureBox.left;
    const int bh = m_pictureBox.bottom - m_pictureBox.top;
    // The centre is a fraction of the frame and the box gives the size: at width 1280, centre 0.75
    // and a box 200 wide, the left edge is 960 - 100 = 860.
    const Gdiplus::Rect place(static_cast<int>(width * m_pictureCenterX - bw * 0.5),
                              static_cast<int>(height * m_pictureCenterY - bh * 0.5), bw, bh);
    const auto pw = static_cast<Gdiplus::INT>(m_pWatermarkPicture->GetWidth());
    const auto ph = static_cast<Gdiplus::INT>(m_pWatermarkPicture->GetHeight());
    if (m_pictureTransparency == 0) {
      frame.graphics.DrawImage(m_pWatermarkPicture, place, 0, 0, pw, ph, Gdiplus::UnitPixel);
    } else {
      // The transparency is a percentage: 30 gives an alpha of 0.7. At 0 the picture is drawn
      // above without a matrix.
      const Gdiplus::ColorMatrix matrix = AlphaMatrix(1.0f - m_pictureTransparency / 100.0f);
      Gdiplus::ImageAttributes attributes;
      attributes.SetColorMatrix(&matrix);
      frame.graphics.DrawImage(m_pWatermarkPicture, place, 0, 0, pw, ph, Gdiplus::UnitPixel, &attributes);
    }
  }
  if (!m_watermarkText.empty()) {
    CDC measure;
    CFont font;
    // If measuring is impossible the text is left out, and a picture already drawn stays.
    if (!measure.CreateCompatibleDC(nullptr) || !font.CreateFontIndirect(&m_textFont)) return;
    CFont* old = measure.SelectObject(&font);
    RECT bounds{0, 0, width, height};
    measure.DrawText(m_watermarkText, &bounds, DT_CALCRECT);
    measure.SelectObject(old);
    const int tw = bounds.right - bounds.left;
    const int th = bounds.bottom - bounds.top;
    const int x = static_cast<int>(width * m_textX);
    // The bottom edge of the text; its measured height is taken off below to get the top.
    const float by = height * m_textY;
    Gdiplus::Font gdiFont(measure.GetSafeHdc(), &m_textFont);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(m_textColor), GetGValue(m_textColor), GetBValue(m_textColor)));
    // The extra 200 on each side keeps the line from wrapping when GDI+ sets it wider than GDI
    // measured. Using tw / 2 twice keeps the centre on x for odd widths: x 640 and tw 301 give a
    // layout from 290 to 990.
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(x - tw / 2 - 200), by - static_cast<Gdiplus::REAL>(th),
                                static_cast<Gdiplus::REAL>(2 * (tw / 2) + 400), static_cast<Gdiplus::REAL>(th));
    frame.graphics.DrawString(m_watermarkText, &gdiFont, layout, &format, &brush);
  }
}
