// Pictures of the shipped skin, to look at: the sprite sheets, and a board that draws the
// framework's own skins (frame caption, message box, buttons, slider, scroll bars) and the
// tool icons from the skin document's tables, in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/AsciiCase.h"
#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/Brush.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/gdi/Icon.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/SkinText.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

namespace {

std::filesystem::path Png(const std::string& name) { return testing_support::TestOutputDir("skin") / (name + ".png"); }

using testing_support::MemoryCanvas;

// Draws skins the way the skinned classes lay them out, from one loaded document.
class Board {
 public:
  Board(ZBSkinLoader& loader, CDC& dc) : m_loader(loader), m_dc(dc) { m_loader.GetImage("skin", m_sheet); }

  const ZBXMLElement* Skin(const std::string& name) {
    m_document = m_loader.OpenDocument();
    for (const auto& section : m_document.Root()->Children()) {
      if (!section->NameIs("WindowSkin")) continue;
      for (const auto& skin : section->Children()) {
        if (EqualsIgnoringAsciiCase(skin->GetAttribute("Name"), name)) return skin.get();
      }
    }
    ADD_FAILURE() << "no skin " << name;
    return nullptr;
  }
  COLORREF Color(const std::string& name) {
    COLORREF c = 0;
    EXPECT_TRUE(m_loader.GetColor(name, c)) << name;
    return c;
  }
  RECT Sprite(const std::string& name) {
    RECT r{};
    EXPECT_TRUE(m_loader.GetRect(name, r)) << name;
    return r;
  }
  void Fill(const CRect& box, COLORREF color) { m_dc.FillSolidRect(&box, color); }
  void DrawSprite(const RECT& sprite, int x, int y) {
    const CRect s(sprite);
    m_sheet->image->DrawPart(m_dc, x, y, s.Width(), s.Height(), s.left, s.top, kNoColor, kNoColor);
  }
  void DrawSpriteCentred(const RECT& sprite, const CRect& box) {
    const CRect s(sprite);
    DrawSprite(sprite, box.left + (box.Width() - s.Width()) / 2, box.top + (box.Height() - s.Height()) / 2);
  }
  void Stretch(const RECT& sprite, const CRect& box) {
    const CRect s(sprite);
    m_sheet->image->Draw(m_dc, box.left, box.top, box.Width(), box.Height(), s.left, s.top, s.Width(), s.Height(),
                         kNoColor, kNoColor);
  }
  void Text(const std::string& text, const CRect& box, HFONT font, COLORREF color, UINT format) {
    CFont* previous = m_dc.SelectObject(CFont::FromHandle(font));
    m_dc.SetTextColor(color);
    CRect r = box;
    m_dc.DrawText(text, &r, format);
    m_dc.SelectObject(previous);
  }
  HFONT Font(const std::string& name) {
    HFONT font = nullptr;
    EXPECT_TRUE(m_loader.GetFont(name, font)) << name;
    return font;
  }

  // A nine-part box in one look ("", "Hot", "Down" or "Disable"), with a centred title.
  void Button(const std::string& skinName, const std::string& look, const CRect& box, const std::string& title) {
    ZBPartMap parts;
    ASSERT_TRUE(m_loader.ParseParts(Skin(skinName)->FindChild("Parts"), parts));
    const auto part = [&](const char* name) { return parts.at(std::string(name) + look).rect; };
    const CRect c(part("TopLeft"));
    const int k = c.Width();
    DrawSprite(part("TopLeft"), box.left, box.top);
    DrawSprite(part("TopRight"), box.right - k, box.top);
    DrawSprite(part("BottomLeft"), box.left, box.bottom - k);
    DrawSprite(part("BottomRight"), box.right - k, box.bottom - k);
    Stretch(part("Top"), CRect(box.left + k, box.top, box.right - k, box.top + k));
    Stretch(part("Bottom"), CRect(box.left + k, box.bottom - k, box.right - k, box.bottom));
    Stretch(part("Left"), CRect(box.left, box.top + k, box.left + k, box.bottom - k));
    Stretch(part("Right"), CRect(box.right - k, box.top + k, box.right, box.bottom - k));
    Stretch(part("Middle"), CRect(box.left + k, box.top + k, box.right - k, box.bottom - k));
    Text(title, box, Font("common_txt"), look == "Disable" ? RGB(160, 172, 209) : Color("title_text_clr"),
         DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  // A caption band with the icon, the title and the caption anchors (one of them hovered).
  void Caption(const std::string& skinName, const CRect& frame, const std::string& title, int hoveredId,
               bool withIcon) {
    const ZBXMLElement* caption = Skin(skinName)->FindChild("Caption");
    const int height = skin::ToInt(caption->FindChild("Height")->GetAttribute("Value"));
    Fill(CRect(frame.left, frame.top, frame.right, frame.top + height), Color("main_frame"));
    int textLeft = frame.left + 8;
    HICON icon = nullptr;
    if (withIcon && m_loader.GetIcon("main_icon", icon)) {
      DrawIconEx(m_dc, frame.left + 6, frame.top + (height - 16) / 2, icon, 16, 16, 0, nullptr, DI_NORMAL);
      textLeft += 16 + 6;
    }
    int align = 0;
    HFONT font = nullptr;
    COLORREF color = 0;
    ASSERT_TRUE(m_loader.ParseTitle(caption->FindChild("Title"), align, font, color));
    Text(title, CRect(textLeft, frame.top, frame.right - 150, frame.top + height), font, color,
         DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    ZBSkinLoader::AnchorLook look;
    ZBAnchorMap anchors;
    ASSERT_TRUE(m_loader.ParseAnchors(caption->FindChild("Anchors"), look, anchors));
    for (const auto& [id, anchor] : anchors) {
      if (id == _ZB_ANCHOR::kRestore) continue;  // the frame is not maximised
      RECT r = anchor->rect;
      OffsetSkinRect(frame, r);
      const bool hot = id == hoveredId;
      if (hot && anchor->hoverBg.fill != kNoColor) Fill(CRect(r), anchor->hoverBg.fill);
      DrawSpriteCentred(hot ? anchor->hover : anchor->normal, r);
    }
  }

  void MessageBox(const CRect& box, const std::string& text) {
    Fill(box, Color("bottom_istn_back"));
    // The button band, as the message box darkens it.
    Fill(CRect(box.left + 1, box.bottom - 56, box.right - 1, box.bottom - 1),
                       Color("bottom_istn_back") - 0x141414);
    Caption("messagebox", box, m_loader.GetString("str_title") + "V3.2.6.006", 0, false);
    CBrush border(Color("tab_border_nor"));
    m_dc.FrameRect(&box, &border);
    HFONT font = nullptr;
    const ZBXMLElement* client = Skin("messagebox")->FindChild("Client");
    std::string fontName = client->FindChild("Font")->GetAttribute("Name");
    ZBParseBase::StripBrackets(fontName);
    font = Font(fontName);
    Text(text, CRect(box.left + 24, box.top + 36 + 36, box.right - 24, box.bottom - 56), font,
         Color("title_text_clr"), DT_LEFT | DT_SINGLELINE);
    const int y = box.bottom - 42;
    Button("button_cancel", "", CRect(box.right - 94, y, box.right - 8, y + 28), Clean(m_loader.GetString("str_msg_no")));
    Button("button_ok", "Hot", CRect(box.right - 188, y, box.right - 102, y + 28),
           Clean(m_loader.GetString("str_msg_yes")));
  }

  // A horizontal and a vertical slider with their thumb, part filled.
  void Sliders(const CRect& area) {
    Fill(area, Color("bottom_isack"));
    _ZB_IMAGEEX *track = nullptr, *fill = nullptr, *trackV = nullptr, *fillV = nullptr;
    m_loader.GetImage("slider_track_h", track);
    m_loader.GetImage("slider_fill_h", fill);
    m_loader.GetImage("slider_track_v", trackV);
    m_loader.GetImage("slider_fill_v", fillV);
    const CRect bar(area.left + 7, area.top + 18, area.right - 40, area.top + 22);
    Stretch(track->source, bar);
    Stretch(fill->source, CRect(bar.left, bar.top, bar.left + bar.Width() * 3 / 5, bar.bottom));
    DrawSpriteCentred(Sprite("thumb12"), CRect(bar.left + bar.Width() * 3 / 5 - 6, bar.top - 4, bar.left + bar.Width() * 3 / 5 + 6, bar.bottom + 4));
    const CRect bar2(area.left + 7, area.top + 48, area.right - 40, area.top + 52);
    Stretch(track->source, bar2);
    Stretch(fill->source, CRect(bar2.left, bar2.top, bar2.left + bar2.Width() / 4, bar2.bottom));
    DrawSpriteCentred(Sprite("thumb12_hot"), CRect(bar2.left + bar2.Width() / 4 - 6, bar2.top - 4, bar2.left + bar2.Width() / 4 + 6, bar2.bottom + 4));
    const CRect vbar(area.right - 22, area.top + 8, area.right - 18, area.bottom - 8);
    Stretch(trackV->source, vbar);
    Stretch(fillV->source, CRect(vbar.left, vbar.bottom - vbar.Height() * 2 / 3, vbar.right, vbar.bottom));
    DrawSpriteCentred(Sprite("thumb12"), CRect(vbar.left - 4, vbar.bottom - vbar.Height() * 2 / 3 - 6, vbar.right + 4, vbar.bottom - vbar.Height() * 2 / 3 + 6));
  }

  void ScrollBars(const CRect& area) {
    Fill(area, Color("bottom_isack"));
    const CRect v(area.right - 14, area.top, area.right, area.bottom - 14);
    DrawSpriteCentred(Sprite("sb_up"), CRect(v.left, v.top, v.right, v.top + 14));
    DrawSpriteCentred(Sprite("sb_down_hot"), CRect(v.left, v.bottom - 14, v.right, v.bottom));
    const int x = v.left + 3;
    DrawSprite(Sprite("sbv_Top"), x, v.top + 24);
    Stretch(Sprite("sbv_Middle"), CRect(x, v.top + 28, x + 8, v.top + 60));
    DrawSprite(Sprite("sbv_Bottom"), x, v.top + 60);
    const CRect h(area.left, area.bottom - 14, area.right - 14, area.bottom);
    DrawSpriteCentred(Sprite("sb_left_off"), CRect(h.left, h.top, h.left + 14, h.bottom));
    DrawSpriteCentred(Sprite("sb_right"), CRect(h.right - 14, h.top, h.right, h.bottom));
    const int y = h.top + 3;
    DrawSprite(Sprite("sbh_LeftHot"), h.left + 40, y);
    Stretch(Sprite("sbh_MiddleHot"), CRect(h.left + 44, y, h.left + 120, y + 8));
    DrawSprite(Sprite("sbh_RightHot"), h.left + 120, y);
  }

  // A bar of tool icons as the bottom bar and the tool panels show them.
  void Tools(const CRect& area, const std::vector<std::string>& icons, const char* look) {
    Fill(area, Color("bottom_isack"));
    int x = area.left + 8;
    for (const std::string& icon : icons) {
      const CRect cell(x, area.top + 4, x + 40, area.bottom - 4);
      if (std::string(look) == "_down") Fill(cell, Color("bottom_istn_back"));
      DrawSpriteCentred(Sprite(icon + look), cell);
      x += 44;
    }
  }

 private:
  // Without the "(&Y)" hot-key marks of the Chinese texts.
  static std::string Clean(std::string text) {
    if (const std::size_t open = text.find("(&"); open != std::string::npos) text.erase(open);
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    return text;
  }

  ZBSkinLoader& m_loader;
  CDC& m_dc;
  _ZB_IMAGEEX* m_sheet = nullptr;
  ZBSkinLoader::Document m_document;
};

class SkinArt : public testing::Test {
 protected:
  static void SetUpTestSuite() { platform::ui::testing::EnsureUiRuntime(); }
};

TEST_F(SkinArt, DrawsTheSpriteSheets) {
  for (int number : {300, 301}) {
    SCOPED_TRACE(number);
    ZBImage sheet;
    ASSERT_TRUE(sheet.LoadFromResource(AfxGetInstanceHandle(), number));
    MemoryCanvas canvas(static_cast<int>(sheet.GetWidth()) + 16, static_cast<int>(sheet.GetHeight()) + 16, RGB(34, 34, 34));
    ASSERT_TRUE(sheet.DrawPart(canvas.Dc(), 8, 8, sheet.GetWidth(), sheet.GetHeight(), 0, 0, kNoColor, kNoColor));
    EXPECT_TRUE(canvas.Save(Png("sheet" + std::to_string(number))));
  }
}

TEST_F(SkinArt, DrawsTheFrameworkSkins) {
  for (int number : {129, 330}) {
    SCOPED_TRACE(number);
    ZBSkinLoader loader;
    ASSERT_TRUE(loader.LoadFromResource(AfxGetInstanceHandle(), number));
    MemoryCanvas canvas(760, 470, RGB(0, 0, 0));
    Board board(loader, canvas.Dc());

    const CRect frame(0, 0, 760, 45);
    board.Caption("main", frame, loader.GetString("str_title") + "V3.2.6.006", _ZB_ANCHOR::kClose, true);
    board.MessageBox(CRect(20, 70, 420, 250), loader.GetString("str_exit_confirm"));

    const char* looks[] = {"", "Hot", "Down", "Disable"};
    int x = 450;
    for (const char* look : looks) {
      board.Button("button_ok", look, CRect(x, 75, x + 70, 103), loader.GetString("str_msg_ok"));
      board.Button("button_cancel", look, CRect(x, 115, x + 70, 143), loader.GetString("str_msg_cancel"));
      board.Button("button", look, CRect(x, 155, x + 70, 183), loader.GetString("str_open"));
      x += 76;
    }
    board.Sliders(CRect(450, 195, 750, 265));
    board.ScrollBars(CRect(20, 270, 420, 360));

    const std::vector<std::string> bottom = {"ico_menu", "ico_doccam", "ico_whiteboard", "ico_courseware",
                                             "ico_desktop", "ico_record", "ico_pause", "ico_stop", "ico_camera",
                                             "ico_portrait", "ico_mic", "ico_speaker", "ico_folder", "ico_settings",
                                             "ico_fullscreen", "ico_help"};
    const std::vector<std::string> tools = {"ico_select", "ico_pen", "ico_flashpen", "ico_line", "ico_shapes",
                                            "ico_text", "ico_eraser", "ico_clear", "ico_palette", "ico_undo",
                                            "ico_redo", "ico_rotate_left", "ico_rotate_right", "ico_zoom_in",
                                            "ico_zoom_out", "ico_scissors"};
    board.Tools(CRect(0, 370, 760, 410), bottom, "");
    board.Tools(CRect(0, 414, 760, 454), tools, "");
    MemoryCanvas states(760, 180, RGB(0, 0, 0));
    Board stateBoard(loader, states.Dc());
    const char* suffixes[] = {"", "_hot", "_down", "_off"};
    for (int i = 0; i < 4; ++i) stateBoard.Tools(CRect(0, i * 44, 760, i * 44 + 40), tools, suffixes[i]);
    EXPECT_TRUE(states.Save(Png("tool_states")));

    // The hovered close button shows its red look behind the white cross.
    EXPECT_EQ(canvas.Dc().GetPixel(760 - 44, 3), RGB(232, 17, 35));
    EXPECT_TRUE(canvas.Save(Png(number == 129 ? "skins_zh" : "skins_en")));
  }
}

}  // namespace
