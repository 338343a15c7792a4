// The picture-edit dialog with the shipped skins: the first fit and the layout, the tool bar's
// items, the colour pop-up's reports, saving with its two boxes, in both languages.
#include "library/pictures/DlgPicEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/window/WinMessages.h"
#include "platform/ui/window/WinStyles.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "skin/ColorAdjustTip.h"
#include "tests/library/LibraryTestHost.h"
#include "tests/support/TestHome.h"

namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;

class DlgPicEditTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ui::EnsureUiRuntime();
    m_host.emplace(GetParam());
    m_folder = testing_support::MakeTempDir("picedit");
    m_photo = m_folder / "photo.jpg";
    Gdiplus::Bitmap card(4000, 3000);
    {
      Gdiplus::Graphics g(&card);
      Gdiplus::SolidBrush sky{Gdiplus::Color(255, 90, 160, 220)};
      Gdiplus::SolidBrush field{Gdiplus::Color(255, 70, 150, 60)};
      Gdiplus::SolidBrush sun{Gdiplus::Color(255, 250, 210, 60)};
      g.FillRectangle(&sky, 0, 0, 4000, 1800);
      g.FillRectangle(&field, 0, 1800, 4000, 1200);
      g.FillEllipse(&sun, 2800.0f, 300.0f, 700.0f, 700.0f);
    }
    ASSERT_EQ(card.Save(m_photo.string().c_str(), Gdiplus::ImageFormat::Jpeg), Gdiplus::Ok);
    ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  }

  void TearDown() override {
    m_parent.DestroyWindow();
    ui::ProcessMessages();
    m_host.reset();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
  }

  // Opens the dialog modeless, at its template's size.
  std::unique_ptr<CDlgPicEdit> Open(const fs::path& path) {
    auto dialog = std::make_unique<CDlgPicEdit>(&m_parent, path.string());
    EXPECT_TRUE(dialog->Create(CDlgPicEdit::IDD, &m_parent));
    dialog->ShowWindow(SW_SHOW);
    ui::ProcessMessages();
    return dialog;
  }

  static void Click(CDlgPicEdit& dialog, int item) {
    NMHDR header{dialog.ToolBar().m_hWnd, CDlgPicEdit::kToolBarId, static_cast<UINT>(item)};
    dialog.SendMessage(WM_NOTIFY, CDlgPicEdit::kToolBarId, reinterpret_cast<LPARAM>(&header));
    ui::ProcessMessages();
  }

  std::string Language() const { return GetParam() == 129 ? "zh" : "en"; }

  std::optional<librarytest::StandInLibraryHost> m_host;
  CWnd m_parent;
  fs::path m_folder;
  fs::path m_photo;
};

TEST_P(DlgPicEditTest, APhotoFirstFitsAndTheBarSitsCentredAtTheFoot) {
  auto dialog = Open(m_photo);
  CRect client;
  dialog->GetClientRect(&client);
  CPicture* picture = dialog->Picture().Current();
  ASSERT_NE(picture, nullptr);
  EXPECT_FLOAT_EQ(picture->m_scale, static_cast<float>(std::min(client.Height() / 3000.0, client.Width() / 4000.0)));

  CRect view, bar;
  dialog->Picture().GetWindowRect(&view);
  dialog->ToolBar().GetWindowRect(&bar);
  dialog->ScreenToClient(&view);
  dialog->ScreenToClient(&bar);
  const int top = dialog->GetCaptionHeight() + 6;
  EXPECT_EQ(view, CRect(4, top, client.Width() - 4, client.Height() - 46));
  const int barLeft = client.Width() / 2 - 180;
  EXPECT_EQ(bar, CRect(barLeft, client.Height() - 40, barLeft + 360, client.Height()));
  // The fit is to the dialog, so the picture is a little larger than its view and starts at
  // the view's top-left corner.
  EXPECT_NEAR(picture->m_topLeft.x, 0.0f, 0.01f);
  EXPECT_NEAR(picture->m_topLeft.y, 0.0f, 0.01f);

  EXPECT_TRUE(ui::SaveWindow(dialog->m_hWnd, testing_support::TestOutputDir("library") /
                                                 ("picedit-" + Language() + ".png")));
  dialog->DestroyWindow();
}

TEST_P(DlgPicEditTest, TheBarsItemsTurnZoomCutAndColour) {
  auto dialog = Open(m_photo);
  CPictureCtrl& view = dialog->Picture();
  const float fit = view.Current()->m_scale;
  struct Case {
    const char* name;
    int item;
    int rotation;
    float scale;  // times the first fit; 0: 1.0
  } const kCases[] = {
      {"turn left", CDlgPicEdit::kTurnLeft, 270, 1.0f},
      {"turn right", CDlgPicEdit::kTurnRight, 0, 1.0f},
      {"zoom out", CDlgPicEdit::kZoomOut, 0, 0.8f},
      {"zoom in", CDlgPicEdit::kZoomIn, 0, 0.96f},
      {"one to one", CDlgPicEdit::kOneToOne, 0, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Click(*dialog, c.item);
    EXPECT_EQ(view.Current()->m_rotation, c.rotation);
    EXPECT_NEAR(view.Current()->m_scale, c.scale > 0 ? fit * c.scale : 1.0f, 1e-5);
  }
  Click(*dialog, CDlgPicEdit::kCut);
  EXPECT_EQ(view.Mode(), CPictureCtrl::kModeCropArmed);

  Click(*dialog, CDlgPicEdit::kColour);
  CColorAdjustTip* tip = dialog->ColourTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsWindowVisible());
  CRect bar, shown;
  dialog->ToolBar().GetWindowRect(&bar);
  tip->GetWindowRect(&shown);
  EXPECT_EQ(shown.bottom, bar.top - 1) << "just above the bar";
  EXPECT_TRUE(ui::SaveWindow(dialog->m_hWnd, {tip->m_hWnd},
                             testing_support::TestOutputDir("library") / ("picedit-colour-" + Language() + ".png")));
  struct Report {
    WPARAM slider;
    LPARAM value;
  } const kReports[] = {{CColorAdjustTip::kBrightnessId, 30}, {CColorAdjustTip::kSaturationId, -20},
                        {CColorAdjustTip::kContrastId, 150}};
  for (const Report& r : kReports) dialog->SendMessage(WM_COLOR_ADJUST, r.slider, r.value);
  EXPECT_EQ(view.Current()->m_brightness, 30);
  EXPECT_EQ(view.Current()->m_saturation, -20);
  EXPECT_EQ(view.Current()->m_contrast, 100) << "held to the range";
  dialog->SendMessage(WM_TOOLBAR_HOTITEM, CDlgPicEdit::kColour, CDlgPicEdit::kToolBarId);
  EXPECT_TRUE(tip->IsWindowVisible()) << "its own item keeps it";
  dialog->SendMessage(WM_TOOLBAR_HOTITEM, CDlgPicEdit::kSave, CDlgPicEdit::kToolBarId);
  EXPECT_FALSE(tip->IsWindowVisible()) << "another item hides it";
  dialog->DestroyWindow();
}

TEST_P(DlgPicEditTest, SavingSaysSoAndSetsTheFlagOnlyWhenTheFileWasWritten) {
  auto dialog = Open(m_photo);
  Click(*dialog, CDlgPicEdit::kTurnRight);
  Click(*dialog, CDlgPicEdit::kSave);
  ASSERT_EQ(m_host->boxes.size(), 1u);
  EXPECT_EQ(m_host->boxes[0], m_host->Loader().GetString("str_msg_saveok"));
  EXPECT_EQ(dialog->m_saved, 1);
  std::unique_ptr<Gdiplus::Bitmap> saved(Gdiplus::Bitmap::FromFile(m_photo.string().c_str()));
  EXPECT_EQ(saved->GetWidth(), 3000u) << "turned, at the photo's own size";
  EXPECT_EQ(saved->GetHeight(), 4000u);
  dialog->DestroyWindow();

  // A picture that cannot be written in its own format.
  const fs::path gif = m_folder / "still.gif";
  fs::copy_file(m_photo, m_folder / "copy.jpg");
  auto other = std::make_unique<CDlgPicEdit>(&m_parent, gif.string());
  ASSERT_TRUE(other->Create(CDlgPicEdit::IDD, &m_parent));
  Click(*other, CDlgPicEdit::kSave);
  ASSERT_EQ(m_host->errors.size(), 1u);
  EXPECT_EQ(m_host->errors[0], m_host->Loader().GetString("str_msg_savefailed"));
  EXPECT_EQ(other->m_saved, 0);
  EXPECT_FALSE(fs::exists(gif));
  other->DestroyWindow();
}

// The photo file drawn through the colour matrix of these adjustments in one draw of the whole
// photo and written as JPEG: the bytes a save of the untouched, unturned photo must write.
std::string AdjustedInOneDraw(const fs::path& photo, int brightness, int contrast, int saturation,
                              const fs::path& scratch) {
  std::unique_ptr<Gdiplus::Bitmap> original(Gdiplus::Bitmap::FromFile(photo.string().c_str()));
  const auto width = static_cast<int>(original->GetWidth());
  const auto height = static_cast<int>(original->GetHeight());
  CPicture matrixOf;
  matrixOf.m_brightness = brightness;
  matrixOf.m_contrast = contrast;
  matrixOf.m_saturation = saturation;
  Gdiplus::ImageAttributes attributes;
  matrixOf.BuildColorMatrix(&attributes);
  Gdiplus::Bitmap out(width, height);
  {
    Gdiplus::Graphics g(&out);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(original.get(), Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)),
                0.0f, 0.0f, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel,
                &attributes);
  }
  EXPECT_EQ(out.Save(scratch.string().c_str(), Gdiplus::ImageFormat::Jpeg), Gdiplus::Ok);
  return testing_support::ReadFileBytes(scratch);
}

// The teacher drags the brightness slider, pauses while the photo is being adjusted behind the
// view, drags on, and saves at once: the save waits for the last position with its progress
// bar, and the file holds that position.
TEST_P(DlgPicEditTest, ASliderReleasedWhileThePhotoIsAdjustedSavesItsLastPosition) {
  const fs::path original = m_folder / "original.jpg";
  fs::copy_file(m_photo, original);
  auto dialog = Open(m_photo);
  Click(*dialog, CDlgPicEdit::kColour);
  dialog->SendMessage(WM_COLOR_ADJUST, CColorAdjustTip::kBrightnessId, 30);
  ui::ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  dialog->SendMessage(WM_COLOR_ADJUST, CColorAdjustTip::kBrightnessId, 45);
  dialog->SendMessage(WM_COLOR_ADJUST, CColorAdjustTip::kSaturationId, -30);
  ui::ProcessMessages();
  Click(*dialog, CDlgPicEdit::kSave);
  EXPECT_EQ(dialog->m_saved, 1);
  ASSERT_NE(dialog->SaveProgress().m_hWnd, nullptr) << "the save showed its progress";
  EXPECT_EQ(dialog->SaveProgress().GetPos(), 100);
  EXPECT_FALSE(dialog->SaveProgress().IsWindowVisible()) << "and hid it when done";
  EXPECT_TRUE(testing_support::ReadFileBytes(m_photo) == AdjustedInOneDraw(original, 45, 0, -30, m_folder / "want.jpg"))
      << "the saved photo is not the last position's";
  dialog->DestroyWindow();
}

// Sliders moved and put back show the photo as it opened; closing without saving leaves the
// file as it was, even while the photo is being adjusted behind the view.
TEST_P(DlgPicEditTest, SlidersPutBackShowTheOriginalAndClosingWithoutSavingKeepsTheFile) {
  const std::string bytes = testing_support::ReadFileBytes(m_photo);
  auto dialog = Open(m_photo);
  const fs::path out = testing_support::TestOutputDir("library");
  const fs::path before = out / ("picedit-before-" + Language() + ".png");
  const fs::path after = out / ("picedit-put-back-" + Language() + ".png");
  ASSERT_TRUE(ui::SaveWindow(dialog->Picture().m_hWnd, before));
  Click(*dialog, CDlgPicEdit::kColour);
  struct Report {
    WPARAM slider;
    LPARAM value;
  } const kMoves[] = {{CColorAdjustTip::kBrightnessId, 30}, {CColorAdjustTip::kContrastId, 40},
                      {CColorAdjustTip::kSaturationId, -60}, {CColorAdjustTip::kBrightnessId, 0},
                      {CColorAdjustTip::kContrastId, 0}, {CColorAdjustTip::kSaturationId, 0}};
  for (const Report& move : kMoves) {
    dialog->SendMessage(WM_COLOR_ADJUST, move.slider, move.value);
    ui::ProcessMessages();
  }
  ASSERT_TRUE(ui::SaveWindow(dialog->Picture().m_hWnd, after));
  EXPECT_TRUE(testing_support::ReadFileBytes(before) == testing_support::ReadFileBytes(after))
      << "the view after the sliders were put back differs from the photo as it opened";
  // Adjusted again, and closed while the photo is being adjusted.
  dialog->SendMessage(WM_COLOR_ADJUST, CColorAdjustTip::kContrastId, 70);
  ui::ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  dialog->DestroyWindow();
  dialog.reset();
  EXPECT_TRUE(testing_support::ReadFileBytes(m_photo) == bytes);
}

INSTANTIATE_TEST_SUITE_P(Languages, DlgPicEditTest, ::testing::Values(129, 330));

}  // namespace
