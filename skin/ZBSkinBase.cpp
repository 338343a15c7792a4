/*
 * Loads the skin that matches a window class and a name, keeps its images, handles, colours and
 * anchors, and paints them. LoadSkin clears the old state and feeds the matching element's
 * children to the parse methods; Paint then draws background, parts, border and anchors through a
 * memory buffer. A handle may belong to the loader or to the skin, and FreeOwn asks the loader
 * which, so the loader must stay alive until ReleaseSkin has run. Skin parts, anchor parts and
 * anchor sprites are all cut from the one image in m_image.
 */
#include "skin/ZBSkinBase.h"

#include <algorithm>
#include <functional>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/window/SystemMetrics.h"
#include "skin/BufferedPaint.h"
#include "skin/SkinText.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"

namespace {

// Inverted rectangles count as empty too, not just those of zero width or height.
bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A skin colour as the GDI+ path draws it.
Gdiplus::Color SkinColor(COLORREF color) {
  return Gdiplus::Color(ZBSkinBase::kSkinAlpha, GetRValue(color), GetGValue(color), GetBValue(color));
}

// Any value other than the centre and far ones aligns near.
Gdiplus::StringAlignment ToStringAlignment(int align, int centerValue, int farValue) {
  if (align == centerValue) return Gdiplus::StringAlignmentCenter;
  if (align == farValue) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

}  // namespace

ZBSkinBase::ZBSkinBase(std::string className)
    : m_className(std::move(className)), m_textDisable(GetSysColor(COLOR_GRAYTEXT)) {}

// The qualified call pins this class's version; whatever a derived class added is already
// destroyed at this point.
ZBSkinBase::~ZBSkinBase() { ZBSkinBase::ReleaseSkin(); }

_ZB_ANCHOR* ZBSkinBase::GetAnchor(int id) const {
  const auto found = m_anchors.find(id);
  return found == m_anchors.end() ? nullptr : found->second.get();
}

// ---- loading ----

BOOL ZBSkinBase::LoadSkin(ZBSkinLoader* loader, std::string_view skinName) {
  // Bad arguments are turned away before the release, so they leave the current skin in place.
  // From the next line on the old skin is gone, and a failed load ends with no skin loaded.
  if (!loader || skinName.empty()) return FALSE;
  ReleaseSkin();
  m_loader = loader;
  const ZBSkinLoader::Document document = loader->OpenDocument();
  if (!document || !document.Root()->NameIs("ZBSkin")) return FALSE;
  for (const auto& section : document.Root()->Children()) {
    if (!section->NameIs("WindowSkin")) continue;
    if (ParseSkin(section.get(), skinName)) {
      m_loaded = TRUE;
      m_skinName = std::string(skinName);
      return TRUE;
    }
    // A section whose skin is broken leaves nothing behind; the next one may hold a good one.
    ReleaseSkin();
    // ReleaseSkin has just cleared the loader, and the parse methods for the next section need it
    // again.
    m_loader = loader;
  }
  return FALSE;
}

// Returns the first Skin whose Class and Name both match without regard to ASCII case. A Skin
// without a Class never matches. If the one found turns out broken, a later duplicate in the same
// section is not tried; LoadSkin goes on to the next section instead.
const ZBXMLElement* ZBSkinBase::FindSkinElement(const ZBXMLElement* windowSkin, std::string_view skinName) const {
  if (!windowSkin || !windowSkin->NameIs("WindowSkin") || m_className.empty()) return nullptr;
  for (const auto& skin : windowSkin->Children()) {
    if (!skin->NameIs("Skin")) continue;
    const std::string cls = skin->GetAttribute("Class");
    if (!cls.empty() && EqualsIgnoringAsciiCase(cls, m_className) && EqualsIgnoringAsciiCase(skin->GetAttribute("Name"), skinName)) {
      return skin.get();
    }
  }
  return nullptr;
}

// Handles the children in document order and stops at the first that fails, leaving what was
// already read in the members for LoadSkin to release. Elements with other names are skipped
// without failing, and a repeated element is parsed again over the earlier values.
BOOL ZBSkinBase::ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName) {
  const ZBXMLElement* skin = FindSkinElement(windowSkin, skinName);
  if (!skin) return FALSE;
  for (const auto& child : skin->Children()) {
    const ZBXMLElement* e = child.get();
    BOOL ok = TRUE;
    if (e->NameIs("Image")) {
      ok = ParseImage(e);
    } else if (e->NameIs("Menu")) {
      ok = ParseMenu(e);
    } else if (e->NameIs("Position")) {
      ok = ParsePosition(e);
    } else if (e->NameIs("BackGround")) {
      ok = ParseBackground(e);
    } else if (e->NameIs("Parts")) {
      ok = m_loader ? m_loader->ParseParts(e, m_parts) : FALSE;
    } else if (e->NameIs("Border")) {
      ok = ParseBorder(e);
    } else if (e->NameIs("Transparency")) {
      ok = ParseTransparency(e);
    } else if (e->NameIs("Title")) {
      if (!m_loader) return FALSE;
      // The loader may put another handle into m_titleFont, so the old one is remembered and freed
      // if it was replaced. This happens before `ok` is tested, so a failed parse does not lose
      // the old font either.
      const HFONT before = m_titleFont;
      ok = m_loader->ParseTitle(e, m_titleAlign, m_titleFont, m_titleColor);
      FreeReplaced(before, m_titleFont);
    } else if (e->NameIs("Anchors")) {
      ok = ParseAnchors(e);
    }
    if (!ok) return FALSE;
  }
  return TRUE;
}

// A name that StripBrackets accepts refers to an entry of the loader: `image` then only borrows it
// and `owned` is emptied. Otherwise the element itself describes the image, `owned` holds it and
// `image` points at the same object. On failure both keep their earlier values, so the pair never
// disagrees.
BOOL ZBSkinBase::ReadImage(const ZBXMLElement* element, _ZB_IMAGEEX*& image, std::unique_ptr<_ZB_IMAGEEX>& owned) {
  if (!m_loader || !element) return FALSE;
  std::string name = element->GetAttribute("Name");
  if (ZBParseBase::StripBrackets(name)) {
    _ZB_IMAGEEX* entry = nullptr;
    if (!m_loader->GetImage(name, entry)) return FALSE;
    owned.reset();
    image = entry;
    return TRUE;
  }
  std::unique_ptr<_ZB_IMAGEEX> inlineImage;
  if (!m_loader->ParseImage(element, inlineImage) || !inlineImage) return FALSE;
  owned = std::move(inlineImage);
  image = owned.get();
  return TRUE;
}

BOOL ZBSkinBase::ReadColor(const std::string& value, COLORREF& out) const {
  return m_loader ? m_loader->ParseColorRef(value, out) : FALSE;
}

BOOL ZBSkinBase::ParseImage(const ZBXMLElement* element) { return ReadImage(element, m_image, m_ownedImage); }

BOOL ZBSkinBase::ParseMenu(const ZBXMLElement* element) { return ReadHandle(element, m_menu); }

namespace {

// How the loader looks up, reads, owns and frees each kind of handle a skin may hold.
template <typename Handle>
struct HandleKind;

template <>
struct HandleKind<HFONT> {
  static BOOL Get(const ZBSkinLoader& l, const std::string& n, HFONT& h) { return l.GetFont(n, h); }
  static BOOL Parse(const ZBSkinLoader& l, const ZBXMLElement* e, HFONT& h) { return l.ParseFont(e, h); }
  static BOOL Owns(const ZBSkinLoader& l, HFONT h) { return l.OwnsFont(h); }
  static void Free(HFONT h) { DeleteObject(h); }
};

// Icons and menus are not GDI objects, so each kind needs its own call to free it; DeleteObject
// would not do for them.
template <>
struct HandleKind<HICON> {
  static BOOL Get(const ZBSkinLoader& l, const std::string& n, HICON& h) { return l.GetIcon(n, h); }
  static BOOL Parse(const ZBSkinLoader& l, const ZBXMLElement* e, HICON& h) { return l.ParseIcon(e, h); }
  static BOOL Owns(const ZBSkinLoader& l, HICON h) { return l.OwnsIcon(h); }
  static void Free(HICON h) { DestroyIcon(h); }
};

template <>
struct HandleKind<HMENU> {
  static BOOL Get(const ZBSkinLoader& l, const std::string& n, HMENU& h) { return l.GetMenu(n, h); }
  static BOOL Parse(const ZBSkinLoader& l, const ZBXMLElement* e, HMENU& h) { return l.ParseMenu(e, h); }
  static BOOL Owns(const ZBSkinLoader& l, HMENU h) { return l.OwnsMenu(h); }
  static void Free(HMENU h) { DestroyMenu(h); }
};

}  // namespace

template <typename Handle>
BOOL ZBSkinBase::ReadHandle(const ZBXMLElement* element, Handle& slot) {
  if (!m_loader || !element) return FALSE;
  using Kind = HandleKind<Handle>;
  std::string name = element->GetAttribute("Name");
  // The result goes into a local first, so a failed lookup or parse leaves the slot and its
  // present handle untouched.
  Handle read = nullptr;
  const BOOL ok = ZBParseBase::StripBrackets(name) ? Kind::Get(*m_loader, name, read)
                                                  : Kind::Parse(*m_loader, element, read);
  if (!ok) return FALSE;
  // Has to come before the slot is overwritten, while the old handle is still known. If the loader
  // returned the same handle again, nothing is freed.
  FreeReplaced(slot, read);
  slot = read;
  return TRUE;
}

template <typename Handle>
void ZBSkinBase::FreeOwn(Handle& slot) {
  // A handle is freed unless the loader claims it. With m_loader null nobody can claim it and it
  // is freed, so the loader pointer must still be set when a handle may be shared. The slot ends
  // up null in either case.
  if (slot && !(m_loader && HandleKind<Handle>::Owns(*m_loader, slot))) HandleKind<Handle>::Free(slot);
  slot = nullptr;
}

// `before` is a copy, so FreeOwn clears that copy and the member holding the new handle is not
// affected.
template <typename Handle>
void ZBSkinBase::FreeReplaced(Handle before, Handle now) {
  if (before && before != now) FreeOwn(before);
}

// HandleKind is local to this source file, so the templates cannot be instantiated elsewhere and
// are instantiated here for the three handle kinds. A further kind needs its own HandleKind
// specialisation as well as lines in this list.
template BOOL ZBSkinBase::ReadHandle(const ZBXMLElement*, HFONT&);
template BOOL ZBSkinBase::ReadHandle(const ZBXMLElement*, HICON&);
template BOOL ZBSkinBase::ReadHandle(const ZBXMLElement*, HMENU&);
template void ZBSkinBase::FreeOwn(HFONT&);
template void ZBSkinBase::FreeOwn(HICON&);
template void ZBSkinBase::FreeOwn(HMENU&);
template void ZBSkinBase::FreeReplaced(HFONT, HFONT);
template void ZBSkinBase::FreeReplaced(HICON, HICON);
template void ZBSkinBase::FreeReplaced(HMENU, HMENU);

// The Rect attribute either names a rectangle kept by the loader or is left for ParseRectAttr,
// which gets the whole element.
BOOL ZBSkinBase::ParsePosition(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  std::string value = element->GetAttribute("Rect");
  if (ZBParseBase::StripBrackets(value)) return m_loader->GetRect(value, m_position);
  return ZBParseBase::ParseRectAttr(*element, m_position);
}

// The kind is set before the child element is looked up, so a Type without its Image or Color
// child is accepted but has nothing new to draw. A Type that is neither of the two changes nothing
// and still succeeds.
BOOL ZBSkinBase::ParseBackground(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  const std::string type = element->GetAttribute("Type");
  if (EqualsIgnoringAsciiCase(type, "Image")) {
    m_backgroundKind = kImageBackground;
    const ZBXMLElement* image = element->FindChild("Image");
    if (!image) return TRUE;
    if (!ReadImage(image, m_backgroundImage, m_ownedBackgroundImage)) return FALSE;
    if (m_backgroundImage->image && !m_backgroundImage->image->IsEmpty()) {
      // A pattern brush stays usable after its source bitmap is deleted, so `whole` is released at
      // once. If the bitmap could not be made, the old brush is still dropped and the member
      // becomes null.
      const HBITMAP whole = m_backgroundImage->image->CreateHBITMAP();
      if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
      m_backgroundBrush = whole ? CreatePatternBrush(whole) : nullptr;
      if (whole) DeleteObject(whole);
    }
    return TRUE;
  }
  if (EqualsIgnoringAsciiCase(type, "Color")) {
    m_backgroundKind = kColorBackground;
    const ZBXMLElement* color = element->FindChild("Color");
    if (!color) return TRUE;
    // The colour is read before any brush is deleted, so a bad value leaves the existing brushes
    // alone.
    if (!ReadColor(color->GetAttribute("Value"), m_backgroundColor)) return FALSE;
    if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
    if (m_listBoxBrush) DeleteObject(m_listBoxBrush);
    m_backgroundBrush = CreateSolidBrush(m_backgroundColor);
    // The list box brush has a fixed colour of its own; it does not follow the background colour
    // just read.
    m_listBoxBrush = CreateSolidBrush(kListBoxColor);
    return TRUE;
  }
  return TRUE;
}

BOOL ZBSkinBase::ParseBorder(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  // The loader works with a flag while the member holds a number, so the present style is
  // converted on the way in and the result on the way out. Style 1 means resizing, and the
  // write-back happens even when parsing failed.
  BOOL resizing = m_borderStyle == 1 ? TRUE : FALSE;
  const BOOL ok = m_loader->ParseBorder(element, resizing, m_borderColor, m_borderLeft, m_borderTop, m_borderRight,
                                        m_borderBottom);
  m_borderStyle = resizing ? 1 : 0;
  return ok;
}

// A missing or unknown Type means opaque, but Value is required: if it is empty or does not start
// with a number ScanInt can read, the element fails and ParseSkin rejects the skin.
BOOL ZBSkinBase::ParseTransparency(const ZBXMLElement* element) {
  const std::string type = element->GetAttribute("Type");
  if (EqualsIgnoringAsciiCase(type, "Integrated")) {
    m_transparencyKind = kIntegrated;
  } else if (EqualsIgnoringAsciiCase(type, "Partial")) {
    m_transparencyKind = kPartial;
  } else {
    m_transparencyKind = kOpaque;
  }
  const std::string value = element->GetAttribute("Value");
  std::size_t pos = 0;
  int alpha = 0;
  if (value.empty() || !skin::ScanInt(value, pos, alpha)) return FALSE;
  // Keeps the alpha within one byte: 300 becomes 255. The scan position is not looked at
  // afterwards, so text behind the number does not cause a failure here.
  m_transparency = std::clamp(alpha, 0, 255);
  return TRUE;
}

// The loader receives the current look as a bundle it can change, and every field is copied back
// afterwards. A field it leaves alone therefore keeps the member's value. The copy back runs on
// failure too, so after FALSE the members may hold a partly read look.
BOOL ZBSkinBase::ParseAnchors(const ZBXMLElement* element) {
  if (!m_loader) return FALSE;
  ZBSkinLoader::AnchorLook look;
  look.align = m_anchorAlign;
  look.textAlign = m_anchorTextAlign;
  look.textNormal = m_textNormal;
  look.textHover = m_textHover;
  look.textDisable = m_textDisable;
  look.fontDefault = m_fontDefault;
  look.fontHover = m_fontHover;
  const BOOL ok = m_loader->ParseAnchors(element, look, m_anchors);
  m_anchorAlign = look.align;
  m_anchorTextAlign = look.textAlign;
  m_textNormal = look.textNormal;
  m_textHover = look.textHover;
  m_textDisable = look.textDisable;
  m_fontDefault = look.fontDefault;
  m_fontHover = look.fontHover;
  return ok;
}

// Returns the object to its unloaded state and can be called repeatedly, since handles and
// pointers are nulled as they are released. LoadSkin relies on this to start each attempt from
// defaults.
void ZBSkinBase::ReleaseSkin() {
  m_image = nullptr;
  m_ownedImage.reset();
  m_backgroundImage = nullptr;
  m_ownedBackgroundImage.reset();
  FreeOwn(m_menu);
  // Brushes are made by ParseBackground and never come from the loader, so they are deleted
  // without asking it.
  if (m_backgroundBrush) DeleteObject(m_backgroundBrush);
  if (m_listBoxBrush) DeleteObject(m_listBoxBrush);
  m_backgroundBrush = nullptr;
  m_listBoxBrush = nullptr;
  FreeOwn(m_titleFont);
  m_parts.clear();
  // Laid-out items point at anchor rectangles: they go with the anchors.
  ZBLayout::Clear();
  m_anchors.clear();

  // Cleared after the FreeOwn calls above: with a null loader they would also destroy handles that
  // the loader still owns.
  m_loader = nullptr;
  m_loaded = FALSE;
  m_skinName.clear();
  m_position = RECT{};
  m_backgroundKind = kNoBackground;
  m_backgroundColor = kNoColor;
  m_borderStyle = 0;
  m_borderColor = kNoColor;
  m_borderLeft = m_borderTop = m_borderRight = m_borderBottom = 0;
  m_transparencyKind = kOpaque;
  m_transparency = 255;
  m_titleAlign = 0;
  m_titleColor = kNoColor;
  m_armedId = 0;
  m_anchorAlign = 0;
  m_anchorTextAlign = 0;
  m_textNormal = kNoColor;
  m_textHover = kNoColor;
  m_textDisable = GetSysColor(COLOR_GRAYTEXT);
  m_fontDefault = nullptr;
  m_fontHover = nullptr;
}

// ---- messages ----

BOOL ZBSkinBase::HandleMessage(MSG* msg) {
  if (!msg || msg->message != WM_SKIN_INVALIDATE) return FALSE;
  // The area travels as four unsigned 16-bit words.
  const auto w = static_cast<std::uintptr_t>(msg->wParam);
  const auto l = static_cast<std::uintptr_t>(msg->lParam);
  // wParam carries left and top, lParam right and bottom, low word first: 0x0014000A with
  // 0x003C0032 gives left 10, top 20, right 50, bottom 60. Being unsigned, the words cannot carry
  // negative coordinates.
  const RECT area{LOWORD(w), HIWORD(w), LOWORD(l), HIWORD(l)};
  // An empty area, such as four zero words, is passed on as null.
  InvalidateSkin(IsEmptyRect(area) ? nullptr : &area);
  return TRUE;
}

// Does nothing at this level; HandleMessage still reports the message as handled.
void ZBSkinBase::InvalidateSkin(const RECT*) {}

// ---- drawing ----

BOOL ZBSkinBase::Paint(CDC* dc, const RECT* rect, UINT state) {
  if (!dc || !rect) return FALSE;
  const CRect area(*rect);
  // The layers draw at the rectangle's own coordinates; the bitmap starts at its corner.
  CBufferedDC buffer(*dc, area);
  // Without a buffer nothing is drawn, yet the result is TRUE, as it is after a normal paint.
  if (!buffer.IsReady()) return TRUE;
  CDC* memory = &buffer.GetDC();
  // The order is the stacking order: each layer covers the ones before it. The results are ignored
  // on purpose of the flow here, so a layer that cannot draw does not hold back the next.
  DrawBackground(memory, &area);
  DrawParts(memory, m_parts, &area, state);
  DrawBorder(memory, &area);
  DrawAnchors(memory, &area);
  buffer.Present();
  return TRUE;
}

// FALSE means that a background was declared but its colour or image is not there; having no
// background at all counts as success.
BOOL ZBSkinBase::DrawBackground(CDC* dc, const RECT* rect) {
  if (!dc || !rect) return FALSE;
  if (m_backgroundKind == kColorBackground) {
    if (m_backgroundColor == kNoColor) return FALSE;
    Gdiplus::Graphics graphics(dc->GetSafeHdc());
    Gdiplus::SolidBrush brush(SkinColor(m_backgroundColor));
    const CRect r(*rect);
    graphics.FillRectangle(&brush, r.left, r.top, r.Width(), r.Height());
    return TRUE;
  }
  if (m_backgroundKind == kImageBackground) {
    if (!m_backgroundImage || !m_backgroundImage->image) return FALSE;
    return m_backgroundImage->image->DrawRect(dc->GetSafeHdc(), rect, &m_backgroundImage->source);
  }
  return TRUE;
}

// Tries the state-specific names in the order Disable, Down, Hot and falls back to the plain name.
// For "Top" with both ODS_DISABLED and ODS_SELECTED set, it looks for "TopDisable", then
// "TopDown", then "Top". The pointer leads into `parts` and is valid while that entry exists; null
// means the piece is not drawn.
const _ZB_PART* ZBSkinBase::ChoosePart(const ZBPartMap& parts, const std::string& name, UINT state) {
  auto find = [&](const std::string& key) -> const _ZB_PART* {
    const auto found = parts.find(key);
    return found == parts.end() ? nullptr : &found->second;
  };
  const _ZB_PART* part = nullptr;
  if (state & ODS_DISABLED) part = find(name + "Disable");
  if (!part && (state & (ODS_SELECTED | ODS_CHECKED))) part = find(name + "Down");
  if (!part && (state & (ODS_DEFAULT | ODS_HOTLIGHT))) part = find(name + "Hot");
  return part ? part : find(name);
}

namespace {

// Draws parts of one image: unscaled pieces, stretched pieces and tiled runs.
struct PartPainter {
  CDC* dc;
  _ZB_IMAGEEX* image;

  static int Width(const _ZB_PART& p) { return p.rect.right - p.rect.left; }
  static int Height(const _ZB_PART& p) { return p.rect.bottom - p.rect.top; }

  // The part's own width and height are not used here: callers pass a smaller `w` or `h` to cut a
  // piece.
  void Piece(const _ZB_PART& p, int x, int y, int w, int h) const {
    image->image->DrawPart(dc->GetSafeHdc(), x, y, w, h, p.rect.left, p.rect.top, image->minMask, image->maxMask);
  }
  void Stretch(const _ZB_PART& p, int x, int y, int w, int h) const {
    // COLORONCOLOR drops surplus rows and columns instead of combining them, so shrinking an image
    // brings in no new colours.
    dc->SetStretchBltMode(COLORONCOLOR);
    image->image->Draw(dc->GetSafeHdc(), x, y, w, h, p.rect.left, p.rect.top, Width(p), Height(p), image->minMask,
                       image->maxMask);
  }
  // Copies side by side from `from` up to `to`, the last one cut.
  void TileAcross(const _ZB_PART& p, int from, int to, int y) const {
    const int w = Width(p);
    // A part without width would never advance the loop below.
    if (w <= 0) return;
    // From 0 to 25 with a part 10 wide, copies land at 0, 10 and 20, and the last is cut to 5.
    for (int x = from; x < to; x += w) Piece(p, x, y, std::min(w, to - x), Height(p));
  }
  void TileDown(const _ZB_PART& p, int from, int to, int x) const {
    const int h = Height(p);
    if (h <= 0) return;
    for (int y = from; y < to; y += h) Piece(p, x, y, Width(p), std::min(h, to - y));
  }
};

}  // namespace

BOOL ZBSkinBase::DrawParts(CDC* dc, const ZBPartMap& parts, const RECT* rect, UINT state) {
  // Having no parts is a success even without an image or a device context, so this test comes
  // first.
  if (parts.empty()) return TRUE;
  if (!dc || !rect || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  DrawNineGrid(dc, *rect, [&](const char* name) { return ChoosePart(parts, name, state); });
  return TRUE;
}

// Each edge strip starts as the full rectangle and is shortened by the corner pieces, then the
// edges fill what is left and the result tells which of them were drawn. Corners therefore have to
// come before edges. The image is used without a check, so a caller has to make sure, as DrawParts
// does, that m_image and its image exist.
ZBSkinBase::GridSides ZBSkinBase::DrawNineGrid(CDC* dc, const RECT& rect, const PartChooser& part) {
  GridSides drawn;
  const PartPainter paint{dc, m_image};
  const CRect r(rect);
  CRect top(r), left(r), right(r), bottom(r);
  using P = PartPainter;
  // In a rectangle starting at 0,0, a corner 10 wide and 8 high makes the top strip start at x 10
  // and the left strip at y 8. The other three corners work the same way.
  if (const _ZB_PART* p = part("TopLeft")) {
    paint.Piece(*p, r.left, r.top, P::Width(*p), P::Height(*p));
    left.top += P::Height(*p);
    top.left += P::Width(*p);
  }
  if (const _ZB_PART* p = part("TopRight")) {
    paint.Piece(*p, r.right - P::Width(*p), r.top, P::Width(*p), P::Height(*p));
    top.right -= P::Width(*p);
    right.top += P::Height(*p);
  }
  if (const _ZB_PART* p = part("BottomLeft")) {
    paint.Piece(*p, r.left, r.bottom - P::Height(*p), P::Width(*p), P::Height(*p));
    bottom.left += P::Width(*p);
    left.bottom -= P::Height(*p);
  }
  if (const _ZB_PART* p = part("BottomRight")) {
    paint.Piece(*p, r.right - P::Width(*p), r.bottom - P::Height(*p), P::Width(*p), P::Height(*p));
    right.bottom -= P::Height(*p);
    bottom.right -= P::Width(*p);
  }
  // These four pieces sit next to the corners along the vertical sides. They are placed at the
  // strip ends the corners left, then shorten the strips again, so they must follow the corners.
  if (const _ZB_PART* p = part("LeftTop")) {
    paint.Piece(*p, r.left, left.top, P::Width(*p), P::Height(*p));
    left.top += P::Height(*p);
  }
  if (const _ZB_PART* p = part("LeftBottom")) {
    paint.Piece(*p, r.left, left.bottom - P::Height(*p), P::Width(*p), P::Height(*p));
    left.bottom -= P::Height(*p);
  }
  if (const _ZB_PART* p = part("RightTop")) {
    paint.Piece(*p, right.right - P::Width(*p), right.top, P::Width(*p), P::Height(*p));
    right.top += P::Height(*p);
  }
  if (const _ZB_PART* p = part("RightBottom")) {
    paint.Piece(*p, right.right - P::Width(*p), right.bottom - P::Height(*p), P::Width(*p), P::Height(*p));
    right.bottom -= P::Height(*p);
  }

  const _ZB_PART* p = part("Top");
  if (p && top.left < top.right) {
    if (p->mode == _ZB_PART::kStretch) {
      paint.Stretch(*p, top.left, r.top, top.Width(), P::Height(*p));
    } else {
      paint.TileAcross(*p, top.left, top.right, r.top);
    }
    drawn.top = true;
    const int oldTop = top.top;
    top.bottom = top.top + P::Height(*p);
    // An unchanged start means that no piece has claimed this corner, so the side strip must begin
    // below the top edge. With a top edge 6 high it moves from 0 to 6, while a strip already
    // starting at 8 stays there. The sides are drawn after the top for this reason.
    if (left.top == oldTop) left.top = top.bottom;
    if (right.top == oldTop) right.top = top.bottom;
  }
  p = part("Left");
  if (p && left.top < left.bottom) {
    if (p->mode == _ZB_PART::kStretch) {
      paint.Stretch(*p, r.left, left.top, P::Width(*p), left.Height());
    } else {
      paint.TileDown(*p, left.top, left.bottom, r.left);
    }
    drawn.left = true;
    const int oldLeft = left.left;
    left.right = left.left + P::Width(*p);
    // The same rule for the bottom strip: it gives way to the side edge only where no bottom
    // corner has shortened it.
    if (bottom.left == oldLeft) bottom.left = left.right;
  }
  p = part("Right");
  if (p && right.top < right.bottom) {
    if (p->mode == _ZB_PART::kStretch) {
      paint.Stretch(*p, r.right - P::Width(*p), right.top, P::Width(*p), right.Height());
    } else {
      paint.TileDown(*p, right.top, right.bottom, r.right - P::Width(*p));
    }
    drawn.right = true;
    const int oldRight = right.right;
    right.left = right.right - P::Width(*p);
    if (bottom.right == oldRight) bottom.right = right.left;
  }
  p = part("Bottom");
  if (p && top.left < top.right) {
    if (p->mode == _ZB_PART::kStretch) {
      // Stretching needs its own check for an empty strip; the tiling loop simply does not run for
      // one.
      if (bottom.left < bottom.right) paint.Stretch(*p, bottom.left, r.bottom - P::Height(*p), bottom.Width(), P::Height(*p));
    } else {
      paint.TileAcross(*p, bottom.left, bottom.right, r.bottom - P::Height(*p));
    }
    drawn.bottom = true;
    bottom.top = bottom.bottom - P::Height(*p);
  }
  p = part("Middle");
  // The middle is stretched whatever its mode says. It takes its width from the top strip and its
  // height from the left strip, so with a TopLeft 10 wide it starts at x 10 even if the left edge
  // is only 4 wide.
  if (p && top.left < top.right && left.top < left.bottom) {
    paint.Stretch(*p, top.left, left.top, top.Width(), left.Height());
  }
  return drawn;
}

// No border colour counts as success. The strips lie inside the rectangle and overlap at the
// corners, which does not show because they share one colour.
BOOL ZBSkinBase::DrawBorder(CDC* dc, const RECT* rect) {
  if (m_borderColor == kNoColor || !dc || !rect) return TRUE;
  CBrush brush(m_borderColor);
  const CRect r(*rect);
  auto fill = [&](int l, int t, int rr, int b) {
    const CRect strip(l, t, rr, b);
    dc->FillRect(&strip, &brush);
  };
  if (m_borderLeft > 0) fill(r.left, r.top, r.left + m_borderLeft, r.bottom);
  if (m_borderTop > 0) fill(r.left, r.top, r.right, r.top + m_borderTop);
  if (m_borderRight > 0) fill(r.right - m_borderRight, r.top, r.right, r.bottom);
  if (m_borderBottom > 0) fill(r.left, r.bottom - m_borderBottom, r.right, r.bottom);
  return TRUE;
}

BOOL ZBSkinBase::DrawSkinText(CDC* dc, const std::string& text, const RECT* rect, HFONT font, COLORREF color,
                              int hAlign, int vAlign, BOOL prefix) {
  if (text.empty() || !font || !dc || !rect) return FALSE;
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  const Gdiplus::Font gdiplusFont(dc->GetSafeHdc(), font);
  Gdiplus::StringFormat format;
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  // Text is kept on one line, and what does not fit the rectangle is cut with an ellipsis.
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  // With `prefix` set, an ampersand underlines the character after it; otherwise it is drawn as an
  // ordinary character.
  format.SetHotkeyPrefix(prefix ? Gdiplus::HotkeyPrefixShow : Gdiplus::HotkeyPrefixNone);
  format.SetAlignment(ToStringAlignment(hAlign, kAlignCenter, kAlignRight));
  format.SetLineAlignment(ToStringAlignment(vAlign, kAlignMiddle, kAlignBottom));
  const Gdiplus::SolidBrush brush(SkinColor(color));
  const CRect r(*rect);
  const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                              static_cast<Gdiplus::REAL>(r.Width()), static_cast<Gdiplus::REAL>(r.Height()));
  graphics.DrawString(text, &gdiplusFont, layout, &format, &brush);
  return TRUE;
}

BOOL ZBSkinBase::DrawAnchors(CDC* dc, const RECT* origin) { return DrawAnchorsWith(dc, origin, nullptr); }

BOOL ZBSkinBase::DrawAnchorsWith(CDC* dc, const RECT* origin, const AnchorAdjust& adjust) {
  if (m_anchors.empty()) return TRUE;
  if (!dc || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  // Ids are tried one by one from 0, gaps are skipped, and a higher id paints over a lower one. An
  // anchor is reached only if its id is no greater than the number of anchors plus kFirstUserId.
  const int last = static_cast<int>(m_anchors.size()) + _ZB_ANCHOR::kFirstUserId;
  for (int id = 0; id <= last; ++id) {
    _ZB_ANCHOR* anchor = GetAnchor(id);
    if (!anchor || !(anchor->state & _ZB_ANCHOR::kVisible)) continue;
    // Exactly one state is chosen: disabled wins over pushed, and pushed over hot, so a disabled
    // anchor under the mouse keeps its disabled look.
    UINT state = 0;
    if (!(anchor->state & _ZB_ANCHOR::kEnabled)) {
      state = ODS_DISABLED;
    } else if ((anchor->state & _ZB_ANCHOR::kPushed) || id == m_pressedId) {
      state = ODS_SELECTED;
    } else if (id == m_hotId) {
      state = ODS_HOTLIGHT;
    }
    // Hover font and colour also serve the pushed state, and a missing one falls back to the
    // normal one. A disabled anchor changes colour but keeps the default font.
    HFONT font = m_fontDefault;
    COLORREF color = m_textNormal;
    if (state == ODS_DISABLED) {
      color = m_textDisable != kNoColor ? m_textDisable : m_textNormal;
    } else if (state != 0) {
      font = m_fontHover ? m_fontHover : m_fontDefault;
      color = m_textHover != kNoColor ? m_textHover : m_textNormal;
    }
    // A callback that returns false leaves this anchor out. DrawAnchors passes none, so there
    // every visible anchor is drawn.
    if (adjust && !adjust(id, font, color)) continue;
    DrawAnchor(dc, anchor, origin, state, font, color, m_anchorTextAlign, m_anchorAlign);
  }
  return TRUE;
}

// Paints from back to front: the anchor's own parts, the state's fill, the sprite, the text, the
// border and finally the marker. A null `origin` leaves the anchor at its stored coordinates.
BOOL ZBSkinBase::DrawAnchor(CDC* dc, _ZB_ANCHOR* anchor, const RECT* origin, UINT state, HFONT font,
                            COLORREF color, int textAlign, int align) {
  if (!dc || !anchor || !m_image || !m_image->image || m_image->image->IsEmpty()) return FALSE;
  CRect r(anchor->rect);
  if (origin) OffsetSkinRect(*origin, r);
  if (!anchor->parts.empty()) DrawParts(dc, anchor->parts, &r, state);

  RECT sprite = anchor->normal;
  const _ZB_STATEBG* background = &anchor->normalBg;
  if (state & ODS_DISABLED) {
    sprite = anchor->disable;
    background = &anchor->disableBg;
  } else if (state & (ODS_SELECTED | ODS_CHECKED)) {
    sprite = anchor->down;
    background = &anchor->downBg;
  } else if (state & ODS_HOTLIGHT) {
    sprite = anchor->hover;
    background = &anchor->hoverBg;
  }
  // The sign bit marks an absent colour: 0xFFFFFFFF reads as -1 and is skipped, while an ordinary
  // RGB value is never negative.
  if (static_cast<LONG>(background->fill) >= 0) dc->FillSolidRect(&r, background->fill);

  const int sw = sprite.right - sprite.left;
  const int sh = sprite.bottom - sprite.top;
  const bool hasSprite = !IsEmptyRect(sprite);
  const bool hasText = !anchor->text.empty();
  int textWidth = 0;
  if (hasText) {
    // The width has to be measured in the font used for drawing, and the old font is put back so
    // the caller's context is unchanged. Without a font, DrawSkinText later draws no text.
    CFont* old = font ? dc->SelectObject(CFont::FromHandle(font)) : nullptr;
    textWidth = dc->GetTextExtent(anchor->text).cx;
    if (old) dc->SelectObject(old);
  }
  const int y = r.top + (r.Height() - sh) / 2;
  // These are the defaults: text over the whole anchor, sprite at its left edge. The branches
  // below change only the combinations they name, so a left sprite with centred text keeps both.
  CRect textRect(r);
  int x = r.left;
  if (hasSprite && hasText) {
    // A text that follows its sprite stays inside its anchor, where the next anchor's text
    // cannot run into it.
    if (anchor->style & _ZB_ANCHOR::kRadio) {
      textRect.left = r.left + sw + 4;
      // In an anchor from 0 to 100 with a sprite 16 wide, text of width 40 gets 20 to 68, and text
      // of width 120 is held at 100. The inner maximum keeps the right edge from falling left of
      // the text start when the sprite is wider than the anchor.
      textRect.right = std::min<LONG>(textRect.left + textWidth + 8, std::max<LONG>(r.right, textRect.left));
    } else if (align == kAlignLeft) {
      if (textAlign == kAlignLeft) {
        textRect.left = r.left + sw + 10;
        textRect.right = std::min<LONG>(textRect.left + textWidth + 8, std::max<LONG>(r.right, textRect.left));
      }
    } else if (align == kAlignCenter && textAlign == kAlignLeft) {
      // The text comes first and the sprite follows it.
      textRect.left = r.left + (r.Width() - sw - textWidth) / 2;
      textRect.right = textRect.left + textWidth + 8;
      x = textRect.left + textWidth + 8;
    } else if (align == kAlignCenter && textAlign == kAlignCenter) {
      x = r.left + (r.Width() - sw) / 2;
    } else if (align == kAlignCenter && textAlign == kAlignRight) {
      // With the same sizes the sprite starts at 22 and the text rectangle runs from 38 to 86.
      x = r.left + (r.Width() - sw - textWidth) / 2;
      textRect.left = x + sw;
      textRect.right = textRect.left + textWidth + 8;
    } else if (align == kAlignRight && (textAlign == kAlignLeft || textAlign == kAlignCenter)) {
      x = r.right - sw;
    } else if (align == kAlignRight && textAlign == kAlignRight) {
      x = r.right - sw - textWidth;
      textRect.left = r.right - textWidth;
      textRect.right = r.right + 8;
    }
  } else if (hasSprite) {
    if (align == kAlignCenter) x = r.left + (r.Width() - sw) / 2;
    if (align == kAlignRight) x = r.right - sw;
  }

  ZBImage* image = m_image->image;
  // The whole style value is compared here, whereas kRadio above is tested as a bit. A full anchor
  // has its sprite stretched over its entire rectangle, so the computed `x` and `y` are not used.
  if (anchor->style == _ZB_ANCHOR::kFull) {
    dc->SetStretchBltMode(COLORONCOLOR);
    image->Draw(dc->GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), sprite.left, sprite.top, sw, sh,
                m_image->minMask, m_image->maxMask);
  } else if (hasSprite) {
    image->DrawPart(dc->GetSafeHdc(), x, y, sw, sh, sprite.left, sprite.top, m_image->minMask, m_image->maxMask);
  }
  if (hasText) DrawSkinText(dc, anchor->text, &textRect, font, color, textAlign, kAlignMiddle, FALSE);
  DrawAnchorBorder(dc, &r, background);
  if (anchor->markerHalfSize > 0) {
    // A half size of 3 in an anchor from 0 to 20 both ways gives a square of side 6 starting at
    // 7,7.
    const int d = anchor->markerHalfSize;
    dc->FillSolidRect((r.left + r.right) / 2 - d, (r.top + r.bottom) / 2 - d, 2 * d, 2 * d, anchor->markerColor);
  }
  return TRUE;
}

// Uses the same sign test as the fill to detect an absent colour, and reports success when there
// is nothing to draw. Each side has its own thickness and is drawn inward: a right side of 2 in a
// rectangle ending at 100 starts at 98.
BOOL ZBSkinBase::DrawAnchorBorder(CDC* dc, const RECT* rect, const _ZB_STATEBG* background) {
  if (!dc || !rect || !background || static_cast<LONG>(background->border) < 0) return TRUE;
  const CRect r(*rect);
  const COLORREF c = background->border;
  if (background->borderLeft > 0) dc->FillSolidRect(r.left, r.top, background->borderLeft, r.Height(), c);
  if (background->borderRight > 0) {
    dc->FillSolidRect(r.right - background->borderRight, r.top, background->borderRight, r.Height(), c);
  }
  if (background->borderTop > 0) dc->FillSolidRect(r.left, r.top, r.Width(), background->borderTop, c);
  if (background->borderBottom > 0) {
    dc->FillSolidRect(r.left, r.bottom - background->borderBottom, r.Width(), background->borderBottom, c);
  }
  return TRUE;
}
