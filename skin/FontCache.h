// The process-wide cache of fonts by full description, for windows and controls that do not
// take their fonts from the skin's table: equal descriptions share one font, and fonts live
// until the process ends. Thread: the UI thread only; nothing here is locked.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi/Font.h"
#include "skin/RefPtr.h"

struct FontDesc {
  // The arguments in the order callers write them; what they leave out is 0.
  explicit FontDesc(std::string face, int height = 0, int weight = 0, BYTE underline = 0, int width = 0,
                    int escapement = 0, int orientation = 0, BYTE italic = 0, BYTE strikeOut = 0, BYTE charSet = 0,
                    BYTE outPrecision = 0, BYTE clipPrecision = 0, BYTE quality = 0, BYTE pitchAndFamily = 0)
      : height(height), width(width), escapement(escapement), orientation(orientation), weight(weight),
        italic(italic), underline(underline), strikeOut(strikeOut), charSet(charSet), outPrecision(outPrecision),
        clipPrecision(clipPrecision), quality(quality), pitchAndFamily(pitchAndFamily), face(std::move(face)) {}

  // Every number equal and the faces equal with their letter case.
  friend bool operator==(const FontDesc&, const FontDesc&) = default;

  int height, width, escapement, orientation, weight;
  BYTE italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily;
  std::string face;
};

// A description and the font made for it. The face actually used may be a fallback.
class CFontItem : public CRefObject {
 public:
  // Makes a font handle from a description; null when it cannot.
  using Creator = std::function<HFONT(const FontDesc&)>;

  explicit CFontItem(const FontDesc& desc) : m_desc(desc), m_usedFace(desc.face) {}

  // Makes the font with the used face unless one exists; FALSE when none could be made.
  BOOL CreateFont(const Creator& create);
  const FontDesc& Desc() const { return m_desc; }
  const std::string& UsedFace() const { return m_usedFace; }
  void UseFace(std::string face) { m_usedFace = std::move(face); }
  CFont* Font() const { return m_font.get(); }

 private:
  FontDesc m_desc;  // as asked for: a later equal request finds it whatever face was used
  std::string m_usedFace;
  std::unique_ptr<CFont> m_font;
};

class FontCache {
 public:
  // Fonts made by the UI layer.
  FontCache();
  explicit FontCache(CFontItem::Creator create) : m_create(std::move(create)) {}

  // The font for a description, owned by the cache; null when no face could be made. A face
  // that cannot be made falls back to "宋体", and "宋体" to "@System".
  CFont* GetFont(const FontDesc& desc);
  std::size_t Size() const { return m_items.size(); }

 private:
  CFontItem::Creator m_create;
  std::vector<CRefPtr<CFontItem>> m_items;  // in creation order
};

// The one cache of the process.
FontCache* GetFontCache();

// The faces of the user interface. The skin and the windows name Windows faces (宋体, 微软雅黑,
// Arial...); this table says which installed face draws each of them, for every font the
// skin's loader and this cache make. The skin's Song face is its plain screen face, so it
// draws in the sans CJK face like 微软雅黑; only a face asked for its brush on purpose (楷体,
// 仿宋...) keeps a serif. Faces outside the table are used as named.
struct UiFace {
  const char* asked;      // the Windows name, compared without letter case ("" for none)
  const char* drawnAs;    // the Windows face whose installed face draws it, and its metrics
  const char* installed;  // that installed family
};
const std::vector<UiFace>& UiFaceTable();
// The face a font of the interface is made with for a face name: the table's, or the name.
std::string MapUiFace(const std::string& face);
// The installed families the table names, each once, in the table's order.
std::vector<std::string> UiFaceFamilies();
// Those of them the font database lacks: their faces draw in whatever fallback it finds.
std::vector<std::string> MissingUiFaceFamilies();
