// The skin of one skinned object. It binds to one Skin element of the skin document by skin
// name and class name, keeps what that element describes (sprite image, menu, position,
// background, image parts, border, transparency, title and anchors) and draws it in layers
// into a device context. Every skinned thing of the program is built on it: the frame skin
// of dialogs and frame windows, the windowless elements (buttons, panels, tool bars) and the
// progress-bar and scroll-bar skins.
//
// Ownership: the loader owns the images, menus, fonts and icons of its public tables; the
// skin owns what its own Skin element defines inline and frees it in ReleaseSkin. Parts and
// anchors always belong to the skin.
// Thread: the UI thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/window/Handles.h"
#include "platform/ui/window/WinMessages.h"
#include "skin/ZBLayout.h"
#include "skin/parse/ZBParseBase.h"
#include "skin/parse/ZBSkinRecords.h"

class CDC;
class ZBSkinLoader;
class ZBXMLElement;

// A windowless skin asks its host to repaint an area with this message: wParam =
// MAKELONG(left, top), lParam = MAKELONG(right, bottom), both 0 for everything.
constexpr UINT WM_SKIN_INVALIDATE = 0x8888;

class ZBSkinBase : public ZBParseBase, public ZBLayout {
 public:
  // Alignments of titles and anchor texts and the vertical alignments of DrawSkinText.
  enum Align : int { kAlignLeft = 1, kAlignCenter = 2, kAlignRight = 4 };
  enum VAlign : int { kAlignTop = 16, kAlignMiddle = 32, kAlignBottom = 64 };
  enum Background : int { kNoBackground = 0, kImageBackground = 1, kColorBackground = 2 };
  enum Transparency : int { kOpaque = 0, kIntegrated = 1, kPartial = 2 };
  // The colour of a list box on a coloured background.
  static constexpr COLORREF kListBoxColor = 0xFFFFF8;
  // Skin colours drawn through the GDI+ path are all but opaque.
  static constexpr BYTE kSkinAlpha = 254;

  // A plain skin has no class name and so never matches a Skin element; skinned classes name
  // theirs ("ZBFrame", "ZBButton", ...).
  explicit ZBSkinBase(std::string className = {});
  ~ZBSkinBase() override;
  ZBSkinBase(const ZBSkinBase&) = delete;
  ZBSkinBase& operator=(const ZBSkinBase&) = delete;

  // Binds to the first Skin of that name and of this class, trying the WindowSkin sections
  // in document order. A new load first releases what was loaded, so a window can switch
  // skins. FALSE, with the skin empty, when no section gives a skin that reads completely.
  virtual BOOL LoadSkin(ZBSkinLoader* loader, std::string_view skinName);
  virtual BOOL ParseAnchors(const ZBXMLElement* element);
  // Reads the matching Skin of one WindowSkin section; derived classes read their own
  // elements after calling this.
  virtual BOOL ParseSkin(const ZBXMLElement* windowSkin, std::string_view skinName);
  // Hosts offer every message here first; TRUE means consumed. A plain skin takes
  // WM_SKIN_INVALIDATE and repaints the area it names.
  virtual BOOL HandleMessage(MSG* msg);
  // Asks for a repaint of an area (null: all). Nothing here; hosts and windowless skins
  // override it.
  virtual void InvalidateSkin(const RECT* rect);

  // The layers. Each returns FALSE, drawing nothing, when the skin lacks what it draws from.
  virtual BOOL DrawBackground(CDC* dc, const RECT* rect);
  // A nine-grid of named parts around and inside the rectangle, the Disable, Down or Hot
  // variant of each part by the owner-draw state bits.
  virtual BOOL DrawParts(CDC* dc, const ZBPartMap& parts, const RECT* rect, UINT state);
  virtual BOOL DrawBorder(CDC* dc, const RECT* rect);
  // One line, not wrapped, cut with an ellipsis; horizontal alignment 1/2/4, vertical
  // 16/32/64; with `prefix` an ampersand underlines the next character.
  virtual BOOL DrawSkinText(CDC* dc, const std::string& text, const RECT* rect, HFONT font, COLORREF color,
                            int hAlign, int vAlign, BOOL prefix);
  virtual BOOL DrawAnchor(CDC* dc, _ZB_ANCHOR* anchor, const RECT* origin, UINT state, HFONT font, COLORREF color,
                          int textAlign, int align);
  virtual BOOL DrawAnchorBorder(CDC* dc, const RECT* rect, const _ZB_STATEBG* background);
  virtual BOOL DrawAnchors(CDC* dc, const RECT* origin);
  virtual void ReleaseSkin();
  // Background, parts, border and anchors composed off-screen and copied to (0,0) of the
  // target in one blit. Callers pass a rectangle whose top-left is (0,0).
  virtual BOOL Paint(CDC* dc, const RECT* rect, UINT state);

  // ---- what the skin read ----
  ZBSkinLoader* GetLoader() const { return m_loader; }
  const std::string& GetSkinName() const { return m_skinName; }
  const std::string& GetSkinClassName() const { return m_className; }
  _ZB_IMAGEEX* GetImage() const { return m_image; }
  HMENU GetSkinMenu() const { return m_menu; }
  const RECT& GetPosition() const { return m_position; }
  int GetBackgroundKind() const { return m_backgroundKind; }
  COLORREF GetBackgroundColor() const { return m_backgroundColor; }
  _ZB_IMAGEEX* GetBackgroundImage() const { return m_backgroundImage; }
  HBRUSH GetBackgroundBrush() const { return m_backgroundBrush; }
  HBRUSH GetListBoxBrush() const { return m_listBoxBrush; }
  const ZBPartMap& GetParts() const { return m_parts; }
  int GetTransparencyKind() const { return m_transparencyKind; }
  int GetTransparency() const { return m_transparency; }
  HFONT GetTitleFont() const { return m_titleFont; }
  COLORREF GetTitleColor() const { return m_titleColor; }
  int GetTitleAlign() const { return m_titleAlign; }
  ZBAnchorMap& Anchors() { return m_anchors; }
  const ZBAnchorMap& Anchors() const { return m_anchors; }
  _ZB_ANCHOR* GetAnchor(int id) const;
  int GetHotId() const { return m_hotId; }
  int GetPressedId() const { return m_pressedId; }
  BOOL GetExcludeClient() const { return m_excludeClient; }
  void SetExcludeClient(BOOL exclude) { m_excludeClient = exclude; }

 protected:
  BOOL ParseImage(const ZBXMLElement* element);
  BOOL ParseMenu(const ZBXMLElement* element);
  // A font, icon or menu named by the element's Name: "[name]" takes the loader's table
  // entry, anything else is read from the element itself and is the skin's own. The handle
  // it replaces is freed when it was the skin's own.
  template <typename Handle>
  BOOL ReadHandle(const ZBXMLElement* element, Handle& slot);
  // Frees a font, icon or menu when it is the skin's own (the loader's stay) and clears it.
  template <typename Handle>
  void FreeOwn(Handle& slot);
  // After a parser that may have put another handle into a slot: frees the one it replaced
  // when that was the skin's own.
  template <typename Handle>
  void FreeReplaced(Handle before, Handle now);
  BOOL ParsePosition(const ZBXMLElement* element);
  BOOL ParseBackground(const ZBXMLElement* element);
  BOOL ParseBorder(const ZBXMLElement* element);
  BOOL ParseTransparency(const ZBXMLElement* element);
  // The first Skin child of a WindowSkin section with this name and this (non-empty) class.
  const ZBXMLElement* FindSkinElement(const ZBXMLElement* windowSkin, std::string_view skinName) const;
  // An image given by reference (the loader's) or inline (kept in `owned`).
  BOOL ReadImage(const ZBXMLElement* element, _ZB_IMAGEEX*& image, std::unique_ptr<_ZB_IMAGEEX>& owned);
  // A colour value: "[name]" of the Colors table or written out.
  BOOL ReadColor(const std::string& value, COLORREF& out) const;
  // The nine-grid of DrawParts with the part of each name chosen by the caller; the caller
  // makes sure the skin has an image. Tells which sides found a part and room to draw it.
  using PartChooser = std::function<const _ZB_PART*(const char* name)>;
  struct GridSides {
    bool top = false;
    bool left = false;
    bool right = false;
    bool bottom = false;
  };
  GridSides DrawNineGrid(CDC* dc, const RECT& rect, const PartChooser& part);
  // DrawAnchors with a say for the caller: `adjust` gets each anchor's id with the font and
  // colour it would be drawn with, may change them, and skips the anchor by answering false.
  using AnchorAdjust = std::function<bool(int id, HFONT& font, COLORREF& color)>;
  BOOL DrawAnchorsWith(CDC* dc, const RECT* origin, const AnchorAdjust& adjust);
  // The part to draw for a name and a state: its Disable, Down or Hot variant when the
  // state asks for one and the map has it, else the plain part; null when none exists.
  static const _ZB_PART* ChoosePart(const ZBPartMap& parts, const std::string& name, UINT state);

  ZBSkinLoader* m_loader = nullptr;
  std::string m_skinName;
  std::string m_className;
  _ZB_IMAGEEX* m_image = nullptr;
  HMENU m_menu = nullptr;
  RECT m_position{};
  int m_backgroundKind = kNoBackground;
  COLORREF m_backgroundColor = kNoColor;
  _ZB_IMAGEEX* m_backgroundImage = nullptr;
  HBRUSH m_backgroundBrush = nullptr;
  HBRUSH m_listBoxBrush = nullptr;
  ZBPartMap m_parts;
  int m_borderStyle = 0;  // 1: "Resizing"
  COLORREF m_borderColor = kNoColor;
  int m_borderLeft = 0;
  int m_borderTop = 0;
  int m_borderRight = 0;
  int m_borderBottom = 0;
  int m_transparencyKind = kOpaque;
  int m_transparency = 255;
  int m_titleAlign = 0;
  HFONT m_titleFont = nullptr;
  COLORREF m_titleColor = kNoColor;
  int m_titleIndent = 8;
  int m_armedId = 0;
  int m_anchorAlign = 0;
  int m_anchorTextAlign = 0;
  COLORREF m_textNormal = kNoColor;
  COLORREF m_textHover = kNoColor;
  COLORREF m_textDisable;
  HFONT m_fontDefault = nullptr;
  HFONT m_fontHover = nullptr;
  int m_hotId = 0;
  int m_pressedId = 0;
  ZBAnchorMap m_anchors;
  BOOL m_excludeClient = TRUE;

 private:
  // Inline images of the Skin element; references point into the loader's table instead.
  std::unique_ptr<_ZB_IMAGEEX> m_ownedImage;
  std::unique_ptr<_ZB_IMAGEEX> m_ownedBackgroundImage;
};
