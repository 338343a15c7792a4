// The element parsers that the public tables and the skinned classes share. They live in the
// loader because they resolve "[name]" references against its tables.
#include "skin/SkinText.h"
#include "skin/ZBSkinLoader.h"

BOOL ZBSkinLoader::ParseColorRef(std::string value, COLORREF& out) const {
  if (StripBrackets(value)) return GetColor(value, out);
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
  if (skin::EqualsNoCase(element->GetAttribute("Style"), "Resizing")) resizing = TRUE;
  if (const std::string value = element->GetAttribute("Color"); !value.empty() && !ParseColorRef(value, color)) {
    return FALSE;
  }
  const std::pair<const char*, int*> widths[] = {{"Left", &left}, {"Top", &top}, {"Right", &right}, {"Bottom", &bottom}};
  for (const auto& [name, width] : widths) {
    const std::string value = element->GetAttribute(name);
    if (value.empty()) continue;
    *width = 0;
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
    if (name.empty() || parts.count(name)) return FALSE;
    _ZB_PART part;
    if (!ParseRectRef(child->GetAttribute("Rect"), part.rect)) return FALSE;
    part.mode = skin::EqualsNoCase(child->GetAttribute("Mode"), "Tile") ? _ZB_PART::kTile : _ZB_PART::kStretch;
    parts.emplace(name, part);
  }
  return TRUE;
}

BOOL ZBSkinLoader::ParseStateBackground(const std::string& value, _ZB_STATEBG& background) const {
  if (value.empty()) return TRUE;
  if (value.size() < 2 || value.front() != '<' || value.back() != '>') return ParseRectRef(value, background.sprite);

  // A box: "<fill|border|widths>", each part optional from the right.
  const std::string inside = value.substr(1, value.size() - 2);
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
  if (StripBrackets(value)) return GetSize(value, out);
  out = SIZE{};
  return ParseSizeValue(value, out);
}
