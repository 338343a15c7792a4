// GDI+ text objects: font families, fonts (from a GDI font, or a family and an em size in a
// unit) and string formats (alignment, trimming, wrapping, hot-key prefixes). Family names
// are UTF-8 Windows face names, mapped to installed fonts like the GDI fonts are. Any thread.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/gdiplus/GdiplusTypes.h"

namespace platform::ui::detail {
struct FontObject;
}

namespace Gdiplus {

class Graphics;

class FontFamily {
 public:
  FontFamily() = default;
  explicit FontFamily(const char* name, const void* collection = nullptr);
  static const FontFamily* GenericSansSerif();
  static const FontFamily* GenericSerif();
  static const FontFamily* GenericMonospace();
  std::string GetFamilyName() const { return m_name; }
  BOOL IsAvailable() const { return m_name.empty() ? FALSE : TRUE; }
  // Design units of a 2048-unit em, from the installed face.
  WORD GetEmHeight(INT style) const;
  WORD GetCellAscent(INT style) const;
  WORD GetCellDescent(INT style) const;
  WORD GetLineSpacing(INT style) const;
  Status GetLastStatus() const { return m_status; }

 private:
  std::string m_name;
  mutable Status m_status = Ok;
};

class Font {
 public:
  Font(HDC dc, HFONT font);
  Font(HDC dc, const LOGFONT* logFont);
  Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(const char* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
       const void* collection = nullptr);
  Font(const Font& other);
  Font& operator=(const Font&) = delete;
  ~Font();
  Font* Clone() const { return new Font(*this); }

  Status GetFamily(FontFamily* family) const;
  REAL GetSize() const { return m_size; }
  INT GetStyle() const { return m_style; }
  Unit GetUnit() const { return m_unit; }
  // The line spacing in pixels.
  REAL GetHeight(REAL dpi) const;
  REAL GetHeight(const Graphics* graphics) const;
  Status GetLogFont(const Graphics* graphics, LOGFONT* logFont) const;
  BOOL IsAvailable() const { return m_status == Ok ? TRUE : FALSE; }
  Status GetLastStatus() const { return m_status; }

  // The GDI description drawing uses (the em size in whole pixels).
  const LOGFONT& LogicalFont() const { return m_logFont; }
  const platform::ui::detail::FontObject& Resolved() const;

 private:
  void Describe(const char* familyName, REAL pixels, INT style);
  void FromLogFont(const LOGFONT& logFont);

  std::string m_family;
  REAL m_size = 0;
  INT m_style = FontStyleRegular;
  Unit m_unit = UnitPoint;
  LOGFONT m_logFont;
  mutable std::shared_ptr<platform::ui::detail::FontObject> m_resolved;
  mutable Status m_status = Ok;
};

class StringFormat {
 public:
  explicit StringFormat(INT formatFlags = 0, UINT language = 0) : m_flags(formatFlags) { (void)language; }
  explicit StringFormat(const StringFormat* format) : StringFormat(format ? *format : StringFormat()) {}
  StringFormat(const StringFormat&) = default;
  StringFormat& operator=(const StringFormat&) = default;
  StringFormat* Clone() const { return new StringFormat(*this); }
  // Near alignment, character trimming, wrapping; no padding is added around the text.
  static const StringFormat* GenericDefault();
  // As the default, without trimming and with the line limit and no clipping.
  static const StringFormat* GenericTypographic();

  Status SetAlignment(StringAlignment a) { m_alignment = a; return Ok; }
  StringAlignment GetAlignment() const { return m_alignment; }
  Status SetLineAlignment(StringAlignment a) { m_lineAlignment = a; return Ok; }
  StringAlignment GetLineAlignment() const { return m_lineAlignment; }
  Status SetTrimming(StringTrimming t) { m_trimming = t; return Ok; }
  StringTrimming GetTrimming() const { return m_trimming; }
  Status SetFormatFlags(INT flags) { m_flags = flags; return Ok; }
  INT GetFormatFlags() const { return m_flags; }
  Status SetHotkeyPrefix(INT prefix) { m_hotkeyPrefix = static_cast<HotkeyPrefix>(prefix); return Ok; }
  INT GetHotkeyPrefix() const { return m_hotkeyPrefix; }
  Status GetLastStatus() const { return Ok; }

 private:
  INT m_flags = 0;
  StringAlignment m_alignment = StringAlignmentNear;
  StringAlignment m_lineAlignment = StringAlignmentNear;
  StringTrimming m_trimming = StringTrimmingCharacter;
  HotkeyPrefix m_hotkeyPrefix = HotkeyPrefixNone;
};

}  // namespace Gdiplus
