// The owner-drawn context menu: measuring, the look of each kind of item to the pixel,
// ownership of items, icons and sub-menus, foreign owner-drawn data, and the menu as it
// shows (pictures in Chinese and English).
#include "skin/controls/CPjMenu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/ui/gdi/Icon.h"
#include "platform/ui/window/SystemMetrics.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/skin/MemoryCanvas.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::MemoryCanvas;

// The canvas is one menu item in size: 24 px is the height MeasureItem gives a text item. The icon
// cell is the 24 x 24 square at the left, so the text checks start at kHeight + 2 = 26.
constexpr int kWidth = 220;
constexpr int kHeight = 24;

// A 16 x 16 icon: a red square on a transparent ground.
HICON MakeIcon(COLORREF color = RGB(200, 0, 0)) {
  // Zero words have alpha 0, so what the loop leaves alone stays transparent.
  std::vector<std::uint32_t> pixels(16 * 16, 0);
  // A COLORREF keeps red in its low byte, while the bitmap word wants alpha, red, green, blue from
  // the top down. RGB(200, 0, 0) is 0x000000C8 as a COLORREF and becomes 0xFFC80000 here.
  const std::uint32_t argb = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
  for (int y = 3; y < 13; ++y) {
    for (int x = 3; x < 13; ++x) pixels[y * 16 + x] = argb;
  }
  CBitmap bitmap;
  bitmap.CreateBitmap(16, 16, 1, 32, pixels.data());
  return CreateIconFromBitmap(bitmap);
}

// Most tests draw a single item into memory with Draw and read pixels back; the last ones open a
// real menu. TearDown runs after the test body's locals are destroyed, so a window still counted
// there was leaked by the test.
class PjMenuTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::EnsureUiRuntime(); }
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  // Draws one item, as the menu's owner would hand it over, into a fresh canvas.
  void Draw(CPjMenu& menu, CPjMenuItem* item, UINT state) {
    // Each call starts on a new canvas filled with RGB(1, 2, 3), so a pixel that still has this
    // colour was not painted, and nothing from an earlier item can satisfy a check.
    m_canvas = std::make_unique<MemoryCanvas>(kWidth, kHeight, RGB(1, 2, 3));
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_MENU;
    draw.itemState = state;
    draw.hDC = m_canvas->Dc().GetSafeHdc();
    draw.rcItem = RECT{0, 0, kWidth, kHeight};
    // The item travels as a plain number, the form in which Windows hands owner-drawn data back.
    // That is why DrawItem can also be given a number that is no item at all.
    draw.itemData = reinterpret_cast<ULONG_PTR>(item);
    menu.DrawItem(&draw);
  }
  // Columns [left, right) holding a pixel near the colour (text edges are smoothed).
  std::vector<int> ColumnsWith(COLORREF color, int left = kHeight + 2, int right = kWidth) {
    // Nearness is the sum of the three channel differences. Against black text, RGB(60, 60, 60)
    // sums to 180 and counts, while RGB(70, 70, 70) sums to 210 and does not.
    const auto near = [&](COLORREF p) {
      return std::abs(GetRValue(p) - GetRValue(color)) + std::abs(GetGValue(p) - GetGValue(color)) +
                 std::abs(GetBValue(p) - GetBValue(color)) <
             200;
    };
    std::vector<int> columns;
    for (int x = left; x < right; ++x) {
      for (int y = 0; y < kHeight; ++y) {
        if (near(m_canvas->At(x, y))) {
          columns.push_back(x);
          // One hit is enough for a column. Each column is therefore listed once and in rising
          // order, and callers may take front() as the leftmost ink and back() as the rightmost.
          break;
        }
      }
    }
    return columns;
  }
  // Unlike ColumnsWith this wants the exact colour, so it suits flat areas and the solid core of
  // glyphs. The right and bottom edges of the area are excluded.
  bool AnyPixel(COLORREF color, RECT area) {
    for (int y = area.top; y < area.bottom; ++y) {
      for (int x = area.left; x < area.right; ++x) {
        if (m_canvas->At(x, y) == color) return true;
      }
    }
    return false;
  }

  // Holds the result of the latest Draw and is null before the first one, so the pixel helpers may
  // be called only after Draw.
  std::unique_ptr<MemoryCanvas> m_canvas;
};

TEST_F(PjMenuTest, MeasuresSeparatorsAndTextsAndTakesTheCheckColumnOff) {
  CPjMenu menu;
  CPjMenuSeparator separator;
  CPjMenuText text(1, "Open", nullptr);
  // Windows adds the width of a check mark to the width an owner-drawn item reports. MeasureItem
  // subtracts it beforehand, and the checks below add it back to get the real width.
  const UINT check = static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK));
  MEASUREITEMSTRUCT m;
  m.CtlType = ODT_MENU;
  m.itemData = reinterpret_cast<ULONG_PTR>(&separator);
  menu.MeasureItem(&m);
  EXPECT_EQ(m.itemHeight, static_cast<UINT>(GetSystemMetrics(SM_CYMENUCHECK) / 2));
  // The subtraction wraps in unsigned arithmetic. With a check mark of 15 px, 1 - 15 is stored as
  // 4294967282, and adding 15 wraps round to 1 again.
  EXPECT_EQ(m.itemWidth + check, 1u) << "the system's column brings a separator back to 1 px";
  m.itemData = reinterpret_cast<ULONG_PTR>(&text);
  menu.MeasureItem(&m);
  EXPECT_EQ(m.itemHeight, 24u) << "the icon cell's 20 px and 4 px of air";
  const UINT shortWidth = m.itemWidth;
  EXPECT_GT(shortWidth + check, 2u * 20 + 12);
  // Items in the measuring and drawing tests live on the stack. They are not appended to the menu,
  // because a menu deletes the items appended to it.
  CPjMenuText longer(2, "Open\tCtrl+Shift+O", nullptr);
  m.itemData = reinterpret_cast<ULONG_PTR>(&longer);
  menu.MeasureItem(&m);
  EXPECT_GT(m.itemWidth, shortWidth) << "the accelerator is measured too";
}

TEST_F(PjMenuTest, TextPartsAlignAtTheTab) {
  CPjMenu menu;
  const COLORREF text = menu.m_menuTextColor;
  struct Case {
    const char* name;
    const char* text;
    bool left, right;
  };
  const Case kCases[] = {
      {"word, tab, accelerator", "Copy\tCtrl+C", true, true},
      {"no tab", "Copy", true, false},
      {"leading tab draws nothing after it", "\tCtrl+C", false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPjMenuText item(1, c.text, nullptr);
    Draw(menu, &item, 0);
    const int rightEdge = kWidth - CPjMenuItem::kDefaultSize;
    const std::vector<int> leftPart = ColumnsWith(text, kHeight + 2, kHeight + 60);
    // The window runs on past rightEdge to the canvas border, so text spilling into the margin is
    // found and fails the check on back().
    const std::vector<int> rightPart = ColumnsWith(text, rightEdge - 50, kWidth);
    EXPECT_EQ(!leftPart.empty(), c.left);
    EXPECT_EQ(!rightPart.empty(), c.right);
    // A failed EXPECT does not stop the test, so the emptiness is tested again before front() or
    // back() is called on the vector.
    if (c.right && !rightPart.empty()) {
      EXPECT_LT(rightPart.back(), rightEdge) << "ends inside the right margin";
      EXPECT_GE(rightPart.back(), rightEdge - 6) << "right-aligned (a glyph keeps its side bearing)";
    }
    if (c.left && !leftPart.empty()) {
      EXPECT_LE(leftPart.front(), kHeight + 4);
    }
  }
}

TEST_F(PjMenuTest, DisabledItemsAreEmbossedAndGrey) {
  CPjMenu menu;
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const RECT cell{0, 0, kHeight, kHeight};
  const RECT textArea{kHeight + 2, 0, kWidth, kHeight};
  struct Case {
    const char* name;
    UINT state;
    COLORREF background;
    bool lightTextCopy;
  };
  const Case kCases[] = {
      {"disabled", ODS_GRAYED, menu.m_menuColor, true},
      {"disabled and highlighted", ODS_GRAYED | ODS_SELECTED, menu.m_highlightColor, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CPjMenuText item(1, "Delete", MakeIcon());
    Draw(menu, &item, c.state);
    // (218, 1) lies in the top right corner, clear of the short text, and so shows the bare
    // background.
    EXPECT_EQ(m_canvas->At(kWidth - 2, 1), c.background);
    // The icon's red square (3..13 of 16, stretched over the 20 px inside the cell) becomes
    // the shadow colour, with its light copy showing one pixel right and down.
    EXPECT_EQ(m_canvas->At(12, 12), shadow);
    EXPECT_FALSE(AnyPixel(RGB(200, 0, 0), cell));
    // The icon's inside starts at 2 and the square's right edge falls at 2 + 13 * 20 / 16 = 18.25.
    // This strip, columns 16 to 19, straddles that edge, where the light copy sticks out from
    // under the shadow one.
    EXPECT_TRUE(AnyPixel(light, RECT{16, 6, 20, 20}));
    EXPECT_TRUE(AnyPixel(menu.m_grayTextColor, textArea));
    // The light copy of the text is expected on the plain menu colour and must be missing on the
    // highlight.
    EXPECT_EQ(AnyPixel(menu.m_highlightTextColor, textArea), c.lightTextCopy);
  }
}

TEST_F(PjMenuTest, CheckedItemsShowATickOrTheIconInASunkenCell) {
  CPjMenu menu;
  const COLORREF sunkenTop = GetSysColor(COLOR_3DSHADOW);
  const COLORREF sunkenBottom = GetSysColor(COLOR_3DHILIGHT);
  CPjMenuText plain(1, "Loop", nullptr);
  Draw(menu, &plain, ODS_CHECKED);
  // A sunken edge is dark at the top and left and light at the bottom and right. One pixel of the
  // left edge and one of the bottom edge tell it from a raised one.
  EXPECT_EQ(m_canvas->At(0, 5), sunkenTop);
  EXPECT_EQ(m_canvas->At(5, kHeight - 1), sunkenBottom);
  EXPECT_EQ(m_canvas->At(5, 5), GetSysColor(COLOR_BTNHIGHLIGHT)) << "the cell's face";
  // The inside is (2, 2)-(22, 22): x0 = 2 + 6, y0 = 2 + 6; three strokes from (x0, y0 + 3).
  const int x0 = 8, y0 = 8;
  struct Case {
    const char* name;
    int x, y;
    COLORREF want;
  };
  // The first stroke starts at (8, 11), goes two down to the V at (10, 13) and up to (13, 10). The
  // third stroke lies two rows lower, which puts its V at (10, 15).
  const Case kCases[] = {
      {"start of the first stroke", x0, y0 + 3, RGB(0, 0, 0)},
      {"third stroke at the bottom of the V", x0 + 2, y0 + 7, RGB(0, 0, 0)},
      {"up stroke", x0 + 5, y0 + 2, RGB(0, 0, 0)},
      {"above the tick", x0, y0, GetSysColor(COLOR_BTNHIGHLIGHT)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(m_canvas->At(c.x, c.y), c.want);
  }
  CPjMenuText withIcon(2, "Camera", MakeIcon());
  Draw(menu, &withIcon, ODS_CHECKED);
  EXPECT_EQ(m_canvas->At(0, 5), sunkenTop);
  // (12, 12) is inside the icon's square and also on the path of the tick's up stroke, so a tick
  // drawn over the icon would turn it black.
  EXPECT_EQ(m_canvas->At(12, 12), RGB(200, 0, 0)) << "the icon in colour, no tick";
  Draw(menu, &withIcon, ODS_SELECTED);
  EXPECT_EQ(m_canvas->At(5, 0), GetSysColor(COLOR_3DHILIGHT)) << "a raised cell under the highlight";
  EXPECT_EQ(m_canvas->At(kWidth - 2, 1), menu.m_highlightColor);
}

TEST_F(PjMenuTest, SeparatorIsAnEtchedLineAcrossTheMiddle) {
  CPjMenu menu;
  CPjMenuSeparator separator;
  // The selected state is passed on purpose: the background must still come out in the plain menu
  // colour.
  Draw(menu, &separator, ODS_SELECTED);
  EXPECT_EQ(m_canvas->At(50, kHeight / 2), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(m_canvas->At(50, kHeight / 2 + 1), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(m_canvas->At(50, 2), menu.m_menuColor) << "never highlighted";
}

TEST_F(PjMenuTest, DeletingTheMenuDeletesItemsIconsAndSubMenus) {
  // Both menus and all their items are on the heap because deleting the outer menu has to free the
  // whole tree.
  auto* menu = new CPjMenu;
  ASSERT_TRUE(menu->CreatePopupMenu());
  auto* sub = new CPjMenu;
  ASSERT_TRUE(sub->CreatePopupMenu());
  const HICON subIcon = MakeIcon();
  auto* subItem = new CPjMenuText(11, "Inner", subIcon);
  ASSERT_TRUE(sub->AppendItem(MF_CHECKED, subItem));
  auto* item = new CPjMenuText(1, "Outer", MakeIcon());
  ASSERT_TRUE(menu->AppendItem(MF_GRAYED, item));
  // The caller passed just MF_GRAYED; AppendItem adds MF_OWNERDRAW itself. The mask drops other
  // state bits before the comparison.
  EXPECT_EQ(menu->GetMenuState(1, MF_BYCOMMAND) & (MF_GRAYED | MF_OWNERDRAW), MF_GRAYED | MF_OWNERDRAW);
  ASSERT_TRUE(menu->AppendSeparator());
  auto* subTitle = new CPjMenuText(0, "More", nullptr);
  ASSERT_TRUE(menu->AppendSubMenu(0, sub, subTitle));
  // Foreign owner-drawn data: a number, not an item.
  ASSERT_TRUE(menu->AppendMenu(MF_OWNERDRAW, 99, reinterpret_cast<const char*>(0x1234)));
  EXPECT_EQ(menu->GetMenuItemCount(), 4);
  // The handle is taken now because sub is deleted together with the outer menu, and IsMenu needs
  // it afterwards.
  const HMENU subHandle = sub->GetSafeHmenu();

  MEASUREITEMSTRUCT m;
  m.CtlType = ODT_MENU;
  m.itemData = 0x1234;
  // Arbitrary sizes, set so that the checks can show MeasureItem left the structure as it was.
  m.itemWidth = 7;
  m.itemHeight = 9;
  menu->MeasureItem(&m);
  EXPECT_EQ(m.itemWidth, 7u);
  EXPECT_EQ(m.itemHeight, 9u);
  // The cast pointer refers to no object. DrawItem has to recognise that before reading through
  // it, or the test would crash.
  Draw(*menu, reinterpret_cast<CPjMenuItem*>(0x1234), ODS_SELECTED);
  EXPECT_EQ(m_canvas->At(5, 5), RGB(1, 2, 3)) << "foreign data draws nothing";

  delete menu;
  for (const void* gone : {static_cast<const void*>(item), static_cast<const void*>(subItem),
                           static_cast<const void*>(subTitle)}) {
    // The addresses are used here as numbers to look up, not dereferenced. Creating another item
    // between the delete and this loop could reuse an address and make the check fail.
    EXPECT_EQ(CPjMenuItem::FromData(reinterpret_cast<ULONG_PTR>(gone)), nullptr);
  }
  EXPECT_FALSE(IsMenu(subHandle));
  // DestroyIcon succeeds on a living icon, so a failure here shows that deleting the menu had
  // already destroyed it.
  EXPECT_FALSE(DestroyIcon(subIcon)) << "the sub-menu item's icon is gone";
}

// The owner of a shown menu; the framework hands the menu its owner-drawn items.
class Owner : public CWnd {
 public:
  Owner() { CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200), nullptr, 0); }
  // The window is destroyed with the object, before TearDown counts the windows left.
  ~Owner() override { DestroyWindow(); }
};

// The wording of one menu in one language; name also becomes the file name of its picture.
struct Texts {
  const char* name;
  const char* open;
  const char* loop;
  const char* remove;
  const char* more;
  const char* inner;
};

// Columns of the middle row of an open menu's item, in its right-hand part, that show the
// colour: the arrow of a sub-menu lies there, beyond the owner's text.
std::vector<int> ArrowColumns(HMENU menu, UINT position, COLORREF color) {
  RECT item{};
  // -1 marks a failed lookup. An empty result would pass for "no arrow" in the checks that expect
  // none.
  if (!GetMenuItemRect(nullptr, menu, position, &item)) return {-1};
  std::vector<int> columns;
  // The bottom edge is exclusive, hence the - 1: an item from 100 to 124 gives row 111.
  const int middle = (item.top + item.bottom - 1) / 2;
  for (int x = item.right - 20; x < item.right; ++x) {
    // Columns are kept relative to the right edge, from -20 to -1, so that results can be compared
    // between items and between states.
    if (ui::OpenMenuPixel(POINT{x, middle}) == color) columns.push_back(x - item.right);
  }
  return columns;
}

TEST_F(PjMenuTest, ItemsThatOpenASubMenuShowTheArrowInTheirState) {
  Owner owner;
  CPjMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendItem(0, new CPjMenuText(1, "Open\tCtrl+O", nullptr));
  menu.AppendItem(MF_CHECKED, new CPjMenuText(2, "Loop", nullptr));
  for (UINT flags : {0u, static_cast<UINT>(MF_GRAYED)}) {
    auto* sub = new CPjMenu;
    sub->CreatePopupMenu();
    sub->AppendItem(0, new CPjMenuText(11, "Export video", nullptr));
    menu.AppendSubMenu(0, sub, new CPjMenuText(0, flags ? "Disabled" : "More", nullptr));
    // Positions count from 0: Open, Loop, More, and then Disabled at 3. It is greyed by position
    // after being appended.
    if (flags) EnableMenuItem(menu.GetSafeHmenu(), 3, MF_BYPOSITION | MF_GRAYED);
  }
  const HMENU handle = menu.GetSafeHmenu();
  const COLORREF text = GetSysColor(COLOR_MENUTEXT);
  bool looked = false;
  // The callback has to be registered first, because TrackPopupMenu does not return until the menu
  // closes. EndMenu at its end is what lets the test go on.
  ui::WhenMenuOpens([&](HMENU) {
    looked = true;
    EXPECT_TRUE(ArrowColumns(handle, 0, text).empty()) << "a plain item has no arrow, its accelerator ends before";
    EXPECT_TRUE(ArrowColumns(handle, 1, text).empty());
    const std::vector<int> arrow = ArrowColumns(handle, 2, text);
    EXPECT_GE(arrow.size(), 3u) << "the sub-menu's arrow at the item's right end";
    EXPECT_EQ(ArrowColumns(handle, 3, GetSysColor(COLOR_GRAYTEXT)).size(), arrow.size()) << "a disabled one's in grey";
    // Highlighted, the arrow takes the highlight's text colour, as the owner's text does.
    for (int i = 0; i < 3; ++i) ui::KeyDown(VK_DOWN);
    ui::ProcessMessages();
    EXPECT_TRUE(ArrowColumns(handle, 2, text).empty());
    EXPECT_EQ(ArrowColumns(handle, 2, GetSysColor(COLOR_HIGHLIGHTTEXT)), arrow);
    EndMenu();
  });
  menu.TrackPopupMenu(TPM_RETURNCMD, 120, 120, &owner);
  // Without this the test would pass with none of its checks run if the menu failed to open.
  EXPECT_TRUE(looked);
}

TEST_F(PjMenuTest, ShownMenuPictures) {
  const Texts kTexts[] = {
      {"menu_zh", "打开\tCtrl+O", "循环播放", "删除\tDel", "更多", "导出视频"},
      {"menu_en", "&Open\tCtrl+O", "Loop", "Delete\tDel", "More", "Export video"},
  };
  for (const Texts& t : kTexts) {
    SCOPED_TRACE(t.name);
    Owner owner;
    CPjMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendItem(0, new CPjMenuText(1, t.open, MakeIcon(RGB(0, 120, 200))));
    menu.AppendItem(MF_CHECKED, new CPjMenuText(2, t.loop, nullptr));
    menu.AppendItem(MF_GRAYED, new CPjMenuText(3, t.remove, MakeIcon()));
    menu.AppendSeparator();
    auto* sub = new CPjMenu;
    sub->CreatePopupMenu();
    sub->AppendItem(0, new CPjMenuText(11, t.inner, nullptr));
    menu.AppendSubMenu(0, sub, new CPjMenuText(0, t.more, nullptr));
    // Stays false if the menu does not open or the picture cannot be written, so the check after
    // tracking covers both.
    bool saved = false;
    ui::WhenMenuOpens([&](HMENU) {
      ui::KeyDown(VK_DOWN);  // highlight the first item
      ui::ProcessMessages();
      saved = ui::SaveOpenMenu(testing_support::TestOutputDir("skin") / (std::string(t.name) + ".png"));
      EndMenu();
    });
    menu.TrackPopupMenu(TPM_RETURNCMD, 120, 120, &owner);
    EXPECT_TRUE(saved);
  }
}

}  // namespace
