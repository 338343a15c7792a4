// A whole timeline exported through the composer and the export runner with the real engine,
// then read back with the ffmpeg program: its length, the gap's black and silence, the
// picture, a subtitle, a fade, a mosaic, a clip at double speed and the clips' volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "editor/compose/TimelineComposer.h"
#include "editor/export/DlgExportProgress.h"
#include "editor/compose/Material.h"
#include "media/Tramino.h"
#include "platform/ui/gdiplus/Gdiplus.h"
#include "platform/ui/testing/UiTestSupport.h"
#include "tests/editor/TimelineFixture.h"
#include "tests/media/MediaFixtures.h"

namespace fs = std::filesystem;
namespace ui = platform::ui::testing;
using media_test::Fixture;
using media_test::FixturePath;
using media_test::RunProgram;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// One frame at the 25 fps the export is asked for. Sample times are multiples of it so that they
// divide into whole frame numbers.
constexpr int kFramePeriodMs = 40;

// The timeline, in milliseconds:
//   video    0–1500 testsrc with its sound at volume 0
//   gap   1500–2500 (a yellow subtitle 1700–2300)
//   picture 2500–4000 green (a fade 2500–3500)
//   video 4000–5000 the same testsrc from 0 to 2000 at double speed, sound at volume 50
//   video 5000–6000 red (a mosaic over all of it)
//   audio 5000–5500 a sine at volume 50, 5500–6000 the same at volume 25
constexpr int kEndMs = 6000;
constexpr COLORREF kSubtitleColour = RGB(255, 255, 0);
const Gdiplus::Color kPictureColour(255, 40, 200, 60);

// A decoded picture, top row first.
struct Rgb {
  std::vector<uint8_t> bytes;
  // Three bytes a pixel in the order red, green, blue, as ffmpeg's rgb24 writes them. The picture
  // has to be filled before this is called.
  const uint8_t* At(int x, int y) const { return &bytes[(static_cast<size_t>(y) * kWidth + x) * 3]; }
  // False for a picture that was never filled, which is how a time that ffmpeg delivered no frame
  // for is noticed.
  bool Valid() const { return bytes.size() == static_cast<size_t>(kWidth) * kHeight * 3; }
  // The brightest single byte of any channel, so one coloured pixel is enough to fail a check for
  // black.
  int Max() const {
    int most = 0;
    for (uint8_t b : bytes) most = std::max<int>(most, b);
    return most;
  }
  // `bottom` is exclusive, so two adjoining ranges never count a row twice.
  int Count(bool (*test)(const uint8_t*), int top = 0, int bottom = kHeight) const {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < kWidth; ++x) n += test(At(x, y)) ? 1 : 0;
    }
    return n;
  }
  // The mean absolute difference to another picture.
  double Distance(const Rgb& other) const {
    double sum = 0;
    // Walks both pictures by the same index, so they must have the same size.
    for (size_t i = 0; i < bytes.size(); ++i) sum += std::abs(static_cast<int>(bytes[i]) - other.bytes[i]);
    return sum / static_cast<double>(bytes.size());
  }
};

// The limits of these three tests are loose because lossy video coding shifts colours, above all
// at edges.
bool IsYellow(const uint8_t* p) { return p[0] > 170 && p[1] > 170 && p[2] < 100; }
bool IsWhite(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
bool IsRed(const uint8_t* p) { return p[0] > 170 && p[1] < 90 && p[2] < 90; }

// A file that can't be opened gives an empty vector, which callers then see as missing frames or
// samples.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TimelineExportTest : public TimelineFixture {
 protected:
  // Each test works in a folder of its own name, emptied first, so that a file left by an earlier
  // run cannot pass for a fresh export.
  void SetUp() override {
    TimelineFixture::SetUp();
    ui::EnsureUiRuntime();
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    m_folder = fs::path(testing::TempDir()) /
               (std::string("timeline-export-") + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    TimelineComposer::SetTrackList(&list);
  }

  // Pending messages are handled before windows are counted, so that a window whose closing is
  // still queued is not reported as left over.
  void TearDown() override {
    TimelineComposer::SetTrackList(nullptr);
    ui::ProcessMessages();
    EXPECT_EQ(ui::LiveWindowCount(), 0u);
    Tramino_FiniLib();
  }

  void Put(CLayer* track, int start, std::unique_ptr<CMaterial> material) {
    ASSERT_EQ(track->AddMaterial(start, std::move(material), FALSE), start);
  }

  // `length` is source time: at double speed 2000 ms takes 1000 ms of the timeline. The frame size
  // applies to video only.
  std::unique_ptr<CMaterial> Av(Fixture fixture, bool video, int length, int speed, int volume) {
    std::unique_ptr<CAVMaterial> m;
    if (video) {
      m = std::make_unique<CVideoMaterial>(&list, FixturePath(fixture).string(), length, kWidth, kHeight, 0);
    } else {
      m = std::make_unique<CAudioMaterial>(&list, FixturePath(fixture).string(), length);
    }
    m->Speed = speed;
    m->Volume = volume;
    return m;
  }

  // The picture already has the size of the exported frame, and PNG is lossless, so any change of
  // colour seen later comes from the fade or the video coding.
  fs::path SolidPicture() {
    const fs::path file = m_folder / "green.png";
    Gdiplus::Bitmap picture(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) picture.SetPixel(x, y, kPictureColour);
    }
    EXPECT_EQ(picture.Save(file.string().c_str(), Gdiplus::ImageFormat::Png), Gdiplus::Ok);
    return file;
  }

  void LayOutTimeline() {
    CLayer* video = list.FindTrack(kLayerVideo, FALSE);
    // This source has sound, so silence in its part of the export proves that volume 0 is applied.
    Put(video, 0, Av(Fixture::Mp4H264Aac, true, 1500, kSpeedNormal, 0));
    Put(video, 2500, std::make_unique<CPicMaterial>(&list, SolidPicture().string(), 1500, kWidth, kHeight));
    // 2000 ms of source at double speed ends at 5000, exactly where the next video begins, so no
    // gap arises between them.
    Put(video, 4000, Av(Fixture::Mp4H264Aac, true, 2000, kSpeedDouble, 50));
    Put(video, 5000, Av(Fixture::RedMp4, true, 1000, kSpeedNormal, 50));

    LOGFONTW font{};
    font.lfHeight = -32;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    // Lies wholly inside the gap, so the yellow text stands on black and nothing else there can
    // look yellow.
    Put(list.FindTrack(kLayerSubtitle, FALSE), 1700,
        std::make_unique<CTextMaterial>(&list, "Lesson", 600, font, kSubtitleColour, 0.5f, 0.9f, 0, 0));

    CLayer* transitions = list.FindTrack(kLayerTransition, FALSE);
    // Covers only the first 1000 of the picture's 1500 ms, which leaves 3500 to 4000 for checking
    // the plain colour.
    Put(transitions, 2500, std::make_unique<CZhuanChangMaterial>(&list, "", kMaterialFade, 1000));
    Put(transitions, 5000, std::make_unique<CZhuanChangMaterial>(&list, "", kMaterialMosaic, 1000));

    CLayer* audio = list.FindTrack(kLayerAudio, FALSE);
    // Both audio blocks use the same source, so their levels can be compared as a ratio whatever
    // the tone's own loudness is.
    Put(audio, 5000, Av(Fixture::Mp3Audio, false, 500, kSpeedNormal, 50));
    Put(audio, 5500, Av(Fixture::Mp3Audio, false, 500, kSpeedNormal, 25));
  }

  // The pictures of a 25 fps file at the given times (multiples of its frame period), decoded
  // in one run of the program.
  std::map<int, Rgb> FramesAt(const fs::path& file, std::vector<int> times) {
    // The program writes the chosen frames in file order, so the i-th picture belongs to the i-th
    // time only if the times are sorted. They must also be distinct, since a frame is written
    // once.
    std::sort(times.begin(), times.end());
    std::string select;
    for (int ms : times) {
      // 1560 becomes eq(n\,39), and the terms are added up so that a match in any of them selects
      // the frame. The backslash keeps the comma from being read as the end of the filter.
      select += (select.empty() ? "eq(n\\," : "+eq(n\\,") + std::to_string(ms / kFramePeriodMs) + ")";
    }
    const fs::path raw = m_folder / (file.stem().string() + "-frames.rgb");
    // Passthrough stops ffmpeg from repeating frames to fill the time between the selected ones,
    // which would put later pictures at the wrong index.
    EXPECT_EQ(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", file.string(), "-vf", "select=" + select,
                          "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", raw.string()}),
              0);
    const std::vector<uint8_t> bytes = ReadAll(raw);
    const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 3;
    std::map<int, Rgb> frames;
    for (size_t i = 0; i < times.size(); ++i) {
      Rgb& frame = frames[times[i]];
      // If the output is too short the entry stays empty, and the check below names the time that
      // is missing.
      if ((i + 1) * frameBytes <= bytes.size()) {
        frame.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(i * frameBytes),
                           bytes.begin() + static_cast<std::ptrdiff_t>((i + 1) * frameBytes));
      }
      EXPECT_TRUE(frame.Valid()) << times[i];
    }
    return frames;
  }

  // The whole sound, mono 16-bit at 8 kHz.
  std::vector<int16_t> Sound(const fs::path& file) {
    const fs::path raw = m_folder / "sound.pcm";
    EXPECT_EQ(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-i", file.string(), "-vn", "-f", "s16le", "-ac",
                          "1", "-ar", "8000", raw.string()}),
              0);
    const std::vector<uint8_t> bytes = ReadAll(raw);
    // Two bytes make one sample; an odd last byte is dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  // The root mean square level between two times. At 8 kHz there are 8 samples a millisecond, so
  // 100 ms starts at sample 800. A window with no samples gives -1, which no real level can be.
  static double Rms(const std::vector<int16_t>& samples, int fromMs, int toMs) {
    double sum = 0;
    int n = 0;
    for (size_t i = static_cast<size_t>(fromMs) * 8; i < static_cast<size_t>(toMs) * 8 && i < samples.size(); ++i) {
      sum += static_cast<double>(samples[i]) * samples[i];
      ++n;
    }
    return n > 0 ? std::sqrt(sum / n) : -1.0;
  }

  fs::path m_folder;
};

TEST_F(TimelineExportTest, TheExportedFileShowsAndSoundsLikeTheTimeline) {
  LayOutTimeline();
  const fs::path out = m_folder / "lesson.mp4";
  {
    // The block ends the dialog's life before the exported file is examined.
    CDlgExportProgress dialog(nullptr);
    dialog.SetGenerateJob(out.string(), 1, kWidth, kHeight, 25, 80, 0, kEndMs);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetOutcome(), CDlgExportProgress::Outcome::Done);
    EXPECT_EQ(dialog.GetLastPercent(), 100);
  }
  ASSERT_TRUE(fs::exists(out));

  int width = 0, height = 0, period = 0, bitRate = 0, duration = 0;
  ASSERT_EQ(Tramino_GetFileInfo(out.string().c_str(), &width, &height, &period, &bitRate, &duration), 1);
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  // The length may differ from the timeline by up to one frame.
  EXPECT_NEAR(duration, kEndMs, kFramePeriodMs);

  // Each picture is taken at a multiple of the frame period: frame n shows timeline 40 n.
  std::map<int, Rgb> frames = FramesAt(out, {1560, 2000, 2400, 2440, 2520, 3000, 3800, 4480, 5480});
  {
    SCOPED_TRACE("gap");
    // Both times are 60 ms inside the gap and outside the subtitle's 1700 to 2300, so even the
    // brightest byte must be close to black.
    for (int ms : {1560, 2440}) EXPECT_LT(frames[ms].Max(), 40) << ms;
  }
  {
    SCOPED_TRACE("subtitle");
    const Rgb& shown = frames[2000];
    // Row 216. The text is expected in the 50 rows above it, with two rows of slack below, and
    // nowhere in the top 156 rows.
    const int boxBottom = static_cast<int>(kHeight * 0.9f);
    EXPECT_GT(shown.Count(IsYellow, boxBottom - 50, boxBottom + 2), 100);
    EXPECT_EQ(shown.Count(IsYellow, 0, boxBottom - 60), 0);
    EXPECT_EQ(frames[2400].Count(IsYellow), 0);
  }
  {
    SCOPED_TRACE("fade over the picture");
    // 20 ms into a fade of 1000, the green of 200 should have reached only about 4.
    EXPECT_LT(frames[2520].At(160, 120)[1], 40);
    for (int channel : {0, 1, 2}) {
      SCOPED_TRACE(channel);
      const int colour = channel == 0 ? kPictureColour.GetR() : channel == 1 ? kPictureColour.GetG() : kPictureColour.GetB();
      EXPECT_NEAR(frames[3800].At(160, 120)[channel], colour, 20);
      // At half time each channel is near half its value: green 100 with a tolerance of 38, blue
      // 30 with 17, red 20 with 14.
      EXPECT_NEAR(frames[3000].At(160, 120)[channel], colour / 2, colour * 0.15 + 8);
    }
  }
  {
    SCOPED_TRACE("double speed");
    // Timeline 4480 is source time 960: nearer to it than to source time 480.
    std::map<int, Rgb> source = FramesAt(FixturePath(Fixture::Mp4H264Aac), {480, 960});
    // Compares two distances instead of setting a limit, because coding the video again alters
    // every picture a little. Source time 480 is what normal speed would show here.
    EXPECT_LT(frames[4480].Distance(source[960]), frames[4480].Distance(source[480]));
  }
  {
    SCOPED_TRACE("mosaic");
    // 480 ms into the 1000 ms mosaic, so about half of the cells should be white and the others
    // still show the red video.
    const Rgb& middle = frames[5480];
    int white = 0, red = 0;
    // Samples the centre of each cell, away from the edges where coding blends neighbouring
    // colours.
    for (int y = CZhuanChangMaterial::kCellSize / 2; y < kHeight; y += CZhuanChangMaterial::kCellSize) {
      for (int x = CZhuanChangMaterial::kCellSize / 2; x < kWidth; x += CZhuanChangMaterial::kCellSize) {
        white += IsWhite(middle.At(x, y)) ? 1 : 0;
        red += IsRed(middle.At(x, y)) ? 1 : 0;
      }
    }
    // Samples that are clearly neither white nor red are left out. With 80 counted, white may lie
    // between 24 and 56.
    const int cells = white + red;
    EXPECT_GE(cells, 70);
    EXPECT_NEAR(white, cells / 2, cells / 5);
  }
  {
    SCOPED_TRACE("sound");
    const std::vector<int16_t> sound = Sound(out);
    // Samples divided by 8 are milliseconds, so at least 5920 ms of sound must be there.
    EXPECT_GE(static_cast<int>(sound.size()) / 8, kEndMs - 2 * kFramePeriodMs);
    // Each window stays at least 100 ms away from the ends of its part, so that sound smeared
    // across a boundary by coding or resampling doesn't count.
    const double muted = Rms(sound, 100, 1400);
    const double gap = Rms(sound, 1600, 2400);
    const double picture = Rms(sound, 2600, 3900);
    const double fast = Rms(sound, 4100, 4900);
    const double full = Rms(sound, 5100, 5400);
    const double quarter = Rms(sound, 5600, 5900);
    EXPECT_LT(muted, 30);
    EXPECT_LT(gap, 30);
    EXPECT_LT(picture, 30);
    EXPECT_GT(fast, 1000);
    EXPECT_GT(full, 1000);
    // Volume 25 is half of the source's level, 50 is the level itself.
    EXPECT_NEAR(quarter / full, 0.5, 0.1);
  }
}

// Presses Cancel as soon as the dialog is up, while the job thread still builds the timeline.
class CancelAtOnce : public CDlgExportProgress {
 public:
  using CDlgExportProgress::CDlgExportProgress;

 protected:
  BOOL OnInitDialog() override {
    const BOOL r = CDlgExportProgress::OnInitDialog();
    // Posted rather than sent, so the press waits in the queue and is handled after initialisation
    // has returned.
    PostMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return r;
  }
};

TEST_F(TimelineExportTest, CancelWhileTheTimelineIsStillBuiltWaitsForTheBuild) {
  // Large pictures make the build take a while: each is decoded, stretched and registered.
  const fs::path picture = m_folder / "large.png";
  ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc2=size=1280x720",
                        "-frames:v", "1", picture.string()}),
            0);
  CLayer* video = list.FindTrack(kLayerVideo, FALSE);
  // Eight pictures of one second each, without holes, fill the job's whole range of 0 to 8000.
  for (int i = 0; i < 8; ++i) {
    Put(video, i * 1000, std::make_unique<CPicMaterial>(&list, picture.string(), 1000, 1280, 720));
  }
  CancelAtOnce dialog(nullptr);
  dialog.SetGenerateJob((m_folder / "cancelled.mp4").string(), 1, 1280, 720, 25, 80, 0, 8000);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.GetOutcome(), CDlgExportProgress::Outcome::Cancelled);
  // One press must count as one cancel, even though the dialog has to wait for the build before it
  // can close.
  EXPECT_EQ(dialog.GetCancelCount(), 1);
}

}  // namespace
