// A small program over the UI layer: a frameless, round-cornered, skinned-looking window
// with a few child windows. Run with a PNG path it saves a picture of itself and ends; run
// with --show it stays until closed (drag the caption, press the close button).
#include <cstring>
#include <string>

#include "platform/ui/gdi/Brush.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/gdi/Pen.h"
#include "platform/ui/gdi/Rgn.h"
#include "platform/ui/window/UiRuntime.h"
#include "platform/ui/window/WinApp.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 340;
constexpr int kCaption = 40;
constexpr COLORREF kAccent = RGB(0, 161, 233);
constexpr COLORREF kPanel = RGB(246, 249, 250);
constexpr COLORREF kText = RGB(76, 96, 122);

CFont& UiFont(int height, int weight = FW_NORMAL) {
  static CFont normal, bold, title;
  CFont& font = height >= 16 ? title : weight >= FW_BOLD ? bold : normal;
  if (!font.m_hObject) {
    font.CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "微软雅黑");
  }
  return font;
}

// A push button that lights up under the mouse.
class DemoButton : public CWnd {
 public:
  explicit DemoButton(const char* text) : m_text(text) {}

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    dc.FillSolidRect(&r, kPanel);
    Gdiplus::GraphicsPath shape;
    const Gdiplus::REAL w = static_cast<Gdiplus::REAL>(r.Width() - 1), h = static_cast<Gdiplus::REAL>(r.Height() - 1);
    shape.AddArc(0, 0, 10, 10, 180, 90);
    shape.AddArc(w - 10, 0, 10, 10, 270, 90);
    shape.AddArc(w - 10, h - 10, 10, 10, 0, 90);
    shape.AddArc(0, h - 10, 10, 10, 90, 90);
    shape.CloseFigure();
    Gdiplus::SolidBrush fill(m_hot ? Gdiplus::Color(255, 0, 161, 233) : Gdiplus::Color(255, 255, 255, 255));
    g.FillPath(&fill, &shape);
    Gdiplus::Pen edge(Gdiplus::Color(255, 0, 161, 233), 1.0f);
    g.DrawPath(&edge, &shape);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_hot ? RGB(255, 255, 255) : kAccent);
    CFont* old = dc.SelectObject(&UiFont(13));
    dc.DrawText(m_text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnMouseMove(UINT, CPoint) override {
    if (m_hot) return;
    m_hot = true;
    TRACKMOUSEEVENT track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    TrackMouseEvent(&track);
    Invalidate(FALSE);
  }
  void OnMouseLeave() override {
    m_hot = false;
    Invalidate(FALSE);
  }
  BOOL OnSetCursor(CWnd*, UINT, UINT) override {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }

 private:
  std::string m_text;
  bool m_hot = false;
};

// A recorded-video list: rows of text, one selected.
class DemoList : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
    CFont* old = dc.SelectObject(&UiFont(12));
    dc.SetBkMode(TRANSPARENT);
    const char* rows[] = {"微课0001.mp4    00:12:31", "微课0002.mp4    00:03:05", "Lesson 3 — fractions.mp4",
                          "导入素材 imported.avi"};
    for (int i = 0; i < 4; ++i) {
      CRect row(r.left + 3, 4 + i * 28, r.right - 3, 4 + i * 28 + 26);
      if (i == m_selected) {
        CBrush fill(RGB(225, 242, 252));
        CPen frame(PS_SOLID, 1, kAccent);
        CBrush* oldBrush = dc.SelectObject(&fill);
        CPen* oldPen = dc.SelectObject(&frame);
        dc.RoundRect(&row, POINT{5, 5});
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
      }
      dc.SetTextColor(kText);
      CRect text = row;
      text.DeflateRect(10, 0);
      dc.DrawText(rows[i], &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
      CPen grid(PS_SOLID, 1, RGB(218, 229, 235));
      CPen* oldPen = dc.SelectObject(&grid);
      dc.MoveTo(3, row.bottom + 1);
      dc.LineTo(r.right - 3, row.bottom + 1);
      dc.SelectObject(oldPen);
    }
    dc.SelectObject(old);
    CBrush border(RGB(209, 230, 239));
    dc.FrameRect(&r, &border);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnLButtonDown(UINT, CPoint p) override {
    m_selected = std::clamp(static_cast<int>((p.y - 4) / 28), 0, 3);
    Invalidate(FALSE);
  }

 private:
  int m_selected = 1;
};

// A progress bar at 62 %.
class DemoProgress : public CWnd {
 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    Gdiplus::Graphics g(dc);
    Gdiplus::SolidBrush track(Gdiplus::Color(255, 218, 229, 235));
    g.FillRectangle(&track, 0, 0, r.Width(), r.Height());
    Gdiplus::LinearGradientBrush done(Gdiplus::Rect(0, 0, r.Width(), r.Height()), Gdiplus::Color(255, 0, 161, 233),
                                      Gdiplus::Color(255, 0, 91, 172), Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&done, 0, 0, r.Width() * 62 / 100, r.Height());
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class DemoFrame : public CWnd {
 public:
  DemoButton record{"开始录制"};
  DemoButton settings{"Settings"};
  DemoList list;
  DemoProgress progress;

 protected:
  int OnCreate(LPCREATESTRUCT) override {
    SetWindowRgn(CreateRoundRectRgn(0, 0, kWidth + 1, kHeight + 1, 16, 16), FALSE);
    record.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(24, 272, 144, 306), this, 1);
    settings.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(156, 272, 276, 306), this, 2);
    list.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(24, 60, kWidth - 24, 186), this, 3);
    progress.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(24, 236, kWidth - 24, 244), this, 4);
    return 0;
  }
  LRESULT OnNcHitTest(CPoint screen) override {
    CRect window;
    GetWindowRect(&window);
    const CPoint p(screen.x - window.left, screen.y - window.top);
    if (CloseBox().PtInRect(p)) return HTCLIENT;
    return p.y < kCaption ? HTCAPTION : HTCLIENT;
  }
  void OnLButtonUp(UINT, CPoint p) override {
    if (CloseBox().PtInRect(p)) PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    Gdiplus::Graphics g(dc);
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::LinearGradientBrush caption(Gdiplus::Rect(0, 0, kWidth, kCaption), Gdiplus::Color(255, 0, 120, 215),
                                         Gdiplus::Color(255, 0, 70, 150), Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&caption, 0, 0, kWidth, kCaption);
    Gdiplus::SolidBrush panel(Gdiplus::Color(254, 246, 249, 250));
    g.FillRectangle(&panel, 0, kCaption, kWidth, kHeight - kCaption);
    Gdiplus::Font title(dc, static_cast<HFONT>(UiFont(16, FW_BOLD)));
    Gdiplus::SolidBrush white(Gdiplus::Color(254, 254, 254, 254));
    Gdiplus::StringFormat format;
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    g.DrawString("微课录制  VelmarWeiKe", &title, Gdiplus::RectF(16, 0, 360, kCaption), &format, &white);
    Gdiplus::Pen cross(Gdiplus::Color(255, 255, 255, 255), 2.0f);
    const CRect box = CloseBox();
    g.DrawLine(&cross, box.left + 8, box.top + 8, box.right - 8, box.bottom - 8);
    g.DrawLine(&cross, box.right - 8, box.top + 8, box.left + 8, box.bottom - 8);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    CFont* old = dc.SelectObject(&UiFont(12));
    CRect label(24, 206, kWidth - 24, 230);
    dc.DrawText("正在合成视频… 62%", &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(old);
    CPen outline(PS_SOLID, 1, RGB(34, 34, 34));
    CPen* oldPen = dc.SelectObject(&outline);
    dc.SelectStockObject(NULL_BRUSH);
    dc.RoundRect(0, 0, kWidth, kHeight, 16, 16);
    dc.SelectObject(oldPen);
  }
  void PostNcDestroy() override {}

 private:
  static CRect CloseBox() { return CRect(kWidth - 40, 4, kWidth - 8, 36); }
};

class DemoApp : public CWinApp {
 public:
  std::string picture;
  DemoFrame frame;

  BOOL InitInstance() override {
    if (!frame.CreateEx(0, nullptr, "微课录制", WS_POPUP | WS_VISIBLE, 200, 150, kWidth, kHeight, nullptr, nullptr)) {
      return FALSE;
    }
    m_pMainWnd = &frame;
    if (!picture.empty()) {
      platform::ui::testing::ProcessMessages();
      if (!platform::ui::testing::SaveWindow(frame.m_hWnd, picture)) m_exitCode = 1;
      frame.DestroyWindow();
    }
    return TRUE;
  }
  int ExitInstance() override { return m_exitCode; }

 private:
  int m_exitCode = 0;
};

}  // namespace

int main(int argc, char** argv) {
  DemoApp app;
  const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
  if (!show) {
    if (argc < 2) return 2;
    app.picture = argv[1];
  }
  return AfxWinMain(argc, argv);
}
