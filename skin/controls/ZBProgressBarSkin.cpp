/*
 * Reads the progress bar's skin, works out where each bar lies and draws it. ParseSkin fills a map
 * of progresses with their fills and thumbs; LayoutAll gives those with a range a rectangle; Scale
 * then links that rectangle to values, for drawing as well as for ValueAt. Painting lays out what
 * has no rectangle yet, then draws fills, number, thumbs, spots and labels in that order. It also
 * stores the placements of thumbs and spots, which the window's hit tests read.
 */
#include <cmath>
#include <cstdio>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "skin/SkinText.h"
#include "skin/ZBImage.h"
#include "skin/controls/ZBProgressBar.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"

namespace {

// Cuts the stored copy of a name, title or text to the length limit. The maps are keyed by the
// uncut name, so lookups need the full one.
std::string Fixed(const std::string& text) {
  return std::string(skin::TruncateToUtf16Units(text, _ZB_ANCHOR::kMaxText));
}

// The cast drops the fraction, so adding a half first rounds values from zero up to the nearest
// integer: 2.4 gives 2 and 2.5 gives 3.
int Round(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

ZBProgressBarSkin::~ZBProgressBarSkin() { ZBProgressBarSkin::ReleaseSkin(); }

void ZBProgressBarSkin::ReleaseSkin() {
  // Frees the progresses with their thumbs, spots and owned fill images. Pointers obtained from
  // FindProgress or FindThumb are invalid from here on.
  m_progresses.clear();
  m_spotNormal = RECT{};
  m_spotActive = RECT{};
  m_tipFrame.clear();
  ZBSkinBase::ReleaseSkin();
}

// ---- reading the skin ----

BOOL ZBProgressBarSkin::ReadSprite(const std::string& value, RECT& out) const {
  // A missing attribute and an unreadable one both give FALSE; the caller decides whether that is
  // an error or calls for a substitute.
  return !value.empty() && m_loader && m_loader->ParseRectRef(value, out);
}

BOOL ZBProgressBarSkin::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  // The base class goes first because ParseProgress takes m_titleFont and m_titleColor as defaults
  // for the number drawn on a bar.
  if (!ZBSkinBase::ParseSkin(windowSkin, skinName)) return FALSE;
  const ZBXMLElement* skin = FindSkinElement(windowSkin, skinName);
  if (!skin || !m_loader) return FALSE;
  for (const auto& child : skin->Children()) {
    const ZBXMLElement* e = child.get();
    if (e->NameIs("Progresses")) {
      for (const auto& item : e->Children()) {
        if (item->NameIs("Progress") && !ParseProgress(*item)) return FALSE;
      }
    } else if (e->NameIs("Spot")) {
      if (!ReadSprite(e->GetAttribute("Normal"), m_spotNormal)) return FALSE;
      // The normal sprite is required, the active one optional: if it can't be read, the rectangle
      // is reset to empty and parsing goes on.
      if (!ReadSprite(e->GetAttribute("Active"), m_spotActive)) m_spotActive = RECT{};
    } else if (e->NameIs("Tip")) {
      m_tipFrame = e->GetAttribute("Frame");
    }
  }
  return TRUE;
}

BOOL ZBProgressBarSkin::ParseProgress(const ZBXMLElement& element) {
  const std::string name = element.GetAttribute("Name");
  // The name is the map key, so a progress without one, or with one already taken, fails the whole
  // skin.
  if (name.empty() || m_progresses.count(name)) return FALSE;
  auto progress = std::make_unique<_ZB_PROGRESS>();
  progress->name = Fixed(name);
  const std::string style = element.GetAttribute("Style");
  progress->orientation = EqualsIgnoringAsciiCase(style, "Vert") ? _ZB_PROGRESS::kVertical : _ZB_PROGRESS::kHorizontal;
  const std::string state = element.GetAttribute("State");
  // A new progress starts visible, enabled and with its text shown. The state words are searched
  // for anywhere in the attribute, so several can be combined; two of them take a default away and
  // the others add a flag. ShowPercent is looked up in Style, not in State.
  if (ContainsIgnoringAsciiCase(state, "InVisible")) progress->flags &= ~_ZB_PROGRESS::kVisible;
  if (ContainsIgnoringAsciiCase(state, "Disable")) progress->flags &= ~_ZB_PROGRESS::kEnabled;
  if (ContainsIgnoringAsciiCase(state, "ShowTitle")) progress->flags |= _ZB_PROGRESS::kShowTitle;
  if (ContainsIgnoringAsciiCase(state, "ShowText")) progress->flags |= _ZB_PROGRESS::kShowText;
  if (ContainsIgnoringAsciiCase(state, "ShowTip")) progress->flags |= _ZB_PROGRESS::kShowNumber;
  if (ContainsIgnoringAsciiCase(style, "ShowPercent")) progress->flags |= _ZB_PROGRESS::kShowPercent;
  progress->title = Fixed(element.GetAttribute("Title"));
  progress->text = Fixed(element.GetAttribute("Text"));

  const std::string textColor = element.GetAttribute("TextClr");
  // A missing colour takes the title's, while one that is present but unreadable fails the parse.
  if (textColor.empty()) {
    progress->textColor = m_titleColor;
  } else if (!ReadColor(textColor, progress->textColor)) {
    return FALSE;
  }
  std::string textFont = element.GetAttribute("TextFont");
  progress->textFont = m_titleFont;
  if (StripBrackets(textFont) && !m_loader->GetFont(textFont, progress->textFont)) return FALSE;

  for (const auto& child : element.Children()) {
    const ZBXMLElement* e = child.get();
    if (e->NameIs("Background")) {
      if (!ParseFill(*e, progress->backgroundKind, progress->backgroundColor, progress->backgroundImage,
                     progress->ownedBackground)) {
        return FALSE;
      }
    } else if (e->NameIs("Foreground")) {
      if (!ParseFill(*e, progress->foregroundKind, progress->foregroundColor, progress->foregroundImage,
                     progress->ownedForeground)) {
        return FALSE;
      }
    } else if (e->NameIs("Thumbs")) {
      for (const auto& thumb : e->Children()) {
        if (thumb->NameIs("Thumb") && !ParseThumb(*thumb, *progress)) return FALSE;
      }
    }
  }
  // Stored only once everything was read, so a failed parse leaves no half-built progress in the
  // map. The map holds pointers, so a progress keeps its address when others are added.
  m_progresses.emplace(name, std::move(progress));
  return TRUE;
}

// The kind is set last, after its image or colour was read. Any other type leaves the kind as it
// was and still counts as success; for a new progress that is kNoFill, and DrawFill then draws
// nothing.
BOOL ZBProgressBarSkin::ParseFill(const ZBXMLElement& element, int& kind, COLORREF& color, _ZB_IMAGEEX*& image,
                                  std::unique_ptr<_ZB_IMAGEEX>& owned) {
  const std::string type = element.GetAttribute("Type");
  if (EqualsIgnoringAsciiCase(type, "Image")) {
    const ZBXMLElement* e = element.FindChild("Image");
    if (!e || !ReadImage(e, image, owned)) return FALSE;
    kind = _ZB_PROGRESS::kImageFill;
  } else if (EqualsIgnoringAsciiCase(type, "Color")) {
    const ZBXMLElement* e = element.FindChild("Color");
    if (!e || !ReadColor(e->GetAttribute("Value"), color)) return FALSE;
    kind = _ZB_PROGRESS::kColorFill;
  }
  return TRUE;
}

BOOL ZBProgressBarSkin::ParseThumb(const ZBXMLElement& element, _ZB_PROGRESS& progress) {
  const std::string name = element.GetAttribute("Name");
  if (name.empty() || progress.thumbs.count(name)) return FALSE;
  auto thumb = std::make_unique<_ZB_THUMB>();
  thumb->name = Fixed(name);
  if (!ReadSprite(element.GetAttribute("Normal"), thumb->normal)) return FALSE;
  // Each missing look borrows from one read before it, so the order matters. With only Normal and
  // Hover given, a pressed thumb shows Hover and a disabled one Normal. The new thumb has neither
  // the visible flag nor a position, so it appears after both ShowThumb and SetThumbPos.
  if (!ReadSprite(element.GetAttribute("Hover"), thumb->hover)) thumb->hover = thumb->normal;
  if (!ReadSprite(element.GetAttribute("Down"), thumb->down)) thumb->down = thumb->hover;
  if (!ReadSprite(element.GetAttribute("Disable"), thumb->disable)) thumb->disable = thumb->normal;
  progress.thumbs.emplace(name, std::move(thumb));
  return TRUE;
}

// ---- looking things up ----

_ZB_PROGRESS* ZBProgressBarSkin::FindProgress(const char* name) const {
  if (m_progresses.empty()) return nullptr;
  if (!name) return m_progresses.begin()->second.get();
  // The map's transparent comparison accepts a string_view, so no temporary string is built. The
  // match is exact, including case.
  const auto found = m_progresses.find(std::string_view(name));
  return found == m_progresses.end() ? nullptr : found->second.get();
}

_ZB_THUMB* ZBProgressBarSkin::FindThumb(const _ZB_PROGRESS* progress, const char* name) {
  if (!progress || progress->thumbs.empty()) return nullptr;
  if (!name) return progress->thumbs.begin()->second.get();
  const auto found = progress->thumbs.find(std::string_view(name));
  return found == progress->thumbs.end() ? nullptr : found->second.get();
}

double ZBProgressBarSkin::Scale(const _ZB_PROGRESS& progress) {
  if (!progress.HasRange()) return 0;
  const CRect r(progress.rect);
  if (r.IsRectEmpty()) return 0;
  // A bar 186 pixels wide with range 0..100 has a scale of 1.86 pixels per unit. HasRange has
  // already ruled out a zero divisor.
  const int length = progress.IsVertical() ? r.Height() : r.Width();
  return static_cast<double>(length) / static_cast<double>(progress.maximum - progress.minimum);
}

int ZBProgressBarSkin::ValueAt(const _ZB_PROGRESS& progress, POINT point) {
  const double scale = Scale(progress);
  // Without a range or a place there is nothing to measure against.
  if (scale <= 0) return progress.minimum;
  // Window y grows downward, so a vertical bar measures up from its bottom edge. For a horizontal
  // bar starting at x 7 with a scale of 1.86 and minimum 0, x 101 is 94 pixels along, or 50.5
  // units, which gives 51.
  const int distance = progress.IsVertical() ? progress.rect.bottom - point.y : point.x - progress.rect.left;
  return progress.minimum + static_cast<int>(distance / scale + 0.5);
}

// ---- layout ----

SIZE ZBProgressBarSkin::MeasureLabel(CDC* dc, const std::string& text) const {
  if (!dc) return SIZE{};
  // The text is measured in the title font, the one the labels are drawn with, and the caller's
  // font is put back afterwards. The 6 added to each dimension leaves some air around the label.
  CFont* old = m_titleFont ? dc->SelectObject(CFont::FromHandle(m_titleFont)) : nullptr;
  SIZE size = dc->GetTextExtent(text);
  if (old) dc->SelectObject(old);
  size.cx += 6;
  size.cy += 6;
  return size;
}

void ZBProgressBarSkin::LayoutProgress(CDC* dc, _ZB_PROGRESS* progress, const RECT& area) {
  if (!progress) return;
  CRect r(area);
  const _ZB_IMAGEEX* image = progress->backgroundKind == _ZB_PROGRESS::kImageFill ? progress->backgroundImage : nullptr;
  if (image) {
    // A background image fixes the bar's thickness and is centred across the area. In an area of
    // 200 by 40, a source 8 pixels high gives top 16 and bottom 24, and the end inset gives left 7
    // and right 193. The near edge must move first, because the far edge is computed from it.
    const CRect source(image->source);
    if (progress->IsVertical()) {
      r.left += (r.Width() - source.Width()) / 2;
      r.right = r.left + source.Width();
      r.DeflateRect(0, kEndInset);
    } else {
      r.top += (r.Height() - source.Height()) / 2;
      r.bottom = r.top + source.Height();
      r.DeflateRect(kEndInset, 0);
    }
  } else if (progress->IsVertical()) {
    r.DeflateRect(kSideInset, kEndInset);
  } else {
    r.DeflateRect(kEndInset, kSideInset);
  }
  // The title takes room at the left or top, the text at the right or bottom. DrawProgresses draws
  // the labels into these gaps under the same conditions, so the two must change together. A title
  // 50 pixels wide needs 56 and moves a left edge of 7 to 63.
  if ((progress->flags & _ZB_PROGRESS::kShowTitle) && !progress->title.empty()) {
    const SIZE size = MeasureLabel(dc, progress->title);
    if (progress->IsVertical()) {
      r.top += size.cy;
    } else {
      r.left += size.cx;
    }
  }
  if ((progress->flags & _ZB_PROGRESS::kShowText) && !progress->text.empty()) {
    const SIZE size = MeasureLabel(dc, progress->text);
    if (progress->IsVertical()) {
      r.bottom -= size.cy;
    } else {
      r.right -= size.cx;
    }
  }
  progress->rect = r;
}

void ZBProgressBarSkin::LayoutAll(CDC* dc, const RECT& client, bool onlyUnplaced) {
  int offset = 0;
  for (auto& [name, progress] : m_progresses) {
    // Each bar is laid out against the full client area and then shifted by the offset. Two
    // horizontal bars 8 pixels high end up 18 apart: the first at y 16 to 24, the second at 34 to
    // 42.
    if (progress->HasRange() && (!onlyUnplaced || CRect(progress->rect).IsRectEmpty())) {
      LayoutProgress(dc, progress.get(), client);
      CRect r(progress->rect);
      if (progress->IsVertical()) {
        r.OffsetRect(offset, 0);
      } else {
        r.OffsetRect(0, offset);
      }
      progress->rect = r;
    }
    const CRect r(progress->rect);
    // Progresses that were skipped count too, so those after them keep their place. One without a
    // rectangle still adds the gap of 10.
    offset += (progress->IsVertical() ? r.Width() : r.Height()) + kStackGap;
  }
}

// ---- drawing ----

BOOL ZBProgressBarSkin::DrawSelf(CDC* dc, const RECT* client) {
  if (!dc || !client) return FALSE;
  ZBSkinBase::Paint(dc, client, 0);
  if (!m_progresses.empty()) DrawProgresses(dc, client);
  return TRUE;
}

void ZBProgressBarSkin::DrawFill(CDC* dc, const RECT& rect, int kind, COLORREF color, const _ZB_IMAGEEX* image) {
  const CRect r(rect);
  if (r.IsRectEmpty()) return;
  if (kind == _ZB_PROGRESS::kColorFill) {
    dc->FillSolidRect(&r, color);
  } else if (kind == _ZB_PROGRESS::kImageFill && image && image->image) {
    const CRect source(image->source);
    // An empty source rectangle stands for the whole picture, so its size is taken from the image.
    const int w = source.IsRectEmpty() ? static_cast<int>(image->image->GetWidth()) : source.Width();
    const int h = source.IsRectEmpty() ? static_cast<int>(image->image->GetHeight()) : source.Height();
    image->image->Draw(dc->GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), source.left, source.top, w, h,
                       image->minMask, image->maxMask);
  }
}

BOOL ZBProgressBarSkin::DrawProgresses(CDC* dc, const RECT* client) {
  if (!dc || !client) return FALSE;
  // Catches progresses that got their range after the last resize and have no rectangle yet;
  // rectangles already set are kept.
  LayoutAll(dc, *client, true);
  for (auto& [name, p] : m_progresses) {
    _ZB_PROGRESS& progress = *p;
    if (!progress.HasRange()) continue;
    const CRect bar(progress.rect);
    const double scale = Scale(progress);
    // The part of the bar from its start (left, or bottom going up) that `units` cover.
    auto span = [&](int units) {
      // At a scale of 1.86, 30 units cover 55.8 pixels, rounded to 56, so a horizontal bar
      // starting at x 7 is filled up to 63.
      const int length = Round(units * scale);
      return progress.IsVertical() ? CRect(bar.left, bar.bottom - length, bar.right, bar.bottom)
                                   : CRect(bar.left, bar.top, bar.left + length, bar.bottom);
    };
    const CRect back = span(progress.maximum - progress.minimum);
    DrawFill(dc, back, progress.backgroundKind, progress.backgroundColor, progress.backgroundImage);
    // At or below the minimum there is no foreground, which includes the initial position of -1 in
    // a range starting at 0.
    if (progress.position > progress.minimum) {
      DrawFill(dc, span(progress.position - progress.minimum), progress.foregroundKind, progress.foregroundColor,
               progress.foregroundImage);
    }
    char number[32] = {};
    // The number wins if both flags are set, and it is the raw position. The percentage is
    // relative to the minimum and cut, not rounded: 2 of 3 gives 66%. Widening before the
    // multiplication by 100 keeps large ranges from overflowing.
    if (progress.flags & _ZB_PROGRESS::kShowNumber) {
      std::snprintf(number, sizeof number, "%d", progress.position);
    } else if (progress.flags & _ZB_PROGRESS::kShowPercent) {
      const long long percent = static_cast<long long>(progress.position - progress.minimum) * 100 /
                                (progress.maximum - progress.minimum);
      std::snprintf(number, sizeof number, "%lld%%", percent);
    }
    if (number[0]) {
      DrawSkinText(dc, number, &back, progress.textFont, progress.textColor, kAlignCenter, kAlignMiddle, FALSE);
    }
    // Drawn after the fills and the number so that they lie on top; spots come last and cover
    // thumbs at the same place.
    DrawThumbs(dc, &progress);
    DrawSpots(dc, &progress);
    const CRect area(*client);
    if ((progress.flags & _ZB_PROGRESS::kShowTitle) && !progress.title.empty()) {
      // A vertical bar is usually narrower than its label, so the label may extend 100 pixels to
      // either side. A horizontal bar's title ends 5 pixels before the bar: with the bar at x 63,
      // it spans from the area's left edge to 58.
      CRect r = progress.IsVertical() ? CRect(bar.left - 100, area.top, bar.right + 100, bar.top - kLabelGap)
                                      : CRect(area.left, bar.top - kLabelGap, bar.left - kLabelGap, bar.bottom + kLabelGap);
      DrawSkinText(dc, progress.title, &r, m_titleFont, m_titleColor, m_titleAlign, kAlignMiddle, FALSE);
    }
    if ((progress.flags & _ZB_PROGRESS::kShowText) && !progress.text.empty()) {
      CRect r = progress.IsVertical()
                    ? CRect(bar.left - 100, bar.bottom + kLabelGap, bar.right + 100, area.bottom)
                    : CRect(bar.right + kLabelGap, bar.top - kLabelGap, area.right, bar.bottom + kLabelGap);
      DrawSkinText(dc, progress.text, &r, m_titleFont, m_titleColor, m_titleAlign, kAlignMiddle, FALSE);
    }
  }
  return TRUE;
}

void ZBProgressBarSkin::DrawSprite(CDC* dc, const RECT& sprite, RECT& placement, const _ZB_PROGRESS& progress,
                                   int position) {
  const CRect s(sprite);
  const CRect bar(progress.rect);
  // The sprite is centred on the point for its position. In a bar from x 7 to 193 with range
  // 0..100, position 50 lies 93 pixels along, at x 100; a sprite 11 wide then covers 95 to 106.
  // Adding the full width to the left edge keeps odd sizes exact.
  const int e = Round((position - progress.minimum) * Scale(progress));
  int cx = 0;
  int cy = 0;
  if (progress.IsVertical()) {
    cx = (bar.left + bar.right) / 2;
    cy = bar.bottom - e;
  } else {
    cx = bar.left + e;
    cy = (bar.top + bar.bottom) / 2;
  }
  placement = RECT{cx - s.Width() / 2, cy - s.Height() / 2, cx - s.Width() / 2 + s.Width(), cy - s.Height() / 2 + s.Height()};
  // The image is used unchecked here; DrawThumbs and DrawSpots test it before they call.
  m_image->image->DrawPart(dc->GetSafeHdc(), placement.left, placement.top, s.Width(), s.Height(), s.left, s.top,
                           m_image->minMask, m_image->maxMask);
}

BOOL ZBProgressBarSkin::DrawThumbs(CDC* dc, _ZB_PROGRESS* progress) {
  if (!dc || !progress || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  for (auto& [name, thumb] : progress->thumbs) {
    if (!(thumb->flags & _ZB_THUMB::kVisible) || thumb->position == -1) continue;
    const RECT* sprite = &thumb->normal;
    // Disabled outranks hover, and hover outranks pressed. The pressed sprite therefore shows only
    // while the hover flag is off, which OnLButtonDown sees to.
    if (!(thumb->flags & _ZB_THUMB::kEnabled)) {
      sprite = &thumb->disable;
    } else if (thumb->flags & _ZB_THUMB::kHover) {
      sprite = &thumb->hover;
    } else if (thumb->flags & _ZB_THUMB::kPressed) {
      sprite = &thumb->down;
    }
    DrawSprite(dc, *sprite, thumb->placement, *progress, thumb->position);
  }
  return TRUE;
}

BOOL ZBProgressBarSkin::DrawSpots(CDC* dc, _ZB_PROGRESS* progress) {
  if (!dc || !progress || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  for (auto& [key, spot] : progress->spots) {
    // A new spot has no flags and position -1, so it stays undrawn until both are set. Its
    // placement is refreshed at each drawing, which keeps HitSpot in line with what is on screen.
    if (!(spot.flags & _ZB_SPOT::kVisible) || spot.position == -1) continue;
    DrawSprite(dc, (spot.flags & _ZB_SPOT::kActive) ? m_spotActive : m_spotNormal, spot.placement, *progress,
               spot.position);
  }
  return TRUE;
}
