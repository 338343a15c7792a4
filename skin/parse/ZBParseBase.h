// The value syntaxes every skin parser shares: numbers as "%i" reads them, rectangles written
// as x,y,w,h, colours as r,g,b, names in square brackets that refer to public table entries,
// and rectangles that count from the right or bottom edge of their owner.
// Thread: the UI thread, like everything that reads the skin.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"

class ZBXMLElement;

using LANGID = WORD;

// Colours of the skin are COLORREF values; this one means "none".
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

class ZBParseBase {
 public:
  virtual ~ZBParseBase() = default;

  // "x,y,w,h" into left x, top y, right x + w, bottom y + h. FALSE for an empty text; fields
  // that do not convert count as 0.
  static BOOL ParseRectValue(std::string_view text, RECT& out);
  // "w,h"; FALSE for an empty text.
  static BOOL ParseSizeValue(std::string_view text, SIZE& out);
  // "r,g,b" into the COLORREF of the low byte of each number; FALSE for an empty text.
  static BOOL ParseColorValue(std::string_view text, COLORREF& out);
  // The attribute "Rect" or "Size" of an element; the output is emptied first.
  static BOOL ParseRectAttr(const ZBXMLElement& element, RECT& out);
  static BOOL ParseSizeAttr(const ZBXMLElement& element, SIZE& out);
  // Trims blanks (the text stays trimmed); when it is "[name]" it becomes "name": TRUE.
  static BOOL StripBrackets(std::string& text);

  // Where a skin file of a language lies: <folder>/<language id as %04x>/skin.xml. An empty
  // folder is the program folder, a relative one is taken below it; language 0 is the
  // system's, and every English variant is 0409.
  static std::filesystem::path GetSkinFilePath(const std::filesystem::path& folder, LANGID language,
                                               const std::filesystem::path& programFolder);
  static std::unique_ptr<ZBXMLElement> LoadXmlFile(const std::filesystem::path& path);

  BOOL IsLoaded() const { return m_loaded; }

 protected:
  BOOL m_loaded = FALSE;
};

// The language of the user's environment as a Windows language id (0x0804 for Simplified
// Chinese, 0x0409 for English and whatever is not known).
LANGID GetDefaultLanguageId();

// Places a skin rectangle inside its owner: a negative left counts from the owner's right
// edge, a negative top from its bottom edge, anything else from its left or top. Nothing
// happens inside an empty owner.
void OffsetSkinRect(const RECT& owner, RECT& rect);
