/*
 * Places a picture and a text over the first frame of a video and hands both to the job runner.
 * The preview works in dialog pixels, while positions are also kept as fractions of the shown
 * frame, which is how BuildWatermark exports them. FitPicture must run before a mark is placed or
 * measured, since the frame rectangle and scale come from it. Mouse presses choose a grip or the
 * text, moves go through Drag, and the release ends it. The text rectangle is a cache: changes to
 * the text or font empty it, and the next paint or drag measures it again.
 */
#include "library/jobs/DlgAddWaterMark.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "library/LibraryHost.h"
#include "library/jobs/EditJobFiles.h"
#include "library/lists/ThumbNailCache.h"
#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/FontFamilies.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/shell/FileDialog.h"
#include "platform/ui/window/WinMessages.h"
#include "skin/frame/ZBFrameSkin.h"
#include "skin/parse/ZBSkinRecords.h"

namespace {

// Half of this counts on either side of an edge, but HitTestGrip rejects points outside the mark,
// so a grip reaches 10 px inwards.
constexpr int kGripSize = 20;
// The size list is filled in this order and OnCommand uses the selected row as an index here: row
// 5 is 14.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
// longer names are cut.
void SetFace(LOGFONTW& font, const std::string& face) {
  std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
  font.lfFaceName[sizeof font.lfFaceName - 1] = 0;
}

// Transparency is a percentage: 0 draws the picture as it is, 100 makes it invisible.
void DrawPixelsFaded(CDC* dc, const ThumbnailPixels& pixels, const RECT& rect, int transparency) {
  if (pixels.IsEmpty()) return;
  // The bitmap works on the caller's pixels without copying them, so they must outlive it. The
  // cast only satisfies the constructor's type; the pixels are just read. Rows are packed, four
  // bytes to a pixel.
  Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, Gdiplus::PixelFormat32bppARGB,
                         reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.argb.data())));
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  const Gdiplus::Rect place(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (transparency == 0) {
    graphics.DrawImage(&bitmap, place);
    return;
  }
  Gdiplus::ColorMatrix matrix{};
  // An identity matrix keeps the colours. The alpha entry then scales the picture's own alpha, so
  // a transparency of 30 multiplies it by 0.7.
  for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
  matrix.m[3][3] = 1.0f - transparency / 100.0f;
  Gdiplus::ImageAttributes attributes;
  attributes.SetColorMatrix(&matrix);
  graphics.DrawImage(&bitmap, place, 0, 0, pixels.width, pixels.height, Gdiplus::UnitPixel, &attributes);
}

}  // namespace

CDlgAddWaterMark::CDlgAddWaterMark(CWnd* parent, const std::string& source)
    : CEditJobDlg("child_add_water_mark_dlg", parent), m_video(source) {
  // Heights count in pixels of the loaded frame, not of the dialog. Drawing multiplies by m_scale,
  // so 26 at a scale of 0.5 shows as 13.
  m_font.lfHeight = 26;
  m_font.lfWeight = 400;
  m_font.lfCharSet = 1;
  SetFace(m_font, LibraryText("font_default"));
}

BOOL CDlgAddWaterMark::OnInitDialog() {
  ZBDialogFrame::OnInitDialog();
  InitJobDialog("str_title_add_water_mark");
  // The tab bar needs the skin. Without it the dialog still opens on the picture controls, and
  // later code checks the bar's window before using it.
  if (ZBSkinLoader* skin = EditJobSkin(); skin && m_tabs.LoadSkin(skin, "toolbar_watermark") &&
                                          m_tabs.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE,
                                                        CRect(20, 60, 200, 92), this, IDC_TABS)) {
    m_tabs.AddRadioGroup(kPictureTab, kTextTab);
    m_tabs.SelectInGroup(kPictureTab);
  }
  m_path.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 160, 220, 180), this, IDC_PICTURE_PATH);
  UseJobFont(m_path);
  m_transparencySlider = CreateQualitySlider(this, CRect(50, 210, 316, 222), IDC_TRANSPARENCY, m_transparency);
  // The text controls are created without WS_VISIBLE because the picture tab comes first; ShowTab
  // reveals them.
  m_textBox.Create(WS_CHILD | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN |
                       WS_VSCROLL | WS_HSCROLL,
                   CRect(10, 160, 300, 220), this, IDC_TEXT);
  m_textBox.LimitText(20);
  UseJobFont(m_textBox);
  const DWORD comboStyle = WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
  m_faces.Create(comboStyle, CRect(60, 230, 300, 430), this, IDC_FACE);
  const std::vector<std::string> faces = EnumFontFamilies();
  for (const std::string& face : faces) m_faces.AddString(face.c_str());
  // The font takes over the face the list selects, the first one if its own is not installed, so
  // list and drawing agree. With no faces listed the constructor's name stays.
  if (!faces.empty()) {
    const auto found = std::find(faces.begin(), faces.end(), std::string(m_font.lfFaceName));
    const int index = found == faces.end() ? 0 : static_cast<int>(found - faces.begin());
    m_faces.SetCurSel(index);
    SetFace(m_font, faces[index]);
  }
  m_sizes.Create(comboStyle, CRect(60, 280, 300, 480), this, IDC_SIZE);
  for (const int size : kSizes) m_sizes.AddString(std::to_string(size).c_str());
  m_sizes.SetCurSel(10);
  UseJobFont(m_faces);
  UseJobFont(m_sizes);
  m_colorButton.Create("", WS_CHILD | WS_TABSTOP, CRect(60, 380, 120, 400), this, IDC_COLOR);
  m_colorButton.SetColumnsNumber(5);
  m_colorButton.SetColor(m_color);
  CreateQuality(CRect(420, 430, 740, 442), IDC_QUALITY);
  int durationMs = 0, width = 0, height = 0;
  // A failed thumbnail does not stop the dialog: the emptied picture makes FitPicture use the
  // whole preview area and DrawForm paint it white.
  if (!GetThumbNailCache().GetVideoThumbnail(m_video.path, 0, &m_sourcePicture, &durationMs, &width, &height)) {
    m_sourcePicture = {};
  }
  FitPicture();
  // One of the two buttons shows at a time; SetMarksOn swaps them.
  SetAnchorVisible(kHide, true);
  SetAnchorVisible(kShow, false);
  if (IsLoaded()) InvalidateSkin(nullptr);
  CenterWindow();
  return TRUE;
}

// Takes the smaller ratio so the whole frame fits, then centres it. A 1600x800 frame in a 400x300
// area gets the scale 0.25, is shown at 400x200 and has 50 px free above and below. Small frames
// are enlarged too.
void CDlgAddWaterMark::FitPicture() {
  const CRect area(kPreview);
  if (m_sourcePicture.IsEmpty()) {
    m_pictureRect = area;
    m_scale = 1.0;
    return;
  }
  m_scale = std::min(static_cast<double>(area.Width()) / m_sourcePicture.width,
                     static_cast<double>(area.Height()) / m_sourcePicture.height);
  const int w = static_cast<int>(m_sourcePicture.width * m_scale);
  const int h = static_cast<int>(m_sourcePicture.height * m_scale);
  m_pictureRect = CRect(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2, 0, 0);
  m_pictureRect.right = m_pictureRect.left + w;
  m_pictureRect.bottom = m_pictureRect.top + h;
}

// Stores the mark's centre as a fraction of the shown frame, and must follow each change of
// m_markRect because the export reads these values. A mark 80 px wide, 40 px from the left of a
// 400 px frame, gives (40 + 40) / 400 = 0.2. An empty frame would divide by zero, so the old
// values stay.
void CDlgAddWaterMark::UpdateCenter() {
  if (m_pictureRect.Width() <= 0 || m_pictureRect.Height() <= 0) return;
  m_centerX = static_cast<float>(static_cast<double>(m_markRect.Width() / 2 + m_markRect.left - m_pictureRect.left) /
                                 m_pictureRect.Width());
  m_centerY = static_cast<float>(static_cast<double>(m_markRect.Height() / 2 + m_markRect.top - m_pictureRect.top) /
                                 m_pictureRect.Height());
}

bool CDlgAddWaterMark::UsePicture(const std::string& path) {
  if (m_path.m_hWnd) m_path.SetWindowText(path);
  // The old picture goes before the new one loads, so after a failure there is no picture mark,
  // though the box still shows the chosen path.
  m_mark = {};
  m_picturePath.clear();
  int width = 0, height = 0;
  if (!LoadPictureThumbnail(path, 0, &m_mark, &width, &height) || m_mark.IsEmpty()) {
    m_mark = {};
    EditJobError("str_msg_ldimg_fail");
    Invalidate(FALSE);
    return false;
  }
  m_picturePath = path;
  m_pictureOn = true;
  const CRect area(kPreview);
  // Half the size that would fill the preview area: a 200x100 picture in a 400x300 area fits at 2,
  // so it starts at scale 1. The minimum applied to each side can change the proportions of a very
  // thin picture.
  const double scale = std::min(static_cast<double>(area.Height()) / m_mark.height,
                                static_cast<double>(area.Width()) / m_mark.width) / 2;
  const int w = std::max(static_cast<int>(m_mark.width * scale), kMinMark);
  const int h = std::max(static_cast<int>(m_mark.height * scale), kMinMark);
  // A new picture starts in the frame's top left corner, wherever the previous one had been moved.
  m_markRect = CRect(m_pictureRect.left, m_pictureRect.top, m_pictureRect.left + w, m_pictureRect.top + h);
  UpdateCenter();
  Invalidate(FALSE);
  return true;
}

void CDlgAddWaterMark::SetText(const std::string& text) {
  // The box is written only when it differs, so text that came from typing is not set again under
  // the caret.
  if (m_textBox.m_hWnd && m_textBox.GetWindowText() != text) m_textBox.SetWindowText(text);
  // One keystroke can arrive both as a key-up and as a change notice; the second ends here.
  if (text == m_text) return;
  m_text = text;
  // The old rectangle no longer fits the new text; empty means not measured.
  m_textRect.SetRectEmpty();
  if (m_textOn) Invalidate(FALSE);
}

void CDlgAddWaterMark::SetTransparency(int value) {
  // Only the drawing alpha: writing it into the picture's own alpha as well would make a
  // picture with an alpha channel nearly vanish.
  m_transparency = std::clamp(value, 0, 100);
  // Before OnInitDialog there is no slider; the stored value is then used when it is created.
  if (m_transparencySlider && m_transparencySlider->m_hWnd) {
    m_transparencySlider->SetPos(m_transparency);
    m_transparencySlider->SetThumbPos(m_transparency, "thumb_1", "slider1_1");
  }
  Invalidate(FALSE);
}

// Changes only the flag, and does nothing if the skin lacks the anchor. Callers invalidate the
// skin after their last change.
void CDlgAddWaterMark::SetAnchorVisible(UINT code, bool visible) {
  if (_ZB_ANCHOR* anchor = GetAnchor(static_cast<int>(code))) {
    anchor->state = visible ? (anchor->state | _ZB_ANCHOR::kVisible) : (anchor->state & ~_ZB_ANCHOR::kVisible);
  }
}

void CDlgAddWaterMark::SetAnchorPushed(UINT code, bool pushed) {
  if (_ZB_ANCHOR* anchor = GetAnchor(static_cast<int>(code))) {
    anchor->state = pushed ? (anchor->state | _ZB_ANCHOR::kPushed) : (anchor->state & ~_ZB_ANCHOR::kPushed);
  }
}

// Swaps the controls only. Both marks stay in place and are drawn and exported whichever tab is in
// front.
void CDlgAddWaterMark::ShowTab(bool picture) {
  if (picture == m_pictureTab) return;
  m_pictureTab = picture;
  if (m_tabs.m_hWnd) m_tabs.SelectInGroup(picture ? kPictureTab : kTextTab);
  const int showPicture = picture ? SW_SHOW : SW_HIDE;
  const int showText = picture ? SW_HIDE : SW_SHOW;
  m_path.ShowWindow(showPicture);
  if (m_transparencySlider && m_transparencySlider->m_hWnd) m_transparencySlider->ShowWindow(showPicture);
  for (CWnd* w : std::initializer_list<CWnd*>{&m_textBox, &m_faces, &m_sizes, &m_colorButton}) {
    if (w->m_hWnd) w->ShowWindow(showText);
  }
  SetAnchorVisible(kBrowse, picture);
  for (UINT code : {kBold, kItalic, kUnderline}) SetAnchorVisible(code, !picture);
  if (IsLoaded()) InvalidateSkin(nullptr);
  Invalidate(FALSE);
}

// Hides or shows both marks together. Picture, text and positions are kept, so showing them again
// brings back the same layout.
void CDlgAddWaterMark::SetMarksOn(bool on) {
  m_pictureOn = m_textOn = on;
  SetAnchorVisible(kHide, on);
  SetAnchorVisible(kShow, !on);
  if (IsLoaded()) InvalidateSkin(nullptr);
  Invalidate(FALSE);
}

// Corners are tested before edges, since a corner point also lies on two edges. For a mark from
// 100 to 200 both ways, (105, 108) is the top left corner, (105, 150) the left edge and (150, 150)
// a move. On a very narrow mark the left side wins over the right.
int CDlgAddWaterMark::HitTestGrip(CPoint p) const {
  const CRect& r = m_markRect;
  if (r.IsRectEmpty() || !r.PtInRect(p)) return kNone;
  const int g = kGripSize / 2;
  const bool left = std::abs(p.x - r.left) <= g;
  const bool right = std::abs(p.x - r.right) <= g;
  const bool top = std::abs(p.y - r.top) <= g;
  const bool bottom = std::abs(p.y - r.bottom) <= g;
  if (left && top) return kTopLeft;
  if (right && top) return kTopRight;
  if (left && bottom) return kBottomLeft;
  if (right && bottom) return kBottomRight;
  if (top) return kTop;
  if (bottom) return kBottom;
  if (left) return kLeft;
  if (right) return kRight;
  return kMove;
}

void CDlgAddWaterMark::MeasureText(CDC* dc) {
  if (m_text.empty()) {
    m_textRect.SetRectEmpty();
    return;
  }
  LOGFONTW shown = m_font;
  // Must match the scaling in DrawForm, or the rectangle would not fit the drawn text.
  shown.lfHeight = static_cast<LONG>(m_font.lfHeight * m_scale);
  CFont font;
  font.CreateFontIndirect(&shown);
  CFont* old = dc->SelectObject(&font);
  RECT bounds{0, 0, 2000, 2000};
  dc->DrawText(m_text, &bounds, DT_CALCRECT);
  // The font has to leave the device context before its destructor runs.
  dc->SelectObject(old);
  const int w = bounds.right - bounds.left;
  const int h = bounds.bottom - bounds.top;
  const int x = m_pictureRect.left + static_cast<int>(m_textX * m_pictureRect.Width());
  const int y = m_pictureRect.top + static_cast<int>(m_textY * m_pictureRect.Height());
  m_textRect = CRect(x - w / 2, y - h, x - w / 2 + w, y);
}

// Moves or resizes by the distance between the two points, kept within the shown frame. For the
// text the grip is ignored.
void CDlgAddWaterMark::Drag(int grip, bool text, CPoint from, CPoint to) {
  int dx = to.x - from.x;
  int dy = to.y - from.y;
  const CRect& pic = m_pictureRect;
  if (text) {
    // The text or font may have changed since the last paint, so it is measured here on a memory
    // context.
    if (m_textRect.IsRectEmpty()) {
      CDC measure;
      if (measure.CreateCompatibleDC(nullptr)) MeasureText(&measure);
    }
    CRect& r = m_textRect;
    // Taking 0 into both limits keeps the lower one from exceeding the upper, which std::clamp
    // requires. A text from 100 to 200 in a frame from 0 to 400 may move by -100 to 200; one wider
    // than the frame on both sides does not move.
    dx = std::clamp(dx, std::min(0, static_cast<int>(pic.left - r.left)), std::max(0, static_cast<int>(pic.right - r.right)));
    dy = std::clamp(dy, std::min(0, static_cast<int>(pic.top - r.top)), std::max(0, static_cast<int>(pic.bottom - r.bottom)));
    r.OffsetRect(dx, dy);
    // The inverse of MeasureText: the horizontal centre and the bottom edge, so the next
    // measurement lands in the same place.
    m_textX = static_cast<float>(static_cast<double>(r.CenterPoint().x - pic.left) / pic.Width());
    m_textY = static_cast<float>(static_cast<double>(r.bottom - pic.top) / pic.Height());
    Invalidate(FALSE);
    return;
  }
  if (grip == kNone) return;
  CRect& r = m_markRect;
  const auto is = [grip](std::initializer_list<int> grips) {
    return std::find(grips.begin(), grips.end(), grip) != grips.end();
  };
  // A direction is limited only for grips that move the edge facing it; shrinking a side inwards
  // is held by the minimum size below.
  if (dx < 0 && is({kMove, kTopLeft, kBottomLeft, kLeft})) dx = std::max(dx, static_cast<int>(pic.left - r.left));
  if (dx > 0 && is({kMove, kTopRight, kBottomRight, kRight})) dx = std::min(dx, static_cast<int>(pic.right - r.right));
  if (dy < 0 && is({kMove, kTopLeft, kTopRight, kTop})) dy = std::max(dy, static_cast<int>(pic.top - r.top));
  if (dy > 0 && is({kMove, kBottomLeft, kBottomRight, kBottom})) dy = std::min(dy, static_cast<int>(pic.bottom - r.bottom));
  if (grip == kMove) {
    r.OffsetRect(dx, dy);
  } else {
    // A corner grip passes two of these tests and moves two edges independently, so proportions
    // are not kept. The opposite edge stays put, and kMinMark stops the edges from crossing.
    if (is({kTopLeft, kBottomLeft, kLeft})) r.left = std::min(r.left + dx, r.right - kMinMark);
    if (is({kTopRight, kBottomRight, kRight})) r.right = std::max(r.right + dx, r.left + kMinMark);
    if (is({kTopLeft, kTopRight, kTop})) r.top = std::min(r.top + dy, r.bottom - kMinMark);
    if (is({kBottomLeft, kBottomRight, kBottom})) r.bottom = std::max(r.bottom + dy, r.top + kMinMark);
  }
  UpdateCenter();
  Invalidate(FALSE);
}

HCURSOR CDlgAddWaterMark::CursorFor(CPoint point) const {
  // The program's own cursors: the open and closed hand, and one sizing arrow per grip.
  const auto own = [](int number) {
    HCURSOR cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(number));
    return cursor ? cursor : LoadCursor(nullptr, IDC_SIZEALL);
  };
  // During a drag the cursor stays the same even when the pointer leaves the mark.
  if (m_grip != kNone || m_textDrag) return own(319);
  if (!m_pictureOn && !m_textOn) return LoadCursor(nullptr, IDC_ARROW);
  // The text is tested before the picture, in the same order as a press, so the cursor shows what
  // a press would take.
  if (m_textOn && m_textRect.PtInRect(point)) return own(318);
  switch (m_pictureOn && !m_mark.IsEmpty() ? HitTestGrip(point) : kNone) {
    case kMove: return own(318);
    case kTopLeft: return own(336);
    case kTopRight: return own(338);
    case kBottomLeft: return own(335);
    case kBottomRight: return own(337);
    case kLeft: return own(339);
    case kRight: return own(340);
    case kTop: return own(341);
    case kBottom: return own(342);
    default: return LoadCursor(nullptr, IDC_ARROW);
  }
}

void CDlgAddWaterMark::OnLButtonDown(UINT flags, CPoint point) {
  if (m_pictureOn || m_textOn) {
    // The text is painted over the picture, so it wins where they overlap.
    if (m_textOn && m_textRect.PtInRect(point)) {
      m_textDrag = true;
    } else if (m_pictureOn && !m_mark.IsEmpty()) {
      m_grip = HitTestGrip(point);
    }
    if (m_textDrag || m_grip != kNone) {
      m_last = point;
      // Capture keeps the moves and the release coming while the pointer is outside the dialog.
      SetCapture();
      ::SetCursor(CursorFor(point));
      return;
    }
  }
  ZBDialogFrame::OnLButtonDown(flags, point);
}

void CDlgAddWaterMark::OnMouseMove(UINT flags, CPoint point) {
  if (m_textDrag || m_grip != kNone) {
    Drag(m_grip, m_textDrag, m_last, point);
    // Each step is measured from the previous point, so a mark stopped at the border starts back
    // as soon as the pointer turns round.
    m_last = point;
  }
  ::SetCursor(CursorFor(point));
  ZBDialogFrame::OnMouseMove(flags, point);
}

void CDlgAddWaterMark::OnLButtonUp(UINT flags, CPoint point) {
  if (m_textDrag || m_grip != kNone) {
    m_textDrag = false;
    m_grip = kNone;
    ReleaseCapture();
  }
  ZBDialogFrame::OnLButtonUp(flags, point);
}

BOOL CDlgAddWaterMark::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYUP && msg->hwnd == m_textBox.m_hWnd) {
    // The key goes through normal handling first; then the box is read.
    const BOOL r = ZBDialogFrame::PreTranslateMessage(msg);
    SetText(m_textBox.GetWindowText());
    return r;
  }
  return ZBDialogFrame::PreTranslateMessage(msg);
}

BOOL CDlgAddWaterMark::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == IDC_FACE && code == CBN_SELCHANGE) {
    const int index = m_faces.GetCurSel();
    std::string face;
    if (index >= 0) m_faces.GetLBText(index, face);
    // An unchanged choice is ignored, which saves a new measurement and repaint.
    if (!face.empty() && !EqualsIgnoringAsciiCase(face, m_font.lfFaceName)) {
      SetFace(m_font, face);
      m_textRect.SetRectEmpty();
      if (m_textOn) Invalidate(FALSE);
    }
    return TRUE;
  }
  if (id == IDC_SIZE && code == CBN_SELCHANGE) {
    const int index = m_sizes.GetCurSel();
    // No selection gives row -1, which becomes size 0 and changes nothing.
    const int size = index >= 0 && index < static_cast<int>(std::size(kSizes)) ? kSizes[index] : 0;
    if (size > 0 && size != m_font.lfHeight) {
      m_font.lfHeight = size;
      m_textRect.SetRectEmpty();
      if (m_textOn) Invalidate(FALSE);
    }
    return TRUE;
  }
  if (id == IDC_COLOR && code == BN_CLICKED) {
    // Colour does not affect the text's extent, so the rectangle stays valid.
    if (m_colorButton.GetColor() != m_color) {
      m_color = m_colorButton.GetColor();
      if (m_textOn) Invalidate(FALSE);
    }
    return TRUE;
  }
  if (id == IDC_TEXT && code == EN_CHANGE) {
    SetText(m_textBox.GetWindowText());
    return TRUE;
  }
  return ZBDialogFrame::OnCommand(wParam, lParam);
}

BOOL CDlgAddWaterMark::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && m_tabs.m_hWnd && header->hwndFrom == m_tabs.m_hWnd) {
    if (header->code == kPictureTab || header->code == kTextTab) ShowTab(header->code == kPictureTab);
    return TRUE;
  }
  if (header && header->hwndFrom == m_hWnd) {
    switch (header->code) {
      case kShow: SetMarksOn(true); return TRUE;
      case kHide: SetMarksOn(false); return TRUE;
      case kBrowse: {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "Images (*.jpg; *.png; *.bmp)|*.jpg;*.png;*.bmp||", this);
        if (dialog.DoModal() == IDOK) UsePicture(dialog.GetPathName());
        return TRUE;
      }
      // The three style buttons break out to the shared code below, because each can change the
      // text's extent; the other cases return by themselves.
      case kBold:
        m_font.lfWeight = m_font.lfWeight == 700 ? 400 : 700;
        SetAnchorPushed(kBold, m_font.lfWeight == 700);
        break;
      case kItalic:
        m_font.lfItalic = !m_font.lfItalic;
        SetAnchorPushed(kItalic, m_font.lfItalic != 0);
        break;
      case kUnderline:
        m_font.lfUnderline = !m_font.lfUnderline;
        SetAnchorPushed(kUnderline, m_font.lfUnderline != 0);
        break;
      default: return ZBDialogFrame::OnNotify(wParam, lParam, result);
    }
    m_textRect.SetRectEmpty();
    if (IsLoaded()) InvalidateSkin(nullptr);
    if (m_textOn) Invalidate(FALSE);
    return TRUE;
  }
  // A negative result means the notice did not come from the transparency slider, and the quality
  // slider is tried next.
  if (const int value = QualityFromNotify(wParam, lParam, IDC_TRANSPARENCY, m_transparencySlider.get()); value >= 0) {
    SetTransparency(value);
    return TRUE;
  }
  if (OnQualityNotify(wParam, lParam)) return TRUE;
  return ZBDialogFrame::OnNotify(wParam, lParam, result);
}

// Converts the preview into values for the real frame; a mark that is off or empty leaves its
// fields at their defaults.
EditJobWatermark CDlgAddWaterMark::BuildWatermark() const {
  EditJobWatermark mark;
  if (m_pictureOn && !m_mark.IsEmpty() && m_pictureRect.Width() > 0 && m_pictureRect.Height() > 0) {
    mark.picturePath = m_picturePath;
    mark.pictureCenterX = m_centerX;
    mark.pictureCenterY = m_centerY;
    mark.transparency = m_transparency;
    // Without a first frame the preview stands for the probed video size.
    const int frameWidth = m_sourcePicture.IsEmpty() ? m_video.width : m_sourcePicture.width;
    const int frameHeight = m_sourcePicture.IsEmpty() ? m_video.height : m_sourcePicture.height;
    // The box carries only a size; the centre fractions carry the place. A mark 100 px wide on a
    // 400 px preview of a 1920 px frame becomes 480 wide.
    mark.pictureBox = RECT{0, 0, static_cast<int>(frameWidth * (static_cast<double>(m_markRect.Width()) / m_pictureRect.Width())),
                           static_cast<int>(frameHeight * (static_cast<double>(m_markRect.Height()) / m_pictureRect.Height()))};
  }
  if (m_textOn && !m_text.empty()) {
    mark.text = m_text;
    // Passed on unscaled, because its height is already in frame pixels.
    mark.font = m_font;
    mark.color = m_color;
    mark.textX = m_textX;
    mark.textY = m_textY;
  }
  return mark;
}

void CDlgAddWaterMark::OnOK() {
  m_bDone = FALSE;
  if (!m_pictureOn && !m_textOn) return EditJobMessage("str_sel_shuiyin");
  if (!m_video.Readable()) return EditJobError("str_msg_video_unreadable");
  const EditJobWatermark mark = BuildWatermark();
  EditJobOutput out = m_video.SameFormatOutput(m_quality, m_video.durationMs);
  const std::string final = EditJobOutputPath(m_video.path, "str_fmt_shuiyin", out.container, {});
  Log(kLogInfo, "          图片:%s", mark.picturePath.c_str());
  Log(kLogInfo, "          视频：%s", m_video.path.c_str());
  // The lambda and the runner use out and mark from this stack frame, so the job has to end before
  // OnOK returns.
  RunJob(final, "          用时：%s  %s %s", [&](EditJobRunner& runner, const std::string& part) {
    out.path = part;
    return runner.RunFiles(this, {m_video.path}, out, &mark);
  });
}

void CDlgAddWaterMark::DrawForm(CDC* dc) {
  CRect c;
  GetClientRect(&c);
  const JobTextPainter text(dc, "font_songti12_normal");
  text.Line(c.left + 10, 310, 100);
  text.Key("str_xssy", {c.left + 243, c.top + 68, c.left + 323, c.top + 82}, DT_LEFT);
  if (m_pictureTab) {
    text.Key("str_import_img", {10, 135, 210, 147}, DT_LEFT);
    text.Key("str_transparent", {10, 190, 90, 206}, DT_LEFT);
    text.Text(std::to_string(m_transparency) + "%", {145, 188, 205, 206}, DT_CENTER);
  } else {
    text.Key("str_shuiyin_wenzi", {10, 135, 300, 147}, DT_LEFT);
    const char* labels[] = {"str_ziti", "str_zihao", "str_yangshi", "str_yanse"};
    // Rows lie 50 px apart, at 234, 284, 334 and 384, beside the face list, the size list, the
    // style buttons and the colour button.
    for (int i = 0; i < 4; ++i) text.Key(labels[i], {10, 234 + 50 * i, 60, 254 + 50 * i}, DT_LEFT);
  }
  const CRect area(kPreview);
  text.Key("str_zimotooltip", {area.left, area.bottom + 4, area.left + 400, area.bottom + 24},
           DT_LEFT | DT_END_ELLIPSIS);
  text.Key("str_quality", {area.left, area.bottom + 42, area.left + 80, area.bottom + 62}, DT_LEFT);
  const int mid = area.CenterPoint().x;
  text.Text(std::to_string(m_quality) + "%", {mid - 15, area.bottom + 22, mid + 15, area.bottom + 40}, DT_CENTER);
  if (m_sourcePicture.IsEmpty() || m_pictureRect.IsRectEmpty()) {
    dc->FillSolidRect(&m_pictureRect, RGB(255, 255, 255));
  } else {
    DrawPixels(dc, m_sourcePicture, m_pictureRect);
  }
  // Painted after the frame and before the text, the stacking order that the mouse handling
  // assumes.
  if (m_pictureOn && !m_mark.IsEmpty() && !m_markRect.IsRectEmpty()) {
    DrawPixelsFaded(dc, m_mark, m_markRect, m_transparency);
  }
  if (m_textOn && !m_text.empty()) {
    // Measured at each paint, so later hit tests use the rectangle of the text on screen.
    MeasureText(dc);
    LOGFONTW shown = m_font;
    shown.lfHeight = static_cast<LONG>(m_font.lfHeight * m_scale);
    CFont font;
    font.CreateFontIndirect(&shown);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetTextColor(m_color);
    RECT r = m_textRect;
    // DT_NOPREFIX draws an ampersand as typed instead of underlining the next letter.
    dc->DrawText(m_text, &r, DT_CENTER | DT_NOPREFIX);
    dc->SelectObject(oldFont);
  }
}
