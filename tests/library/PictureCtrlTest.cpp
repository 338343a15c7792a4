// The picture editor's view with real toolkit input: first fit, zoom limits and the wheel,
// turns with undo and redo, panning only on the picture, and cropping with the band.
#include "library/pictures/PictureCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/input/VirtualKeys.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

class PictureView : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_photo = testing_support::MakeTempDir("pictureview") / "photo.png";
    Gdiplus::Bitmap card(4000, 3000);
    {
      Gdiplus::Graphics g(&card);
      Gdiplus::SolidBrush left{Gdiplus::Color(255, 200, 60, 40)};
      Gdiplus::SolidBrush right{Gdiplus::Color(255, 40, 90, 200)};
      g.FillRectangle(&left, 0, 0, 2000, 3000);
      g.FillRectangle(&right, 2000, 0, 2000, 3000);
    }
    ASSERT_EQ(card.Save(m_photo.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
    ASSERT_TRUE(m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(100, 100, 900, 700), nullptr, 0));
    // As the dialog does: made small, loaded, zoomed to fit, then laid out.
    ASSERT_TRUE(m_view.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &m_owner, 10002));
    ASSERT_EQ(m_view.LoadFile(m_photo), 0);
    m_view.Zoom(std::min(600.0 / 3000, 800.0 / 4000));
    m_view.MoveWindow(0, 0, 800, 600);
    ui::ProcessMessages();
  }

  void TearDown() override {
    m_view.DestroyWindow();
    m_owner.DestroyWindow();
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  POINT At(int x, int y) { return ui::ScreenPoint(m_view.m_hWnd, x, y); }

  void Drag(POINT from, POINT to) {
    ui::MouseMove(At(from.x, from.y));
    ui::MouseDown(At(from.x, from.y));
    ui::MouseMove(At((from.x + to.x) / 2, (from.y + to.y) / 2));
    ui::MouseMove(At(to.x, to.y));
    ui::MouseUp(At(to.x, to.y));
    ui::ProcessMessages();
  }

  void CtrlKey(int key) {
    ui::KeyDown(key, false, true);
    ui::KeyUp(key, false, true);
    ui::ProcessMessages();
  }

  fs::path m_photo;
  CWnd m_owner;
  CPictureCtrl m_view;
};

TEST_F(PictureView, ALargePhotoFirstFitsAndTheZoomKeepsItsLimits) {
  CPicture* picture = m_view.Current();
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->m_scale, 0.2f);
  EXPECT_NEAR(picture->m_topLeft.x, 0.0f, 0.01f);
  EXPECT_NEAR(picture->m_bottomRight.x, 800.0f, 0.01f);
  EXPECT_NEAR(picture->m_bottomRight.y, 600.0f, 0.01f);

  for (int i = 0; i < 20; ++i) m_view.Zoom(0.8f);
  EXPECT_FLOAT_EQ(m_view.Current()->m_scale, 0.1f);
  m_view.OneToOne();
  ui::MouseMove(At(400, 300));
  ui::Wheel(At(400, 300), 120);
  ui::ProcessMessages();
  EXPECT_FLOAT_EQ(m_view.Current()->m_scale, 1.05f);
  ui::Wheel(At(400, 300), -120);
  ui::ProcessMessages();
  EXPECT_FLOAT_EQ(m_view.Current()->m_scale, 1.05f * 0.95f);
  for (int i = 0; i < 30; ++i) m_view.Zoom(1.2f);
  EXPECT_FLOAT_EQ(m_view.Current()->m_scale, 10.0f);

  int width = 0, height = 0;
  m_view.GetImageSize(&width, &height);
  EXPECT_EQ(width, 4000);
  EXPECT_EQ(height, 3000);
}

TEST_F(PictureView, UndoAndRedoWalkTheTurnsAndANewStepDropsTheRedo) {
  m_view.Rotate(-90);
  m_view.Rotate(-90);
  EXPECT_EQ(m_view.Current()->m_rotation, 180);
  ui::MouseMove(At(400, 300));  // the view takes the focus
  CtrlKey('Z');
  EXPECT_EQ(m_view.Current()->m_rotation, 270) << "the first turn";
  CtrlKey('Y');
  EXPECT_EQ(m_view.Current()->m_rotation, 180) << "the second again";
  CtrlKey('Y');
  EXPECT_EQ(m_view.Current()->m_rotation, 180) << "nothing to redo";
  CtrlKey('Z');
  m_view.Rotate(90);
  EXPECT_EQ(m_view.Current()->m_rotation, 0);
  const std::size_t entries = m_view.History().size();
  CtrlKey('Y');
  EXPECT_EQ(m_view.Current()->m_rotation, 0) << "the redo went with the new turn";
  EXPECT_EQ(m_view.History().size(), entries);
  CtrlKey('Z');
  EXPECT_EQ(m_view.Current()->m_rotation, 270) << "back to before the new turn";
  m_view.Rotate(-90);
  m_view.Rotate(-90);
  m_view.Rotate(-90);
  m_view.Rotate(-90);
  EXPECT_EQ(m_view.Current()->m_rotation, 270) << "four turns come round";
}

TEST_F(PictureView, OnlyAPressOnThePicturePans) {
  m_view.Zoom(0.5f);  // 400 x 300, centred: (200, 150) to (600, 450)
  const float left = m_view.Current()->m_topLeft.x;
  Drag({50, 50}, {150, 120});
  EXPECT_FLOAT_EQ(m_view.Current()->m_topLeft.x, left) << "beside the picture";
  const std::size_t entries = m_view.History().size();
  Drag({300, 300}, {350, 330});
  EXPECT_NEAR(m_view.Current()->m_topLeft.x, left + 50, 1.0f);
  EXPECT_EQ(m_view.History().size(), entries + 1) << "a finished pan is one step";
  EXPECT_EQ(m_view.Mode(), CPictureCtrl::kModeIdle);
}

TEST_F(PictureView, EachCutNeedsTheToolAndAZeroSizeBandCutsNothing) {
  m_view.ArmCrop();
  EXPECT_EQ(m_view.Mode(), CPictureCtrl::kModeCropArmed);
  ui::MouseMove(At(300, 300));
  ui::MouseDown(At(300, 300));
  ui::MouseUp(At(300, 300));
  ui::ProcessMessages();
  EXPECT_EQ(m_view.Current()->m_source.right, 4000) << "no size, no cut";
  EXPECT_EQ(m_view.Mode(), CPictureCtrl::kModeIdle);

  m_view.ArmCrop();
  ui::MouseMove(At(400, 100));
  ui::MouseDown(At(400, 100));
  ui::MouseMove(At(600, 300));
  ui::MouseMove(At(700, 500));
  ui::ProcessMessages();
  const fs::path png = testing_support::TestOutputDir("library") / "picture-crop-band.png";
  EXPECT_TRUE(ui::SaveWindow(m_owner.m_hWnd, png));
  EXPECT_EQ(ui::ShownPixel(m_owner.m_hWnd, 400, 300), RGB(255, 0, 0)) << "the band's left edge";
  ui::MouseUp(At(700, 500));
  ui::ProcessMessages();
  const RECT source = m_view.Current()->m_source;
  EXPECT_EQ(source.left, 2000);
  EXPECT_EQ(source.top, 500);
  EXPECT_EQ(source.right, 3500);
  EXPECT_EQ(source.bottom, 2500);

  Drag({100, 100}, {300, 300});
  EXPECT_EQ(m_view.Current()->m_source.left, 2000) << "the tool is not armed any more";
}

// The move shows at once, drawn through the colour matrix; the photo's adjusted copy comes
// from the worker, is taken over by the view and drawn from. A move left while its copy is
// being made, and the view closed meanwhile, leave nothing behind.
TEST_F(PictureView, ASlidersMoveShowsAtOnceAndTheAdjustedCopyTakesOverWhenReady) {
  m_view.SetBrightness(40);
  ui::ProcessMessages();
  EXPECT_EQ(m_view.Current()->AdjustedCopy(), nullptr) << "the move did not wait for the whole photo";
  // 200, 60, 40 raised by 0.4 of the range (102).
  const COLORREF brighter = RGB(255, 162, 142);
  const auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 1 && std::abs(GetGValue(a) - GetGValue(b)) <= 1 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 1;
  };
  EXPECT_TRUE(near(ui::ShownPixel(m_owner.m_hWnd, 200, 300), brighter));
  ASSERT_TRUE(ui::WaitFor([&] { return m_view.Current()->AdjustedCopy() != nullptr; }, 60000));
  ui::ProcessMessages();
  EXPECT_TRUE(near(ui::ShownPixel(m_owner.m_hWnd, 200, 300), brighter));
  EXPECT_TRUE(ui::SaveWindow(m_owner.m_hWnd, testing_support::TestOutputDir("library") / "picture-adjusted.png"));

  m_view.SetContrast(30);
  ui::ProcessMessages();
  EXPECT_EQ(m_view.Current()->AdjustedCopy(), nullptr);
}

TEST(PictureViewEmpty, AFileThatDoesNotDecodeLeavesEveryToolIdle) {
  ui::EnsureUiRuntime();
  const fs::path bad = testing_support::MakeTempDir("pictureview") / "bad.jpg";
  testing_support::WriteFileBytes(bad, "not a picture");
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  CPictureCtrl view;
  ASSERT_TRUE(view.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &owner, 10002));
  EXPECT_EQ(view.LoadFile(bad), -1);
  view.Rotate(90);
  view.Zoom(2.0f);
  view.OneToOne();
  view.SetBrightness(50);
  EXPECT_EQ(view.Current(), nullptr);
  EXPECT_TRUE(view.History().empty());
  int width = -1, height = -1;
  view.GetImageSize(&width, &height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  view.DestroyWindow();
  owner.DestroyWindow();
  ui::ProcessMessages();
  EXPECT_EQ(ui::LiveWindowCount(), 0u);
}

}  // namespace
