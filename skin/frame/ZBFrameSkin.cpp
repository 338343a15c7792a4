#include "skin/frame/ZBFrameSkin.h"

#include <algorithm>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Icon.h"
#include "skin/SkinText.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"

BOOL AnchorHasState(const _ZB_ANCHOR* anchor, UINT mask) {
  return anchor && (static_cast<UINT>(anchor->state) & mask) == mask ? TRUE : FALSE;
}

ZBFrameSkin::~ZBFrameSkin() { ZBFrameSkin::ReleaseSkin(); }

BOOL ZBFrameSkin::LoadSkin(ZBSkinLoader* loader, std::string_view skinName) {
  return ZBSkinBase::LoadSkin(loader, skinName);
}

BOOL ZBFrameSkin::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  if (!ZBSkinBase::ParseSkin(windowSkin, skinName)) return FALSE;
  const ZBXMLElement* skin = FindSkinElement(windowSkin, skinName);
  if (!skin) return FALSE;
  for (const auto& child : skin->Children()) {
    const ZBXMLElement* e = child.get();
    BOOL ok = TRUE;
    if (e->NameIs("Icon")) {
      ok = ParseIcon(e);
    } else if (e->NameIs("Shadow")) {
      ok = ParseShadow(e);
    } else if (e->NameIs("Client")) {
      ok = ParseClient(e);
    } else if (e->NameIs("MinSize")) {
      ok = ParseSize(e, m_minSize);
    } else if (e->NameIs("MaxSize")) {
      ok = ParseSize(e, m_maxSize);
    } else if (e->NameIs("Caption")) {
      ok = ParseCaption(e);
    } else if (e->NameIs("AutoClose")) {
      ok = ParseAutoClose(e);
    }
    if (!ok) return FALSE;
  }
  return TRUE;
}

BOOL ZBFrameSkin::ParseIcon(const ZBXMLElement* element) { return ReadHandle(element, m_icon); }

BOOL ZBFrameSkin::ParseShadow(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  std::string value = element->GetAttribute("Rect");
  if (ZBParseBase::StripBrackets(value)) return m_loader->GetRect(value, m_shadow);
  return ZBParseBase::ParseRectAttr(*element, m_shadow);
}

BOOL ZBFrameSkin::ParseClient(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  BOOL result = FALSE;
  for (const auto& child : element->Children()) {
    const ZBXMLElement* e = child.get();
    BOOL ok;
    if (e->NameIs("Rect")) {
      ok = m_loader->ParseRectRef(e->GetAttribute("Value"), m_clientRect);
    } else if (e->NameIs("Font")) {
      ok = ReadHandle(e, m_clientFont);
    } else if (e->NameIs("Color")) {
      ok = m_loader->ParseColorRef(e->GetAttribute("Value"), m_clientColor);
    } else {
      // An unknown child is passed over only after a known one was read.
      if (!result) return FALSE;
      continue;
    }
    if (!ok) return FALSE;
    result = TRUE;
  }
  return result;
}

BOOL ZBFrameSkin::ParseSize(const ZBXMLElement* element, SIZE& out) {
  if (!m_loader) return FALSE;
  std::string value = element->GetAttribute("Size");
  if (ZBParseBase::StripBrackets(value)) return m_loader->GetSize(value, out);
  return ZBParseBase::ParseSizeAttr(*element, out);
}

BOOL ZBFrameSkin::ParseCaption(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  BOOL result = TRUE;
  for (const auto& child : element->Children()) {
    const ZBXMLElement* e = child.get();
    if (e->NameIs("Height")) {
      const std::string value = e->GetAttribute("Value");
      std::size_t pos = 0;
      int height = 0;
      if (value.empty()) return FALSE;
      skin::ScanInt(value, pos, height);
      m_captionHeight = height;
      const std::string color = e->GetAttribute("Color");
      if (!color.empty() && !m_loader->ParseColorRef(color, m_captionColor)) return FALSE;
      result = TRUE;
    } else if (e->NameIs("Title")) {
      const HFONT before = m_titleFont;
      result = m_loader->ParseTitle(e, m_titleAlign, m_titleFont, m_titleColor);
      FreeReplaced(before, m_titleFont);
    } else if (e->NameIs("Anchors")) {
      result = ParseAnchors(e);
    } else if (!result) {
      return FALSE;
    }
  }
  return result;
}

BOOL ZBFrameSkin::ParseAutoClose(const ZBXMLElement* element) {
  const std::string value = element->GetAttribute("Seconds");
  if (value.empty()) return FALSE;
  std::size_t pos = 0;
  int seconds = 0;
  skin::ScanInt(value, pos, seconds);
  m_autoCloseSeconds = seconds;
  return TRUE;
}

void ZBFrameSkin::ReleaseSkin() {
  m_shadow = RECT{};
  m_clientRect = RECT{};
  m_minSize = SIZE{};
  m_maxSize = SIZE{};
  m_captionHeight = 0;
  FreeOwn(m_icon);
  FreeOwn(m_clientFont);
  m_radioGroups.clear();
  ZBSkinBase::ReleaseSkin();
}

SIZE* ZBFrameSkin::GetFrameSize(SIZE* out, int width, int height) {
  int w = kDefaultFrameSize.cx;
  int h = kDefaultFrameSize.cy;
  if (m_backgroundKind == kImageBackground && m_backgroundImage && m_backgroundImage->image) {
    const CRect source(m_backgroundImage->source);
    w = source.Width();
    h = source.Height();
  } else if (width > 0 && height > 0) {
    w = width;
    h = height;
  } else if (m_minSize.cx != 0 && m_minSize.cy != 0) {
    w = m_minSize.cx;
    h = m_minSize.cy;
  }

  auto partSize = [&](const char* name, bool wide) -> int {
    const auto found = m_parts.find(name);
    if (found == m_parts.end()) return -1;
    const RECT& r = found->second.rect;
    return wide ? r.right - r.left : r.bottom - r.top;
  };
  auto border = [&](int width, const char* part, bool wide) {
    if (width > 0) return width;
    const int measured = partSize(part, wide);
    return measured >= 0 ? measured : kDefaultBorder;
  };
  const int left = border(m_borderLeft, "Left", true);
  const int right = border(m_borderRight, "Right", true);
  const int bottom = border(m_borderBottom, "Bottom", false);
  const int top = m_borderTop > 0 ? m_borderTop : kDefaultBorder;

  const int x = m_shadow.left;
  const int y = m_shadow.top;
  const int edgeRight = w - (m_shadow.right - m_shadow.left);
  const int edgeBottom = h - (m_shadow.bottom - m_shadow.top);
  m_leftBorderRect = RECT{x, y, x + left, edgeBottom};
  m_rightBorderRect = RECT{edgeRight - right, y, edgeRight, edgeBottom};
  m_topBorderRect = RECT{x, y, edgeRight, y + top};
  m_bottomBorderRect = RECT{x, edgeBottom - bottom, edgeRight, edgeBottom};
  m_captionRect = RECT{m_leftBorderRect.right, m_topBorderRect.bottom, m_rightBorderRect.left,
                       m_captionHeight > 0 ? y + m_captionHeight : m_topBorderRect.bottom};
  m_clientRect = RECT{m_leftBorderRect.right, m_captionRect.bottom, m_rightBorderRect.left, m_bottomBorderRect.top};

  CRect area;
  const RECT owner{0, 0, w, h};
  const int last = static_cast<int>(m_anchors.size()) + _ZB_ANCHOR::kFirstUserId;
  for (int id = _ZB_ANCHOR::kMinimize; id <= last; ++id) {
    const _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!AnchorHasState(anchor, _ZB_ANCHOR::kVisible)) continue;
    CRect r(anchor->rect);
    OffsetSkinRect(owner, r);
    if (area.IsRectEmpty()) {
      area = r;
    } else {
      area.UnionRect(area, r);
    }
  }
  m_captionButtonArea = area;
  if (!area.IsRectEmpty()) m_captionRect.right = area.left;

  if (out) *out = SIZE{w, h};
  return out;
}

BOOL ZBFrameSkin::DrawParts(CDC* dc, const ZBPartMap& parts, const RECT* rect, UINT state) {
  if (!dc || !rect || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  const bool inactive = !(state & ODS_HOTLIGHT);
  const GridSides drawn = DrawNineGrid(dc, *rect, [&](const char* name) -> const _ZB_PART* {
    const std::string plain(name);
    if (inactive && (plain == "TopLeft" || plain == "TopRight" || plain == "Top")) {
      if (const auto found = parts.find(plain + "IA"); found != parts.end()) return &found->second;
    }
    const auto found = parts.find(plain);
    return found == parts.end() ? nullptr : &found->second;
  });

  const bool haveBorderColor = m_borderColor != kNoColor;
  if (!drawn.top) {
    if (m_captionHeight > 0 && m_captionColor != kNoColor) {
      CBrush caption(m_captionColor);
      const CRect area(m_leftBorderRect.right, m_topBorderRect.bottom, m_rightBorderRect.left,
                       m_topBorderRect.top + m_captionHeight);
      dc->FillRect(&area, &caption);
    }
    if (m_borderTop > 0 && haveBorderColor) {
      CBrush brush(m_borderColor);
      dc->FillRect(&m_topBorderRect, &brush);
    }
  }
  auto fillSide = [&](bool sideDrawn, int width, const RECT& area) {
    if (sideDrawn || width <= 0 || !haveBorderColor) return;
    CBrush brush(m_borderColor);
    dc->FillRect(&area, &brush);
  };
  fillSide(drawn.left, m_borderLeft, m_leftBorderRect);
  fillSide(drawn.right, m_borderRight, m_rightBorderRect);
  fillSide(drawn.bottom, m_borderBottom, m_bottomBorderRect);
  return TRUE;
}

BOOL ZBFrameSkin::DrawCaptionAnchors(CDC* dc, const RECT* origin, BOOL maximized) {
  if (m_anchorTextAlign == 0) m_anchorTextAlign = m_titleAlign;
  return DrawAnchorsWith(dc, origin, [&](int id, HFONT& font, COLORREF& color) {
    // Maximize and Restore share a place; the window's state picks one.
    if (id == _ZB_ANCHOR::kMaximize && maximized) return false;
    if (id == _ZB_ANCHOR::kRestore && !maximized) return false;
    if (!font) font = m_titleFont;
    if (color == kNoColor) color = m_titleColor;
    return true;
  });
}

BOOL ZBFrameSkin::DrawNonClient(CDC* dc, const RECT* windowRect, const std::string& title, BOOL active,
                                BOOL maximized) {
  if (!DrawBackground(dc, windowRect)) return FALSE;
  if (!DrawParts(dc, m_parts, windowRect, active ? ODS_HOTLIGHT : 0)) return FALSE;
  if (!DrawBorder(dc, windowRect)) return FALSE;
  if (!DrawCaptionAnchors(dc, windowRect, maximized)) return FALSE;
  const CRect caption(m_captionRect);
  constexpr int kIconSize = 16;
  CRect titleRect(caption);
  if (m_icon) {
    DrawIconEx(dc->GetSafeHdc(), caption.left + 6, caption.top + (caption.Height() - kIconSize) / 2, m_icon, kIconSize,
               kIconSize, 0, nullptr, DI_NORMAL);
    titleRect.left += kIconSize;
  }
  titleRect.left += m_titleIndent;
  if (!title.empty()) {
    DrawSkinText(dc, title, &titleRect, m_titleFont, m_titleColor, m_titleAlign, kAlignMiddle, FALSE);
  }
  return TRUE;
}

void ZBFrameSkin::SetItemState(int id, UINT setBits, UINT clearBits) {
  _ZB_ANCHOR* anchor = GetAnchor(id);
  if (!anchor) return;
  anchor->state = static_cast<int>((static_cast<UINT>(anchor->state) | setBits) & ~clearBits);
  if (anchor->style & (_ZB_ANCHOR::kPushdown | _ZB_ANCHOR::kTabButton)) {
    if (setBits & _ZB_ANCHOR::kPushed) {
      UpdateGroupSelection(id, TRUE);
    } else if (clearBits & _ZB_ANCHOR::kPushed) {
      UpdateGroupSelection(id, FALSE);
    }
  }
  InvalidateSkin(nullptr);
}

BOOL ZBFrameSkin::UncheckItem(int id) {
  if (!AnchorHasState(GetAnchor(id), _ZB_ANCHOR::kPushed)) return FALSE;
  SetItemState(id, 0, _ZB_ANCHOR::kPushed);
  return TRUE;
}

void ZBFrameSkin::UpdateGroupSelection(int id, BOOL pushed) {
  auto group = std::find_if(m_radioGroups.begin(), m_radioGroups.end(),
                            [id](const RadioGroup& g) { return g.firstId <= id && id <= g.lastId; });
  if (group == m_radioGroups.end()) return;
  const std::size_t index = static_cast<std::size_t>(group - m_radioGroups.begin());
  // Unchecking re-enters here; the group is found again by index in case the list moved.
  if (pushed) {
    if (group->selectedId == id) return;
    if (group->selectedId != -1) UncheckItem(group->selectedId);
    m_radioGroups[index].selectedId = id;
  } else if (group->selectedId != -1) {
    const int former = group->selectedId;
    group->selectedId = -1;
    UncheckItem(former);
  }
}
