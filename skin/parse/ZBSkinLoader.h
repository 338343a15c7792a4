// The skin document and its public tables. The loader reads the document once at start-up,
// builds named tables of sizes, rectangles, colours, fonts, icons, images, menus and texts
// from its Public sections and keeps the parsed tree, from which every skinned object later
// reads its own Skin element. It also gives windows their captions and control texts
// (WindowRes) and expands references to texts.
//
// Table rules: names are exact (case-sensitive); the first definition of a size, rectangle,
// colour, font, icon, image or menu wins, the last definition of a text wins. The loader owns
// every handle and record of its tables.
// Thread: the UI thread.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window/Handles.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBParseBase.h"
#include "skin/parse/ZBSkinRecords.h"
#include "skin/parse/ZBXMLElement.h"

// Starts GDI+ for the process on the first call (later calls only count); it is never shut
// down. The loader calls it, so every skin that draws finds it started.
void StartGdiplus();

class ZBSkinLoader : public ZBParseBase {
 public:
  // How deep a text that names other texts is expanded. Deeper references, and a text that
  // names itself on the way, stay as written.
  static constexpr int kMaxStringRefDepth = 8;
  // How far one text is expanded at most, so that texts naming each other many times over
  // cannot take the program's time and memory. Beyond either, the rest stays as written.
  static constexpr std::size_t kMaxExpandedBytes = 64 * 1024;
  static constexpr int kMaxExpandedRefs = 10000;

  ZBSkinLoader();
  ~ZBSkinLoader() override;
  ZBSkinLoader(const ZBSkinLoader&) = delete;
  ZBSkinLoader& operator=(const ZBSkinLoader&) = delete;

  // Reads the skin document from the module's resource of type "xml" and that number (129
  // Chinese, 330 English) and builds the tables. FALSE, with the loader reset, when there is
  // no such resource or it cannot be read.
  BOOL LoadFromResource(HINSTANCE module, int resourceNumber);
  // Reads a skin document from its bytes (any encoding the reader detects) and builds the
  // tables; `resourceNumber` is remembered as the document's number. FALSE, with the loader
  // reset, when the document cannot be read or a table item is bad.
  BOOL LoadFromBuffer(std::string_view bytes, int resourceNumber = 0);

  // The text of a key; `defaultText` (or the empty text) when the key is missing.
  std::string GetString(std::string_view name, const char* defaultText = nullptr) const;
  BOOL GetSize(std::string_view name, SIZE& out) const;
  BOOL GetRect(std::string_view name, RECT& out) const;
  BOOL GetColor(std::string_view name, COLORREF& out) const;
  BOOL GetFont(std::string_view name, HFONT& out) const;
  BOOL GetIcon(std::string_view name, HICON& out) const;
  BOOL GetImage(std::string_view name, _ZB_IMAGEEX*& out) const;
  BOOL GetMenu(std::string_view name, HMENU& out) const;
  // Whether a handle is one of the tables' own: skinned objects free only what is not.
  BOOL OwnsFont(HFONT font) const;
  BOOL OwnsIcon(HICON icon) const;
  BOOL OwnsImage(const _ZB_IMAGEEX* image) const;
  BOOL OwnsMenu(HMENU menu) const;

  // Replaces each "[key]" whose text exists and is not empty by that text, brackets
  // included; a replacement that names further keys is expanded in turn.
  void ExpandStringRefs(std::string& text) const;

  // Gives a window its caption and its controls (the window's descendants, by control id)
  // their texts from the WindowRes entry of that name. Nothing for a null window.
  void ApplyWindowRes(std::string_view windowName, HWND window) const;
  // The texts of the WindowRes entry of a window (name compared without case): the caption
  // under -1 and each control's text under its id, references expanded. Empty when the
  // loader holds no document or no such entry.
  std::map<int, std::string> GetWindowRes(std::string_view windowName) const;

  // The document skins are read from: the loaded one, or, while nothing was loaded, the
  // skin file of the language read afresh for this use (null when there is none).
  class Document {
   public:
    const ZBXMLElement* Root() const { return m_root; }
    explicit operator bool() const { return m_root != nullptr; }

   private:
    friend class ZBSkinLoader;
    const ZBXMLElement* m_root = nullptr;
    std::unique_ptr<ZBXMLElement> m_owned;
  };
  Document OpenDocument() const;

  // Element parsers shared by the tables and the skinned classes. A colour or rectangle value
  // is either "[name]" of the Colors or Rects table (a missing entry fails) or written out.
  BOOL ParseColorRef(std::string value, COLORREF& out) const;
  BOOL ParseRectRef(std::string value, RECT& out) const;
  // A Border element (anything else, null included, is left alone and gives TRUE). Outputs
  // the element does not mention keep what the caller put in them.
  BOOL ParseBorder(const ZBXMLElement* element, BOOL& resizing, COLORREF& color, int& left, int& top, int& right,
                   int& bottom) const;
  // The Part children of a Parts element (anything else gives TRUE); a part without name or
  // rectangle, or a name given twice, fails.
  BOOL ParseParts(const ZBXMLElement* element, ZBPartMap& parts) const;
  // A Font element: Face (required), Size (12), Weight "Bold", Italic and Underline "true".
  // The caller owns the font.
  BOOL ParseFont(const ZBXMLElement* element, HFONT& out) const;
  // An Icon element: File (below the image folder) or ResId of the module, at Size or its
  // own size. The caller owns the icon.
  BOOL ParseIcon(const ZBXMLElement* element, HICON& out) const;
  // An Image element: File (below the image folder) or ResId of a "png" resource, the piece
  // Rect (x,y,w,h; the whole picture when absent) and the MinMask/MaxMask key colours. The
  // picture is loaded once per file or resource and stays in the loader's cache; the caller
  // owns the record.
  BOOL ParseImage(const ZBXMLElement* element, std::unique_ptr<_ZB_IMAGEEX>& out);
  // A Menu element: each Item child applied in order to `menu`. A null menu is made here (a
  // popup menu) and handed back. A Menu without children, or a child that fails, fails; a
  // menu made here is then destroyed again and the handle is null once more.
  BOOL ParseMenu(const ZBXMLElement* element, HMENU& menu) const;
  // An Item element: ID and Pos ("%i"), Type ("Separator" or "String") and State ("Enable",
  // "Disable", "Default", "Checked"; joined by "&"; none at all means disabled) and Text
  // (references expanded). Without Pos the item with that ID is updated; otherwise the item at
  // Pos, or a new one when Pos is at or beyond the end. Children make the item a submenu,
  // filled the same way. A null menu is made here and handed back, as ParseMenu does.
  BOOL ParseMenuItem(const ZBXMLElement* element, HMENU& menu) const;
  // A Title element's Align, Font and Color children (anything else, null included, gives
  // TRUE untouched). A Font written inline belongs to the caller.
  BOOL ParseTitle(const ZBXMLElement* element, int& align, HFONT& font, COLORREF& color) const;
  // The Anchors element: alignments, text colours, fonts and every Anchor child. Anchors
  // read before a bad one stay in the map; the caller then discards the skin.
  struct AnchorLook {
    int align = 0;
    int textAlign = 0;
    COLORREF textNormal = kNoColor;
    COLORREF textHover = kNoColor;
    COLORREF textDisable = kNoColor;
    HFONT fontDefault = nullptr;
    HFONT fontHover = nullptr;
  };
  BOOL ParseAnchors(const ZBXMLElement* element, AnchorLook& look, ZBAnchorMap& anchors) const;
  // One state look of an anchor: "<fill|border|widths>" or a sprite rectangle. Empty: TRUE.
  BOOL ParseStateBackground(const std::string& value, _ZB_STATEBG& background) const;
  // The Size of a Layout element.
  BOOL ParseLayout(const ZBXMLElement* element, SIZE& out) const;

  // The folder that file-mode skin files are looked up below (the program folder).
  void SetProgramFolder(const std::filesystem::path& folder) { m_programFolder = folder; }
  const std::filesystem::path& GetBaseFolder() const { return m_baseFolder; }
  int GetResourceNumber() const { return m_resourceNumber; }
  BOOL IsFileMode() const { return m_fileMode; }

  // Back to the constructed state, except that the texts are kept.
  void Reset();

 private:
  BOOL ParsePublic(const ZBXMLElement& root);
  BOOL ParseSection(const ZBXMLElement& section);
  std::unique_ptr<_ZB_ANCHOR> ParseAnchor(const ZBXMLElement& element, int& nextId, const ZBAnchorMap& anchors) const;
  void ParseStrings(const ZBXMLElement& section);
  template <typename T, typename ParseItem>
  BOOL ParseTable(const ZBXMLElement& section, std::string_view itemName, std::map<std::string, T, std::less<>>& table,
                  ParseItem parseItem);
  struct ExpandBudget {
    int refs = 0;
    bool spent = false;
  };
  void ExpandStringRefs(std::string_view text, std::string& out, int depth, std::vector<std::string_view>& chain,
                        ExpandBudget& budget) const;

  std::filesystem::path m_baseFolder;  // file mode only; empty in this program
  LANGID m_languageId = 0;
  std::filesystem::path m_imageFolder;  // never set in this program: the skins use ResId
  std::filesystem::path m_programFolder;
  HINSTANCE m_module = nullptr;
  int m_resourceNumber = 0;
  std::unique_ptr<ZBXMLElement> m_document;
  BOOL m_fileMode = TRUE;

  std::map<std::string, SIZE, std::less<>> m_sizes;
  std::map<std::string, RECT, std::less<>> m_rects;
  std::map<std::string, COLORREF, std::less<>> m_colors;
  std::map<std::string, std::string, std::less<>> m_strings;
  mutable bool m_expansionLimitLogged = false;  // one log line per loader is enough
  // The loader owns these handles; Reset frees them.
  std::map<std::string, HFONT, std::less<>> m_fonts;
  std::map<std::string, HICON, std::less<>> m_icons;
  std::map<std::string, std::unique_ptr<_ZB_IMAGEEX>, std::less<>> m_images;
  std::map<std::string, HMENU, std::less<>> m_menus;
  // Pictures by file path or by resource number, shared by every record cut from them.
  std::map<std::string, std::unique_ptr<ZBImage>, std::less<>> m_imageCache;
};
