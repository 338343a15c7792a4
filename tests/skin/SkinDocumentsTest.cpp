// The shipped skin documents and sprite sheets: both languages must carry the same keys,
// placeholders and structure, and every name a skin refers to must exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/menu/Menu.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/FontCache.h"
#include "skin/ZBSkinBase.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBXMLElement.h"
#include "tests/skin/ShippedSkin.h"

namespace {

using testing_support::ShippedDocument;

// The parsed tree of a shipped document, read once per test process.
const ZBXMLElement& ShippedRoot(int number) {
  static std::map<int, std::unique_ptr<ZBXMLElement>> roots;
  auto& root = roots[number];
  if (!root) root = ZBXMLElement::ParseBuffer(ShippedDocument(number));
  if (!root) root = ZBXMLElement::Parse("<unreadable/>");
  return *root;
}

// The printf conversions of a text, in order ("%%" included, as it changes what follows).
std::vector<std::string> Placeholders(const std::string& text) {
  static const std::regex kConversion(R"(%[-+ #0]*(\*|[0-9]+)?(\.(\*|[0-9]+))?(hh|h|ll|l|L|z|j|t)?[diouxXfFeEgGaAcspn%])");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kConversion); it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  return found;
}

// Calls fn(table, item) for every item of every table of the Public sections, in order.
template <typename Fn>
void ForEachPublicItem(const ZBXMLElement& root, Fn fn) {
  for (const auto& section : root.Children()) {
    if (!section->NameIs("public")) continue;
    for (const auto& table : section->Children()) {
      for (const auto& item : table->Children()) fn(*table, *item);
    }
  }
}

// Key -> text, in document order, from every Strings section.
std::vector<std::pair<std::string, std::string>> Texts(const ZBXMLElement& root) {
  std::vector<std::pair<std::string, std::string>> texts;
  ForEachPublicItem(root, [&](const ZBXMLElement& table, const ZBXMLElement& item) {
    if (table.NameIs("strings")) texts.emplace_back(item.GetAttribute("name"), item.GetAttribute("value"));
  });
  return texts;
}

TEST(ShippedSkin, BothLanguagesHaveEveryKeyWithTheSamePlaceholders) {
  const auto zhTexts = Texts(ShippedRoot(129));
  const auto enTexts = Texts(ShippedRoot(330));
  // The 340 keys of the design, the refusal of a start right after an exit, the texts and tips
  // of the bottom bar's buttons (13), the refusal of a save folder that cannot be written,
  // the dialogs' refusal of a text that is no whole number, the colour button's "More colors…",
  // the failed separation of a video's sound, courseware's progress text and the colour
  // pop-up's three names, the refusal of a video the engine cannot read, and the upload
  // dialog's two refusals (no platform set up, an address that is not http or https), the
  // generate dialog's four failure reasons, courseware's refusal to hand on what is no
  // document, the material bin's refusal box with its four reasons, the mark of a
  // material file whose drive is not there, the editor's question about unsaved work, and the
  // warning that a recording's microphone went away, and on a Wayland desktop the refused and
  // missing screen recording service and the hot keys that work only with the focus, and the
  // title of the dialog that tells where a generated video was saved.
  ASSERT_EQ(zhTexts.size(), 382u);
  ASSERT_EQ(enTexts.size(), zhTexts.size());
  for (std::size_t i = 0; i < zhTexts.size(); ++i) {
    SCOPED_TRACE(zhTexts[i].first);
    EXPECT_EQ(enTexts[i].first, zhTexts[i].first);
    EXPECT_FALSE(zhTexts[i].second.empty());
    EXPECT_FALSE(enTexts[i].second.empty());
    EXPECT_EQ(Placeholders(enTexts[i].second), Placeholders(zhTexts[i].second));
  }
}

TEST(ShippedSkin, KeepsTheTextsThatCodeRelyOn) {
  platform::ui::testing::EnsureUiRuntime();
  ZBSkinLoader zh, en;
  ASSERT_TRUE(zh.LoadFromBuffer(ShippedDocument(129), 129));
  ASSERT_TRUE(en.LoadFromBuffer(ShippedDocument(330), 330));
  struct Case {
    const char* key;
    const char* zh;
    const char* en;
  };
  const Case kCases[] = {
      {"str_msg_starting", "启动中... (%d)", "Starting... (%d)"},
      {"str_fmt_rec_stop", "【时长: %s 】", "【Time: %s 】"},
      {"str_fmt_cmb", "%s_合并", "%s_merge"},
      {"str_fmt_convert", "%s_转换", "%s_convert"},
      {"str_fmt_shuiyin", "%s_带水印", "%s_watermark"},
      {"str_fmt_piantou", "%s_带片头片尾", "%s_titletail"},
      {"str_fmt_VideoTotalLen", "视频总长度：%02d:%02d:%02d", nullptr},
      {"str_exit_confirm", "确认退出应用程序？", nullptr},
      {"font_default", "宋体", "Arial"},
      {"str_title", "Velmar微课  ", "Velmar Micro-Class   "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(zh.GetString(c.key), c.zh);
    if (c.en) {
      EXPECT_EQ(en.GetString(c.key), c.en);
    }
  }
}

// Element names, attribute names and Name values, which must agree between the languages.
std::string Shape(const ZBXMLElement& e) {
  std::string shape = e.GetName() + "(" + e.GetAttribute("name") + ")";
  for (const auto& child : e.Children()) shape += "[" + Shape(*child) + "]";
  return shape;
}

TEST(ShippedSkin, BothLanguagesHaveTheSameStructure) {
  const ZBXMLElement& zh = ShippedRoot(129);
  EXPECT_EQ(Shape(zh), Shape(ShippedRoot(330)));
  // public, windowskin, public, windowskin
  ASSERT_EQ(zh.Children().size(), 4u);
  EXPECT_TRUE(zh.Children()[0]->NameIs("public"));
  EXPECT_TRUE(zh.Children()[1]->NameIs("windowskin"));
  EXPECT_TRUE(zh.Children()[2]->NameIs("public"));
  EXPECT_TRUE(zh.Children()[3]->NameIs("windowskin"));
}

// Names of every public table: table element name -> entry names.
std::map<std::string, std::set<std::string>> PublicNames(const ZBXMLElement& root) {
  std::map<std::string, std::set<std::string>> names;
  ForEachPublicItem(root, [&](const ZBXMLElement& table, const ZBXMLElement& item) {
    names[table.GetName()].insert(item.GetAttribute("name"));
  });
  return names;
}

// Every "[name]" a window skin holds, with the attribute it stands in.
void CollectReferences(const ZBXMLElement& e, std::vector<std::pair<std::string, std::string>>& out) {
  static const std::regex kReference(R"(\[([A-Za-z0-9_]+)\])");
  for (const char* attribute : {"name", "value", "rect", "normal", "hover", "down", "disable", "hoverbg", "downbg",
                                "normalbg", "disablebg", "textfont", "textclr", "size", "hotspot"}) {
    const std::string value = e.GetAttribute(attribute);
    for (auto it = std::sregex_iterator(value.begin(), value.end(), kReference); it != std::sregex_iterator(); ++it) {
      out.emplace_back(attribute, (*it)[1]);
    }
  }
  for (const auto& child : e.Children()) CollectReferences(*child, out);
}

TEST(ShippedSkin, ResolvesEveryReferenceOfItsWindowSkins) {
  for (int number : {129, 330}) {
    SCOPED_TRACE(number);
    const ZBXMLElement& root = ShippedRoot(number);
    const auto names = PublicNames(root);
    std::vector<std::pair<std::string, std::string>> references;
    for (const auto& section : root.Children()) {
      if (section->NameIs("windowskin")) CollectReferences(*section, references);
    }
    EXPECT_GT(references.size(), 100u);
    for (const auto& [attribute, name] : references) {
      bool found = false;
      for (const auto& [table, entries] : names) found = found || entries.count(name) > 0;
      EXPECT_TRUE(found) << attribute << " refers to the missing entry [" << name << "]";
    }
  }
}

// Expansion without any bound on the work: what every text of the shipped documents must still
// give now that the loader stops runaway texts.
std::string ExpandWithoutBound(const std::map<std::string, std::string, std::less<>>& texts, std::string_view text,
                               int depth, std::vector<std::string_view>& chain) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find('[', pos);
    const std::size_t close = open == std::string_view::npos ? open : text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const auto found = texts.find(name);
    if (found == texts.end() || found->second.empty() || depth >= ZBSkinLoader::kMaxStringRefDepth ||
        std::find(chain.begin(), chain.end(), name) != chain.end()) {
      out.append(text, pos, open + 1 - pos);
      pos = open + 1;
      continue;
    }
    out.append(text, pos, open - pos);
    chain.push_back(found->first);
    out += ExpandWithoutBound(texts, found->second, depth + 1, chain);
    chain.pop_back();
    pos = close + 1;
  }
  out.append(text, pos, std::string_view::npos);
  return out;
}

void CollectTextAttributes(const ZBXMLElement& e, std::vector<std::string>& out) {
  for (const char* attribute : {"text", "value", "tip"}) {
    if (std::string value = e.GetAttribute(attribute); value.find('[') != std::string::npos) out.push_back(value);
  }
  for (const auto& child : e.Children()) CollectTextAttributes(*child, out);
}

TEST(ShippedSkin, ExpandsEveryTextAsWithoutTheWorkBound) {
  for (int number : {129, 330}) {
    SCOPED_TRACE(number);
    const ZBXMLElement& root = ShippedRoot(number);
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromBuffer(ShippedDocument(number), number));
    std::map<std::string, std::string, std::less<>> texts;
    for (auto& [name, value] : Texts(root)) texts[name] = value;  // the last definition wins
    std::vector<std::string> written;
    CollectTextAttributes(root, written);
    for (const auto& [name, value] : texts) written.push_back("[" + name + "]");
    EXPECT_GT(written.size(), 100u);
    for (const std::string& text : written) {
      std::vector<std::string_view> chain;
      std::string expanded = text;
      loader.ExpandStringRefs(expanded);
      EXPECT_EQ(expanded, ExpandWithoutBound(texts, text, 0, chain)) << text;
    }
  }
}

TEST(ShippedSkin, DefinesTheNamesOtherWindowsAskFor) {
  const ZBXMLElement& root = ShippedRoot(129);
  const auto names = PublicNames(root);
  const std::set<std::string> colors{"main_frame", "main_back", "child_back", "bottom_isack", "bottom_isack_checked",
                                     "list_back", "bottom_istn_back", "bottom_btn_border", "tab_border_nor",
                                     "video_edit_btn_back_normal", "video_edit_btn_back_hover", "clr_ok_normal",
                                     "clr_ok_horver", "title_text_clr"};
  const std::set<std::string> fonts{"font_songti24_bold",   "common_txt",          "common_title",
                                    "font_songti12_normal", "font_songti12_normal_u", "font_songti14_bold",
                                    "font_songti14_normal", "font_songti18_bold",  "font_songti16_bold",
                                    "font_songti16_normal", "baner_title"};
  for (const auto& name : colors) EXPECT_TRUE(names.at("colors").count(name)) << name;
  for (const auto& name : fonts) EXPECT_TRUE(names.at("fonts").count(name)) << name;
  for (const auto& name : testing_support::kShippedImageNames) EXPECT_TRUE(names.at("images").count(name)) << name;
  EXPECT_TRUE(names.at("icons").count("main_icon"));

  std::set<std::string> skins;
  for (const auto& section : root.Children()) {
    if (!section->NameIs("windowskin")) continue;
    for (const auto& skin : section->Children()) skins.insert(skin->GetAttribute("name") + "/" + skin->GetAttribute("class"));
  }
  for (const char* skin : {"main/ZBFrame", "messagebox/ZBFrame", "button_ok/ZBButton", "button_cancel/ZBButton",
                           "button/ZBButton", "slider/ZBProgressBar", "slider1/ZBProgressBar", "slider2/ZBProgressBar",
                           "slider_ver1/ZBProgressBar", "edit_progressbar/ZBProgressBar",
                           "edit_layer_scrollbarh/ZBScrollBar", "edit_layer_scrollbarv/ZBScrollBar", "panel/ZBPanel"}) {
    EXPECT_TRUE(skins.count(skin)) << skin;
  }
}

// A skin of any class, as the windows of that class load it.
class SkinOfClass : public ZBSkinBase {
 public:
  explicit SkinOfClass(const char* className) { m_className = className; }
};

// Window skins that windows once borrowed from a neighbour, or that were missing: each loads
// in both languages under its own name and class, with the same anchors in both.
TEST(ShippedSkin, LoadsTheWindowSkinsOnceMissingUnderTheirOwnNames) {
  platform::ui::testing::EnsureUiRuntime();
  struct Case {
    const char* name;
    const char* className;
    std::size_t anchors;  // the caption's or the bar's
  };
  const Case cases[] = {{"child_export_end_dlg", "ZBFrame", 0}, {"optionpage", "ZBFrame", 0},
                        {"child_wps_dlg", "ZBFrame", 0},         {"sxbaner", "ZBToolBar", 1},
                        {"toolbar_capture", "ZBToolBar", 5},     {"toolbar_color_adjust", "ZBToolBar", 4},
                        {"toolbar_login_ftp", "ZBToolBar", 6},   {"toolbar_login_youku", "ZBToolBar", 4},
                        {"wb_pop", "ZBPanel", 0}};
  ZBSkinLoader zh, en;
  ASSERT_TRUE(zh.LoadFromResource(AfxGetInstanceHandle(), 129));
  ASSERT_TRUE(en.LoadFromResource(AfxGetInstanceHandle(), 330));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (ZBSkinLoader* loader : {&zh, &en}) {
      SkinOfClass skin(c.className);
      ASSERT_TRUE(skin.LoadSkin(loader, c.name));
      EXPECT_EQ(skin.GetSkinName(), c.name);
      EXPECT_EQ(skin.GetBackgroundKind(), 2) << "every one of them lies on a colour of the skin";
      EXPECT_EQ(skin.Anchors().size(), c.anchors);
      for (const auto& [id, anchor] : skin.Anchors()) {
        EXPECT_FALSE(anchor->text.empty() && anchor->normal.right == anchor->normal.left) << anchor->name << " shows nothing";
      }
      SkinOfClass wrongClass(std::string(c.className) == "ZBFrame" ? "ZBToolBar" : "ZBFrame");
      EXPECT_FALSE(wrongClass.LoadSkin(loader, c.name)) << "a skin loads only under its own class";
    }
  }
}

TEST(ShippedSkin, CutsEveryImageFromInsideItsSheet) {
  platform::ui::testing::EnsureUiRuntime();
  for (int number : {129, 330}) {
    SCOPED_TRACE(number);
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromBuffer(ShippedDocument(number), number));
    std::size_t images = 0;
    ForEachPublicItem(ShippedRoot(number), [&](const ZBXMLElement& table, const ZBXMLElement& image) {
      if (!table.NameIs("images")) return;
      ++images;
      const std::string name = image.GetAttribute("name");
      const SIZE sheet = testing_support::ShippedSheetSize(std::stoi(image.GetAttribute("resid")));
      RECT rect{};
      EXPECT_TRUE(ZBParseBase::ParseRectValue(image.GetAttribute("rect"), rect)) << name;
      EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= sheet.cx && rect.bottom <= sheet.cy &&
                  rect.right > rect.left && rect.bottom > rect.top)
          << name << " lies outside its sheet";
    });
    EXPECT_GE(images, testing_support::kShippedImageNames.size());
  }
}

// Every Menu element below an element, in document order.
void CollectMenus(const ZBXMLElement& e, std::vector<const ZBXMLElement*>& out) {
  for (const auto& child : e.Children()) {
    if (child->NameIs("menu")) out.push_back(child.get());
    else CollectMenus(*child, out);
  }
}

TEST(ShippedSkin, LoadsFromTheProgramAndResolvesEveryImageFontAndMenu) {
  platform::ui::testing::EnsureUiRuntime();
  for (int number : {129, 330}) {
    SCOPED_TRACE(number);
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromResource(AfxGetInstanceHandle(), number));
    EXPECT_EQ(loader.GetResourceNumber(), number);
    const auto names = PublicNames(ShippedRoot(number));

    std::map<int, const ZBImage*> sheets;  // one picture per sheet, whatever cuts it
    for (const std::string& name : names.at("images")) {
      SCOPED_TRACE(name);
      _ZB_IMAGEEX* image = nullptr;
      ASSERT_TRUE(loader.GetImage(name, image));
      ASSERT_NE(image->image, nullptr);
      EXPECT_FALSE(image->image->IsEmpty());
      EXPECT_TRUE(loader.OwnsImage(image));
      const CRect source(image->source);
      EXPECT_FALSE(source.IsRectEmpty());
      EXPECT_LE(source.right, static_cast<LONG>(image->image->GetWidth()));
      EXPECT_LE(source.bottom, static_cast<LONG>(image->image->GetHeight()));
      const int sheet = image->image->GetWidth() == 1024 ? 301 : 300;
      EXPECT_TRUE(sheets.emplace(sheet, image->image).first->second == image->image);
    }
    EXPECT_EQ(sheets.size(), 2u);

    const std::string face = loader.GetString("font_default");
    for (const std::string& name : names.at("fonts")) {
      SCOPED_TRACE(name);
      HFONT font = nullptr;
      ASSERT_TRUE(loader.GetFont(name, font));
      LOGFONT lf;
      ASSERT_GT(GetObject(font, sizeof lf, &lf), 0);
      // The document's Windows face draws in the installed face the font table gives it.
      EXPECT_EQ(std::string(lf.lfFaceName), MapUiFace(face));
      EXPECT_EQ(GetResolvedFontFamily(font), number == 129 ? "Noto Sans CJK SC" : "Liberation Sans");
      EXPECT_LT(lf.lfHeight, 0);
    }
    HICON icon = nullptr;
    EXPECT_TRUE(loader.GetIcon("main_icon", icon));
    EXPECT_TRUE(loader.OwnsIcon(icon));

    // The public menus, and the menus that window skins write out in place.
    if (const auto menus = names.find("menus"); menus != names.end()) {
      for (const std::string& name : menus->second) {
        SCOPED_TRACE(name);
        HMENU menu = nullptr;
        ASSERT_TRUE(loader.GetMenu(name, menu));
        EXPECT_TRUE(loader.OwnsMenu(menu));
        EXPECT_GT(GetMenuItemCount(menu), 0);
      }
    }
    std::vector<const ZBXMLElement*> inlineMenus;
    for (const auto& section : ShippedRoot(number).Children()) {
      if (section->NameIs("windowskin")) CollectMenus(*section, inlineMenus);
    }
    for (const ZBXMLElement* element : inlineMenus) {
      std::string name = element->GetAttribute("name");
      if (ZBParseBase::StripBrackets(name)) continue;  // a public menu, checked above
      HMENU menu = nullptr;
      EXPECT_TRUE(loader.ParseMenu(element, menu)) << "a menu written in a window skin";
      if (menu) DestroyMenu(menu);
    }
  }
  ZBSkinLoader none;
  EXPECT_FALSE(none.LoadFromResource(AfxGetInstanceHandle(), 131));
}

}  // namespace
