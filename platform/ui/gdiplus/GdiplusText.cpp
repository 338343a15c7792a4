#include "platform/ui/gdiplus/GdiplusText.h"

#include <QFontMetricsF>
#include <cmath>
#include <cstring>

#include "platform/ui/gdi/Font.h"
#include "platform/ui/impl/GdiObjects.h"

using platform::ui::detail::FontObject;

namespace Gdiplus {
namespace {

REAL PixelsFor(REAL size, Unit unit) {
  switch (unit) {
    case UnitPoint: return size * 96.0f / 72.0f;
    case UnitInch: return size * 96.0f;
    case UnitDocument: return size * 96.0f / 300.0f;
    case UnitMillimeter: return size * 96.0f / 25.4f;
    default: return size;  // world, display and pixel units are pixels here
  }
}

WORD DesignUnits(const std::string& family, double (*pick)(const QFontMetricsF&, int em)) {
  LOGFONT lf;
  lf.lfHeight = -2048;
  std::strncpy(lf.lfFaceName, family.c_str(), sizeof(lf.lfFaceName) - 1);
  const auto resolved = platform::ui::detail::ResolveFont(lf);
  return static_cast<WORD>(std::lround(pick(QFontMetricsF(resolved.font), 2048)));
}

}  // namespace

FontFamily::FontFamily(const char* name, const void*) : m_name(name ? name : "") {
  if (m_name.empty()) m_status = FontFamilyNotFound;
}

const FontFamily* FontFamily::GenericSansSerif() {
  static const FontFamily family("Arial");
  return &family;
}

const FontFamily* FontFamily::GenericSerif() {
  static const FontFamily family("Times New Roman");
  return &family;
}

const FontFamily* FontFamily::GenericMonospace() {
  static const FontFamily family("Courier New");
  return &family;
}

WORD FontFamily::GetEmHeight(INT) const { return 2048; }

WORD FontFamily::GetCellAscent(INT) const {
  return DesignUnits(m_name, [](const QFontMetricsF& m, int) { return m.ascent(); });
}

WORD FontFamily::GetCellDescent(INT) const {
  return DesignUnits(m_name, [](const QFontMetricsF& m, int) { return m.descent(); });
}

WORD FontFamily::GetLineSpacing(INT) const {
  return DesignUnits(m_name, [](const QFontMetricsF& m, int) { return m.lineSpacing(); });
}

Font::Font(HDC, HFONT font) {
  if (auto object = platform::ui::detail::LookupFont(font)) FromLogFont(object->logFont);
  else m_status = InvalidParameter;
}

Font::Font(HDC, const LOGFONT* logFont) {
  if (logFont) FromLogFont(*logFont);
  else m_status = InvalidParameter;
}

void Font::FromLogFont(const LOGFONT& logFont) {
  m_logFont = logFont;
  m_family = m_logFont.lfFaceName;
  m_size = static_cast<REAL>(Resolved().Font().pixelSize());
  m_unit = UnitPixel;
  m_style = (m_logFont.lfWeight >= FW_BOLD ? FontStyleBold : 0) | (m_logFont.lfItalic ? FontStyleItalic : 0) |
            (m_logFont.lfUnderline ? FontStyleUnderline : 0) | (m_logFont.lfStrikeOut ? FontStyleStrikeout : 0);
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : Font(family ? family->GetFamilyName().c_str() : "", emSize, style, unit) {}

Font::Font(const char* familyName, REAL emSize, INT style, Unit unit, const void*) : m_size(emSize), m_unit(unit) {
  if (!familyName || emSize <= 0) m_status = InvalidParameter;
  Describe(familyName ? familyName : "", PixelsFor(emSize, unit), style);
}

Font::Font(const Font& other)
    : m_family(other.m_family), m_size(other.m_size), m_style(other.m_style), m_unit(other.m_unit),
      m_logFont(other.m_logFont), m_resolved(other.m_resolved), m_status(other.m_status) {}

Font::~Font() = default;

void Font::Describe(const char* familyName, REAL pixels, INT style) {
  m_family = familyName;
  m_style = style;
  m_logFont = LOGFONT{};
  m_logFont.lfHeight = -std::max(1L, std::lround(pixels));
  m_logFont.lfWeight = (style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  m_logFont.lfItalic = (style & FontStyleItalic) ? 1 : 0;
  m_logFont.lfUnderline = (style & FontStyleUnderline) ? 1 : 0;
  m_logFont.lfStrikeOut = (style & FontStyleStrikeout) ? 1 : 0;
  std::strncpy(m_logFont.lfFaceName, familyName, sizeof(m_logFont.lfFaceName) - 1);
}

const FontObject& Font::Resolved() const {
  if (!m_resolved) {
    m_resolved = std::make_shared<FontObject>();
    m_resolved->logFont = m_logFont;
  }
  return *m_resolved;
}

Status Font::GetFamily(FontFamily* family) const {
  if (!family) return m_status = InvalidParameter;
  *family = FontFamily(m_family.c_str());
  return Ok;
}

REAL Font::GetHeight(REAL) const { return static_cast<REAL>(Resolved().Resolved().Height()); }

REAL Font::GetHeight(const Graphics*) const { return GetHeight(96.0f); }

Status Font::GetLogFont(const Graphics*, LOGFONT* logFont) const {
  if (!logFont) return m_status = InvalidParameter;
  *logFont = m_logFont;
  return Ok;
}

const StringFormat* StringFormat::GenericDefault() {
  static const StringFormat format;
  return &format;
}

const StringFormat* StringFormat::GenericTypographic() {
  static const StringFormat format = [] {
    StringFormat f(StringFormatFlagsLineLimit | StringFormatFlagsNoClip);
    f.SetTrimming(StringTrimmingNone);
    return f;
  }();
  return &format;
}

}  // namespace Gdiplus
