// The subtitle dialog in both languages: its refusals, its defaults, the picture it fits, the
// text dragged within the picture, what OK and Cancel hand back, and the hook that the track
// list calls.
#include "editor/DlgZiMu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorSkin.h"
#include "editor/TimelineDialogs.h"
#include "library/lists/ThumbNailCache.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "skin/parse/ZBSkinRecords.h"
#include "skin/controls/ZBToolBar.h"
#include "tests/editor/TimelineWindowFixture.h"
#include "tests/media/MediaFixtures.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::TestOutputDir;

namespace {

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? "\r\n" : "") + line;
  return text;
}

TEST(SubtitleText, TheLimitsCountLinesAndCharactersAsTheEditDoes) {
  const std::string chinese50 = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "字";
    return s;
  }();
  struct Case {
    const char* name;
    std::string text;
    int lineCount;
    const char* refusal;
  };
  const Case cases[] = {
      {"empty", "", 1, "str_msg_zimu_null"},
      {"ten lines", Lines(10, "a"), 10, ""},
      {"eleven lines", Lines(11, "a"), 11, "str_msg_zimu_line_long"},
      {"one line of 50", std::string(50, 'x'), 1, ""},
      {"one line of 51", std::string(51, 'x'), 1, "str_msg_zimu_line_tolong"},
      {"49 before a break: the carriage return is the 50th", std::string(49, 'x') + "\r\nend", 2, ""},
      {"50 before a break", std::string(50, 'x') + "\r\nend", 2, "str_msg_zimu_line_tolong"},
      {"a long second line", "short\r\n" + std::string(51, 'x'), 2, "str_msg_zimu_line_tolong"},
      {"50 Chinese characters", chinese50, 1, ""},
      {"51 Chinese characters", chinese50 + "字", 1, "str_msg_zimu_line_tolong"},
      {"an empty line between", "first\r\n\r\n" + std::string(50, 'x'), 3, ""},
      {"bare line feeds around an empty line", "first\n\n" + std::string(50, 'x'), 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CDlgZiMu::CheckSubtitle(c.text, c.lineCount), c.refusal);
  }
}

// Answers the modal dialog that a hook opens, from inside its message loop: types the text
// (through the input method when asked) and presses a button.
class DialogAnswer : public CWnd {
 public:
  static constexpr UINT kAnswer = WM_USER + 1;
  std::string text;
  bool throughInputMethod = false;
  UINT press = IDOK;

  void Arm() {
    m_tries = 0;
    PostMessage(kAnswer);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kAnswer) return CWnd::WindowProc(message, wParam, lParam);
    CWnd* dialog = CWnd::GetActiveWindow();
    CWnd* edit = dialog ? dialog->GetDlgItem(CDlgZiMu::IDC_TEXT) : nullptr;
    if (!edit) {
      if (++m_tries < 50) PostMessage(kAnswer);
      return 0;
    }
    if (throughInputMethod) {
      edit->SetFocus();
      ui::CommitText(text);
    } else {
      edit->SetWindowText(text);
    }
    dialog->SendMessage(CDlgZiMu::WM_ZIMU_REFRESH);
    dialog->PostMessage(WM_COMMAND, MAKEWPARAM(press, BN_CLICKED), 0);
    return 0;
  }

 private:
  int m_tries = 0;
};

// A top-level owner, the skin of one language, and the media engine for video frames.
class SubtitleDialogTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_windowsBefore = ui::LiveWindowCount();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), GetParam()));
    SetEditorSkin(&m_skin);
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1200, 900), nullptr, 0));
  }
  void TearDown() override {
    m_owner.DestroyWindow();
    ui::ProcessMessages();
    SetEditorSkin(nullptr);
    GetThumbNailCache().ReleaseEngine();
    Tramino_FiniLib();
    EXPECT_EQ(ui::LiveWindowCount(), m_windowsBefore);
  }
  std::string Lang() const { return GetParam() == 129 ? "zh" : "en"; }

  // The dialog made modeless, with its text typed and taken, and painted once so that the
  // text's box is known.
  void Open(CDlgZiMu& dialog, const std::string& text) {
    ASSERT_TRUE(dialog.Create(CDlgZiMu::IDD, &m_owner));
    dialog.ShowWindow(SW_SHOW);
    dialog.SetDlgItemText(CDlgZiMu::IDC_TEXT, text);
    dialog.SendMessage(CDlgZiMu::WM_ZIMU_REFRESH);
    Repaint(dialog);
  }
  static void Repaint(CDlgZiMu& dialog) {
    dialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    ui::ProcessMessages();
  }
  // A press on the text, moves by (dx, dy) in steps, and the release, as the dialog hears them.
  static void DragText(CDlgZiMu& dialog, int dx, int dy) {
    const CRect box = dialog.GetTextBox();
    CPoint p = box.CenterPoint();
    dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    for (int step = 1; step <= 4; ++step) {
      const CPoint q(p.x + dx * step / 4, p.y + dy * step / 4);
      dialog.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(q.x), static_cast<WORD>(q.y)));
      Repaint(dialog);
    }
    const CPoint end(p.x + dx, p.y + dy);
    dialog.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(end.x), static_cast<WORD>(end.y)));
  }
  static void Result(CDlgZiMu& dialog, TimelineHooks::Subtitle& out) {
    dialog.GetResult(out.text, out.font, out.color, out.x, out.y, out.boxWidth, out.boxHeight);
  }

  ZBSkinLoader m_skin;
  CWnd m_owner;
  std::size_t m_windowsBefore = 0;
};

TEST_P(SubtitleDialogTest, ANewSubtitleStartsRedAt26InTheDefaultFaceCentredAtTheBottom) {
  CDlgZiMu dialog(&m_owner);
  Open(dialog, "");
  TimelineHooks::Subtitle s;
  Result(dialog, s);
  EXPECT_EQ(s.font.lfHeight, 26);
  EXPECT_EQ(s.font.lfWeight, 400);
  EXPECT_EQ(s.font.lfCharSet, DEFAULT_CHARSET);
  EXPECT_STREQ(s.font.lfFaceName, EditorSkinText("font_default").c_str());
  EXPECT_EQ(s.color, RGB(255, 0, 0));
  EXPECT_FLOAT_EQ(s.x, 0.5f);
  EXPECT_FLOAT_EQ(s.y, 1.0f);
  EXPECT_FALSE(dialog.IsAccepted());

  auto* sizes = static_cast<CComboBox*>(dialog.GetDlgItem(CDlgZiMu::IDC_SIZE));
  std::string size;
  sizes->GetLBText(sizes->GetCurSel(), size);
  EXPECT_EQ(size, "26");
  auto* faces = static_cast<CComboBox*>(dialog.GetDlgItem(CDlgZiMu::IDC_FONT));
  std::string face;
  faces->GetLBText(faces->GetCurSel(), face);
  EXPECT_EQ(face, EditorSkinText("font_default"));
  auto* color = static_cast<CMFCColorButton*>(dialog.GetDlgItem(CDlgZiMu::IDC_COLOR));
  EXPECT_EQ(color->GetColor(), RGB(255, 0, 0));
  EXPECT_EQ(color->GetColumnsNumber(), 5);
  // Without a source the picture's place is the whole black preview.
  EXPECT_FALSE(dialog.HasPicture());
  EXPECT_EQ(dialog.GetFrame().Width(), 410);
  EXPECT_EQ(dialog.GetFrame().Height(), 390);
  dialog.DestroyWindow();
}

TEST_P(SubtitleDialogTest, EnterInTheTextBreaksTheLineInsteadOfPressingOk) {
  CDlgZiMu dialog(&m_owner);
  Open(dialog, "");
  dialog.GetDlgItem(CDlgZiMu::IDC_TEXT)->SetFocus();
  ui::TypeText("ab");
  ui::KeyDown(VK_RETURN);
  ui::KeyUp(VK_RETURN);
  ui::TypeText("c");
  ui::ProcessMessages();
  dialog.SendMessage(CDlgZiMu::WM_ZIMU_REFRESH);
  TimelineHooks::Subtitle s;
  Result(dialog, s);
  EXPECT_EQ(s.text, "ab\r\nc");
  EXPECT_FALSE(dialog.IsAccepted());
  EXPECT_TRUE(dialog.IsWindowVisible());
  dialog.DestroyWindow();
}

TEST_P(SubtitleDialogTest, TheVideoFrameIsFittedAndTheTextDraggedStaysOnIt) {
  const fs::path video = media_test::FixturePath(media_test::Fixture::Mp4H264Aac);  // 320 x 240
  CDlgZiMu dialog(&m_owner);
  dialog.SetFrameSource(2000, 320, 240, {video.string()});
  Open(dialog, GetParam() == 129 ? "第一行字幕\r\n第二行" : "First line\r\nsecond");
  ASSERT_TRUE(dialog.HasPicture());
  // 410 / 320 is smaller than 390 / 240: the width fills the preview, centred up and down.
  EXPECT_DOUBLE_EQ(dialog.GetScale(), 410.0 / 320);
  const CRect frame = dialog.GetFrame();
  EXPECT_EQ(frame.left, 330);
  EXPECT_EQ(frame.Width(), 410);
  EXPECT_EQ(frame.Height(), 307);
  // Black bars of 41 pixels above and below the picture.
  EXPECT_EQ(ui::SurfacePixel(dialog.m_hWnd, frame.CenterPoint().x, frame.top - 20), RGB(0, 0, 0));
  EXPECT_EQ(ui::SurfacePixel(dialog.m_hWnd, frame.CenterPoint().x, frame.bottom + 20), RGB(0, 0, 0));
  // The picture came from the video's frame, kept beside its thumbnail.
  EXPECT_NE(ui::SurfacePixel(dialog.m_hWnd, frame.CenterPoint().x, frame.top + 5), RGB(0, 0, 0));

  const CRect before = dialog.GetTextBox();
  EXPECT_EQ(before.bottom, frame.bottom);
  EXPECT_NEAR((before.left + before.right) / 2, frame.CenterPoint().x, 1);

  struct Case {
    const char* name;
    int dx, dy;
  };
  for (const Case& c : {Case{"far to the bottom left", -2000, 2000}, Case{"far to the top right", 2000, -2000},
                        Case{"back to the bottom left", -2000, 2000}}) {
    SCOPED_TRACE(c.name);
    DragText(dialog, c.dx, c.dy);
    Repaint(dialog);
    const CRect box = dialog.GetTextBox();
    EXPECT_GE(box.left, frame.left);
    EXPECT_LE(box.right, frame.right);
    EXPECT_GE(box.top, frame.top);
    EXPECT_LE(box.bottom, frame.bottom);
  }
  TimelineHooks::Subtitle s;
  Result(dialog, s);
  EXPECT_FLOAT_EQ(s.y, 1.0f);
  EXPECT_NEAR(s.x, (dialog.GetTextBox().Width() / 2.0) / frame.Width(), 0.5 / frame.Width());
  EXPECT_EQ(dialog.GetTextBox().left, frame.left);
  EXPECT_GT(s.boxWidth, 0);
  EXPECT_GT(s.boxHeight, 0);
  // White, so the picture shows the text over the video's red bar too.
  static_cast<CMFCColorButton*>(dialog.GetDlgItem(CDlgZiMu::IDC_COLOR))->PickColor(RGB(255, 255, 255));
  Repaint(dialog);
  ASSERT_TRUE(ui::SaveWindow(dialog.m_hWnd, TestOutputDir("editor") / ("subtitle-" + Lang() + ".png")));
  dialog.DestroyWindow();
}

TEST_P(SubtitleDialogTest, ThePictureOfAStillIsFittedByItsWidth) {
  const fs::path still = media_test::FixturePath(media_test::Fixture::StillPng);
  CDlgZiMu dialog(&m_owner);
  dialog.SetFrameSource(0, 0, 0, {still.string()});
  Open(dialog, "x");
  ASSERT_TRUE(dialog.HasPicture());
  const CRect frame = dialog.GetFrame();
  EXPECT_TRUE(frame.Width() == 410 || frame.Height() == 390);
  EXPECT_GE(frame.left, 330);
  EXPECT_LE(frame.right, 740);
  dialog.DestroyWindow();
}

// Runs the dialog modally: `act` fills it in, then OK (or Cancel) is pressed; a refused OK
// leaves it open, so the test closes it with Cancel.
class Driven : public CDlgZiMu {
 public:
  Driven(CWnd* owner, std::function<void(Driven&)> act, UINT press)
      : CDlgZiMu(owner), m_act(std::move(act)), m_press(press) {
    m_showMessage = [this](const std::string& key) { messages.push_back(key); };
  }
  std::vector<std::string> messages;
  bool stayedOpen = false;

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CDlgZiMu::OnInitDialog();
    if (m_act) m_act(*this);
    SendMessage(WM_ZIMU_REFRESH);
    PostMessage(WM_COMMAND, MAKEWPARAM(m_press, BN_CLICKED), 0);
    return r;
  }
  void OnOK() override {
    CDlgZiMu::OnOK();
    if (m_hWnd && IsWindowVisible() && !IsAccepted()) {
      stayedOpen = true;
      EndDialog(IDCANCEL);
    }
  }

 private:
  std::function<void(Driven&)> m_act;
  UINT m_press;
};

TEST_P(SubtitleDialogTest, OkHandsBackWhatWasChosenAndRefusalsKeepTheDialogOpen) {
  struct Case {
    const char* name;
    std::string text;
    UINT press;
    INT_PTR result;
    const char* refusal;
  };
  const Case cases[] = {
      {"a subtitle", "Hello\r\nworld", IDOK, IDOK, nullptr},
      {"ten lines", Lines(10, "a"), IDOK, IDOK, nullptr},
      {"eleven lines", Lines(11, "a"), IDOK, IDCANCEL, "str_msg_zimu_line_long"},
      {"nothing typed", "", IDOK, IDCANCEL, "str_msg_zimu_null"},
      {"a line of 51", std::string(51, 'w'), IDOK, IDCANCEL, "str_msg_zimu_line_tolong"},
      {"cancelled", "Hello", IDCANCEL, IDCANCEL, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Driven dialog(&m_owner, [&](Driven& d) { d.SetDlgItemText(CDlgZiMu::IDC_TEXT, c.text); }, c.press);
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.IsAccepted(), c.result == IDOK);
    EXPECT_EQ(dialog.stayedOpen, c.refusal != nullptr);
    EXPECT_EQ(dialog.messages, c.refusal ? std::vector<std::string>{c.refusal} : std::vector<std::string>{});
    if (c.result == IDOK) {
      TimelineHooks::Subtitle s;
      Result(dialog, s);
      EXPECT_EQ(s.text, c.text);
    }
  }
}

TEST_P(SubtitleDialogTest, FaceSizeStyleAndColourChosenAreHandedBack) {
  LOGFONTW bold{};
  bold.lfHeight = 36;
  bold.lfWeight = FW_BOLD;
  std::strcpy(bold.lfFaceName, "No Such Face");
  Driven dialog(
      &m_owner,
      [](Driven& d) {
        // Shown as given: "B" pressed for the bold weight, "36" picked.
        auto* bar = static_cast<ZBToolBar*>(d.GetDlgItem(CDlgZiMu::IDC_STYLE));
        ASSERT_NE(bar, nullptr);
        const _ZB_ANCHOR* b = bar->GetAnchor(_ZB_ANCHOR::kFirstUserId);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->state & _ZB_ANCHOR::kPushed);
        auto* sizes = static_cast<CComboBox*>(d.GetDlgItem(CDlgZiMu::IDC_SIZE));
        std::string size;
        sizes->GetLBText(sizes->GetCurSel(), size);
        EXPECT_EQ(size, "36");
        // Clicks on "B" and "U" as the teacher makes them.
        d.ShowWindow(SW_SHOW);
        ui::ProcessMessages();
        for (int item : {int{_ZB_ANCHOR::kFirstUserId}, _ZB_ANCHOR::kFirstUserId + 2}) {
          RECT r{};
          bar->GetItemRect(item, &r);
          ui::Click(ui::ScreenPoint(bar->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
          ui::ProcessMessages();
        }
        EXPECT_FALSE(bar->GetAnchor(_ZB_ANCHOR::kFirstUserId)->state & _ZB_ANCHOR::kPushed);
        EXPECT_TRUE(bar->GetAnchor(_ZB_ANCHOR::kFirstUserId + 2)->state & _ZB_ANCHOR::kPushed);
        sizes->SetCurSel(sizes->FindStringExact(-1, "48"));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgZiMu::IDC_SIZE, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(sizes->m_hWnd));
        static_cast<CMFCColorButton*>(d.GetDlgItem(CDlgZiMu::IDC_COLOR))->PickColor(RGB(0, 0, 255));
        d.SetDlgItemText(CDlgZiMu::IDC_TEXT, "Styled");
      },
      IDOK);
  dialog.SetSubtitle("Old", bold, RGB(0, 255, 0), 0.25f, 0.75f);
  ASSERT_EQ(dialog.DoModal(), IDOK);
  TimelineHooks::Subtitle s;
  Result(dialog, s);
  EXPECT_EQ(s.text, "Styled");
  EXPECT_EQ(s.font.lfHeight, 48);
  EXPECT_EQ(s.font.lfWeight, FW_NORMAL);
  EXPECT_EQ(s.font.lfUnderline, 1);
  EXPECT_EQ(s.font.lfItalic, 0);
  // A face the machine lacks gives way to the list's first.
  EXPECT_STRNE(s.font.lfFaceName, "No Such Face");
  EXPECT_NE(s.font.lfFaceName[0], '\0');
  EXPECT_EQ(s.color, RGB(0, 0, 255));
  EXPECT_FLOAT_EQ(s.x, 0.25f);
  EXPECT_FLOAT_EQ(s.y, 0.75f);
}

TEST_P(SubtitleDialogTest, TheTrackListsHookRunsTheDialogAndFillsTheSubtitle) {
  TimelineHooks hooks;
  InstallTimelineDialogs(hooks, &m_owner);
  ASSERT_TRUE(hooks.editSubtitle);
  ASSERT_TRUE(hooks.volumeTip);
  DialogAnswer answer;
  ASSERT_TRUE(answer.CreateEx(0, nullptr, "answer", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));

  struct Case {
    const char* name;
    std::string typed;
    UINT press;
    bool accepted;
  };
  for (const Case& c : {Case{"typed and accepted", "新字幕", IDOK, true}, Case{"cancelled", "x", IDCANCEL, false}}) {
    SCOPED_TRACE(c.name);
    answer.text = c.typed;
    answer.press = c.press;
    answer.Arm();
    TimelineHooks::Subtitle s;
    s.text.clear();
    EXPECT_EQ(hooks.editSubtitle(-1, 0, 0, {}, s), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(s.text, c.typed);
      EXPECT_EQ(s.font.lfHeight, 26);
      EXPECT_EQ(s.color, RGB(255, 0, 0));
      EXPECT_GT(s.boxWidth, 0);
    }
  }
  answer.DestroyWindow();
  hooks = TimelineHooks{};
}

INSTANTIATE_TEST_SUITE_P(Languages, SubtitleDialogTest, testing::Values(129, 330));

}  // namespace

namespace {

// The subtitle track's add button with the installed dialog: Chinese typed through the input
// method becomes a subtitle block 30 pixels long at the play head, one undo step.
class SubtitleTrackTest : public TimelineWindowFixture {};

TEST_F(SubtitleTrackTest, ChineseTypedThroughTheInputMethodLandsAsA30PixelSubtitle) {
  InstallTimelineDialogs(list->GetHooks(), list.get());
  Picture(Track(kLayerVideo), 0, 5000);
  list->GetRuler().SetPlayPosition(1000, FALSE);
  DialogAnswer answer;
  ASSERT_TRUE(answer.CreateEx(0, nullptr, "answer", WS_POPUP, CRect(0, 0, 1, 1), nullptr, 0));
  answer.text = "你好，同学们";
  answer.throughInputMethod = true;
  answer.Arm();
  CLayer* subtitles = Track(kLayerSubtitle);
  subtitles->AddSubtitle();
  answer.DestroyWindow();
  const std::vector<CMaterial*> blocks = subtitles->GetMaterials();
  ASSERT_EQ(blocks.size(), 1u);
  auto* text = dynamic_cast<CTextMaterial*>(blocks[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetPath(), "你好，同学们");
  EXPECT_EQ(text->SPTime, 1000);
  EXPECT_EQ(text->GetDisplayDuration(), list->GetRuler().PixelsTime(30));
  EXPECT_EQ(text->m_font.lfHeight, 26);
  EXPECT_FLOAT_EQ(text->BottomCenter_Y, 1.0f);
  EXPECT_GT(text->size_cx, 0);
  EXPECT_TRUE(list->GetHistory().CanUndo());
}

}  // namespace
