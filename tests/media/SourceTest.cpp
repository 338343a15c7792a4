#include <gtest/gtest.h>

#include <string>

#include "media/Tramino.h"
#include "media/src/Source.h"
#include "media/src/decode/BlankSourceText.h"
#include "tests/support/TestHome.h"

namespace {

using tramino::CSource;
using tramino::SourceKind;

TEST(Source, TextDecidesTheKind) {
  const std::filesystem::path file = testing_support::MakeTempDir() / "clip.bin";
  testing_support::WriteFileBytes(file, "0123456789");
  struct Case {
    const char* name;
    std::string text;
    int want;
    SourceKind kind;
    std::string storedText;
  };
  const Case kCases[] = {
      {"camera with a size", "Camera:USB Cam:640x480", TRAMINO_OK, SourceKind::Camera, "video=USB Cam:640x480"},
      {"camera without a name", "Camera:", TRAMINO_OK, SourceKind::Camera, "video="},
      {"camera prefix in lower case is a path", "camera:USB Cam", TRAMINO_E_FILE_OPEN, SourceKind::None, ""},
      {"blank", "BlankSource:4000:1280:720", TRAMINO_OK, SourceKind::Blank, "BlankSource:4000:1280:720"},
      {"file", file.string(), TRAMINO_OK, SourceKind::File, file.string()},
      {"missing file", file.string() + ".none", TRAMINO_E_FILE_OPEN, SourceKind::None, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CSource source;
    EXPECT_EQ(source.Open(c.text.c_str()), c.want);
    EXPECT_EQ(source.GetKind(), c.kind);
    if (c.want == TRAMINO_OK) {
      EXPECT_EQ(source.GetText(), c.storedText);
    }
  }
  CSource none;
  EXPECT_EQ(none.Open(nullptr), TRAMINO_E_ARGUMENT);
}

TEST(Source, FileReadsSeeksAndClones) {
  const std::filesystem::path file = testing_support::MakeTempDir() / "clip.bin";
  testing_support::WriteFileBytes(file, "0123456789");
  CSource source;
  ASSERT_EQ(source.Open(file.c_str()), TRAMINO_OK);
  EXPECT_EQ(source.GetFileSize(), 10);
  std::uint8_t buffer[16] = {};
  EXPECT_EQ(source.Read(buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, buffer + 4), "0123");
  EXPECT_TRUE(source.SeekTo(-5));
  EXPECT_EQ(source.Tell(), 0) << "clamped to the start";
  EXPECT_TRUE(source.SeekTo(50));
  EXPECT_EQ(source.Tell(), 10) << "clamped to the end";
  EXPECT_EQ(source.Read(buffer, 4), 0);
  EXPECT_EQ(source.Read(buffer, 0), -1);

  std::unique_ptr<CSource> copy;
  ASSERT_EQ(source.Clone(&copy), TRAMINO_OK);
  EXPECT_EQ(copy->Read(buffer, 16), 10) << "a copy reads from its own position";

  CSource camera;
  ASSERT_EQ(camera.Open("Camera:x"), TRAMINO_OK);
  EXPECT_EQ(camera.Clone(&copy), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(camera.Read(buffer, 4), -1);
  EXPECT_EQ(camera.Tell(), -1);
  CSource closed;
  EXPECT_EQ(closed.Clone(&copy), TRAMINO_E_MISSING);
}

TEST(BlankSourceText, PicturesTravelAsIdsNeverAsAddresses) {
  struct Case {
    const char* text;
    bool valid;
    int duration, width, height, pictureId;
  };
  const Case kCases[] = {
      {"BlankSource:4000:1280:720", true, 4000, 1280, 720, 0},
      {"BlankSource:4000:1280:720:17", true, 4000, 1280, 720, 17},
      {"BlankSource:4000:1280:720:17:3", true, 4000, 1280, 720, 17},
      {"BlankSource:4000:1280:720:0", true, 4000, 1280, 720, 0},
      {"BlankSource:4000:1280:720:00A3F2C0", true, 4000, 1280, 720, 0},  // an old address reads as no picture
      {"BlankSource:4000", false, 0, 0, 0, 0},
      {"BlankSource:4000:1280", false, 0, 0, 0, 0},
      {"blanksource:4000:1280:720", false, 0, 0, 0, 0},
      {"BlankSource:a:b:c", false, 0, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto blank = tramino::ParseBlankSource(c.text);
    ASSERT_EQ(blank.has_value(), c.valid);
    if (!blank) continue;
    EXPECT_EQ(blank->durationMs, c.duration);
    EXPECT_EQ(blank->width, c.width);
    EXPECT_EQ(blank->height, c.height);
    EXPECT_EQ(blank->pictureId, c.pictureId);
  }
}

}  // namespace
