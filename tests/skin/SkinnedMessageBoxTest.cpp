// The skinned message box, run modally: what it answers for each button, key and close, how
// large it makes itself for its text, and how it looks with the shipped skins.
#include "skin/frame/SkinnedMessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/gdi/Bitmap.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/DrawnTextWatch.h"
#include "platform/ui/gdi/Font.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/skin/DuringModal.h"
#include "tests/skin/TestSkin.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::DuringModal;

// The box that is running now.
ZBMessageBox* RunningBox() {
  return dynamic_cast<ZBMessageBox*>(CWnd::FromHandle(testing_support::ActiveTopLevel()));
}

POINT CentreOf(HWND hwnd) {
  CRect client;
  ::GetClientRect(hwnd, &client);
  return ui::ScreenPoint(hwnd, client.Width() / 2, client.Height() / 2);
}

class MessageBoxTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::EnsureUiRuntime();
    for (int number : {129, 330}) {
      auto& loader = Shipped(number);
      loader = std::make_unique<ZBSkinLoader>();
      ASSERT_TRUE(loader->LoadFromResource(AfxGetInstanceHandle(), number));
    }
  }
  static void TearDownTestSuite() {
    Shipped(129).reset();
    Shipped(330).reset();
  }
  void TearDown() override {
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }
  static std::unique_ptr<ZBSkinLoader>& Shipped(int number) {
    static std::unique_ptr<ZBSkinLoader> loaders[2];
    return loaders[number == 129 ? 0 : 1];
  }
  // Shows a box and runs the steps inside its loop; the box's answer.
  static int Show(UINT type, const char* text, std::vector<std::function<void()>> steps, ZBSkinLoader* loader) {
    DuringModal driver(std::move(steps));
    return ShowSkinnedMessageBox(nullptr, text, "VelmarWeiKe", type, loader);
  }
};

TEST_F(MessageBoxTest, AnswersTheIdOfTheButtonClicked) {
  struct Case {
    UINT type;
    std::vector<int> ids;  // left to right
  };
  const Case kCases[] = {
      {MB_OK, {IDOK}},
      {MB_OKCANCEL, {IDOK, IDCANCEL}},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}},
      {MB_YESNO, {IDYES, IDNO}},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
      {MB_CANCELTRYCONTINUE, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
  };
  for (const Case& c : kCases) {
    for (std::size_t i = 0; i < c.ids.size(); ++i) {
      SCOPED_TRACE("type " + std::to_string(c.type) + ", button " + std::to_string(i));
      std::vector<int> shown;
      const int answer = Show(c.type, "Text",
                              {[&] {
                                 ZBMessageBox* box = RunningBox();
                                 ASSERT_NE(box, nullptr);
                                 for (std::size_t b = 0; b < c.ids.size(); ++b) {
                                   shown.push_back(box->ButtonAt(static_cast<int>(b)).GetDlgCtrlID());
                                 }
                                 ui::Click(CentreOf(box->ButtonAt(static_cast<int>(i)).m_hWnd));
                               }},
                              Shipped(129).get());
      EXPECT_EQ(shown, c.ids);
      EXPECT_EQ(answer, c.ids[i]);
    }
  }
}

TEST_F(MessageBoxTest, EnterEscAndTheCloseButtonAnswerOkAndCancel) {
  for (UINT type : {MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL, MB_YESNO, MB_RETRYCANCEL,
                    MB_CANCELTRYCONTINUE, 7u}) {
    SCOPED_TRACE("type " + std::to_string(type));
    EXPECT_EQ(Show(type, "Text", {[] { ui::KeyDown(VK_RETURN); }}, Shipped(129).get()), IDOK);
    EXPECT_EQ(Show(type, "Text", {[] { ui::KeyDown(VK_ESCAPE); }}, Shipped(129).get()), IDCANCEL);
  }
  // The caption's close anchor lies 37 pixels from the right edge, 36 high.
  const int answer = Show(MB_OK, "Text",
                          {[] {
                             CRect window;
                             ::GetWindowRect(testing_support::ActiveTopLevel(), &window);
                             ui::Click(POINT{window.right - 19, window.top + 18});
                           }},
                          Shipped(129).get());
  EXPECT_EQ(answer, IDCANCEL);
}

TEST_F(MessageBoxTest, SizesItselfForItsTextIconAndButtons) {
  ZBSkinLoader& loader = *Shipped(129);
  HFONT font = nullptr;
  ASSERT_TRUE(loader.GetFont("font_songti14_normal", font));
  CDC measure;
  measure.CreateCompatibleDC(nullptr);
  measure.SelectObject(CFont::FromHandle(font));
  TEXTMETRIC metrics;
  measure.GetTextMetrics(&metrics);
  const int line = metrics.tmHeight;
  auto width = [&](const char* text) { return static_cast<int>(measure.GetTextExtent(text).cx); };
  const int caption = 36;

  struct Case {
    const char* name;
    UINT type;
    const char* text;
    SIZE want;  // the window, caption included
  };
  const char* kLong = "这是一条用来测量宽度的提示文字";
  const Case kCases[] = {
      {"empty text, OK", MB_OK, "", {180, 56 + caption}},
      {"short text, OK", MB_OK, "OK", {180, line + 72 + 56 + caption}},
      {"one line, OK", MB_OK, kLong, {std::max(180, width(kLong) + 48), line + 72 + 56 + caption}},
      {"question, yes and no", MB_YESNO | MB_ICONQUESTION, "Go?",
       {std::max(196, width("Go?") + 96), std::max(line + 72 + 56, 108 + 56) + caption}},
      {"three lines", MB_OKCANCEL, "第一行\n第二行比较长一些\r\n第三行",
       {std::max(196, width("第二行比较长一些") + 48), 3 * line + 72 + 56 + caption}},
      {"three buttons", MB_YESNOCANCEL, "x", {std::max(290, width("x") + 48), line + 72 + 56 + caption}},
      {"no buttons", 7, kLong, {std::max(180, width(kLong) + 48), line + 72 + caption}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CSize size;
    Show(c.type, c.text,
         {[&] {
            CRect window;
            ::GetWindowRect(testing_support::ActiveTopLevel(), &window);
            size = window.Size();
            ui::KeyDown(VK_ESCAPE);
          }},
         &loader);
    EXPECT_EQ(size.cx, c.want.cx);
    EXPECT_EQ(size.cy, c.want.cy);
  }
}

TEST_F(MessageBoxTest, ALongMessageWrapsAtTheWidestTextAndTheBoxGrowsInHeight) {
  const auto folder = testing_support::TestOutputDir("skin");
  struct Case {
    const char* name;
    int document;
    UINT type;
    std::string text;
  };
  // Real long messages of both documents, and a file name with no place to break but inside it.
  const std::string name =
      "Mathematics_Grade_Five_Area_and_Perimeter_of_Rectangles_and_Squares_Lesson_Twelve_Final_Take.mp4";
  const Case kCases[] = {
      {"long_zh", 129, MB_YESNO | MB_ICONQUESTION, Shipped(129)->GetString("str_msg_more_adapter_opt", "")},
      {"long_en", 330, MB_YESNO | MB_ICONQUESTION, Shipped(330)->GetString("str_msg_more_adapter_opt", "")},
      {"long_zh_no_icon", 129, MB_OK, Shipped(129)->GetString("str_msg_theme_warning_opt", "")},
      {"long_en_no_icon", 330, MB_OK, Shipped(330)->GetString("str_msg_theme_warning_opt", "")},
      {"path_en", 330, MB_OK | MB_ICONINFORMATION, "The generated video was kept as: " + name},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.text.size(), 100u);
    HFONT font = nullptr;
    ASSERT_TRUE(Shipped(c.document)->GetFont("font_songti14_normal", font));
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    measure.SelectObject(CFont::FromHandle(font));
    TEXTMETRIC metrics;
    measure.GetTextMetrics(&metrics);
    ASSERT_GT(measure.GetTextExtent(c.text).cx, ZBMessageBox::kMaxTextWidth) << "longer than a line";

    std::vector<platform::ui::DrawnText> drawn;
    CRect window;
    bool saved = false;
    Show(c.type, c.text.c_str(),
         {[] {},
          [&] {
            const HWND box = testing_support::ActiveTopLevel();
            ::GetWindowRect(box, &window);
            platform::ui::SetDrawnTextWatcher([&](const platform::ui::DrawnText& d) {
              if (d.text == c.text) drawn.push_back(d);
            });
            ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
            ui::ProcessMessages();
            platform::ui::SetDrawnTextWatcher(nullptr);
            saved = ui::SaveWindow(box, folder / (std::string("messagebox_") + c.name + ".png"));
            ui::KeyDown(VK_ESCAPE);
          }},
         Shipped(c.document).get());
    EXPECT_TRUE(saved);
    ASSERT_FALSE(drawn.empty()) << "the message is drawn as one text";
    const platform::ui::DrawnText& text = drawn.back();
    const int lines = text.height / metrics.tmHeight;
    EXPECT_GE(lines, 2);
    // Every line within the widest text, which it nearly fills; all of them within the box
    // each time it is drawn.
    EXPECT_LE(text.width, ZBMessageBox::kMaxTextWidth);
    EXPECT_GT(text.width, ZBMessageBox::kMaxTextWidth * 3 / 4);
    for (const platform::ui::DrawnText& each : drawn) {
      EXPECT_LE(each.width, CRect(each.box).Width());
      EXPECT_LE(each.height, CRect(each.box).Height());
    }
    // The box is as wide as that text with its margins and as tall as its lines.
    const int margins = (c.type & MB_ICONMASK) ? 96 : 48;
    EXPECT_EQ(window.Width(), text.width + margins);
    const int iconHeight = (c.type & MB_ICONMASK) ? 108 : 0;
    EXPECT_EQ(window.Height(), std::max(lines * metrics.tmHeight + 72, iconHeight) + 56 + 36);
  }
}

TEST_F(MessageBoxTest, ButtonsAndBandFollowTheType) {
  struct Seen {
    std::size_t children = 0;
    COLORREF band = CLR_INVALID;
    DWORD exStyle = 0;
    std::vector<std::string> labels;
  };
  auto look = [&](UINT type, ZBSkinLoader* loader) {
    Seen seen;
    Show(type, "Text",
         {[&] {
            ZBMessageBox* box = RunningBox();
            ASSERT_NE(box, nullptr);
            for (HWND child = ::GetWindow(box->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
              ++seen.children;
            }
            for (std::size_t b = 0; b < seen.children; ++b) {
              seen.labels.push_back(box->ButtonAt(static_cast<int>(b)).GetWindowText());
            }
            CRect window;
            box->GetWindowRect(&window);
            seen.band = ui::ShownPixel(box->m_hWnd, 4, window.Height() - 4);
            seen.exStyle = box->GetExStyle();
            ui::KeyDown(VK_ESCAPE);
          }},
         loader);
    return seen;
  };
  const Seen yesNo = look(MB_YESNO | MB_TOPMOST, Shipped(129).get());
  EXPECT_EQ(yesNo.children, 2u);
  EXPECT_EQ(yesNo.labels, (std::vector<std::string>{"是(&Y)", "否(&N)"}));
  EXPECT_EQ(yesNo.band, RGB(49 - 20, 49 - 20, 49 - 20));
  EXPECT_TRUE(yesNo.exStyle & WS_EX_TOPMOST);

  const Seen english = look(MB_OKCANCEL, Shipped(330).get());
  EXPECT_EQ(english.labels, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_FALSE(english.exStyle & WS_EX_TOPMOST);

  const Seen none = look(7, Shipped(129).get());
  EXPECT_EQ(none.children, 0u);
  EXPECT_EQ(none.band, RGB(49, 49, 49));  // the plain background: no band

  // The band darkens each channel on its own: a channel near 0 stops there and leaves the
  // others alone.
  auto loader = testing_support::LoadTestSkin(
      "<WindowSkin><Skin Name=\"messagebox\" Class=\"ZBFrame\"><Image Name=\"[sheet]\"/>"
      "<BackGround Type=\"Color\"><Color Value=\"10,200,30\"/></BackGround>"
      "<Caption><Height Value=\"30\"/></Caption></Skin></WindowSkin>");
  EXPECT_EQ(look(MB_OK, loader.get()).band, RGB(0, 180, 10));
}

TEST_F(MessageBoxTest, WithoutASkinDocumentTheBoxStillAnswers) {
  ZBSkinLoader empty;
  // A document without the skin "messagebox" opens the box the same way.
  auto noBoxSkin = testing_support::LoadTestSkin("");
  for (ZBSkinLoader* loader : {static_cast<ZBSkinLoader*>(nullptr), &empty, noBoxSkin.get()}) {
    std::string title;
    DWORD style = 0;
    const int answer = Show(MB_YESNO, "Text",
                            {[&] {
                               ZBMessageBox* box = RunningBox();
                               ASSERT_NE(box, nullptr);
                               title = box->GetWindowText();
                               style = box->GetStyle();
                               // The client area has the box's size: the buttons lie inside it.
                               CRect client, button;
                               box->GetClientRect(&client);
                               box->ButtonAt(1).GetWindowRect(&button);
                               box->ScreenToClient(&button);
                               EXPECT_EQ(button.right, client.right - 8);
                               EXPECT_EQ(button.bottom, client.bottom - 14);
                               if (!loader) {
                                 ui::SaveWindow(box->m_hWnd, testing_support::TestOutputDir("skin") / "messagebox_plain.png");
                               }
                               ui::Click(CentreOf(box->ButtonAt(1).m_hWnd));
                             }},
                            loader);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(title, "VelmarWeiKe");
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);  // the system's caption shows the title
  }
}

TEST_F(MessageBoxTest, PicturesInBothLanguages) {
  const auto folder = testing_support::TestOutputDir("skin");
  struct Case {
    int document;
    const char* file;
    UINT type;
    const char* text;
  };
  const Case kCases[] = {
      {129, "messagebox_zh.png", MB_YESNO | MB_ICONQUESTION, "录制的视频尚未保存。\n确认退出应用程序？"},
      {330, "messagebox_en.png", MB_YESNO | MB_ICONQUESTION, "The recording has not been saved yet.\nExit anyway?"},
      {129, "messagebox_zh_warning.png", MB_OK | MB_ICONWARNING, "磁盘空间不足，请清理后再录制。"},
      {330, "messagebox_en_error.png", MB_RETRYCANCEL | MB_ICONERROR, "The camera could not be opened."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    bool saved = false;
    Show(c.type, c.text,
         {[] {},
          [&] {
            saved = ui::SaveWindow(testing_support::ActiveTopLevel(), folder / c.file);
            ui::KeyDown(VK_ESCAPE);
          }},
         Shipped(c.document).get());
    EXPECT_TRUE(saved);
  }
}

}  // namespace
