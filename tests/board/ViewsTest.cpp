#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/camera/LumbrixWnd.h"
#include "courseware/WBOfficeWnd.h"
#include "platform/sys/Folders.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/testing/DropSupport.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/parse/ZBSkinLoader.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;
using testing_support::MakeTempDir;
using testing_support::ReadFileBytes;
using testing_support::TestHome;
using testing_support::TestOutputDir;
using testing_support::WriteFileBytes;

constexpr COLORREF kLiveBackground = 0x313131;

class Views : public BoardTest {
 protected:
  void LoadSkin(int number) {
    ASSERT_TRUE(m_skin.LoadFromResource(AfxGetInstanceHandle(), number));
    m_host.m_skin = &m_skin;
  }

  CLumbrixWnd* MainView() { return MakeView(Role::MainView); }

  std::string UriList(const std::vector<std::filesystem::path>& files) {
    std::string list;
    for (const auto& file : files) list += "file://" + file.string() + "\r\n";
    return list;
  }

  ZBSkinLoader m_skin;
};

TEST_F(Views, WithoutACameraTheMainViewShowsThePlaceholder) {
  for (int skin : {129, 330}) {
    SCOPED_TRACE(skin);
    LoadSkin(skin);
    m_host.m_cameraPresent = false;
    CLumbrixWnd* view = MainView();
    ui::RunFor(300);
    EXPECT_FALSE(view->m_bCameraFound);
    EXPECT_EQ(m_host.m_mainCameraOpens, 0);
    // No camera tool installed: nobody is asked to start it.
    EXPECT_TRUE(m_host.m_boxes.empty());
    view->Invalidate(FALSE);
    view->UpdateWindow();
    EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, 5, 5), RGB(255, 255, 255));
    ui::SaveWindow(m_top.m_hWnd, TestOutputDir("board") / (std::string("placeholder_") +
                                                            (skin == 129 ? "zh" : "en") + ".png"));
    view->DestroyWindow();
    m_views.clear();
  }
  EXPECT_TRUE(LogHas("主程序：未检测到微课仪摄像头"));
}

TEST_F(Views, TheCameraToolIsOfferedOnlyWhenItIsInstalled) {
  const std::filesystem::path tool = platform::sys::ProgramFolder() / "VelmarCam";
  const std::filesystem::path args = TestHome() / "velmarcam-args";
  WriteFileBytes(tool, "#!/bin/sh\necho \"$@\" > \"" + args.string() + "\"\n");
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  m_host.m_cameraPresent = false;
  m_host.m_answer = IDYES;
  MainView();
  ui::RunFor(300);
  EXPECT_EQ(m_host.m_boxes, (std::vector<std::string>{"str_no_camera"}));
  EXPECT_TRUE(ui::WaitFor([&] { return ReadFileBytes(args) == "open\n"; }, 5000));
  std::filesystem::remove(tool);
}

TEST_F(Views, ACameraShowsTheDarkBackgroundUnderThePicture) {
  LoadSkin(129);
  // The view looks for the camera on its watch timer, not while it is made. Its placeholder is
  // painted before the picture is live, as on a busy start.
  m_host.m_holdCameraOpen = true;
  CLumbrixWnd* view = MainView();
  ASSERT_TRUE(ui::WaitFor([&] { return m_host.m_mainCameraOpens > 0; }, 5000));
  view->UpdateWindow();
  ASSERT_EQ(ui::SurfacePixel(view->m_hWnd, 2, 2), RGB(255, 255, 255));
  m_host.OpenAskedCamera();
  ASSERT_TRUE(ui::WaitFor([&] { return m_host.m_live.IsLiveIn(view); }, 5000));
  EXPECT_EQ(m_host.m_mainCameraOpens, 1);
  // Nothing else repaints the view until its ten-second ready timer: the picture going live
  // must.
  EXPECT_TRUE(ui::WaitFor([&] { return ui::SurfacePixel(view->m_hWnd, 2, 2) == kLiveBackground; }, 5000))
      << "the placeholder's white stayed beside the picture";
  EXPECT_EQ(view->m_bReady, 1);
  // The picture fits inside the view, turned to the default angle.
  CRect render = m_host.m_live.m_rcRender;
  EXPECT_GT(render.Width(), 0);
  EXPECT_LE(render.Height(), 572);
  ui::RunFor(500);
  ui::SaveWindow(m_top.m_hWnd, TestOutputDir("board") / "live_zh.png");
}

TEST_F(Views, AnUnpluggedCameraGivesThePlaceholderBack) {
  unsetenv("VELMAR_FAKE_CAMERAS");
  UseCameras("Doc Camera=testsrc2=duration=2");
  LoadSkin(330);
  CLumbrixWnd* view = MainView();
  ASSERT_TRUE(ui::WaitFor([&] { return m_host.m_live.IsLiveIn(view); }, 5000));
  ASSERT_TRUE(ui::WaitFor([&] { return !m_host.m_live.IsLive(); }, 8000));
  EXPECT_TRUE(LogHas("主程序  ：主摄像头退出(掉线啦!)"));
  EXPECT_EQ(m_host.m_nameClears, 1);
  EXPECT_EQ(m_host.m_refills, 1);
  view->Invalidate(FALSE);
  view->UpdateWindow();
  EXPECT_EQ(ui::SurfacePixel(view->m_hWnd, 2, 2), RGB(255, 255, 255));
  ui::SaveWindow(m_top.m_hWnd, TestOutputDir("board") / "unplugged_en.png");
}

TEST_F(Views, DropsOnAPaneOpenTheFirstRealFileOnly) {
  const std::filesystem::path folder = MakeTempDir("drops");
  const std::filesystem::path png = folder / "first page.png";
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 '" + png.string() +
                         "'")
                            .c_str()),
            0);
  WriteFileBytes(folder / "b.png", ReadFileBytes(png));
  WriteFileBytes(folder / "c.png", ReadFileBytes(png));
  CLumbrixWnd* pane = MakeView(Role::Pane);
  const auto outcome = ui::DropOnWindow(pane->m_hWnd, POINT{100, 100},
                                        {{"text/uri-list", UriList({png, folder / "b.png", folder / "c.png"})}});
  ui::ProcessMessages();
  EXPECT_TRUE(outcome.accepted);
  EXPECT_EQ(pane->m_picture.GetPictureCount(), 1);
  EXPECT_EQ(m_host.m_afterDrops, 1);
  EXPECT_TRUE(pane->m_bHasContent);

  struct Case {
    const char* name;
    std::string bytes;
    const char* file;
    bool wantContent;
  };
  const Case kCases[] = {
      {"a video too small to be one opens nothing but marks content", std::string(30000, 'x'), "short.mp4", true},
      {"a path that is no file opens nothing", "", "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CLumbrixWnd* other = MakeView(Role::Pane);
    std::filesystem::path path = folder / "missing.mp4";
    if (*c.file) {
      path = folder / c.file;
      WriteFileBytes(path, c.bytes);
    }
    other->HandleDroppedFiles({path.string()});
    EXPECT_EQ(other->m_bHasContent != FALSE, c.wantContent);
    EXPECT_FALSE(other->m_picture.HasInstance());
  }
}

TEST_F(Views, ADocumentIsHostedOnceAndAPreviewWithoutTracksFails) {
  const std::filesystem::path doc = MakeTempDir("docs") / "Lesson.docx";
  WriteFileBytes(doc, "PK");
  m_host.m_workMode = 2;
  CLumbrixWnd* pane = MakeView(Role::Pane, CRect(0, 0, 400, 300));
  pane->HandleDroppedFiles({doc.string()});
  ASSERT_NE(pane->m_pOfficeWnd, nullptr);
  EXPECT_EQ(pane->m_pOfficeWnd->GetFilePath(), doc.string());
  CRect hosted;
  pane->m_pOfficeWnd->GetWindowRect(&hosted);
  pane->ScreenToClient(&hosted);
  EXPECT_EQ(hosted, CRect(3, 3, 397, 297));
  // Closing the picture takes the document window away, and the view forgets it.
  pane->m_picture.Close(TRUE);
  EXPECT_EQ(pane->m_pOfficeWnd, nullptr);

  // The same document already on the whiteboard page is refused.
  m_host.m_openOnWhiteboard = doc.string();
  pane->HandleDroppedFiles({doc.string()});
  EXPECT_EQ(pane->m_pOfficeWnd, nullptr);
  EXPECT_EQ(m_host.m_boxes, (std::vector<std::string>{"str_office_has_opened"}));

  // The editor has no tracks yet: its preview cannot be opened.
  CLumbrixWnd* preview = MakeView(Role::EditorPreview, CRect(0, 0, 400, 300));
  EXPECT_FALSE(preview->m_picture.OpenComposition(preview, 0, TRUE));
  EXPECT_FALSE(preview->m_picture.IsLive());
}

// The editor's window as far as a drop on its preview concerns it.
class EditorStandIn : public CWnd {
 public:
  std::vector<std::string> m_added;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message != WM_EDITOR_ADD_MATERIAL) return CWnd::OnWndMsg(message, wParam, lParam, result);
    m_added.emplace_back(reinterpret_cast<const char*>(wParam));
    *result = 0;
    return TRUE;
  }
};

TEST_F(Views, ADropOnTheEditorPreviewGoesToTheEditor) {
  EditorStandIn editor;
  ASSERT_TRUE(editor.CreateEx(0, nullptr, "editor", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
  CLumbrixWnd* preview = MakeView(Role::EditorPreview, CRect(0, 0, 400, 300), &editor);
  const std::filesystem::path clip = MakeTempDir("editor") / "clip.mp4";
  WriteFileBytes(clip, std::string(100000, 'x'));
  ui::DropOnWindow(preview->m_hWnd, POINT{10, 10}, {{"text/uri-list", UriList({clip})}});
  ui::ProcessMessages();
  EXPECT_EQ(editor.m_added, (std::vector<std::string>{clip.string()}));
  EXPECT_FALSE(preview->m_picture.HasInstance());
  EXPECT_FALSE(preview->m_bHasContent);
  editor.DestroyWindow();
}

}  // namespace
