#include "skin/FontCache.h"

namespace {

HFONT CreateLayerFont(const FontDesc& d) {
  return ::CreateFont(d.height, d.width, d.escapement, d.orientation, d.weight, d.italic, d.underline, d.strikeOut,
                      d.charSet, d.outPrecision, d.clipPrecision, d.quality, d.pitchAndFamily, d.face.c_str());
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
