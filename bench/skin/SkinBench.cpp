// Speed of the skinned tool bar, the control behind every button row: a 1920 x 66 bar of 40
// sprite items, repainted whole and hovered by 1000 mouse moves (hit test and the repaint of
// the hot change), beside the same 40 sprites blitted straight into a window of the same
// size. Prints microseconds per operation, the ratio to the reference and the targets
// (repaint at most 1 ms and at most twice the reference, a move with a hot change at most
// 0.5 ms).
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/window/Wnd.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ZBImage.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/controls/ZBToolBar.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 66;
constexpr int kItems = 40;
constexpr int kPitch = 48;
constexpr int kRepaints = 300;
constexpr int kMoves = 1000;
constexpr const char* kIcons[] = {"ico_select", "ico_pen", "ico_line", "ico_rect", "ico_ellipse",
                                  "ico_text", "ico_eraser", "ico_undo", "ico_redo", "ico_camera"};

std::string BarSkin() {
  std::string anchors;
  for (int i = 0; i < kItems; ++i) {
    const std::string icon = kIcons[i % std::size(kIcons)];
    anchors += "<anchor name=\"i" + std::to_string(i) + "\" rect=\"" + std::to_string(8 + i * kPitch) +
               ",17,32,32\" normal=\"[" + icon + "]\" hover=\"[" + icon + "_hot]\" down=\"[" + icon + "_down]\"/>";
  }
  return "<windowskin><skin name=\"bench\" class=\"ZBToolBar\"><image name=\"[skin]\"/>"
         "<background type=\"Color\"><color value=\"[bottom_istn_back]\"/></background>"
         "<anchors align=\"Center\">" + anchors + "</anchors></skin></windowskin>";
}

// The reference: background and the same 40 sprites straight into the window.
class Reference : public CWnd {
 public:
  _ZB_IMAGEEX* sheet = nullptr;
  RECT sprites[kItems]{};

 protected:
  void OnPaint() override {
    CPaintDC dc(this);
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(49, 49, 49));
    for (int i = 0; i < kItems; ++i) {
      const CRect s(sprites[i]);
      sheet->image->DrawPart(dc.GetSafeHdc(), 8 + i * kPitch, 17, s.Width(), s.Height(), s.left, s.top, sheet->minMask,
                             sheet->maxMask);
    }
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

template <typename Body>
double MicrosPer(int count, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) body(i);
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / count;
}

}  // namespace

int main() {
  namespace ui = platform::ui::testing;
  ui::EnsureUiRuntime();
  HINSTANCE module = AfxGetInstanceHandle();
  const HRSRC found = FindResource(module, MAKEINTRESOURCE(330), "xml");
  if (!found) {
    std::fprintf(stderr, "no skin document\n");
    return 1;
  }
  std::string document(static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found));
  document.insert(document.rfind("</zbskin>"), BarSkin());
  ZBSkinLoader loader;
  if (!loader.LoadFromBuffer(document, 330)) {
    std::fprintf(stderr, "skin document unreadable\n");
    return 1;
  }

  CWnd host;
  host.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, 2 * kHeight), nullptr, 0);
  ZBToolBar bar;
  if (!bar.LoadSkin(&loader, "bench") ||
      !bar.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1)) {
    std::fprintf(stderr, "tool bar not created\n");
    return 1;
  }
  Reference reference;
  reference.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, kHeight, kWidth, 2 * kHeight), &host, 2);
  loader.GetImage("skin", reference.sheet);
  for (int i = 0; i < kItems; ++i) reference.sprites[i] = bar.GetAnchor(7 + i)->normal;
  ui::ProcessMessages();

  // Warm both up once before timing.
  for (CWnd* w : {static_cast<CWnd*>(&bar), static_cast<CWnd*>(&reference)}) {
    w->Invalidate();
    w->UpdateWindow();
  }
  const double barRepaint = MicrosPer(kRepaints, [&](int) {
    bar.Invalidate();
    bar.UpdateWindow();
  });
  const double refRepaint = MicrosPer(kRepaints, [&](int) {
    reference.Invalidate();
    reference.UpdateWindow();
  });
  // Every move lands on the next item, so each one changes the hot item and repaints.
  const double move = MicrosPer(kMoves, [&](int i) {
    const POINT p{8 + (i % kItems) * kPitch + 16, 33};
    bar.SendMessage(WM_MOUSEMOVE, 0, MakePointLParam(p));
    bar.UpdateWindow();
  });

  std::printf("tool bar repaint     %8.1f us   (target <= 1000 us: %.2f of it)\n", barRepaint, barRepaint / 1000.0);
  std::printf("reference blits      %8.1f us\n", refRepaint);
  std::printf("repaint ratio        %8.2f x   (target <= 2.00)\n", barRepaint / refRepaint);
  std::printf("move with hot change %8.1f us   (target <= 500 us: %.2f of it)\n", move, move / 500.0);
  std::printf("move / reference     %8.2f x\n", move / refRepaint);
  bar.DestroyWindow();
  reference.DestroyWindow();
  host.DestroyWindow();
  ui::ProcessMessages();
  return 0;
}
