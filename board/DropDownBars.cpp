#include "board/DropDownBars.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/DrawSettings.h"
#include "board/DrawTool.h"
#include "board/JiaoJu.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/FontFamilies.h"
#include "platform/ui/gdi/GdiObject.h"
#include "platform/ui/shell/TextCompare.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/controls/Static.h"
#include "skin/frame/ZBFrameCore.h"
#include "skin/parse/ZBSkinLoader.h"

namespace {

constexpr UINT kAutoCloseMs = 300;

const char* const kFontSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18",
                                  "20", "22", "24", "26", "28", "36", "48", "72"};

// Item i of the palette's 4 x 4 grid.
RECT SwatchRect(int i) {
  const int column = i % 4;
  const int row = i / 4;
  return {2 + 34 * column, 10 + 34 * row, 36 + 34 * column, 44 + 34 * row};
}

// The pop-up stays while the cursor is over it or over the tool bar that opened it.
bool CursorStays(CWnd* popup, CWnd* owner) {
  return IsCursorOverWindowTree(popup) || (owner && IsCursorOverWindowTree(owner));
}

// One tick of a drop-down's auto-close timer: it runs on while the pop-up is wanted, else the
// pop-up goes (the next opening makes it again).
void AutoCloseTick(CWnd& popup, UINT_PTR& timer, bool stays) {
  popup.KillTimer(IDT_MENU_AUTOCLOSE);
  timer = 0;
  if (stays) {
    timer = popup.SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
    return;
  }
  popup.DestroyWindow();
}

}  // namespace

const ToolMenuRow* FindToolMenuRow(int group, int code) {
  constexpr int kSame = ToolMenuRow::kUnchanged;
  static const ToolMenuRow kRows[] = {
      {0, 7, "批注：笔", MenuOp::Pen, 0, 0},
      {0, 8, "批注：闪笔", MenuOp::FlashPen, 0, 1},
      {1, 7, "批注：任意线", MenuOp::FreeLine, 0, DRAWKIND_PEN},
      {1, 8, "批注：直线", MenuOp::Line, 0, DRAWKIND_LINE},
      {1, 9, "批注：波浪线", MenuOp::Wave, 0, DRAWKIND_WAVE},
      {1, 10, "批注：点划线", MenuOp::Dash, 0, DRAWKIND_DASH},
      {1, 11, "批注：箭头", MenuOp::Arrow, 0, DRAWKIND_ARROW},
      {1, 12, "批注：表格", MenuOp::Table, 0, DRAWKIND_TABLE},
      {2, 7, "批注：横排文字", MenuOp::HText, 0, DRAWKIND_HTEXT},
      {2, 8, "批注：竖排文字", MenuOp::VText, 0, DRAWKIND_VTEXT},
      {2, 12, "批注：文字粗体", MenuOp::Bold, 0, kSame},
      {2, 13, "批注：文字斜体", MenuOp::Italic, 0, kSame},
      {2, 14, "批注：文字下划线", MenuOp::Underline, 0, kSame},
      {3, 7, "批注：矩形", MenuOp::Rect, 0, DRAWKIND_RECT},
      {3, 8, "批注：三角形", MenuOp::Triangle, 0, DRAWKIND_TRIANGLE},
      {3, 9, "批注：圆形", MenuOp::Ellipse, 0, DRAWKIND_ELLIPSE},
      {3, 10, "批注：五角星", MenuOp::Star, 0, DRAWKIND_STAR},
      {3, 11, "批注：平行四边形", MenuOp::Parallelogram, 0, DRAWKIND_PARALLELOGRAM},
      {3, 12, "批注：多边形", MenuOp::Polygon, 0, DRAWKIND_POLYGON},
      {3, 13, "批注：正方体", MenuOp::Cube, 0, DRAWKIND_CUBE},
      {3, 14, "批注：长方体", MenuOp::Cuboid, 0, DRAWKIND_CUBOID},
      {3, 15, "批注：球体", MenuOp::Sphere, 0, DRAWKIND_SPHERE},
      {3, 16, "批注：圆柱", MenuOp::Cylinder, 0, DRAWKIND_CYLINDER},
      {3, 17, "批注：圆锥", MenuOp::Cone, 0, DRAWKIND_CONE},
      {3, 18, "批注：表格", MenuOp::Table, 0, DRAWKIND_TABLE},
      {4, 7, "批注：笔粗细 1", MenuOp::Width, 1, kSame},
      {4, 8, "批注：笔粗细 2", MenuOp::Width, 2, kSame},
      {4, 9, "批注：笔粗细 5", MenuOp::Width, 5, kSame},
      {4, 10, "批注：笔粗细 10", MenuOp::Width, 10, kSame},
      {4, 11, "批注：笔粗细 20", MenuOp::Width, 20, kSame},
      {6, 7, "批注：教具 直尺", MenuOp::Aid, JIAOJU_RULER, JIAOJU_RULER},
      {6, 8, "批注：教具 等腰三角形", MenuOp::Aid, JIAOJU_ISOSCELES_TRIANGLE, JIAOJU_ISOSCELES_TRIANGLE},
      {6, 9, "批注：教具 直角三角形", MenuOp::Aid, JIAOJU_RIGHT_TRIANGLE, JIAOJU_RIGHT_TRIANGLE},
      {6, 10, "批注：教具 量角器", MenuOp::Aid, JIAOJU_PROTRACTOR, JIAOJU_PROTRACTOR},
      {6, 11, "批注：教具 圆规", MenuOp::Aid, JIAOJU_COMPASS, JIAOJU_COMPASS},
  };
  for (const ToolMenuRow& row : kRows) {
    if (row.group == group && row.code == code) return &row;
  }
  return nullptr;
}

const DropDownPlace* FindDropDownPlace(int item) {
  static const DropDownPlace kPlaces[] = {
      {9, 86, 7}, {10, 192, 10}, {11, 238, 10}, {12, 476, 10}, {13, 198, 13}, {14, 140, 13}, {15, 160, 13}, {16, 80, 16},
  };
  for (const DropDownPlace& place : kPlaces) {
    if (place.item == item) return &place;
  }
  return nullptr;
}

void SetToolItemIcon(ZBToolBar& bar, ZBSkinLoader* skin, int item, const char* icon) {
  if (!icon || !skin || !bar.m_hWnd) return;
  // Tool icons are sprites of the sheet (named rectangles); a skin may also name whole images.
  auto find = [skin](const std::string& name, RECT& out) {
    if (skin->GetRect(name, out)) return true;
    _ZB_IMAGEEX* image = nullptr;
    if (!skin->GetImage(name, image) || !image) return false;
    out = image->source;
    return true;
  };
  const std::string name = icon;
  RECT normal{}, hot{};
  if (!find(name, normal)) return;
  if (!find(name + "_hot", hot)) hot = normal;
  bar.SetItemImages(item, normal, hot);
}

int AlphaToPercent(int alpha) { return (alpha * 100 + 254) / 255; }
int PercentToAlpha(int percent) { return percent * 255 / 100; }

void CopyFaceName(char* out, std::size_t capacity, const std::string& face) {
  std::size_t end = 0;
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < face.size();) {
    const auto lead = static_cast<unsigned char>(face[pos]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t needed = length == 4 ? 2 : 1;
    if (units + needed > 31 || pos + length > face.size() || pos + length >= capacity) break;
    units += needed;
    pos += length;
    end = pos;
  }
  std::memcpy(out, face.data(), end);
  out[end] = '\0';
}

// ---- tool menus ----

CToolMenuBar::CToolMenuBar(CWnd* owner, ZBSkinLoader* loader, const char* skinName, int group)
    : m_skinName(skinName), m_group(group), m_ownerWnd(owner), m_loader(loader) {}

BOOL CToolMenuBar::CreatePopup(int height) {
  if (!m_loader || !LoadSkin(m_loader, m_skinName)) return FALSE;
  // The pop-up's parent is the owner's top-level window; its choices belong to the owner.
  if (m_ownerWnd) SetNotifyTarget(m_ownerWnd->m_hWnd);
  return CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP, CRect(0, 0, kDropDownWidth, height), m_ownerWnd, 0);
}

int CToolMenuBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBToolBar::OnCreate(cs) == -1) return -1;
  m_timer = SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
  return 0;
}

void CToolMenuBar::OnTimer(UINT_PTR id) {
  if (id != IDT_MENU_AUTOCLOSE) {
    ZBToolBar::OnTimer(id);
    return;
  }
  AutoCloseTick(*this, m_timer, m_listDropped || CursorStays(this, m_ownerWnd));
}

LRESULT CToolMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kFontComboId || id == kSizeComboId) {
      if (code == CBN_DROPDOWN) m_listDropped = 1;
      if (code == CBN_CLOSEUP) m_listDropped = 0;
      if (code == CBN_SELCHANGE) {
        const std::function<void()>& chosen = id == kFontComboId ? m_onFontFace : m_onFontSize;
        if (chosen) chosen();
        SetFocus();
      }
      return 0;
    }
  }
  return ZBToolBar::WindowProc(message, wParam, lParam);
}

// ---- palette ----

const COLORREF CColorMenuBar::kPalette[kColors] = {0x2EFFFA, 0x55FF25, 0xFFFF40, 0xFF3ECD, 0xFF2023, 0x3131FF,
                                                   0x4B1611, 0x686E1A, 0x56992C, 0x851D7C, 0x0F3A7F, 0xFCA200,
                                                   0xB2B2B2, 0x595959, 0xFF00FF, 0x000000};

CColorMenuBar::CColorMenuBar(CWnd* owner, ZBSkinLoader* loader) : m_ownerWnd(owner), m_loader(loader) {}

COLORREF CColorMenuBar::ColorOf(int code) {
  const int i = code - 7;
  return i >= 0 && i < kColors ? kPalette[i] : 0;
}

BOOL CColorMenuBar::CreatePopup(int height) {
  if (!m_loader || !LoadSkin(m_loader, "pen_color")) return FALSE;
  if (m_ownerWnd) SetNotifyTarget(m_ownerWnd->m_hWnd);
  return CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP, CRect(0, 0, kDropDownWidth, height), m_ownerWnd, 0);
}

int CColorMenuBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBToolBar::OnCreate(cs) == -1) return -1;
  // Each swatch fills its cell but a 2-px margin; the bar frames the hot one.
  for (int i = 0; i < kColors; ++i) {
    const auto it = Anchors().find(7 + i);
    if (it == Anchors().end()) continue;
    it->second->rect = SwatchRect(i);
    it->second->markerColor = kPalette[i];
    it->second->markerHalfSize = 15;
  }
  const CRect all(0, 0, kDropDownWidth, 160);
  Resize(&all);
  m_timer = SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
  return 0;
}

void CColorMenuBar::OnTimer(UINT_PTR id) {
  if (id != IDT_MENU_AUTOCLOSE) {
    ZBToolBar::OnTimer(id);
    return;
  }
  AutoCloseTick(*this, m_timer, CursorStays(this, m_ownerWnd));
}

// ---- transparency slider ----

CSliderMenuBar::CSliderMenuBar(CWnd* owner, ZBSkinLoader* loader)
    : ZBProgressBar(loader, "slider"), m_owner(owner), m_loader(loader) {}

BOOL CSliderMenuBar::CreatePopup(int height) {
  if (!m_loader) return FALSE;
  if (m_owner) SetNotifyTarget(m_owner->m_hWnd);
  return CreateEx(WS_EX_TOPMOST, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, CRect(0, 0, kDropDownWidth, height),
                  m_owner, 0);
}

int CSliderMenuBar::OnCreate(LPCREATESTRUCT cs) {
  if (ZBProgressBar::OnCreate(cs) == -1) return -1;
  const CRect progress(10, 50, 130, 66);
  SetProgressRect(&progress);
  SetRange(0, 100);
  ShowThumb(0);
  std::string label = "不透明度";
  HFONT font = nullptr;
  if (m_loader) {
    label = m_loader->GetString("str_notransparent", label.c_str());
    m_loader->GetFont("common_txt", font);
  }
  m_label.Create("Static", label.c_str(), WS_CHILD | WS_VISIBLE, CRect(10, 20, 100, 40), this, 0);
  m_value.Create("Static", "100%", WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(100, 20, 130, 40), this, kValueId);
  if (font) {
    m_label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    m_value.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  m_timer = SetTimer(IDT_MENU_AUTOCLOSE, kAutoCloseMs, nullptr);
  return 0;
}

void CSliderMenuBar::SetTransparency(int percent, BOOL apply) {
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", percent);
  if (m_value.m_hWnd) m_value.SetWindowText(text);
  if (apply && m_onApply) m_onApply(percent);
}

std::string CSliderMenuBar::GetValueText() const { return m_value.m_hWnd ? m_value.GetWindowText() : std::string(); }

void CSliderMenuBar::OnTimer(UINT_PTR id) {
  if (id != IDT_MENU_AUTOCLOSE) {
    ZBProgressBar::OnTimer(id);
    return;
  }
  AutoCloseTick(*this, m_timer, CursorStays(this, m_owner));
}

LRESULT CSliderMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The labels are white on the pop-up's own background.
  if (message == WM_CTLCOLORSTATIC) {
    if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam))) {
      dc->SetTextColor(RGB(255, 255, 255));
      dc->SetBkColor(RGB(34, 34, 34));
    }
    if (!m_labelBrush.GetSafeHandle()) m_labelBrush.CreateSolidBrush(RGB(34, 34, 34));
    return reinterpret_cast<LRESULT>(m_labelBrush.GetSafeHandle());
  }
  return ZBProgressBar::WindowProc(message, wParam, lParam);
}

// ---- the text menu's font boxes ----

void BuildFontBoxes(CToolMenuBar& menu, ZBSkinLoader* skin, tagDrawSettings* settings, CComboBox& faces,
                    CComboBox& sizes) {
  HFONT font = nullptr;
  if (skin) skin->GetFont("common_txt", font);
  auto comboUnder = [&](int label) {
    CRect r(0, 0, 36, 20);
    if (menu.Anchors().count(label)) {
      _ZB_ANCHOR& anchor = *menu.Anchors()[label];
      anchor.rect.right = anchor.rect.left + 36;
      menu.GetItemRect(label, &r);
    }
    return CRect(r.left, r.top + 30, r.left + 120, r.top + 30 + 200);
  };
  if (faces.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_DROPDOWN, comboUnder(9),
                   &menu, CToolMenuBar::kFontComboId)) {
    if (font) faces.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (const std::string& face : EnumFontFamilies()) faces.AddString(face.c_str());
    if (faces.GetCount() > 0) {
      int index = settings ? faces.FindStringExact(-1, settings->logFont.lfFaceName) : CB_ERR;
      if (index == CB_ERR) index = 0;
      faces.SetCurSel(index);
      std::string text;
      faces.GetLBText(index, text);
      if (!text.empty() && settings) CopyFaceName(settings->logFont.lfFaceName, sizeof settings->logFont.lfFaceName, text);
    }
  }
  if (sizes.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, comboUnder(10), &menu,
                   CToolMenuBar::kSizeComboId)) {
    if (font) sizes.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    for (const char* size : kFontSizes) sizes.AddString(size);
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "%d", settings ? settings->fontSize : 26);
    sizes.SetCurSel(sizes.FindString(-1, wanted));
  }
  if (menu.Anchors().count(11)) {
    _ZB_ANCHOR& anchor = *menu.Anchors()[11];
    anchor.rect.right = anchor.rect.left + 36;
  }
}

BOOL TakeFontFace(CComboBox& faces, tagDrawSettings& settings) {
  const int index = faces.GetCurSel();
  if (index == CB_ERR) return FALSE;
  std::string text;
  faces.GetLBText(index, text);
  // The same face again re-applies nothing.
  if (text.empty() || lstrcmpi(text, settings.logFont.lfFaceName) == 0) return FALSE;
  CopyFaceName(settings.logFont.lfFaceName, sizeof settings.logFont.lfFaceName, text);
  return TRUE;
}

BOOL TakeFontSize(CComboBox& sizes, tagDrawSettings& settings) {
  const int index = sizes.GetCurSel();
  if (index == CB_ERR) return FALSE;
  std::string text;
  sizes.GetLBText(index, text);
  const int size = std::atoi(text.c_str());
  settings.fontSize = size == 0 ? 26 : size;
  // The desktop's vertical pixels per logical inch are 96 here.
  settings.logFont.lfHeight = -(settings.fontSize * 96 + 36) / 72;
  return TRUE;
}
