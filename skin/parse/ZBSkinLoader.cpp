#include "skin/parse/ZBSkinLoader.h"

#include <algorithm>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdiplus/GdiplusTypes.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/window/Wnd.h"
#include "core/Log.h"
#include "skin/SkinText.h"

void StartGdiplus() {
  static int s_starts = 0;
  if (s_starts++ > 0) return;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
}

ZBSkinLoader::ZBSkinLoader() { StartGdiplus(); }

ZBSkinLoader::~ZBSkinLoader() {
  m_document.reset();
  Reset();
}

BOOL ZBSkinLoader::LoadFromResource(HINSTANCE module, int resourceNumber) {
  m_document.reset();
  m_resourceNumber = 0;
  m_module = module;
  HRSRC resource = FindResource(module, MAKEINTRESOURCE(resourceNumber), "xml");
  if (!resource) {
    Reset();
    return FALSE;
  }
  const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  return LoadFromBuffer(std::string_view(bytes, SizeofResource(module, resource)), resourceNumber);
}

BOOL ZBSkinLoader::LoadFromBuffer(std::string_view bytes, int resourceNumber) {
  m_document.reset();
  m_resourceNumber = 0;
  std::unique_ptr<ZBXMLElement> root = ZBXMLElement::ParseBuffer(bytes);
  if (!root) {
    Reset();
    return FALSE;
  }
  m_document = std::move(root);
  if (!ParsePublic(*m_document)) {
    Reset();
    return FALSE;
  }
  m_loaded = TRUE;
  m_resourceNumber = resourceNumber;
  m_fileMode = FALSE;
  return TRUE;
}

void ZBSkinLoader::Reset() {
  m_loaded = FALSE;
  m_baseFolder.clear();
  m_languageId = 0;
  m_resourceNumber = 0;
  m_fileMode = TRUE;
  m_module = nullptr;
  m_sizes.clear();
  m_rects.clear();
  m_colors.clear();
  for (const auto& [name, font] : m_fonts) DeleteObject(font);
  m_fonts.clear();
  for (const auto& [name, icon] : m_icons) DestroyIcon(icon);
  m_icons.clear();
  m_images.clear();  // before the pictures the records point at
  for (const auto& [name, menu] : m_menus) DestroyMenu(menu);
  m_menus.clear();
  m_imageCache.clear();
  m_document.reset();
}

BOOL ZBSkinLoader::ParsePublic(const ZBXMLElement& root) {
  if (!root.NameIs("ZBSkin")) return FALSE;
  for (const auto& child : root.Children()) {
    if (!child->NameIs("Public")) continue;
    for (const auto& section : child->Children()) {
      if (!ParseSection(*section)) return FALSE;
    }
  }
  return TRUE;
}

template <typename T, typename ParseItem>
BOOL ZBSkinLoader::ParseTable(const ZBXMLElement& section, std::string_view itemName,
                              std::map<std::string, T, std::less<>>& table, ParseItem parseItem) {
  for (const auto& item : section.Children()) {
    if (!item->NameIs(itemName)) continue;
    const std::string name = item->GetAttribute("Name");
    if (name.empty()) return FALSE;
    if (table.count(name)) continue;  // the first definition stays
    T value{};
    if (!parseItem(*item, value)) return FALSE;
    table.emplace(name, std::move(value));
  }
  return TRUE;
}

BOOL ZBSkinLoader::ParseSection(const ZBXMLElement& section) {
  if (section.NameIs("Sizes")) {
    return ParseTable(section, "Size", m_sizes,
                      [](const ZBXMLElement& e, SIZE& out) { return ParseSizeValue(e.GetAttribute("Value"), out) != 0; });
  }
  if (section.NameIs("Rects")) {
    return ParseTable(section, "Rect", m_rects,
                      [](const ZBXMLElement& e, RECT& out) { return ParseRectValue(e.GetAttribute("Value"), out) != 0; });
  }
  if (section.NameIs("Colors")) {
    return ParseTable(section, "Color", m_colors, [](const ZBXMLElement& e, COLORREF& out) {
      return ParseColorValue(e.GetAttribute("Value"), out) != 0;
    });
  }
  if (section.NameIs("Fonts")) {
    return ParseTable(section, "Font", m_fonts, [this](const ZBXMLElement& e, HFONT& out) { return ParseFont(&e, out) != 0; });
  }
  if (section.NameIs("Icons")) {
    return ParseTable(section, "Icon", m_icons, [this](const ZBXMLElement& e, HICON& out) { return ParseIcon(&e, out) != 0; });
  }
  if (section.NameIs("Images")) {
    return ParseTable(section, "Image", m_images, [this](const ZBXMLElement& e, std::unique_ptr<_ZB_IMAGEEX>& out) {
      return ParseImage(&e, out) != 0;
    });
  }
  if (section.NameIs("Menus")) {
    return ParseTable(section, "Menu", m_menus, [this](const ZBXMLElement& e, HMENU& out) { return ParseMenu(&e, out) != 0; });
  }
  if (section.NameIs("Strings")) ParseStrings(section);
  return TRUE;
}

void ZBSkinLoader::ParseStrings(const ZBXMLElement& section) {
  for (const auto& item : section.Children()) {
    if (item->NameIs("String")) m_strings[item->GetAttribute("Name")] = item->GetAttribute("Value");
  }
}

std::string ZBSkinLoader::GetString(std::string_view name, const char* defaultText) const {
  const auto found = m_strings.find(name);
  if (found != m_strings.end()) return found->second;
  return defaultText ? std::string(defaultText) : std::string();
}

namespace {

template <typename Map, typename T>
BOOL Lookup(const Map& table, std::string_view name, T& out) {
  const auto found = table.find(name);
  if (found == table.end()) return FALSE;
  out = found->second;
  return TRUE;
}

}  // namespace

BOOL ZBSkinLoader::GetSize(std::string_view name, SIZE& out) const { return Lookup(m_sizes, name, out); }
BOOL ZBSkinLoader::GetRect(std::string_view name, RECT& out) const { return Lookup(m_rects, name, out); }
BOOL ZBSkinLoader::GetColor(std::string_view name, COLORREF& out) const { return Lookup(m_colors, name, out); }
BOOL ZBSkinLoader::GetFont(std::string_view name, HFONT& out) const { return Lookup(m_fonts, name, out); }
BOOL ZBSkinLoader::GetIcon(std::string_view name, HICON& out) const { return Lookup(m_icons, name, out); }
BOOL ZBSkinLoader::GetMenu(std::string_view name, HMENU& out) const { return Lookup(m_menus, name, out); }

BOOL ZBSkinLoader::GetImage(std::string_view name, _ZB_IMAGEEX*& out) const {
  const auto found = m_images.find(name);
  if (found == m_images.end()) return FALSE;
  out = found->second.get();
  return TRUE;
}

namespace {

template <typename Map, typename T>
BOOL Holds(const Map& table, T value) {
  if (!value) return FALSE;
  return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.second == value; }) ? TRUE : FALSE;
}

}  // namespace

BOOL ZBSkinLoader::OwnsFont(HFONT font) const { return Holds(m_fonts, font); }
BOOL ZBSkinLoader::OwnsIcon(HICON icon) const { return Holds(m_icons, icon); }
BOOL ZBSkinLoader::OwnsMenu(HMENU menu) const { return Holds(m_menus, menu); }
BOOL ZBSkinLoader::OwnsImage(const _ZB_IMAGEEX* image) const {
  if (!image) return FALSE;
  return std::any_of(m_images.begin(), m_images.end(), [&](const auto& entry) { return entry.second.get() == image; })
             ? TRUE
             : FALSE;
}

void ZBSkinLoader::ExpandStringRefs(std::string& text) const {
  std::vector<std::string_view> chain;
  ExpandBudget budget;
  std::string out;
  ExpandStringRefs(text, out, 0, chain, budget);
  if (budget.spent && !m_expansionLimitLogged) {
    m_expansionLimitLogged = true;
    LogInfo("skin: a text expands past %zu bytes or %d references; the rest stays as written", kMaxExpandedBytes,
            kMaxExpandedRefs);
  }
  text = std::move(out);
}

// The result is written into one string as it grows, so the work is bounded by the budget
// however widely the texts fan out.
void ZBSkinLoader::ExpandStringRefs(std::string_view text, std::string& out, int depth,
                                    std::vector<std::string_view>& chain, ExpandBudget& budget) const {
  std::size_t pos = 0;
  while (pos < text.size() && !budget.spent) {
    const std::size_t open = text.find('[', pos);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto found = m_strings.find(name);
    const bool onChain = std::find(chain.begin(), chain.end(), name) != chain.end();
    if (found == m_strings.end() || found->second.empty() || onChain || depth >= kMaxStringRefDepth) {
      // Not a usable reference: keep the "[" and look for one further on.
      out.append(text, pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    if (out.size() >= kMaxExpandedBytes || budget.refs >= kMaxExpandedRefs) {
      budget.spent = true;
      break;
    }
    ++budget.refs;
    out.append(text, pos, open - pos);
    chain.push_back(found->first);
    ExpandStringRefs(found->second, out, depth + 1, chain, budget);
    chain.pop_back();
    pos = close + 1;
  }
  out.append(text, pos, std::string_view::npos);
}

ZBSkinLoader::Document ZBSkinLoader::OpenDocument() const {
  Document document;
  if (m_loaded && m_document) {
    document.m_root = m_document.get();
  } else if (m_fileMode) {
    document.m_owned = LoadXmlFile(GetSkinFilePath(m_baseFolder, m_languageId, m_programFolder));
    document.m_root = document.m_owned.get();
  }
  return document;
}

std::map<int, std::string> ZBSkinLoader::GetWindowRes(std::string_view windowName) const {
  std::map<int, std::string> texts;
  const Document document = OpenDocument();
  if (!document || !document.Root()->NameIs("ZBSkin")) return texts;
  for (const auto& section : document.Root()->Children()) {
    if (!section->NameIs("Public")) continue;
    for (const auto& windowRes : section->Children()) {
      if (!windowRes->NameIs("WindowRes")) continue;
      for (const auto& wnd : windowRes->Children()) {
        if (!wnd->NameIs("Wnd") || !EqualsIgnoringAsciiCase(wnd->GetAttribute("Name"), windowName)) continue;
        std::string caption = wnd->GetAttribute("Text");
        ExpandStringRefs(caption);
        if (!caption.empty()) texts[-1] = caption;
        for (const auto& res : wnd->Children()) {
          if (!res->NameIs("Res")) continue;
          std::string text = res->GetAttribute("Text");
          ExpandStringRefs(text);
          texts[skin::ToInt(res->GetAttribute("ID"))] = text;
        }
        return texts;
      }
    }
  }
  return texts;
}

namespace {

void ApplyControlTexts(HWND window, const std::map<int, std::string>& texts) {
  if (const auto found = texts.find(GetDlgCtrlID(window)); found != texts.end()) {
    SetWindowText(window, found->second.c_str());
  }
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    ApplyControlTexts(child, texts);
  }
}

}  // namespace

void ZBSkinLoader::ApplyWindowRes(std::string_view windowName, HWND window) const {
  if (!window) return;
  const std::map<int, std::string> texts = GetWindowRes(windowName);
  if (const auto caption = texts.find(-1); caption != texts.end()) SetWindowText(window, caption->second.c_str());
  ApplyControlTexts(window, texts);
}
