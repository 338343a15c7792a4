#include "skin/FontCache.h"

#include <algorithm>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/FontFamilies.h"

namespace {

constexpr const char* kSansCjk = "Noto Sans CJK SC";
constexpr const char* kSerifCjk = "Noto Serif CJK SC";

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
  static const std::vector<UiFace> table = {
      // The Chinese skin's face and the system's: user-interface text.
      {"", kSansCjk},
      {"宋体", kSansCjk},
      {"SimSun", kSansCjk},
      {"新宋体", kSansCjk},
      {"NSimSun", kSansCjk},
      {"@System", kSansCjk},
      {"System", kSansCjk},
      {"微软雅黑", kSansCjk},
      {"Microsoft YaHei", kSansCjk},
      {"Microsoft YaHei UI", kSansCjk},
      {"黑体", kSansCjk},
      {"SimHei", kSansCjk},
      {"等线", kSansCjk},
      {"DengXian", kSansCjk},
      // Faces chosen for their brush.
      {"楷体", kSerifCjk},
      {"KaiTi", kSerifCjk},
      {"楷体_GB2312", kSerifCjk},
      {"仿宋", kSerifCjk},
      {"FangSong", kSerifCjk},
      {"仿宋_GB2312", kSerifCjk},
      {"华文宋体", kSerifCjk},
      {"STSong", kSerifCjk},
      // The English skin's face: Liberation Sans has Arial's widths, so texts fit as laid out.
      {"Arial", "Liberation Sans"},
  };
  return table;
}

std::string MapUiFace(const std::string& face) {
  // A vertical variant ("@宋体") draws as its plain face.
  const std::string plain = face.size() > 1 && face[0] == '@' && face != "@System" ? face.substr(1) : face;
  for (const UiFace& row : UiFaceTable()) {
    if (EqualsIgnoringAsciiCase(plain, row.asked)) return face == plain ? row.installed : "@" + std::string(row.installed);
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
