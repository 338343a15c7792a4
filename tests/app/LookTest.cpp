// Every window and pop-up of the program, once in each language, on a 1920x1080 screen: each is
// pictured (test-output/look/<window>_<zh|en>.png), every text drawn into a box while it paints
// fits that box, and each window loads the skin meant for it, not a neighbour's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "app/StartupRules.h"
#include "app/VelmarWeiKeApp.h"
#include "board/desktop/DeskTopDlg.h"
#include "core/StartupWarnings.h"
#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "editor/DlgZiMu.h"
#include "editor/EditorSkin.h"
#include "editor/export/DlgExportEnd.h"
#include "editor/export/DlgExportProgress.h"
#include "editor/export/DlgShengCheng.h"
#include "library/DlgVidAttr.h"
#include "library/jobs/DlgAddVideoHead.h"
#include "library/jobs/DlgAddWaterMark.h"
#include "library/jobs/DlgVideoConvert.h"
#include "library/jobs/DlgVideoMerge.h"
#include "library/pictures/DlgPicEdit.h"
#include "mainwnd/DlgAbout.h"
#include "mainwnd/FieldDialog.h"
#include "mainwnd/KeyCommandTargets.h"
#include "mainwnd/RightWnd.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/SettingsMenu.h"
#include "platform/ui/gdi/DrawnTextWatch.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WinStyles.h"
#include "record/DlgAttri.h"
#include "record/DlgFrameSection.h"
#include "record/DlgRecordProcess.h"
#include "record/DlgRecordSet.h"
#include "record/RecordController.h"
#include "record/VideoParaTip.h"
#include "record/VoiceParaTip.h"
#include "skin/controls/CPjMenu.h"
#include "skin/frame/SkinnedMessageBox.h"
#include "skin/controls/ZBScrollBar.h"
#include "skin/ZBSkinBase.h"
#include "tests/skin/DuringModal.h"
#include "tests/support/TestHome.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using testing_support::DuringModal;

namespace {

// A finishing join that runs until the picture is taken.
class HeldFinisher : public RecordFinisher {
 public:
  void SetOwnerWindow(HWND, UINT) override {}
  int StopRecordVideo() override {
    while (!m_release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return 0;
  }
  void StampProgress() override {}
  std::atomic<bool> m_release{false};
};

// The export progress, looked at with its bar full as its job comes to an end. Its job here
// cannot succeed (the source does not exist), so the end comes soon and the dialog closes.
class LookedAtProgress : public CDlgExportProgress {
 public:
  LookedAtProgress(CWnd* parent, std::function<void(HWND)> look) : CDlgExportProgress(parent), m_look(std::move(look)) {}

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_EXPORT_END && m_look) {
      // The widest percentage it shows.
      UpdateProgress(true);
      m_look(m_hWnd);
      m_look = nullptr;
    }
    return CDlgExportProgress::WindowProc(message, wParam, lParam);
  }

 private:
  std::function<void(HWND)> m_look;
};

struct Language {
  int language;
  const char* suffix;
};

class LookTest : public testing::TestWithParam<Language> {
 public:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_app.SetMessageBoxPresenter([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    ASSERT_TRUE(GetSqliteDb().Open());
    m_save = testing_support::MakeTempDir("save");
    GetSqliteDb().SetConfig(kCfgSavePath, m_save.string());
    m_app.m_language = GetParam().language;
    ASSERT_TRUE(m_app.LoadSkin());
    SetEditorSkin(m_app.GetSkinLoader());
    m_app.m_pMainFrame = std::make_unique<CMainFrame>(m_app.GetSkinLoader(), "main");
    ASSERT_TRUE(m_app.m_pMainFrame->LoadFrame(IDR_MAINFRAME));
    m_app.m_pMainWnd = m_app.m_pMainFrame.get();
    m_app.m_pMainFrame->ShowWindow(SW_SHOWMAXIMIZED);
    ui::ProcessMessages();
    platform::ui::SetDrawnTextWatcher([this](const platform::ui::DrawnText& drawn) { m_drawn.push_back(drawn); });
  }

  void TearDown() override {
    platform::ui::SetDrawnTextWatcher(nullptr);
    if (m_app.m_pDeskTopDlg && m_app.m_pDeskTopDlg->m_hWnd) m_app.m_pDeskTopDlg->ShowWindow(SW_HIDE);
    m_app.m_pDeskTopDlg.reset();
    m_app.m_pMainFrame.reset();
    SetEditorSkin(nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  CMainFrame& Frame() { return *m_app.m_pMainFrame; }
  ZBSkinLoader* Loader() { return m_app.GetSkinLoader(); }

  // What a look found.
  struct Seen {
    bool pictured = false;
    std::string skin;                 // the frame skin the window loaded ("" for none)
    std::vector<std::string> cut;     // texts that do not fit their box
  };

  // Paints the window afresh while watching its texts, and pictures it.
  Seen Look(const std::string& name, HWND hwnd, const ZBSkinBase* skin) {
    Seen seen;
    ui::ProcessMessages();
    m_drawn.clear();
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    ui::ProcessMessages();
    seen.pictured = ui::SaveWindow(hwnd, Picture(name));
    seen.skin = skin ? skin->GetSkinName() : "";
    seen.cut = CutTexts();
    return seen;
  }

  std::filesystem::path Picture(const std::string& name) const {
    return testing_support::TestOutputDir("look") / (name + "_" + GetParam().suffix + ".png");
  }

  // The texts drawn since the last look that need more room than their box gives, or that a
  // window beside theirs covers (a label under its edit box).
  std::vector<std::string> CutTexts() const {
    std::vector<std::string> cut;
    for (const platform::ui::DrawnText& drawn : m_drawn) {
      if (drawn.text.find_first_not_of(" \t\r\n") == std::string::npos) continue;
      // A file's path, shortened in its middle, is how a path longer than its box shows.
      if (drawn.format & DT_PATH_ELLIPSIS) continue;
      const CRect box(drawn.box);
      // The warning ticker ends a warning longer than its bar in an ellipsis inside the bar; a
      // click on it shows the warning whole.
      if (InsideTheTicker(drawn)) continue;
      // A whole pixel either way is rounding, not a cut letter.
      const bool wide = drawn.width > box.Width() + 1;
      const bool wraps = (drawn.format & DT_WORDBREAK) && !(drawn.format & DT_SINGLELINE);
      const bool tall = (wraps || drawn.format == 0) && drawn.height > box.Height() + 1;
      const HWND cover = wide || tall ? nullptr : CoveringSibling(drawn);
      if (!wide && !tall && !cover) continue;
      std::ostringstream line;
      line << "\"" << drawn.text << "\" needs " << drawn.width << "x" << drawn.height << ", box " << box.Width() << "x"
           << box.Height();
      if (cover) {
        CWnd* coverWnd = CWnd::FromHandle(cover);
        line << ", partly under a " << typeid(*coverWnd).name() << " \"" << coverWnd->GetWindowText() << "\" #"
             << ::GetDlgCtrlID(cover);
      }
      cut.push_back(line.str());
    }
    return cut;
  }

  bool InsideTheTicker(const platform::ui::DrawnText& drawn) const {
    const CWnd& ticker = m_app.m_pMainFrame->GetBottomWnd().m_toolBarWarn;
    if (!ticker.m_hWnd || drawn.window != ticker.m_hWnd) return false;
    CRect client;
    ::GetClientRect(ticker.m_hWnd, &client);
    return drawn.box.left >= client.left && drawn.box.right <= client.right;
  }

  // A shown child of the window a text was drawn into, or one beside it, that lies over part of
  // the text's own pixels. A window over the whole text hides it rather than cuts it; windows
  // that hold the text's whole window (a group box, a panel behind it) do not count, nor do
  // scroll bars, under which the text of a scrolled view goes on.
  static HWND CoveringSibling(const platform::ui::DrawnText& drawn) {
    const HWND window = drawn.window;
    if (!window || !::IsWindowVisible(window)) return nullptr;
    const CRect box(drawn.box);
    const int width = std::min(drawn.width, box.Width());
    int left = box.left;
    if (drawn.format & DT_CENTER) left = box.left + (box.Width() - width) / 2;
    else if (drawn.format & DT_RIGHT) left = box.right - width;
    const int height = std::min(drawn.height, box.Height());
    int top = box.top;
    if (drawn.format & DT_VCENTER) top = box.top + (box.Height() - height) / 2;
    else if (drawn.format & DT_BOTTOM) top = box.bottom - height;
    // A pixel in from each side: letters end inside their advance.
    CRect text(left + 1, top + 1, left + width - 1, top + height - 1);
    if (text.IsRectEmpty()) return nullptr;
    CRect own;
    ::GetWindowRect(window, &own);
    // A skinned frame paints its caption, above the client area, in the frame's coordinates.
    POINT client{0, 0};
    ::ClientToScreen(window, &client);
    const bool caption = client.y > own.top && box.bottom <= client.y - own.top;
    if (drawn.nonClient || caption) {
      text.OffsetRect(own.left, own.top);
    } else {
      POINT corners[2] = {{text.left, text.top}, {text.right, text.bottom}};
      ::ClientToScreen(window, &corners[0]);
      ::ClientToScreen(window, &corners[1]);
      text = CRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    std::vector<HWND> others;
    // Its own children lie over what it draws; of the windows beside it, those later in the
    // list are drawn over it.
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) others.push_back(child);
    if (const HWND parent = ::GetParent(window)) {
      for (HWND other = ::GetWindow(parent, GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
        if (other != window) others.push_back(other);
      }
    }
    const bool scrolled = std::any_of(others.begin(), others.end(), [window](HWND other) {
      return ::GetParent(other) == window && ::IsWindowVisible(other) &&
             dynamic_cast<ZBScrollBar*>(CWnd::FromHandle(other)) != nullptr;
    });
    std::vector<std::pair<HWND, CRect>> over;
    for (HWND other : others) {
      if (!::IsWindowVisible(other) || dynamic_cast<ZBScrollBar*>(CWnd::FromHandle(other))) continue;
      CRect rect;
      ::GetWindowRect(other, &rect);
      CRect both;
      if (!both.IntersectRect(rect, text)) continue;
      CRect holds;
      holds.IntersectRect(rect, own);
      if (holds == own) continue;
      // In a scrolled view the rows go on under its own bars.
      if (scrolled && ::GetParent(other) == window) continue;
      over.emplace_back(other, rect);
    }
    if (over.empty()) return nullptr;
    // Some of the text shows and some does not: it is cut. Wholly under other windows, it is
    // hidden, which is no cut.
    bool shows = false;
    for (int y = text.top; y < text.bottom && !shows; y += 2) {
      for (int x = text.left; x < text.right && !shows; x += 2) {
        shows = std::none_of(over.begin(), over.end(), [&](const auto& o) { return o.second.PtInRect(CPoint(x, y)); });
      }
    }
    return shows ? over.front().first : nullptr;
  }

  // Runs a dialog modally and looks at it once it is up.
  Seen LookModal(const std::string& name, CDialog& dialog, const ZBSkinBase* skin) {
    Seen seen;
    DuringModal during({[&] {
      seen = Look(name, dialog.m_hWnd, skin);
      dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
    return seen;
  }

  // Opens a parameter pop-up of the bottom bar as a click on its button does; whether it shows.
  bool OpenBottomPopup(int item) {
    CBottomWnd& bar = Frame().GetBottomWnd();
    CRect rect;
    bar.m_toolBarLeft.GetItemRect(item, &rect);
    ui::Click(ui::ScreenPoint(bar.m_toolBarLeft.m_hWnd, rect.CenterPoint().x, rect.CenterPoint().y));
    ui::ProcessMessages();
    return bar.m_wndTip.IsWindowVisible();
  }

  // A parameter pop-up of the bottom bar, opened as a click on its button opens it.
  Seen LookBottomPopup(const std::string& name, int item) {
    CBottomWnd& bar = Frame().GetBottomWnd();
    Seen seen;
    if (OpenBottomPopup(item)) seen = Look(name, bar.m_wndTip.m_hWnd, nullptr);
    bar.m_wndTip.HideAll();
    return seen;
  }

  // A pop-up that a parameter pop-up of the bottom bar opens from its own tool bar.
  Seen LookInsideBottomPopup(const std::string& name, int item, CWnd& content, ZBToolBar& contentBar, int anchor,
                             CWnd& popup) {
    CBottomWnd& bar = Frame().GetBottomWnd();
    Seen seen;
    if (OpenBottomPopup(item)) {
      const auto id = static_cast<UINT_PTR>(::GetDlgCtrlID(contentBar.m_hWnd));
      NMHDR header{contentBar.m_hWnd, id, static_cast<UINT>(anchor)};
      content.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
      ui::ProcessMessages();
      if (popup.m_hWnd && popup.IsWindowVisible()) seen = Look(name, popup.m_hWnd, nullptr);
      if (popup.m_hWnd) popup.ShowWindow(SW_HIDE);
    }
    bar.m_wndTip.HideAll();
    return seen;
  }

  // The desktop mode's tool window, made and shown as the switch to desktop mode shows it.
  CDeskTopDlg& Desk() {
    if (!m_app.m_pDeskTopDlg) {
      m_app.m_pDeskTopDlg = std::make_unique<CDeskTopDlg>();
      CDeskTopDlg& desk = *m_app.m_pDeskTopDlg;
      desk.m_host = &m_app.m_deskTopHost;
      // The pointer stays on the tool window, which otherwise slides out of view at its edge.
      desk.m_getCursor = [&desk](POINT* point) {
        CRect window;
        desk.GetWindowRect(&window);
        *point = CPoint(window.left + 5, window.top + 5);
        return TRUE;
      };
      if (desk.Create()) {
        desk.UpdateRecordButtons(m_app.m_deskTopHost.GetRecorderState());
        CDeskTopDlg::s_lastShowTick = 0;
        desk.ShowDesktopMode(TRUE);
        desk.OnToolMouse();
        desk.ShowWindow(SW_SHOW);
      }
    }
    return *m_app.m_pDeskTopDlg;
  }

  // A drop-down of the desktop tool window's tool bar, opened as a click on its item opens it.
  Seen LookDeskDropDown(const std::string& name, int item) {
    CDeskTopDlg& desk = Desk();
    Seen seen;
    if (!desk.m_hWnd) return seen;
    desk.m_popupHiddenTick = GetTickCount() - 1000;
    // A drop-down goes once the pointer is neither over it nor over its tool bar.
    CRect button;
    desk.m_toolBar.GetItemRect(item, &button);
    const POINT over = ui::ScreenPoint(desk.m_toolBar.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
    ::SetCursorPos(over.x, over.y);
    NMHDR header{desk.m_toolBar.m_hWnd, CDeskTopDlg::kToolBarId, static_cast<UINT>(item)};
    desk.SendMessage(WM_NOTIFY, CDeskTopDlg::kToolBarId, reinterpret_cast<LPARAM>(&header));
    ui::ProcessMessages();
    if (desk.m_popup) seen = Look(name, desk.m_popup->m_hWnd, dynamic_cast<const ZBSkinBase*>(desk.m_popup));
    desk.CloseDropDown();
    return seen;
  }

  // A drop-down of the right-hand panel's tool bar.
  Seen LookDropDown(const std::string& name, int item) {
    CRightWnd& right = Frame().GetCenterPane().m_rightWnd;
    right.m_popupHiddenTick = GetTickCount() - 1000;
    NMHDR header{right.m_toolBar.m_hWnd, CRightWnd::kToolBarId, static_cast<UINT>(item)};
    right.SendMessage(WM_NOTIFY, CRightWnd::kToolBarId, reinterpret_cast<LPARAM>(&header));
    ui::ProcessMessages();
    Seen seen;
    if (right.m_popup) seen = Look(name, right.m_popup->m_hWnd, dynamic_cast<const ZBSkinBase*>(right.m_popup));
    right.HideToolPopup(FALSE);
    return seen;
  }

  CVelmarWeiKeApp m_app;
  fs::path m_save;
  std::vector<platform::ui::DrawnText> m_drawn;
};

struct Window {
  const char* name;
  const char* skin;     // the skin it loads; null for a window with no frame skin of its own
  const char* borrows;  // for now the skin it loads instead of its own, null when it has its own
  std::function<LookTest::Seen(LookTest&)> look;
};

TEST_P(LookTest, EveryWindowShowsItsTextsWholeInItsOwnSkin) {
  VIDEO_CARD_INFO card;
  card.Path = (testing_support::MakeTempDir("card") / "lesson.mp4").string();
  const fs::path photo = testing_support::MakeTempDir("photo") / "photo.png";
  {
    Gdiplus::Bitmap picture(800, 600);
    Gdiplus::Graphics g(&picture);
    Gdiplus::SolidBrush sky{Gdiplus::Color(255, 90, 160, 220)};
    g.FillRectangle(&sky, 0, 0, 800, 600);
    ASSERT_EQ(picture.Save(photo.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
  }

  auto modal = [](const char* name, auto make) {
    return [name, make](LookTest& t) {
      auto dialog = make(t);
      return t.LookModal(name, *dialog, dialog.get());
    };
  };
  CWnd* frame = &Frame();
  const Window kWindows[] = {
      {"main", "main", nullptr,
       [](LookTest& t) {
         // The ticker showing a warning longer than its bar, as it does once its timer comes.
         CBottomWnd& bar = t.Frame().GetBottomWnd();
         bar.SetWarning(kWarningTheme, t.m_app.GetSkinText("str_msg_theme_warning"));
         bar.OnTickerTimer();
         return t.Look("main", t.Frame().m_hWnd, &t.Frame());
       }},
      {"editing_pages", nullptr, nullptr,
       [](LookTest& t) {
         t.Frame().ShowVideoEditWnd(TRUE, FALSE);
         LookTest::Seen seen = t.Look("editing_pages", t.Frame().m_hWnd, nullptr);
         t.Frame().ShowVideoEditWnd(FALSE, FALSE);
         return seen;
       }},
      {"advanced_editor", nullptr, nullptr,
       [](LookTest& t) {
         t.Frame().ShowVideoEditWnd(TRUE, FALSE);
         GetKeyCommandTargets().OpenAdvancedEdit();
         LookTest::Seen seen = t.Look("advanced_editor", t.Frame().m_hWnd, nullptr);
         GetKeyCommandTargets().LeaveEditingPages();
         t.Frame().ShowVideoEditWnd(FALSE, FALSE);
         return seen;
       }},
      {"video_options", nullptr, nullptr, [](LookTest& t) { return t.LookBottomPopup("video_options", 8); }},
      {"recording_options", nullptr, nullptr, [](LookTest& t) { return t.LookBottomPopup("recording_options", 9); }},
      {"audio_options", nullptr, nullptr, [](LookTest& t) { return t.LookBottomPopup("audio_options", 10); }},
      {"pen_drop_down", "pen_tool", nullptr, [](LookTest& t) { return t.LookDropDown("pen_drop_down", CRightWnd::kItemPen); }},
      {"line_drop_down", "line_tool", nullptr,
       [](LookTest& t) { return t.LookDropDown("line_drop_down", CRightWnd::kItemLine); }},
      {"text_drop_down", "txt_tool", nullptr,
       [](LookTest& t) { return t.LookDropDown("text_drop_down", CRightWnd::kItemText); }},
      {"shape_drop_down", "shape_tool", nullptr,
       [](LookTest& t) { return t.LookDropDown("shape_drop_down", CRightWnd::kItemShape); }},
      {"aids_drop_down", "jiaoju", nullptr,
       [](LookTest& t) { return t.LookDropDown("aids_drop_down", CRightWnd::kItemAids); }},
      {"width_drop_down", "pen_style", nullptr,
       [](LookTest& t) { return t.LookDropDown("width_drop_down", CRightWnd::kItemWidth); }},
      {"colour_drop_down", "pen_color", nullptr,
       [](LookTest& t) { return t.LookDropDown("colour_drop_down", CRightWnd::kItemColor); }},
      {"opacity_drop_down", "slider", nullptr,
       [](LookTest& t) { return t.LookDropDown("opacity_drop_down", CRightWnd::kItemAlpha); }},
      {"settings_menu", nullptr, nullptr,
       [](LookTest& t) {
         LookTest::Seen seen;
         std::unique_ptr<CPjMenu> menu = BuildSettingsMenu();
         ui::WhenMenuOpens([&](HMENU) {
           ui::ProcessMessages();
           seen.pictured = ui::SaveOpenMenu(t.Picture("settings_menu"));
           seen.cut = t.CutTexts();
           EndMenu();
         });
         t.m_drawn.clear();
         menu->TrackPopupMenu(TPM_RETURNCMD, 10, 1000, &t.Frame());
         return seen;
       }},
      {"about", "dlg_about", nullptr, modal("about", [](LookTest&) { return std::make_unique<CDlgAbout>(); })},
      {"record_settings", "child_record_set_dlg", nullptr,
       modal("record_settings",
             [frame](LookTest&) { return std::make_unique<CDlgRecordSet>(frame, 0, 25, 35, &GetRecordController()); })},
      {"region_picker", "child_frame_section_dlg", nullptr,
       modal("region_picker", [frame](LookTest&) { return std::make_unique<CDlgFrameSection>(frame); })},
      {"file_name_prefix", "child_domodal", nullptr,
       modal("file_name_prefix", [](LookTest&) { return std::make_unique<CDlgAttri>(); })},
      {"head_and_tail", "child_add_video_head_dlg", nullptr,
       modal("head_and_tail", [frame](LookTest&) { return std::make_unique<CDlgAddVideoHead>(frame, ""); })},
      {"watermark", "child_add_water_mark_dlg", nullptr,
       modal("watermark", [frame](LookTest&) { return std::make_unique<CDlgAddWaterMark>(frame, ""); })},
      {"convert", "child_video_convert_dlg", nullptr,
       modal("convert", [frame](LookTest&) { return std::make_unique<CDlgVideoConvert>(frame, "", ""); })},
      {"merge", "child_video_merge_dlg", nullptr,
       modal("merge", [frame](LookTest&) { return std::make_unique<CDlgVideoMerge>(std::vector<std::string>{}, frame); })},
      {"video_properties", "child_login_dlg", nullptr,
       modal("video_properties", [frame, &card](LookTest&) { return std::make_unique<CDlgVidAttr>(frame, card); })},
      {"table_size", "child_login_dlg", nullptr,
       modal("table_size", [frame](LookTest& t) { return std::make_unique<CDlgTableSet>(frame, 4, 4, t.Loader()); })},
      {"subtitle", "child_add_zimu_dlg", nullptr,
       modal("subtitle", [frame](LookTest&) { return std::make_unique<CDlgZiMu>(frame); })},
      {"generate", "dlg_shengcheng", nullptr,
       modal("generate", [frame](LookTest&) { return std::make_unique<CDlgShengCheng>(frame, 10000); })},
      {"export_finished", "child_export_end_dlg", nullptr,
       modal("export_finished", [frame](LookTest& t) {
         return std::make_unique<CDlgExportEnd>((t.m_save / "Output" / "lesson.mp4").string(), frame);
       })},
      {"record_finishing", "child_record_end_dlg", nullptr,
       [](LookTest& t) {
         HeldFinisher finisher;
         CDlgRecordProcess dialog(finisher);
         LookTest::Seen seen;
         DuringModal during({[&] {
           seen = t.Look("record_finishing", dialog.m_hWnd, &dialog);
           finisher.m_release = true;
         }});
         dialog.DoModal();
         return seen;
       }},
      {"message_box", "messagebox", nullptr,
       [](LookTest& t) {
         LookTest::Seen seen;
         DuringModal during({[&] {
           const HWND box = testing_support::ActiveTopLevel();
           seen = t.Look("message_box", box, dynamic_cast<ZBSkinBase*>(CWnd::FromHandle(box)));
           ::PostMessage(box, WM_COMMAND, IDNO, 0);
         }});
         const std::string text = t.m_app.GetSkinText("str_msg_theme_warning_opt");
         ShowSkinnedMessageBox(t.Frame().m_hWnd, text.c_str(), t.m_app.GetSkinText("str_title").c_str(),
                               MB_YESNO | MB_ICONQUESTION, t.Loader());
         return seen;
       }},
      {"export_progress", "child_export_prog_dlg", nullptr,
       [frame](LookTest& t) {
         LookTest::Seen seen;
         LookedAtProgress dialog(frame, [&](HWND hwnd) { seen = t.Look("export_progress", hwnd, nullptr); });
         dialog.SetConvertJob({(t.m_save / "missing.mp4").string()}, (t.m_save / "converted.mp4").string(), 1, 0, 640,
                              360, 80, 0, 2000);
         dialog.DoModal();
         seen.skin = dialog.GetSkinName();
         return seen;
       }},
      {"microphone_volume", nullptr, nullptr,
       [](LookTest& t) {
         CVoiceParaTip& voice = t.Frame().GetBottomWnd().m_voiceParaTip;
         return t.LookInsideBottomPopup("microphone_volume", 10, voice, voice.ToolBar(), CVoiceParaTip::kMicVolume,
                                        voice.MicVolumeTip());
       }},
      {"camera_colour", nullptr, nullptr,
       [](LookTest& t) {
         CVideoParaTip& video = t.Frame().GetBottomWnd().m_videoParaTip;
         return t.LookInsideBottomPopup("camera_colour", 8, video, video.ToolBar(), CVideoParaTip::kLight,
                                        video.CameraColourTip());
       }},
      {"picture_editor", "child_picedit", nullptr,
       [&photo, frame](LookTest& t) {
         CDlgPicEdit dialog(frame, photo.string());
         LookTest::Seen seen;
         if (!dialog.Create(CDlgPicEdit::IDD, frame)) return seen;
         dialog.ShowWindow(SW_SHOW);
         seen = t.Look("picture_editor", dialog.m_hWnd, &dialog);
         dialog.DestroyWindow();
         return seen;
       }},
      // Desktop mode last: its tool window stays up until the test ends.
      {"desktop", "desktop", nullptr, [](LookTest& t) { return t.Look("desktop", t.Desk().m_hWnd, &t.Desk()); }},
      {"desktop_pen_drop_down", "pen_tool", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_pen_drop_down", CDeskTopDlg::kItemPen); }},
      {"desktop_line_drop_down", "line_tool", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_line_drop_down", CDeskTopDlg::kItemLine); }},
      {"desktop_text_drop_down", "txt_tool", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_text_drop_down", CDeskTopDlg::kItemText); }},
      {"desktop_shape_drop_down", "shape_tool", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_shape_drop_down", CDeskTopDlg::kItemShape); }},
      {"desktop_aids_drop_down", "jiaoju", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_aids_drop_down", CDeskTopDlg::kItemAids); }},
      {"desktop_width_drop_down", "pen_style", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_width_drop_down", CDeskTopDlg::kItemWidth); }},
      {"desktop_colour_drop_down", "pen_color", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_colour_drop_down", CDeskTopDlg::kItemColor); }},
      {"desktop_opacity_drop_down", "slider", nullptr,
       [](LookTest& t) { return t.LookDeskDropDown("desktop_opacity_drop_down", CDeskTopDlg::kItemAlpha); }},
  };

  for (const Window& w : kWindows) {
    SCOPED_TRACE(w.name);
    const LookTest::Seen seen = w.look(*this);
    EXPECT_TRUE(seen.pictured);
    EXPECT_TRUE(seen.cut.empty()) << testing::PrintToString(seen.cut);
    if (w.skin) {
      EXPECT_EQ(seen.skin, w.borrows ? w.borrows : w.skin);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, LookTest,
                         testing::Values(Language{kLanguageChinese, "zh"}, Language{kLanguageEnglish, "en"}),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.suffix); });

}  // namespace
