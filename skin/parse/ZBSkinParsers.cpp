// The element parsers that the public tables and the skinned classes share. They live in the
// loader because they resolve "[name]" references against its tables.
#include <algorithm>
#include <iterator>

#include "platform/base/AsciiCase.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Icon.h"
#include "skin/FontCache.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

// Turns the attribute text of skin elements into colours, rectangles, fonts, icons, image records
// and anchors. Composite parsers rest on the small ones: ParseAnchors walks its children through
// ParseAnchor, which uses ParseStateBackground, ParseParts and ParseRectRef, and a bracketed name
// ends in a lookup in the loader's tables. Such a name resolves only once its table entry exists,
// so entries must be built before anything that refers to them. Border, Parts and Title count as
// optional and give TRUE for another element, while Layout and Anchors give FALSE. A failing
// parser may already have written some of its outputs.
constexpr int kMaxFontSize = 1000;

// The tables below are searched from front to back, so their order decides when a value matches
// several words.
struct Keyword {
  const char* word;
  int value;
};

// The value of the first keyword that matches the value (or `otherwise`): one that the value
// holds anywhere, or one that it equals, both without case.
enum class Match { Contains, Equals };
// The array is taken by reference so that its length N is deduced and the loop needs no end
// marker.
template <std::size_t N>
int KeywordValue(const std::string& value, const Keyword (&keywords)[N], int otherwise, Match match = Match::Equals) {
  for (const Keyword& k : keywords) {
    // Equals suits attributes that hold one word; Contains lets a word be found among others, but
    // still yields one value and never a combination.
    if (match == Match::Contains ? ContainsIgnoringAsciiCase(value, k.word) : EqualsIgnoringAsciiCase(value, k.word)) {
      return k.value;
    }
  }
  return otherwise;
}

// A caption name gives its fixed id and any ID attribute is ignored: "Close" is at index 5 and
// gets 6, which is kClose. The order of kFixed must therefore follow _ZB_ANCHOR::Id.
int AnchorId(const ZBXMLElement& element, const std::string& name, int& nextId) {
  static constexpr const char* kFixed[] = {"System", "Minimize", "Maximize", "Restore", "Help", "Close"};
  for (std::size_t i = 0; i < std::size(kFixed); ++i) {
    if (EqualsIgnoringAsciiCase(name, kFixed[i])) return static_cast<int>(i) + 1;
  }
  const std::string id = element.GetAttribute("ID");
  // The counter moves only when it is used; an explicit ID leaves it where it is. ParseAnchor
  // refuses an id that is already taken.
  return id.empty() ? nextId++ : skin::ToInt(id);
}

// Starts from visible and enabled, so an empty State gives 3. A value naming both Disable and
// PushDown gives 3 - 2 + 4 = 5.
int AnchorState(const std::string& value) {
  int state = _ZB_ANCHOR::kVisible | _ZB_ANCHOR::kEnabled;
  if (ContainsIgnoringAsciiCase(value, "InVisible")) state &= ~_ZB_ANCHOR::kVisible;
  if (ContainsIgnoringAsciiCase(value, "Disable")) state &= ~_ZB_ANCHOR::kEnabled;
  if (ContainsIgnoringAsciiCase(value, "PushDown")) state |= _ZB_ANCHOR::kPushed;
  return state;
}

// Values are compared whole, so the spelling of these words, odd as it is, is part of the skin
// format.
constexpr Keyword kLayoutModes[] = {{"Auto", _ZB_ANCHOR::kAuto},       {"OffsetX", _ZB_ANCHOR::kOffsetX},
                                    {"OffsetY", _ZB_ANCHOR::kOffsetY}, {"SthechX", _ZB_ANCHOR::kSthechX},
                                    {"SthechY", _ZB_ANCHOR::kSthechY}};
// Alignments: 1 left, 2 centre, 4 right.
constexpr Keyword kCenterOrRight[] = {{"Center", 2}, {"Right", 4}};
// The alignment missing from each table is the one its caller passes as the default: left (1) for
// kCenterOrRight, right (4) here.
constexpr Keyword kLeftOrCenter[] = {{"Left", 1}, {"Center", 2}};

// LoadCursor with a null module gives shared system cursors, so nobody has to destroy the result.
// Any other word, or none, gives null.
HCURSOR AnchorCursor(const std::string& value) {
  if (EqualsIgnoringAsciiCase(value, "Arrow")) return LoadCursor(nullptr, IDC_ARROW);
  if (EqualsIgnoringAsciiCase(value, "Hand")) return LoadCursor(nullptr, IDC_HAND);
  if (EqualsIgnoringAsciiCase(value, "Help")) return LoadCursor(nullptr, IDC_HELP);
  return nullptr;
}

// The limit counts UTF-16 units, not bytes, so a non-ASCII text may take more than kMaxText bytes
// here.
std::string FixedText(const std::string& text) {
  return std::string(skin::TruncateToUtf16Units(text, _ZB_ANCHOR::kMaxText));
}

}  // namespace

// The value is passed by copy because StripBrackets edits it, leaving the bare table name for the
// lookup.
BOOL ZBSkinLoader::ParseColorRef(std::string value, COLORREF& out) const {
  if (StripBrackets(value)) return GetColor(value, out);
  // The caller's earlier colour is gone from here on, even if the written-out value then fails to
  // parse.
  out = kNoColor;
  return ParseColorValue(value, out);
}

BOOL ZBSkinLoader::ParseRectRef(std::string value, RECT& out) const {
  if (StripBrackets(value)) return GetRect(value, out);
  return ParseRectValue(value, out);
}

BOOL ZBSkinLoader::ParseBorder(const ZBXMLElement* element, BOOL& resizing, COLORREF& color, int& left, int& top,
                               int& right, int& bottom) const {
  if (!element || !element->NameIs("Border")) return TRUE;
  // The flag is only ever raised; another Style leaves the caller's value alone.
  if (EqualsIgnoringAsciiCase(element->GetAttribute("Style"), "Resizing")) resizing = TRUE;
  if (const std::string value = element->GetAttribute("Color"); !value.empty() && !ParseColorRef(value, color)) {
    return FALSE;
  }
  // The pairs hold pointers to the caller's outputs, so the loop writes straight into them.
  const std::pair<const char*, int*> widths[] = {{"Left", &left}, {"Top", &top}, {"Right", &right}, {"Bottom", &bottom}};
  for (const auto& [name, width] : widths) {
    const std::string value = element->GetAttribute(name);
    if (value.empty()) continue;
    *width = 0;
    // The width was zeroed first, so an attribute that is present but holds no number does not
    // keep the caller's old width.
    std::size_t pos = 0;
    skin::ScanInt(value, pos, *width);
  }
  return TRUE;
}

BOOL ZBSkinLoader::ParseParts(const ZBXMLElement* element, ZBPartMap& parts) const {
  if (!element || !element->NameIs("Parts")) return TRUE;
  for (const auto& child : element->Children()) {
    if (!child->NameIs("Part")) continue;
    const std::string name = child->GetAttribute("Name");
    // The check also covers names the caller already had in the map. Parts added before a failure
    // stay there.
    if (name.empty() || parts.count(name)) return FALSE;
    _ZB_PART part;
    if (!ParseRectRef(child->GetAttribute("Rect"), part.rect)) return FALSE;
    // Every Mode other than Tile, a missing one included, means stretch.
    part.mode = EqualsIgnoringAsciiCase(child->GetAttribute("Mode"), "Tile") ? _ZB_PART::kTile : _ZB_PART::kStretch;
    parts.emplace(name, part);
  }
  return TRUE;
}

BOOL ZBSkinLoader::ParseStateBackground(const std::string& value, _ZB_STATEBG& background) const {
  if (value.empty()) return TRUE;
  // Anything not enclosed in angle brackets is taken as a sprite rectangle, written out or named.
  if (value.size() < 2 || value.front() != '<' || value.back() != '>') return ParseRectRef(value, background.sprite);

  // A box: "<fill|border|widths>", each part optional from the right.
  const std::string inside = value.substr(1, value.size() - 2);
  // For "<[Face]|[Edge]|2>" the first cut gives fill "[Face]" and rest "[Edge]|2", the second
  // gives border "[Edge]" and widths "2". Without any bar the whole inside is the fill.
  std::string fill = inside, rest;
  if (const std::size_t bar = inside.find('|'); bar != std::string::npos && bar > 0) {
    fill = inside.substr(0, bar);
    rest = inside.substr(bar + 1);
  }
  std::string border = rest, widths;
  if (const std::size_t bar = rest.find('|'); bar != std::string::npos) {
    border = rest.substr(0, bar);
    widths = rest.substr(bar + 1);
  }
  BOOL result = TRUE;
  if (!fill.empty()) result = ParseColorRef(fill, background.fill);
  if (!border.empty()) result = ParseColorRef(border, background.border);
  if (!widths.empty()) {
    int w[4] = {0, 0, 0, 0};
    const int n = skin::ScanIntList(widths, w, 4);
    // One number serves all four sides: 2 becomes 2, 2, 2, 2. With two or three numbers the
    // remaining sides stay 0, so 1 and 2 mean left 1, top 2, right 0, bottom 0.
    if (n == 1) w[1] = w[2] = w[3] = w[0];
    background.borderLeft = w[0];
    background.borderTop = w[1];
    background.borderRight = w[2];
    background.borderBottom = w[3];
    result = n > 0;
  }
  return result;
}

BOOL ZBSkinLoader::ParseLayout(const ZBXMLElement* element, SIZE& out) const {
  if (!element || !element->NameIs("Layout")) return FALSE;
  std::string value = element->GetAttribute("Size");
  // A bracketed value names an entry of the Sizes table; a missing entry fails.
  if (StripBrackets(value)) return GetSize(value, out);
  out = SIZE{};
  return ParseSizeValue(value, out);
}

// The element's own name is not checked, so callers pick the element. `out` is written only on
// success.
BOOL ZBSkinLoader::ParseFont(const ZBXMLElement* element, HFONT& out) const {
  if (!element) return FALSE;
  const std::string face = element->GetAttribute("Face");
  if (face.empty()) return FALSE;
  int size = 12;
  if (const std::string value = element->GetAttribute("Size"); !value.empty()) {
    std::size_t pos = 0;
    skin::ScanInt(value, pos, size);
    // A size from the document is negated and scaled below; no real font is beyond this.
    size = std::clamp(size, -kMaxFontSize, kMaxFontSize);
  }
  const int weight = EqualsIgnoringAsciiCase(element->GetAttribute("Weight"), "Bold") ? FW_BOLD : FW_NORMAL;
  const bool italic = EqualsIgnoringAsciiCase(element->GetAttribute("Italic"), "true");
  const bool underline = EqualsIgnoringAsciiCase(element->GetAttribute("Underline"), "true");
  // A negative height asks for the character height instead of the cell height, so Size 12 is
  // passed as -12.
  HFONT font = CreateFont(-size, 0, 0, 0, weight, italic, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, MapUiFace(face).c_str());
  if (!font) return FALSE;
  out = font;
  return TRUE;
}

BOOL ZBSkinLoader::ParseIcon(const ZBXMLElement* element, HICON& out) const {
  if (!element) return FALSE;
  // Zeros stay when Size is absent and make LoadImage use the icon's own size.
  int size[2] = {0, 0};
  skin::ScanIntList(element->GetAttribute("Size"), size, 2);
  HANDLE icon = nullptr;
  // File takes precedence; if it cannot be loaded, ResId is not tried.
  if (const std::string file = element->GetAttribute("File"); !file.empty()) {
    icon = LoadImage(nullptr, (m_imageFolder / file).string().c_str(), IMAGE_ICON, size[0], size[1],
                     LR_LOADFROMFILE | LR_VGACOLOR);
  } else if (const std::string id = element->GetAttribute("ResId"); !id.empty()) {
    // Loaded without LR_SHARED, so the handle is a separate one that its owner must destroy.
    icon = LoadImage(m_module, MAKEINTRESOURCE(skin::ToInt(id)), IMAGE_ICON, size[0], size[1], LR_VGACOLOR);
  }
  if (!icon) return FALSE;
  out = static_cast<HICON>(icon);
  return TRUE;
}

// Not const, unlike the other parsers, because it adds to the picture cache.
BOOL ZBSkinLoader::ParseImage(const ZBXMLElement* element, std::unique_ptr<_ZB_IMAGEEX>& out) {
  if (!element) return FALSE;
  std::string key;
  auto image = std::make_unique<ZBImage>();
  bool loaded = false;
  if (const std::string file = element->GetAttribute("File"); !file.empty()) {
    key = (m_imageFolder / file).string();
    if (!m_imageCache.count(key)) loaded = image->LoadFromFile(key) != FALSE;
  } else if (const std::string id = element->GetAttribute("ResId"); !id.empty()) {
    // The attribute's text itself is the key, so the same number must be written the same way to
    // share a picture.
    key = id;
    if (!m_imageCache.count(key)) loaded = image->LoadFromResource(m_module, skin::ToInt(id)) != FALSE;
  } else {
    return FALSE;
  }
  if (loaded) m_imageCache.emplace(key, std::move(image));
  // One lookup serves both a picture cached earlier and one just loaded. A failed load is not
  // remembered, so the next element with that key tries again.
  const auto cached = m_imageCache.find(key);
  if (cached == m_imageCache.end()) return FALSE;

  auto record = std::make_unique<_ZB_IMAGEEX>();
  // The record only borrows the picture and must not be used after the cache lets it go.
  record->image = cached->second.get();
  // Only written-out values are read here, not "[name]" references. An unreadable Rect also means
  // the whole picture: 64 by 32 gives {0, 0, 64, 32}.
  if (!ParseRectValue(element->GetAttribute("Rect"), record->source)) {
    record->source = RECT{0, 0, static_cast<LONG>(record->image->GetWidth()), static_cast<LONG>(record->image->GetHeight())};
  }
  if (!ParseColorValue(element->GetAttribute("MinMask"), record->minMask)) record->minMask = kNoColor;
  if (!ParseColorValue(element->GetAttribute("MaxMask"), record->maxMask)) record->maxMask = kNoColor;
  out = std::move(record);
  return TRUE;
}

BOOL ZBSkinLoader::ParseTitle(const ZBXMLElement* element, int& align, HFONT& font, COLORREF& color) const {
  if (!element || !element->NameIs("Title")) return TRUE;
  // Alignment and colour are reset to left and 0 for every Title; the font is not and keeps the
  // caller's value when no Font child exists.
  align = 1;
  color = 0;
  for (const auto& child : element->Children()) {
    if (child->NameIs("Align")) {
      align = KeywordValue(child->GetAttribute("Value"), kCenterOrRight, align);
    } else if (child->NameIs("Font")) {
      std::string name = child->GetAttribute("Name");
      // A bracketed Name yields a table font that stays the loader's, otherwise the child itself
      // describes a new one. OwnsFont tells the two apart when freeing.
      if (StripBrackets(name) ? !GetFont(name, font) : !ParseFont(child.get(), font)) return FALSE;
    } else if (child->NameIs("Color")) {
      if (!ParseColorRef(child->GetAttribute("Value"), color)) return FALSE;
    }
  }
  return TRUE;
}

std::unique_ptr<_ZB_ANCHOR> ZBSkinLoader::ParseAnchor(const ZBXMLElement& element, int& nextId,
                                                      const ZBAnchorMap& anchors) const {
  const std::string name = element.GetAttribute("Name");
  if (name.empty()) return nullptr;
  const int id = AnchorId(element, name, nextId);
  // Refusing a taken id here is what lets ParseAnchors insert without checking the result.
  if (anchors.count(id)) return nullptr;
  auto anchor = std::make_unique<_ZB_ANCHOR>();
  if (!ParseRectRef(element.GetAttribute("Rect"), anchor->rect)) return nullptr;

  static constexpr Keyword kStyles[] = {{"Pushdown", _ZB_ANCHOR::kPushdown}, {"TabButton", _ZB_ANCHOR::kTabButton},
                                        {"Label", _ZB_ANCHOR::kLabel},       {"Seperator", _ZB_ANCHOR::kSeperator},
                                        {"Radio", _ZB_ANCHOR::kRadio},       {"Full", _ZB_ANCHOR::kFull}};
  // What the state looks cannot read is simply not drawn.
  ParseStateBackground(element.GetAttribute("NormalBG"), anchor->normalBg);
  ParseStateBackground(element.GetAttribute("HoverBG"), anchor->hoverBg);
  ParseStateBackground(element.GetAttribute("DownBG"), anchor->downBg);
  ParseStateBackground(element.GetAttribute("DisableBG"), anchor->disableBg);
  anchor->id = id;
  anchor->name = FixedText(name);
  // Only one style results, by the order of kStyles: a value naming both Radio and Label gives
  // kLabel (4).
  anchor->style = KeywordValue(element.GetAttribute("Style"), kStyles, 0, Match::Contains);
  anchor->state = AnchorState(element.GetAttribute("State"));

  const std::string hotspot = element.GetAttribute("Hotspot");
  // Without a usable Hotspot the whole anchor rectangle reacts.
  if (hotspot.empty() || !ParseRectRef(hotspot, anchor->hotspot)) anchor->hotspot = anchor->rect;
  // Normal may be absent, but an unreadable one rejects the anchor, since the other looks fall
  // back to it.
  if (const std::string normal = element.GetAttribute("Normal"); !normal.empty() && !ParseRectRef(normal, anchor->normal)) {
    return nullptr;
  }
  // Missing or unreadable looks fall back: hover to normal, down to hover, disabled to normal.
  auto look = [&](const char* attribute, RECT& out, const RECT& fallback) {
    const std::string value = element.GetAttribute(attribute);
    if (value.empty() || !ParseRectRef(value, out)) out = fallback;
  };
  // Hover must be settled before Down, which copies it. With only Normal and Hover given, Down
  // becomes Hover and Disable becomes Normal.
  look("Hover", anchor->hover, anchor->normal);
  look("Down", anchor->down, anchor->hover);
  look("Disable", anchor->disable, anchor->normal);

  for (auto [attribute, field] : {std::pair{"Text", &anchor->text}, std::pair{"Tip", &anchor->tip}}) {
    std::string text = element.GetAttribute(attribute);
    // References are expanded before the text is cut, so the length limit applies to the final
    // text.
    ExpandStringRefs(text);
    if (!text.empty()) *field = FixedText(text);
  }
  anchor->cursor = AnchorCursor(element.GetAttribute("Cursor"));
  if (const ZBXMLElement* parts = element.FindChild("Parts"); parts && !ParseParts(parts, anchor->parts)) return nullptr;
  // The default is -1 because 0 is already a real mode, kAuto.
  anchor->layoutMode = KeywordValue(element.GetAttribute("LayoutMode"), kLayoutModes, _ZB_ANCHOR::kNoLayout);
  anchor->layoutValue = skin::ToInt(element.GetAttribute("LayoutValue"));
  return anchor;
}

BOOL ZBSkinLoader::ParseAnchors(const ZBXMLElement* element, AnchorLook& look, ZBAnchorMap& anchors) const {
  if (!element || !element->NameIs("Anchors")) return FALSE;
  look.align = KeywordValue(element->GetAttribute("Align"), kCenterOrRight, 1);
  look.textAlign = KeywordValue(element->GetAttribute("TextAlign"), kLeftOrCenter, 4);

  // TextNormal must come first: a missing hover or disabled colour copies it, replacing what the
  // caller had there.
  const std::pair<const char*, COLORREF*> colors[] = {
      {"TextNormal", &look.textNormal}, {"TextHover", &look.textHover}, {"TextDisable", &look.textDisable}};
  for (const auto& [attribute, color] : colors) {
    const std::string value = element->GetAttribute(attribute);
    if (!value.empty()) {
      if (!ParseColorRef(value, *color)) return FALSE;
    } else if (color != &look.textNormal) {
      *color = look.textNormal;
    }
  }
  const std::pair<const char*, HFONT*> fonts[] = {{"FontDefault", &look.fontDefault}, {"FontHover", &look.fontHover}};
  for (const auto& [attribute, font] : fonts) {
    std::string value = element->GetAttribute(attribute);
    if (value.empty()) {
      // FontDefault is settled by the first pass, so it can be copied here. Fonts set in this loop
      // are the loader's table fonts, not the caller's to free.
      if (font == &look.fontHover) *font = look.fontDefault;
    } else if (StripBrackets(value) && !GetFont(value, *font)) {
      return FALSE;
    }
  }

  // One counter runs through all the children: anchors "Close", "A" and "B" without ID get 6, 7
  // and 8.
  int nextId = _ZB_ANCHOR::kFirstUserId;
  for (const auto& child : element->Children()) {
    if (!child->NameIs("Anchor")) continue;
    std::unique_ptr<_ZB_ANCHOR> anchor = ParseAnchor(*child, nextId, anchors);
    if (!anchor) return FALSE;
    // The id is copied out first because the next line gives the record away to the map.
    const int id = anchor->id;
    anchors.emplace(id, std::move(anchor));
  }
  return TRUE;
}
