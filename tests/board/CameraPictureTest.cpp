#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>

#include "board/camera/CameraPicture.h"
#include "board/camera/LumbrixWnd.h"
#include "media/Tramino.h"
#include "platform/ui/gdi/Resource.h"
#include "platform/ui/input/Cursor.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "platform/ui/window/WindowClass.h"
#include "tests/board/BoardFixture.h"
#include "tests/support/TestHome.h"

namespace {

namespace ui = platform::ui::testing;
using testing_support::BoardTest;
using testing_support::MakeTempDir;
using testing_support::WriteFileBytes;

TEST(PictureGeometry, RotatePointTurnsClockwiseOnScreenAndCutsToThreeDecimals) {
  struct Case {
    const char* name;
    PointF2 point;
    float angle;
    PointF2 want;
  };
  const Case kCases[] = {
      {"a quarter turn takes right to below", {10, 0}, 90, {0, 10}},
      {"a quarter turn back takes right to above", {10, 0}, -90, {0, -10}},
      {"a half turn", {10, 5}, 180, {-10, -5}},
      {"angles above a full turn count modulo 360", {10, 0}, 450, {0, 10}},
      {"the length is cut, not rounded", {1, 1}, 45, {0, 1.414f}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PointF2 out;
    RotatePoint(&out, {0, 0}, c.angle, c.point, {0, 0});
    EXPECT_NEAR(out.x, c.want.x, 0.0011f);
    EXPECT_NEAR(out.y, c.want.y, 0.0011f);
  }
  // Moved to another origin.
  PointF2 out;
  RotatePoint(&out, {5, 5}, 90, {15, 5}, {100, 100});
  EXPECT_NEAR(out.x, 100.0f, 0.001f);
  EXPECT_NEAR(out.y, 110.0f, 0.001f);
}

TEST(PictureGeometry, PointLineDistance) {
  struct Case {
    const char* name;
    PointF2 a, b, p;
    float want;
  };
  const Case kCases[] = {
      {"perpendicular to a horizontal line", {0, 0}, {10, 0}, {5, 3}, 3},
      {"on the line through a and b beyond them", {0, 0}, {10, 0}, {20, 0}, 0},
      {"on a", {0, 0}, {10, 0}, {0, 0}, 0},
      {"a and b together: the distance to b", {2, 2}, {2, 2}, {5, 6}, 5},
      {"cut to three decimals", {0, 0}, {3, 3}, {0, 1}, 0.707f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(PointLineDistance(c.a, c.b, c.p), c.want, 0.0005f);
  }
}

TEST(PictureFiles, MakeUniquePathCountsUpBeforeTheExtension) {
  const std::filesystem::path folder = MakeTempDir("unique");
  const std::filesystem::path name = folder / "Cap_1.jpg";
  EXPECT_EQ(MakeUniquePath(name, ""), name);
  WriteFileBytes(name, "x");
  EXPECT_EQ(MakeUniquePath(name, ""), folder / "Cap_1(1).jpg");
  WriteFileBytes(folder / "Cap_1(1).jpg", "x");
  EXPECT_EQ(MakeUniquePath(name, ""), folder / "Cap_1(2).jpg");
  EXPECT_EQ(MakeUniquePath(name, "_a"), folder / "Cap_1_a.jpg");
  EXPECT_TRUE(MakeUniquePath("Cap_1.jpg", "").empty());  // no folder
  EXPECT_TRUE(std::regex_match(GetTimeStamp(), std::regex("20[0-9]{12}")));
}

class Picture : public BoardTest {};

TEST_F(Picture, QuarterTurnsAreStoredAsTheDefaultAngle) {
  CLumbrixWnd* view = MakeView(Role::Pane);
  m_host.m_defaultAngle = 0;
  OpenLive(view);
  EXPECT_EQ(m_host.m_live.GetRotationAngle(), 0);
  for (int i = 0; i < 4; ++i) m_host.m_live.Rotate90(90);
  EXPECT_EQ(m_host.m_storedAngles, (std::vector<std::string>{"90", "180", "270", "0"}));
  m_host.m_storedAngles.clear();
  m_host.m_live.Rotate90(-90);
  EXPECT_EQ(m_host.m_storedAngles, (std::vector<std::string>{"270"}));
  // The render window holds the turned picture: taller than wide in a wide view.
  CRect render;
  m_host.m_live.GetRenderRect(&render);
  EXPECT_GT(render.Height(), render.Width());
}

TEST_F(Picture, FirstStartWithoutAStoredAngleShowsTheCameraTurned) {
  CLumbrixWnd* view = MakeView(Role::Pane);
  OpenLive(view);
  EXPECT_EQ(m_host.m_live.GetRotationAngle(), 270);
  EXPECT_TRUE(m_host.m_storedAngles.empty());
}

TEST_F(Picture, ScaleStaysWithinItsLimitsAndTheSliderFollows) {
  CLumbrixWnd* view = MakeView(Role::Pane);
  OpenLive(view);
  m_host.m_live.SetScale(10.0f, TRUE);
  EXPECT_FLOAT_EQ(m_host.m_live.GetScale(), 4.0f);
  EXPECT_FLOAT_EQ(m_host.m_sliderScale, 4.0f);
  m_host.m_live.SetScale(0.1f, TRUE);
  EXPECT_FLOAT_EQ(m_host.m_live.GetScale(), 0.25f);
  EXPECT_EQ(m_host.m_live.GetDispWidth(), static_cast<int>(std::lround(m_host.m_live.GetSrcWidth() * 0.25)));
}

TEST_F(Picture, WheelZoomsAPictureFasterThanTheCamera) {
  const std::filesystem::path png = MakeTempDir("pic") / "board.png";
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=320x240 -frames:v 1 " + png.string())
                            .c_str()),
            0);
  CLumbrixWnd* pane = MakeView(Role::Pane);
  pane->m_picture.OpenPicture(png.string(), pane);
  ASSERT_NE(pane->m_picture.GetCurrentPicture(), nullptr);
  ASSERT_EQ(pane->m_picture.GetSrcWidth(), 320);
  const float before = pane->m_picture.GetScale();
  EXPECT_TRUE(pane->m_picture.OnMouseWheel(120, pane));
  EXPECT_NEAR(pane->m_picture.GetScale(), before * 1.05f, 1e-5f);
  EXPECT_TRUE(pane->m_picture.OnMouseWheel(-120, pane));
  EXPECT_NEAR(pane->m_picture.GetScale(), before * 1.05f * 0.95f, 1e-5f);
  // Another view's wheel is not this picture's.
  CLumbrixWnd* other = MakeView(Role::Pane);
  EXPECT_FALSE(pane->m_picture.OnMouseWheel(120, other));

  m_host.m_defaultAngle = 0;
  OpenLive(other);
  const float live = m_host.m_live.GetScale();
  EXPECT_TRUE(m_host.m_live.OnMouseWheel(120, other));
  EXPECT_NEAR(m_host.m_live.GetScale(), live * 1.01f, 1e-5f);
}

// The engine shows the turned camera and reports the turned size; the picture keeps its own
// source size, so zooming changes the scale only: a turned picture stays turned, at its aspect.
TEST_F(Picture, ATurnedCameraKeepsItsAspectThroughZooming) {
  CLumbrixWnd* view = MakeView(Role::Pane);
  OpenLive(view);
  CCameraPicture& live = m_host.m_live;
  ASSERT_EQ(live.GetRotationAngle(), 270);
  const int srcWidth = live.GetSrcWidth(), srcHeight = live.GetSrcHeight();
  ASSERT_GT(srcWidth, srcHeight);
  // Long enough for turned pictures to arrive and their size to be reported.
  ui::RunFor(1500);
  EXPECT_EQ(live.GetSrcWidth(), srcWidth);
  EXPECT_EQ(live.GetSrcHeight(), srcHeight);
  CRect before;
  live.GetRenderRect(&before);
  ASSERT_GT(before.Height(), before.Width()) << "turned: taller than wide";
  for (int i = 0; i < 10; ++i) {
    live.OnMouseWheel(120, view);
    ui::RunFor(30);
  }
  for (int i = 0; i < 10; ++i) {
    live.OnMouseWheel(-120, view);
    ui::RunFor(30);
  }
  ui::RunFor(300);
  CRect after;
  live.GetRenderRect(&after);
  EXPECT_NEAR(after.Width(), before.Width(), 2);
  EXPECT_NEAR(after.Height(), before.Height(), 2);
  EXPECT_NEAR(static_cast<double>(after.Height()) / after.Width(), static_cast<double>(srcWidth) / srcHeight, 0.01);
}

TEST_F(Picture, ADragPansAndOneEndingWhereItBeganDoesNot) {
  CLumbrixWnd* view = MakeView(Role::Pane);
  m_host.m_defaultAngle = 0;
  OpenLive(view);
  CCameraPicture& live = m_host.m_live;
  const CRect client(0, 0, 1030, 572);
  const CPoint centre = client.CenterPoint();
  const HCURSOR open = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(318));
  const HCURSOR closed = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(319));
  ASSERT_TRUE(open && closed && open != closed);
  auto classCursor = [&](HWND hwnd) { return reinterpret_cast<HCURSOR>(GetClassLongPtr(hwnd, GCLP_HCURSOR)); };
  live.OnMouseMove(0, view, centre.x, centre.y, centre.x, centre.y);
  ASSERT_EQ(live.GetDragMode(), 1);  // over the picture
  EXPECT_EQ(classCursor(view->m_hWnd), open);
  EXPECT_EQ(classCursor(live.GetRenderWnd().m_hWnd), open);
  live.OnLButtonDown(MK_LBUTTON, view, centre.x, centre.y, centre.x, centre.y);
  EXPECT_EQ(live.GetDragMode(), 2);
  EXPECT_EQ(classCursor(view->m_hWnd), closed);
  live.OnLButtonUp(0, view, centre.x, centre.y, centre.x, centre.y);
  EXPECT_FLOAT_EQ(live.GetCenterX(), 0.5f);
  EXPECT_FLOAT_EQ(live.GetCenterY(), 0.5f);

  CRect before;
  live.GetRenderRect(&before);
  live.OnLButtonDown(MK_LBUTTON, view, centre.x, centre.y, centre.x, centre.y);
  live.OnMouseMove(MK_LBUTTON, view, centre.x + 20, centre.y + 10, centre.x + 20, centre.y + 10);
  live.OnLButtonUp(0, view, centre.x + 40, centre.y + 10, centre.x + 40, centre.y + 10);
  CRect after;
  live.GetRenderRect(&after);
  EXPECT_NEAR(after.left - before.left, 40, 1);
  EXPECT_NEAR(after.top - before.top, 10, 1);
}

TEST_F(Picture, TwoSnapshotsInOneSecondGetTwoFiles) {
  CLumbrixWnd* view = MakeView(Role::Pane);
  OpenLive(view);
  ASSERT_TRUE(ui::WaitFor([&] { return m_host.m_live.IsLive(); }, 3000));
  ui::RunFor(500);  // a frame on screen
  std::string first, second;
  ASSERT_TRUE(m_host.m_live.CaptureSnapshot("", first)) << testing::PrintToString(m_host.m_boxes);
  ASSERT_TRUE(m_host.m_live.CaptureSnapshot("", second));
  const std::filesystem::path a(first);
  const std::filesystem::path b(second);
  EXPECT_EQ(a.parent_path(), m_host.m_savePath / "Image");
  EXPECT_EQ(b.parent_path(), a.parent_path());
  // A name taken in the same second gets a counter; other snapshots of that second may hold
  // the lower ones, so only the form of the names is certain.
  const std::regex name("Cap_20[0-9]{12}(\\([0-9]+\\))*\\.jpg");
  EXPECT_TRUE(std::regex_match(a.filename().string(), name)) << a;
  EXPECT_TRUE(std::regex_match(b.filename().string(), name)) << b;
  EXPECT_NE(a, b);
  EXPECT_GT(std::filesystem::file_size(a), 1000u);
  EXPECT_GT(std::filesystem::file_size(second), 1000u);
}

TEST_F(Picture, SnapshotWithNothingLiveAndNoSourceSaysTheCameraIsClosed) {
  std::string path = "kept";
  EXPECT_FALSE(m_host.m_live.CaptureSnapshot("", path));
  EXPECT_EQ(m_host.m_boxes, (std::vector<std::string>{"str_msg_camera_closed"}));
}

TEST_F(Picture, AudioParksTheRenderWindow) {
  const std::filesystem::path wav = MakeTempDir("audio") / "tone.wav";
  ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i sine=duration=2 " + wav.string()).c_str()), 0);
  m_host.m_workMode = 2;  // a whiteboard pane: no box
  CLumbrixWnd* pane = MakeView(Role::Pane);
  pane->OpenFile(wav.string());
  EXPECT_TRUE(pane->m_bHasContent);
  EXPECT_TRUE(m_host.m_boxes.empty());
  // No picture is shown: the render window is parked.
  ASSERT_TRUE(pane->m_picture.GetRenderWnd().m_hWnd);
  CRect render;
  pane->m_picture.GetRenderWnd().GetWindowRect(&render);
  pane->ScreenToClient(&render);
  EXPECT_EQ(render, CRect(-1, -1, 0, 0));
  // The sound plays: its clock moves the player's position on.
  void* const player = pane->m_picture.GetPlayer();
  ASSERT_NE(player, nullptr);
  int32_t first = 0;
  ASSERT_EQ(Tramino_GetCurPosTime(player, &first), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  int32_t later = 0;
  ASSERT_EQ(Tramino_GetCurPosTime(player, &later), 0);
  EXPECT_GE(later - first, 300);
}

TEST_F(Picture, ShowCameraWithoutANameMovesTheRunningCamera) {
  CLumbrixWnd* first = MakeView(Role::Pane, CRect(0, 0, 515, 572));
  CLumbrixWnd* second = MakeView(Role::Pane, CRect(515, 0, 1030, 572));
  OpenLive(first);
  void* const player = m_host.m_live.GetPlayer();
  EXPECT_TRUE(m_host.m_live.ShowCamera("", second, kFitInside));
  EXPECT_EQ(m_host.m_live.GetPlayer(), player);
  EXPECT_TRUE(m_host.m_live.IsLiveIn(second));
  EXPECT_FALSE(m_host.m_live.IsLiveIn(first));
  EXPECT_EQ(m_host.m_live.GetRenderWnd().GetParent(), second);
}

}  // namespace
