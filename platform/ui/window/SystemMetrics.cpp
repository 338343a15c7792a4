#include "platform/ui/window/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <cstring>

#include "platform/ui/window/MoveSizeLoop.h"

namespace {

// The classic Windows 7 colours: the looks the suite's drawing code was tuned against.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(51, 153, 255),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(67, 78, 84),     // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25: unused
    RGB(0, 102, 204),    // COLOR_HOTLIGHT
    RGB(185, 209, 234),  // COLOR_GRADIENTACTIVECAPTION
    RGB(215, 228, 242),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(51, 153, 255),   // COLOR_MENUHILIGHT
    RGB(240, 240, 240),  // COLOR_MENUBAR
};

QScreen* PrimaryScreen() { return QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr; }

QRect ScreenRect() {
  QScreen* screen = PrimaryScreen();
  return screen ? screen->geometry() : QRect();
}

QRect WorkRect() {
  QScreen* screen = PrimaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

QRect VirtualRect() {
  QScreen* screen = PrimaryScreen();
  return screen ? screen->virtualGeometry() : QRect();
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return ScreenRect().width();
    case SM_CYSCREEN: return ScreenRect().height();
    case SM_CXFULLSCREEN: return WorkRect().width();
    case SM_CYFULLSCREEN: return WorkRect().height() - 23;
    case SM_CXMAXIMIZED: return WorkRect().width();
    case SM_CYMAXIMIZED: return WorkRect().height();
    case SM_XVIRTUALSCREEN: return VirtualRect().x();
    case SM_YVIRTUALSCREEN: return VirtualRect().y();
    case SM_CXVIRTUALSCREEN: return VirtualRect().width();
    case SM_CYVIRTUALSCREEN: return VirtualRect().height();
    case SM_CXMAXTRACK: return VirtualRect().width() + 12;
    case SM_CYMAXTRACK: return VirtualRect().height() + 12;
    case SM_CMONITORS: return QGuiApplication::instance() ? static_cast<int>(QGuiApplication::screens().size()) : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 19;
    case SM_CYMENU: return 20;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXPADDEDBORDER: return 0;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXSIZE:
    case SM_CYSIZE: return 36;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 136;
    case SM_CYMINTRACK: return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 15;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    default: return 0;
  }
}

namespace {

LOGFONT NonClientFont(LONG weight) {
  LOGFONT font;
  font.lfHeight = -12;
  font.lfWeight = weight;
  std::strcpy(font.lfFaceName, "Microsoft YaHei");
  return font;
}

bool FillNonClientMetrics(NONCLIENTMETRICS* metrics) {
  if (metrics->cbSize != sizeof(NONCLIENTMETRICS)) return false;
  metrics->iBorderWidth = GetSystemMetrics(SM_CXBORDER);
  metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  metrics->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
  metrics->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION) - 1;
  metrics->lfCaptionFont = NonClientFont(FW_NORMAL);
  metrics->iSmCaptionWidth = GetSystemMetrics(SM_CYSMCAPTION) - 1;
  metrics->iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION) - 1;
  metrics->lfSmCaptionFont = NonClientFont(FW_NORMAL);
  metrics->iMenuWidth = GetSystemMetrics(SM_CYMENU) - 1;
  metrics->iMenuHeight = GetSystemMetrics(SM_CYMENU) - 1;
  metrics->lfMenuFont = NonClientFont(FW_NORMAL);
  metrics->lfStatusFont = NonClientFont(FW_NORMAL);
  metrics->lfMessageFont = NonClientFont(FW_NORMAL);
  metrics->iPaddedBorderWidth = GetSystemMetrics(SM_CXPADDEDBORDER);
  return true;
}

}  // namespace

BOOL SystemParametersInfo(UINT action, UINT, void* data, UINT) {
  // X has no outline dragging to switch to: windows always move whole, and the setter is
  // accepted without changing anything.
  if (action == SPI_SETDRAGFULLWINDOWS) return TRUE;
  if (!data) return FALSE;
  switch (action) {
    case SPI_GETDRAGFULLWINDOWS: *static_cast<BOOL*>(data) = TRUE; return TRUE;
    case SPI_GETWORKAREA: {
      const QRect work = WorkRect();
      *static_cast<RECT*>(data) = RECT{work.left(), work.top(), work.right() + 1, work.bottom() + 1};
      return TRUE;
    }
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT: *static_cast<UINT*>(data) = 4; return TRUE;
    case SPI_GETMOUSEHOVERTIME: *static_cast<UINT*>(data) = GetMouseHoverTime(); return TRUE;
    case SPI_GETWHEELSCROLLLINES: *static_cast<UINT*>(data) = 3; return TRUE;
    case SPI_GETNONCLIENTMETRICS: return FillNonClientMetrics(static_cast<NONCLIENTMETRICS*>(data)) ? TRUE : FALSE;
    default: return FALSE;
  }
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
  return kSysColors[static_cast<std::size_t>(index)];
}

UINT GetDoubleClickTime() { return 500; }

UINT GetMouseHoverTime() { return 300; }
