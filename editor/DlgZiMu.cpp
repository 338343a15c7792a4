/*
 * Lets the user write a subtitle, style it and drag it into place over a picture of the video. The
 * place is kept as fractions of the picture, m_x for the centre and m_y for the bottom edge of the
 * text. LayoutText turns them into the pixel box m_textBox, which painting, hit tests and dragging
 * share, and OnMouseMove turns a dragged box back into fractions. SetFrameSource and SetSubtitle
 * belong before OnInitDialog, which fills the controls from their values. GetResult belongs after
 * an accepted OnOK, which checks the text and measures its box.
 */
#include "editor/DlgZiMu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "editor/EditorSkin.h"
#include "editor/compose/Material.h"
#include "library/lists/ThumbNailCache.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Utf.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/FontFamilies.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "skin/SkinText.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"
#include "skin/controls/ZBToolBar.h"

namespace {

constexpr const char* kSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18",
                                  "20", "22", "24", "26", "28", "36", "48", "72"};
constexpr int kMissingSizeEntry = 10;  // "24"
constexpr int kDefaultHeight = kSubtitleDefaultHeight;
// The style bar's items in the skin's order.
constexpr int kBold = _ZB_ANCHOR::kFirstUserId;
constexpr int kItalic = kBold + 1;
constexpr int kUnderline = kBold + 2;
constexpr int kOpenHandCursor = 318;
constexpr int kClosedHandCursor = 319;
// Button places as they are without a caption inside the window; OnInitDialog moves them down by
// CaptionOffset.
constexpr RECT kOkRect{264, 480, 364, 510};
constexpr RECT kCancelRect{466, 480, 566, 510};

// The face cut to what LOGFONT holds, never inside a character.
void CopyFace(LOGFONTW& font, const std::string& face) {
  // One byte is left for the closing zero. The clearing below supplies it and removes the tail of
  // a longer earlier name.
  const std::string_view kept = platform::Utf8Prefix(face, sizeof font.lfFaceName - 1);
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, kept.data(), kept.size());
}

std::string FaceOf(const LOGFONTW& font) {
  // strnlen stops at the end of the array even if the name fills it without a closing zero.
  return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
}

// Characters as the edit counts them on Windows: UTF-16 units.
std::size_t CharCount(std::string_view text) { return platform::Utf8ToUtf16(text).size(); }

std::string FileNameOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The picture file beside the video's thumbnail with "_zm" before its extension, so the
// subtitle's frame never replaces the list's first-frame picture.
std::string SubtitleFramePath(const std::string& video) {
  // A thumbnail named clip.jpg gives clip_zm.jpg in the same folder.
  std::filesystem::path p = GetThumbnailPath(video);
  const std::string ext = p.extension().string();
  p.replace_filename(p.stem().string() + "_zm" + ext);
  return p.string();
}

std::unique_ptr<ZBImage> ImageOf(const ThumbnailPixels& pixels) {
  _ZB_IMAGEEX* record = MakeImageFromPixels(pixels);
  if (!record) return nullptr;
  std::unique_ptr<ZBImage> image(record->image);
  delete record;  // handed over by MakeImageFromPixels; only its image is kept
  return image;
}

}  // namespace

// Returns the skin key of the message that refuses the text, or an empty string when it is
// accepted. The line count comes from the caller; the length of each line is measured here. For
// "ab\ncd" the loop measures "ab", drops three characters and measures "cd", where the missing
// line feed ends it.
std::string CDlgZiMu::CheckSubtitle(const std::string& text, int lineCount) {
  if (text.empty()) return "str_msg_zimu_null";
  if (lineCount > kMaxLines) return "str_msg_zimu_line_long";
  std::string_view rest(text);
  while (!rest.empty()) {
    const auto feed = rest.find('\n');
    // A line feed at the very start is an empty line; measuring the whole rest as one line
    // there would refuse a text whose lines all fit.
    const std::string_view line = rest.substr(0, feed);
    // Measured in UTF-16 units, so a character outside the basic plane, such as most emoji, counts
    // as two.
    if (CharCount(line) > static_cast<std::size_t>(kMaxLineChars)) return "str_msg_zimu_line_tolong";
    if (feed == std::string_view::npos) break;
    rest.remove_prefix(feed + 1);
  }
  return {};
}

CDlgZiMu::CDlgZiMu(CWnd* parent)
    : ZBDialogFrame(GetEditorSkin(), "child_add_zimu_dlg", RegisterEditorDialogTemplate(IDD, 800, 568), parent),
      m_frame(kPreview) {
  m_font.lfHeight = kDefaultHeight;
  m_font.lfWeight = FW_NORMAL;
  m_font.lfCharSet = DEFAULT_CHARSET;
  m_font.lfOutPrecision = 0;
  m_font.lfClipPrecision = 0;
  m_font.lfQuality = 0;
  m_font.lfPitchAndFamily = 0;
  CopyFace(m_font, EditorSkinText("font_default"));
  // Kept as a function object, so the message box can be replaced. m_hWnd is read when it is
  // called, as the window does not exist yet in the constructor.
  m_showMessage = [this](const std::string& key) {
    ShowSkinnedMessageBox(m_hWnd, EditorSkinText(key).c_str(), EditorSkinText("layer_zhimu").c_str(),
                          MB_OK | MB_ICONERROR, GetEditorSkin());
  };
}

CDlgZiMu::~CDlgZiMu() {
  // Done here, while the child controls are still alive; they are members and go after this body.
  if (m_hWnd) DestroyWindow();
}

void CDlgZiMu::SetFrameSource(int sourceMs, int width, int height, const std::vector<std::string>& sources) {
  m_sourceTime = sourceMs;
  m_frameWidth = width;
  m_frameHeight = height;
  m_sources = sources;
}

void CDlgZiMu::SetSubtitle(const std::string& text, const LOGFONTW& font, COLORREF color, float x, float y) {
  m_text = text;
  m_font = font;
  m_textColor = color;
  m_x = x;
  m_y = y;
}

// The box size is in preview pixels, measured with the font scaled by m_scale, while the font
// itself carries its unscaled height.
void CDlgZiMu::GetResult(std::string& text, LOGFONTW& font, COLORREF& color, float& x, float& y, int& boxWidth,
                         int& boxHeight) const {
  text = m_text;
  font = m_font;
  color = m_textColor;
  x = m_x;
  y = m_y;
  boxWidth = m_boxWidth;
  boxHeight = m_boxHeight;
}

// How far the contents move down when the skin is loaded and the window has no system caption.
// WS_CAPTION consists of two style bits, so the whole mask is compared; a border alone would set
// one of them.
int CDlgZiMu::CaptionOffset() {
  return IsLoaded() && (GetStyle() & WS_CAPTION) != WS_CAPTION ? m_captionHeight : 0;
}

void CDlgZiMu::LoadPicture() {
  // The full preview box and a scale of 1 are set first, so each early return leaves a usable
  // frame in which the text can still be laid out and dragged.
  m_picture.reset();
  m_scale = 1.0;
  const int top = CaptionOffset();
  m_frame = CRect(kPreview.left, kPreview.top + top, kPreview.right, kPreview.bottom + top);
  if (m_sources.empty()) return;
  const std::string& path = m_sources.front();
  ThumbnailPixels pixels;
  BOOL loaded = FALSE;
  if (IsPictureFile(path)) {
    loaded = LoadPictureThumbnail(path, 0, &pixels, nullptr, nullptr);
  } else {
    int width = 0, height = 0;
    // A negative source time asks for the first frame.
    loaded = GetThumbNailCache().GetVideoFrameAt(path, 0, std::max(m_sourceTime, 0), &pixels, &width, &height,
                                                 SubtitleFramePath(path));
  }
  if (!loaded || pixels.IsEmpty()) {
    LogInfo("高级编辑：字幕预览画面取不到 %s", path.c_str());
    return;
  }
  m_picture = ImageOf(pixels);
  if (!m_picture) return;
  const double w = pixels.width;
  const double h = pixels.height;
  const int boxW = kPreview.right - kPreview.left;
  const int boxH = kPreview.bottom - kPreview.top;
  // The smaller ratio fits the whole picture into the box. With a box of 480 x 360, a 1920 x 1080
  // picture gives 0.333 and 0.25; the scale 0.25 makes it 480 x 270, centred with 45 pixels free
  // above and below. The subtitle's font is scaled by the same factor.
  m_scale = std::min(boxH / h, boxW / w);
  const int fitW = static_cast<int>(w * m_scale);
  const int fitH = static_cast<int>(h * m_scale);
  const int left = kPreview.left + (boxW - fitW) / 2;
  const int frameTop = kPreview.top + top + (boxH - fitH) / 2;
  m_frame = CRect(left, frameTop, left + fitW, frameTop + fitH);
}

// Looks the source up by file name, because the box lists names without their folders. If no
// thumbnail can be had, the picture already shown stays.
void CDlgZiMu::ShowSourcePicture(const std::string& name) {
  for (const std::string& path : m_sources) {
    if (name.empty() || path.find(name) == std::string::npos) continue;
    ThumbnailPixels pixels;
    int duration = 0, width = 0, height = 0;
    if (GetThumbNailCache().GetVideoThumbnail(path, 0, &pixels, &duration, &width, &height)) {
      if (auto image = ImageOf(pixels)) m_picture = std::move(image);
    }
  }
  Invalidate(FALSE);
}

void CDlgZiMu::FillFontBox() {
  const std::string face = FaceOf(m_font);
  int selected = -1;
  for (const std::string& family : EnumFontFamilies()) {
    // The list is created without CBS_SORT, so an index returned here stays right while more names
    // are added.
    const int at = m_fontBox.AddString(family.c_str());
    if (selected < 0 && family == face) selected = at;
  }
  // With no fonts listed, m_font keeps the face it had.
  if (m_fontBox.GetCount() <= 0) return;
  // A face that is not installed falls back to the first entry. The choice is copied into m_font
  // below, so that the box and the drawn text agree.
  m_fontBox.SetCurSel(std::max(selected, 0));
  std::string chosen;
  m_fontBox.GetLBText(m_fontBox.GetCurSel(), chosen);
  CopyFace(m_font, chosen);
}

void CDlgZiMu::FillSizeBox() {
  // A height that is not in the list, such as 30, shows this entry, while m_font keeps its 30
  // until another size is picked.
  int selected = kMissingSizeEntry;
  const std::string height = std::to_string(m_font.lfHeight);
  for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i) {
    m_sizeBox.AddString(kSizes[i]);
    if (height == kSizes[i]) selected = i;
  }
  m_sizeBox.SetCurSel(selected);
}

// Creates the controls from the values set before, moving each place down by the caption offset.
// LoadPicture also sets the frame and the scale that LayoutText needs for the first paint.
BOOL CDlgZiMu::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  SetWindowText(EditorSkinText("layer_zhimu"));
  const int top = CaptionOffset();
  const auto at = [top](int l, int t, int r, int b) { return CRect(l, t + top, r, b + top); };
  HFONT font = EditorSkinFont("common_txt");
  const auto useFont = [font](CWnd& w) {
    if (font) w.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  };

  m_sourceBox.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                     at(60, 60, 300, 200), this, IDC_SOURCE);
  for (const std::string& path : m_sources) m_sourceBox.AddString(FileNameOf(path).c_str());
  if (!m_sources.empty()) m_sourceBox.SetCurSel(0);
  useFont(m_sourceBox);
  // SetCurSel sends no CBN_SELCHANGE, so the first picture has to be loaded by hand.
  LoadPicture();

  m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                    ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN,
                at(10, 125, 300, 220), this, IDC_TEXT);
  useFont(m_edit);
  m_edit.SetWindowText(m_text);

  const DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_fontBox.Create(listStyle, at(60, 230, 300, 430), this, IDC_FONT);
  useFont(m_fontBox);
  FillFontBox();
  m_sizeBox.Create(listStyle, at(60, 280, 300, 480), this, IDC_SIZE);
  useFont(m_sizeBox);
  FillSizeBox();

  // Without a loaded skin, or if the bar cannot be made, the dialog goes on without style buttons.
  if (ZBSkinLoader* skin = GetEditorSkin(); skin && skin->IsLoaded()) {
    m_styleBar = std::make_unique<ZBToolBar>();
    if (m_styleBar->LoadSkin(skin, "child_add_zimu_style") &&
        m_styleBar->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, at(60, 330, 164, 354), this, IDC_STYLE)) {
      if (m_font.lfWeight == FW_BOLD) m_styleBar->CheckItem(kBold);
      if (m_font.lfItalic) m_styleBar->CheckItem(kItalic);
      if (m_font.lfUnderline) m_styleBar->CheckItem(kUnderline);
    } else {
      LogInfo("高级编辑：字幕样式工具栏创建失败");
      m_styleBar.reset();
    }
  }

  m_colorButton.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, at(60, 380, 120, 400), this, IDC_COLOR);
  m_colorButton.SetColor(m_textColor);
  m_colorButton.SetColumnsNumber(5);

  CreateEditorDialogButtons(this, m_btnOk, "str_msg_ok", "OK",
                            at(kOkRect.left, kOkRect.top, kOkRect.right, kOkRect.bottom), m_btnCancel,
                            at(kCancelRect.left, kCancelRect.top, kCancelRect.right, kCancelRect.bottom));
  if (IsLoaded()) InvalidateSkin(nullptr);
  // Typed text reaches the preview by polling: each tick lets RefreshText compare the edit with
  // m_text.
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
  CenterWindow();
  m_edit.SetFocus();
  // FALSE keeps the focus just given to the edit; TRUE would let the dialog manager set its own.
  return FALSE;
}

void CDlgZiMu::OnDestroy() {
  KillTimer(kRefreshTimer);
  ZBDialogFrame::OnDestroy();
}

void CDlgZiMu::RefreshText() {
  if (!m_edit.m_hWnd) return;
  std::string typed = m_edit.GetWindowText();
  // An unchanged text ends here, so an idle tick causes no repaint.
  if (typed == m_text) return;
  m_text = std::move(typed);
  Invalidate(FALSE);
}

void CDlgZiMu::OnTimer(UINT_PTR id) {
  if (id == kRefreshTimer) {
    RefreshText();
    return;
  }
  ZBDialogFrame::OnTimer(id);
}

LRESULT CDlgZiMu::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Does the work of a timer tick at once, for a sender that does not want to wait for the next
  // one.
  if (message == WM_ZIMU_REFRESH) {
    RefreshText();
    return 0;
  }
  return ZBDialogFrame::WindowProc(message, wParam, lParam);
}

void CDlgZiMu::SetFace(const std::string& face) {
  // An empty face means that nothing was selected. Names that differ just in ASCII case count as
  // the same font and cause no repaint.
  if (face.empty() || AsciiLower(face) == AsciiLower(FaceOf(m_font))) return;
  CopyFace(m_font, face);
  Invalidate(FALSE);
}

BOOL CDlgZiMu::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == CBN_SELCHANGE && id == IDC_FONT) {
    std::string face;
    if (m_fontBox.GetCurSel() >= 0) m_fontBox.GetLBText(m_fontBox.GetCurSel(), face);
    SetFace(face);
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == IDC_SIZE) {
    std::string text;
    if (m_sizeBox.GetCurSel() >= 0) m_sizeBox.GetLBText(m_sizeBox.GetCurSel(), text);
    const int height = std::atoi(text.c_str());
    // With no selection the text is empty and atoi gives 0, which is refused here.
    if (height > 0 && height != m_font.lfHeight) {
      m_font.lfHeight = height;
      Invalidate(FALSE);
    }
    return TRUE;
  }
  if (code == CBN_SELCHANGE && id == IDC_SOURCE) {
    std::string name;
    if (m_sourceBox.GetCurSel() >= 0) m_sourceBox.GetLBText(m_sourceBox.GetCurSel(), name);
    ShowSourcePicture(name);
    return TRUE;
  }
  if (code == BN_CLICKED && id == IDC_COLOR) {
    if (m_colorButton.GetColor() != m_textColor) {
      m_textColor = m_colorButton.GetColor();
      Invalidate(FALSE);
    }
    return TRUE;
  }
  return ZBDialogFrame::OnCommand(wParam, lParam);
}

void CDlgZiMu::OnStyleItem(int item) {
  switch (item) {
    // Any weight other than FW_BOLD turns bold: 400 and 600 both become 700, and the next click
    // gives 400. OnInitDialog uses the same exact comparison for the pressed look.
    case kBold: m_font.lfWeight = m_font.lfWeight == FW_BOLD ? FW_NORMAL : FW_BOLD; break;
    case kItalic: m_font.lfItalic = m_font.lfItalic ? 0 : 1; break;
    case kUnderline: m_font.lfUnderline = m_font.lfUnderline ? 0 : 1; break;
    // An unknown item changes nothing and needs no repaint.
    default: return;
  }
  Invalidate(FALSE);
}

BOOL CDlgZiMu::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // The style bar passes the clicked item's id in the code field, so it goes straight to
  // OnStyleItem.
  if (header && wParam == IDC_STYLE) {
    // The bar turns the item's pressed look itself once the click is handled.
    OnStyleItem(static_cast<int>(header->code));
    return TRUE;
  }
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

void CDlgZiMu::OnOK() {
  RefreshText();  // a text typed within the last tick counts too
  // If the edit was not created, the text counts as one line.
  const std::string refusal = CheckSubtitle(m_text, m_edit.m_hWnd ? m_edit.GetLineCount() : 1);
  if (!refusal.empty()) {
    // Returning without the base call keeps the dialog open, with the focus back in the text.
    m_accepted = 0;
    if (m_showMessage) m_showMessage(refusal);
    if (m_edit.m_hWnd) m_edit.SetFocus();
    return;
  }
  // The box size goes out with the text; measure it now, as no paint may have followed the
  // last change.
  {
    // The braces give back the font and the device context before the base class ends the dialog.
    CClientDC dc(this);
    CFont font;
    LayoutText(&dc, font);
  }
  m_accepted = 1;
  ZBDialogFrame::OnOK();
}

// Paints from back to front: the black box, the picture inside it, the labels, and the subtitle
// last so that it lies on top. A picture narrower or flatter than the box leaves black bars.
void CDlgZiMu::OnPaint() {
  PAINTSTRUCT ps;
  CDC* dc = BeginPaint(&ps);
  if (!dc) return;
  const int top = CaptionOffset();
  const CRect preview(kPreview.left, kPreview.top + top, kPreview.right, kPreview.bottom + top);
  dc->FillSolidRect(&preview, RGB(0, 0, 0));
  if (m_picture) {
    m_picture->Draw(dc->GetSafeHdc(), m_frame.left, m_frame.top, m_frame.Width(), m_frame.Height(), 0, 0,
                    static_cast<int>(m_picture->GetWidth()), static_cast<int>(m_picture->GetHeight()), kNoColor,
                    kNoColor);
  } else {
    dc->FillSolidRect(&m_frame, RGB(0, 0, 0));
  }
  HGDIOBJ old = nullptr;
  // If the skin has no such font, the labels use the one already selected, and nothing has to be
  // put back afterwards.
  if (HFONT font = EditorSkinFont("font_songti12_normal")) old = dc->SelectObject(static_cast<HGDIOBJ>(font));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  const struct {
    const char* key;
    RECT place;
  } labels[] = {{"str_video", {10, 60, 210, 72}},   {"str_zimu_wenzi", {10, 100, 210, 112}},
                {"str_ziti", {10, 234, 60, 254}},   {"str_zihao", {10, 284, 60, 304}},
                {"str_yangshi", {10, 334, 60, 354}}, {"str_yanse", {10, 384, 60, 404}}};
  for (const auto& label : labels) {
    CRect r(label.place.left, label.place.top + top, label.place.right, label.place.bottom + top);
    dc->DrawText(EditorSkinText(label.key), &r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  }
  if (old) dc->SelectObject(old);
  DrawSubtitle(dc);
  EndPaint(&ps);
}

// Creates the scaled font in the caller's object and computes the text's box from m_x and m_y. On
// false the old m_textBox stays, which is why the mouse handlers test for an empty text before
// they use it.
bool CDlgZiMu::LayoutText(CDC* dc, CFont& font) {
  if (m_text.empty()) return false;
  LOGFONTW scaled = m_font;
  // A height of 48 at a scale of 0.25 is drawn 12 high, so the text keeps its proportion to the
  // picture.
  scaled.lfHeight = static_cast<LONG>(m_font.lfHeight * m_scale);
  if (!font.CreateFontIndirect(&scaled)) return false;
  CFont* old = dc->SelectObject(&font);
  // Rounded, so a box dragged against an edge is drawn against it again.
  const int centerX = m_frame.left + static_cast<int>(m_frame.Width() * m_x + 0.5f);
  const int baseY = m_frame.top + static_cast<int>(m_frame.Height() * m_y + 0.5f);
  // Starts as the frame, whose width is where lines wrap. DT_CALCRECT then shrinks or grows the
  // rectangle to the text and draws nothing.
  CRect measured(m_frame);
  dc->DrawText(m_text, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  // Deselected before returning, because the caller owns the font and a font must not be deleted
  // while it is selected.
  dc->SelectObject(old);
  m_boxWidth = measured.Width();
  m_boxHeight = measured.Height();
  // The text stands on baseY and is centred on centerX. For a frame at (320, 100) of 480 x 270,
  // m_x 0.5 and m_y 0.9 give 560 and 343; a text of 100 x 30 then gets the box (510, 313) to (610,
  // 343).
  m_textBox = CRect(centerX - m_boxWidth / 2, baseY - m_boxHeight, centerX + m_boxWidth / 2, baseY);
  return true;
}

void CDlgZiMu::DrawSubtitle(CDC* dc) {
  CFont font;
  if (!LayoutText(dc, font)) return;
  CFont* old = dc->SelectObject(&font);
  dc->SetTextColor(m_textColor);
  dc->SetBkMode(TRANSPARENT);
  CRect drawn(m_textBox);
  // Halving an odd width loses a pixel, which could break a line that was measured as fitting. The
  // extra 15 on both sides prevents that and keeps the centre.
  drawn.InflateRect(15, 0);
  dc->DrawText(m_text, &drawn, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  dc->SelectObject(old);
}

BOOL CDlgZiMu::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  // m_cursor is null until the mouse first moves over the dialog, and the base class chooses until
  // then. TRUE stops further handling that would replace the cursor.
  if (hitTest == HTCLIENT && m_cursor) {
    ::SetCursor(m_cursor);
    return TRUE;
  }
  return ZBDialogFrame::OnSetCursor(wnd, hitTest, message);
}

void CDlgZiMu::OnLButtonDown(UINT flags, CPoint point) {
  if (!m_text.empty() && m_textBox.PtInRect(point)) {
    m_dragging = 1;
    m_lastX = point.x;
    m_lastY = point.y;
    m_cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(kClosedHandCursor));
    ::SetCursor(m_cursor);
    // With the capture, the drag goes on when the pointer leaves the window, and the release
    // arrives here too.
    SetCapture();
    return;
  }
  ZBDialogFrame::OnLButtonDown(flags, point);
}

void CDlgZiMu::OnMouseMove(UINT flags, CPoint point) {
  // Without a drag, a move just picks the cursor: an open hand over the text, an arrow elsewhere.
  if (!m_dragging) {
    const bool over = !m_text.empty() && m_textBox.PtInRect(point);
    m_cursor = over ? LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(kOpenHandCursor))
                    : LoadCursor(nullptr, IDC_ARROW);
    ::SetCursor(m_cursor);
    ZBDialogFrame::OnMouseMove(flags, point);
    return;
  }
  int h = point.x - m_lastX;
  int v = point.y - m_lastY;
  // The step is cut so that the box stays inside the picture. With the box at 330, the frame at
  // 320 and a move of -25, the left edge would land on 305, so the step becomes -10.
  if (m_textBox.left + h < m_frame.left) h = m_frame.left - m_textBox.left;
  if (m_textBox.right + h > m_frame.right) h = m_frame.right - m_textBox.right;
  if (m_textBox.top + v < m_frame.top) v = m_frame.top - m_textBox.top;
  if (m_textBox.bottom + v > m_frame.bottom) v = m_frame.bottom - m_textBox.bottom;
  m_textBox.OffsetRect(h, v);
  // The reverse of LayoutText: a box from 510 to 610 with its bottom at 343, in the frame of its
  // example, gives 0.5 and 0.9 again. An empty frame is skipped, as it would divide by zero.
  if (m_frame.Width() > 0 && m_frame.Height() > 0) {
    m_x = ((m_textBox.left + m_textBox.right) / 2.0f - m_frame.left) / static_cast<float>(m_frame.Width());
    m_y = static_cast<float>(m_textBox.bottom - m_frame.top) / static_cast<float>(m_frame.Height());
  }
  // The pointer's real position is kept even when the step was cut, so a box held at an edge
  // follows as soon as the pointer turns back.
  m_lastX = point.x;
  m_lastY = point.y;
  Invalidate(FALSE);
}

// The last move has already stored the place in m_x and m_y, so the release just ends the drag and
// the capture.
void CDlgZiMu::OnLButtonUp(UINT flags, CPoint point) {
  if (m_dragging) {
    m_dragging = 0;
    m_cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(kOpenHandCursor));
    ::SetCursor(m_cursor);
    ReleaseCapture();
    return;
  }
  ZBDialogFrame::OnLButtonUp(flags, point);
}
