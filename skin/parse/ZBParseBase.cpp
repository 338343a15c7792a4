#include "skin/parse/ZBParseBase.h"

#include <cstdio>
#include <cstdlib>

#include "platform/base/Checked.h"

#include "skin/SkinText.h"
#include "skin/parse/ZBXMLElement.h"

BOOL ZBParseBase::ParseRectValue(std::string_view text, RECT& out) {
  if (text.empty()) return FALSE;
  int v[4] = {0, 0, 0, 0};
  skin::ScanIntList(text, v, 4);
  // Each number is held to the int range, but their sums may still leave it.
  out = RECT{v[0], v[1], platform::ClampToInt(std::int64_t{v[0]} + v[2]), platform::ClampToInt(std::int64_t{v[1]} + v[3])};
  return TRUE;
}

BOOL ZBParseBase::ParseSizeValue(std::string_view text, SIZE& out) {
  if (text.empty()) return FALSE;
  int v[2] = {0, 0};
  skin::ScanIntList(text, v, 2);
  out = SIZE{v[0], v[1]};
  return TRUE;
}

BOOL ZBParseBase::ParseColorValue(std::string_view text, COLORREF& out) {
  if (text.empty()) return FALSE;
  int v[3] = {0, 0, 0};
  skin::ScanIntList(text, v, 3);
  out = RGB(static_cast<BYTE>(v[0] & 0xFF), static_cast<BYTE>(v[1] & 0xFF), static_cast<BYTE>(v[2] & 0xFF));
  return TRUE;
}

BOOL ZBParseBase::ParseRectAttr(const ZBXMLElement& element, RECT& out) {
  out = RECT{};
  return ParseRectValue(element.GetAttribute("Rect"), out);
}

BOOL ZBParseBase::ParseSizeAttr(const ZBXMLElement& element, SIZE& out) {
  out = SIZE{};
  return ParseSizeValue(element.GetAttribute("Size"), out);
}

BOOL ZBParseBase::StripBrackets(std::string& text) {
  text = std::string(skin::TrimBlanks(text));
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return FALSE;
  text = text.substr(1, text.size() - 2);
  return TRUE;
}

std::filesystem::path ZBParseBase::GetSkinFilePath(const std::filesystem::path& folder, LANGID language,
                                                   const std::filesystem::path& programFolder) {
  std::filesystem::path base = folder;
  if (base.empty()) {
    base = programFolder;
  } else if (base.is_relative()) {
    base = programFolder / base;
  }
  if (language == 0) language = GetDefaultLanguageId();
  if ((language & 0xFF) == 0x09) language = 0x0409;
  char name[8];
  std::snprintf(name, sizeof name, "%04x", static_cast<unsigned>(language));
  return base / name / "skin.xml";
}

std::unique_ptr<ZBXMLElement> ZBParseBase::LoadXmlFile(const std::filesystem::path& path) {
  return ZBXMLElement::ParseFile(path);
}

LANGID GetDefaultLanguageId() {
  // The locale variables in the order the C library honours them for messages.
  const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::string locale;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  struct Known {
    const char* prefix;
    LANGID id;
  };
  static constexpr Known kKnown[] = {
      {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"zh_MO", 0x1404}, {"zh_SG", 0x1004}, {"zh", 0x0804},
      {"en_GB", 0x0809}, {"en", 0x0409},    {"de", 0x0407},    {"fr", 0x040C},    {"ja", 0x0411},
      {"ko", 0x0412},    {"ru", 0x0419},    {"es", 0x0C0A},    {"it", 0x0410},    {"pt", 0x0816},
  };
  for (const Known& k : kKnown) {
    if (locale.rfind(k.prefix, 0) == 0) return k.id;
  }
  return 0x0409;
}

void OffsetSkinRect(const RECT& owner, RECT& rect) {
  if (CRect(owner).IsRectEmpty()) return;
  const LONG dx = rect.left < 0 ? owner.right : owner.left;
  const LONG dy = rect.top < 0 ? owner.bottom : owner.top;
  // Skin rectangles may hold anything up to the int range; the move saturates.
  const auto move = [](LONG& v, LONG by) { v = platform::ClampToInt(std::int64_t{v} + by); };
  move(rect.left, dx);
  move(rect.right, dx);
  move(rect.top, dy);
  move(rect.bottom, dy);
}
