#include "skin/FontCache.h"

#include <algorithm>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/FontFamilies.h"

namespace {

constexpr const char* kSansCjk = "Noto Sans CJK SC";
constexpr const char* kSerifCjk = "Noto Serif CJK SC";
constexpr const char* kYaHei = "微软雅黑";

HFONT CreateLayerFont(const FontDesc& d) {
  return ::CreateFont(d.height, d.width, d.escapement, d.orientation, d.weight, d.italic, d.underline, d.strikeOut,
                      d.charSet, d.outPrecision, d.clipPrecision, d.quality, d.pitchAndFamily, MapUiFace(d.face).c_str());
}

constexpr const char* kSongTi = "宋体";
constexpr const char* kSystemFace = "@System";

}  // namespace

BOOL CFontItem::CreateFont(const Creator& create) {
  if (m_font) return TRUE;
  FontDesc desc = m_desc;
  desc.face = m_usedFace;
  HFONT handle = create(desc);
  if (!handle) return FALSE;
  m_font = std::make_unique<CFont>();
  m_font->Attach(handle);
  return TRUE;
}

FontCache::FontCache() : m_create(CreateLayerFont) {}

CFont* FontCache::GetFont(const FontDesc& desc) {
  for (const CRefPtr<CFontItem>& item : m_items) {
    if (item->Desc() == desc) return item->Font();
  }
  CRefPtr<CFontItem> item(new CFontItem(desc));
  if (!item->CreateFont(m_create)) {
    item->UseFace(desc.face == kSongTi ? kSystemFace : kSongTi);
    if (!item->CreateFont(m_create)) return nullptr;  // the item goes with its last reference
  }
  m_items.push_back(item);
  return item->Font();
}

FontCache* GetFontCache() {
  // Never deleted: the fonts must outlive every window, and deleting them during static
  // destruction would reach the UI layer's object table after it is gone.
  static FontCache* const cache = new FontCache;
  return cache;
}

const std::vector<UiFace>& UiFaceTable() {
  // A font is made with the Windows face that draws in the installed one, so it keeps the
  // em-box metrics the layouts were made for.
  static const std::vector<UiFace> table = {
      // The Chinese skin's face and the system's: user-interface text.
      {"", kYaHei, kSansCjk},
      {"宋体", kYaHei, kSansCjk},
      {"SimSun", kYaHei, kSansCjk},
      {"新宋体", kYaHei, kSansCjk},
      {"NSimSun", kYaHei, kSansCjk},
      {"@System", kYaHei, kSansCjk},
      {"System", kYaHei, kSansCjk},
      {"微软雅黑", kYaHei, kSansCjk},
      {"Microsoft YaHei", kYaHei, kSansCjk},
      {"Microsoft YaHei UI", kYaHei, kSansCjk},
      {"黑体", kYaHei, kSansCjk},
      {"SimHei", kYaHei, kSansCjk},
      // Faces chosen for their brush.
      {"楷体", kSongTi, kSerifCjk},
      {"KaiTi", kSongTi, kSerifCjk},
      {"仿宋", kSongTi, kSerifCjk},
      {"FangSong", kSongTi, kSerifCjk},
      {"华文宋体", kSongTi, kSerifCjk},
      {"STSong", kSongTi, kSerifCjk},
      // The English skin's face: Liberation Sans has Arial's widths, so texts fit as laid out.
      {"Arial", "Arial", "Liberation Sans"},
  };
  return table;
}

std::string MapUiFace(const std::string& face) {
  for (const UiFace& row : UiFaceTable()) {
    if (EqualsIgnoringAsciiCase(face, row.asked)) return row.drawnAs;
  }
  return face;
}

std::vector<std::string> UiFaceFamilies() {
  std::vector<std::string> families;
  for (const UiFace& row : UiFaceTable()) {
    if (std::find(families.begin(), families.end(), row.installed) == families.end()) families.push_back(row.installed);
  }
  return families;
}

std::vector<std::string> MissingUiFaceFamilies() {
  std::vector<std::string> missing;
  for (const std::string& family : UiFaceFamilies()) {
    if (!IsFontFamilyInstalled(family)) missing.push_back(family);
  }
  return missing;
}
