// The library frame of the interface: start and end counting, instances, the common checks
// every function makes, the time conversions and the MD5 digest.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "media/Tramino.h"
#include "tests/support/TestHome.h"

namespace {

// An empty callback that gives Tramino_RegFIdxCB a real function to register. The tests look at
// the registration code alone, so the function has no work to do if it is called.
void IgnoreFIdx(void*, CClip*, int32_t, int32_t, int32_t, void*) {}

// The count is followed from outside, by what a handle answers: the stray end leaves it at 0, two
// starts make 2, the first end 1, the second 0. Had the stray end counted down to -1, two starts
// would reach 1 and the first real end would already shut the instance off.
TEST(TraminoLibrary, StartsAndEndsByCount) {
  // A marker address that is compared but not dereferenced here. Being neither null nor a real
  // instance, it shows whether the function wrote to the variable.
  void* player = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &player), TRAMINO_E_NOT_STARTED);
  EXPECT_EQ(player, reinterpret_cast<void*>(0x1234)) << "the out-handle is left alone before the start";
  Tramino_FiniLib();  // an end without a start does nothing

  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &player), TRAMINO_OK);
  Tramino_FiniLib();
  EXPECT_EQ(Tramino_RegFIdxCB(player, &IgnoreFIdx, nullptr), TRAMINO_OK) << "one end of two keeps instances alive";
  Tramino_FiniLib();
  // The variable still holds the old address, but the start check comes before the handle lookup,
  // so the answer is about the library and not about the handle.
  EXPECT_EQ(Tramino_RegFIdxCB(player, &IgnoreFIdx, nullptr), TRAMINO_E_NOT_STARTED);

  // The library has to run again before the handle can be judged. While it is stopped, a destroyed
  // and a surviving instance would give the same TRAMINO_E_NOT_STARTED.
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  EXPECT_EQ(Tramino_RegFIdxCB(player, &IgnoreFIdx, nullptr), TRAMINO_E_HANDLE)
      << "the last end destroyed every instance";
  Tramino_FiniLib();
}

TEST(TraminoLibrary, OpensItsLogInTheDataFolder) {
  ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
  // The path is built from the test home, so the check follows the redirected user folder. The
  // file must exist while the library is still running, before the matching end.
  const std::filesystem::path log =
      testing_support::TestHome() / "Documents" / "VelmarWeiKe" / "log" / "Tramino.log";
  EXPECT_TRUE(std::filesystem::exists(log));
  Tramino_FiniLib();
}

// Gives a test one start and one end of its own, so the count returns to where it was and tests
// that need a stopped library can run afterwards. If the start fails, GoogleTest skips the body
// but still calls TearDown, where an end without a start has no effect. The aliases further down
// reuse the fixture under other suite names.
class StartedLibrary : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK); }
  void TearDown() override { Tramino_FiniLib(); }
};

using TraminoInstances = StartedLibrary;

// Runs create, free and free again for the three offered types, and checks the refusals for type
// numbers just outside them, 4 and -1.
TEST_F(TraminoInstances, CreateAndFree) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t want;
  };
  const Case kCases[] = {
      {"player", TRAMINO_PLAYER, TRAMINO_OK},
      {"exporter", TRAMINO_EXPORTER, TRAMINO_OK},
      {"screen recorder", TRAMINO_SCREEN_RECORDER, TRAMINO_OK},
      {"unknown type", 4, TRAMINO_E_NOT_SUPPORTED},
      {"negative type", -1, TRAMINO_E_NOT_SUPPORTED},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Set to a non-null marker on each pass, so the null expected for a refused type must have
    // been written by the call. This differs from a call before the start, which leaves the
    // variable as it was.
    void* handle = reinterpret_cast<void*>(0x1234);
    ASSERT_EQ(Tramino_GetNewInstance(c.type, &handle), c.want);
    if (c.want != TRAMINO_OK) {
      EXPECT_EQ(handle, nullptr);
      continue;
    }
    ASSERT_NE(handle, nullptr);
    // Tramino_FreeInstance clears the variable it is given, so a second variable has to keep the
    // address. Without it the second free would test a null handle, which has a different answer.
    void* copy = handle;
    EXPECT_EQ(Tramino_FreeInstance(&handle), TRAMINO_OK);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(Tramino_FreeInstance(&copy), TRAMINO_E_HANDLE) << "a freed handle is unknown";
  }
  // The fixture has started the library, yet both forms of null, a null variable and a null
  // pointer to one, answer TRAMINO_E_NOT_STARTED. Callers can't read that code from this function
  // as proof that the library is stopped.
  void* none = nullptr;
  EXPECT_EQ(Tramino_FreeInstance(&none), TRAMINO_E_NOT_STARTED) << "a null handle answers 4, not 2";
  EXPECT_EQ(Tramino_FreeInstance(nullptr), TRAMINO_E_NOT_STARTED);
  EXPECT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, nullptr), TRAMINO_E_ARGUMENT);
}

// Every function with a handle makes the same checks in the same order.
TEST(TraminoChecks, EveryHandleFunctionChecksStartNullAndHandle) {
  // Arguments for the calls below. The lambdas capture them by reference, so they must outlive the
  // table. Passing real variables for out-arguments leaves the handle as the reason for a refusal.
  int32_t i32 = 0;
  uint8_t u8 = 0;
  HWND wnd = nullptr;
  CClip* clip = nullptr;
  FrameInfo info{};
  void* buffer = nullptr;
  OutVParam params{};
  // std::function gives lambdas with and without captures one type, which lets functions with
  // different parameter lists share a table that varies just the handle.
  struct Case {
    const char* name;
    std::function<int32_t(void*)> call;
    int32_t unknownHandle;  // what a handle that is not live answers
  };
  // A freed handle mostly answers TRAMINO_E_HANDLE. Run, Stop, Pause and GetVFileFirstFrame answer
  // TRAMINO_E_NOT_SUPPORTED instead, while a null handle gives TRAMINO_E_ARGUMENT for these four
  // as well.
  const Case kCases[] = {
      {"RegFIdxCB", [](void* h) { return Tramino_RegFIdxCB(h, nullptr, nullptr); }, TRAMINO_E_HANDLE},
      {"RegVSizeCB", [](void* h) { return Tramino_RegVSizeCB(h, nullptr, nullptr); }, TRAMINO_E_HANDLE},
      {"RegMarkCB", [](void* h) { return Tramino_RegMarkCB(h, nullptr, nullptr); }, TRAMINO_E_HANDLE},
      {"RegTaskJsCB", [](void* h) { return Tramino_RegTaskJsCB(h, nullptr, nullptr, 0); }, TRAMINO_E_HANDLE},
      {"AddVFile", [&](void* h) { return Tramino_AddVFile(h, "x", 3, 50, &clip, 1, 1, 0); }, TRAMINO_E_HANDLE},
      {"AddAFile", [&](void* h) { return Tramino_AddAFile(h, 1, "x", 3, 50, &clip, 1, 1, 0); }, TRAMINO_E_HANDLE},
      {"DelVClip", [&](void* h) { return Tramino_DelVClip(h, &clip); }, TRAMINO_E_HANDLE},
      {"DelAllClip", [](void* h) { return Tramino_DelAllClip(h); }, TRAMINO_E_HANDLE},
      {"SetInfo", [](void* h) { return Tramino_SetInfo(h, nullptr, 0, 0, 0); }, TRAMINO_E_HANDLE},
      {"GetCfTimes", [&](void* h) { return Tramino_GetCfTimes(h, nullptr, &i32); }, TRAMINO_E_HANDLE},
      {"GetVSize", [&](void* h) { return Tramino_GetVSize(h, nullptr, &i32, &i32); }, TRAMINO_E_HANDLE},
      {"SetVPlayWnd", [&](void* h) { return Tramino_SetVPlayWnd(h, wnd); }, TRAMINO_E_HANDLE},
      {"GetVEnableMark", [&](void* h) { return Tramino_GetVEnableMark(h, &u8); }, TRAMINO_E_HANDLE},
      {"SetOutVParam", [&](void* h) { return Tramino_SetOutVParam(h, &params, 50, 0); }, TRAMINO_E_HANDLE},
      {"Run", [](void* h) { return Tramino_Run(h, nullptr, 0, 0, 0, 0); }, TRAMINO_E_NOT_SUPPORTED},
      {"Stop", [](void* h) { return Tramino_Stop(h, 1); }, TRAMINO_E_NOT_SUPPORTED},
      {"Pause", [](void* h) { return Tramino_Pause(h, 1); }, TRAMINO_E_NOT_SUPPORTED},
      {"GetVFileFirstFrame",
       [&](void* h) { return Tramino_GetVFileFirstFrame(h, nullptr, &info, &buffer, &i32); }, TRAMINO_E_NOT_SUPPORTED},
  };
  void* freed = nullptr;
  // Each pass starts and ends the library itself, because each function must also be seen before a
  // start. That is why this test doesn't use the StartedLibrary fixture.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(reinterpret_cast<void*>(0x1234)), TRAMINO_E_NOT_STARTED) << "before the start";
    ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &freed), TRAMINO_OK);
    // Keeps the address that the free below clears from the other variable. It was a live handle a
    // moment ago, so it tests the lookup of live instances and not just a null check.
    void* stale = freed;
    ASSERT_EQ(Tramino_FreeInstance(&freed), TRAMINO_OK);
    EXPECT_EQ(c.call(nullptr), TRAMINO_E_ARGUMENT) << "null handle";
    EXPECT_EQ(c.call(stale), c.unknownHandle) << "freed handle";
    Tramino_FiniLib();
  }
}

// The handles are live here, so a refusal comes from the type. The exporter accepts a task
// callback registration with null pointers but refuses Refresh, and both types refuse the audio
// effect calls.
TEST_F(TraminoInstances, TypesAnswerOnlyWhatTheyOffer) {
  void* player = nullptr;
  void* exporter = nullptr;
  ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_PLAYER, &player), TRAMINO_OK);
  ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_EXPORTER, &exporter), TRAMINO_OK);
  int32_t effect = 0;
  EXPECT_EQ(Tramino_SetAEffect(player, 1), TRAMINO_E_NOT_SUPPORTED) << "only the screen recorder has audio effects";
  EXPECT_EQ(Tramino_GetAEffect(exporter, &effect), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(Tramino_Refresh(exporter), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(Tramino_RegTaskJsCB(exporter, nullptr, nullptr, 5), TRAMINO_OK);
  EXPECT_EQ(Tramino_FreeInstance(&player), TRAMINO_OK);
  EXPECT_EQ(Tramino_FreeInstance(&exporter), TRAMINO_OK);
}

// The speed index 0 to 6 stands for 1/4, 1/3, 1/2, 1, 2, 3 and 4. Timeline to source multiplies by
// the speed and source to timeline divides by it: at x2, 1001 becomes 2002 one way and 500 the
// other. An index outside the list leaves the value unchanged.
TEST(TraminoTime, ConvertsBetweenTimelineAndSourceTime) {
  struct Case {
    const char* name;
    int32_t speed;
    int32_t value;
    int32_t ccToFf;
    int32_t ffToCc;
  };
  // Division drops the fraction toward zero: 1001 at x1/4 gives 250, and -7 at x1/3 gives -2,
  // where rounding down would give -3.
  const Case kCases[] = {
      {"x1/4", 0, 1001, 250, 4004},  {"x1/3 negative", 1, -7, -2, -21}, {"x1/2", 2, 1001, 500, 2002},
      {"x1", 3, 1001, 1001, 1001},   {"x2", 4, 1001, 2002, 500},      {"x3", 5, 1001, 3003, 333},
      {"x4", 6, 1001, 4004, 250},    {"index 9 unchanged", 9, 1001, 1001, 1001},
      {"index -1 unchanged", -1, -5, -5, -5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The functions convert in place, so each direction and width starts from a fresh copy of the
    // value.
    int32_t cc = c.value;
    Tramino_CcTime2FfTime(c.speed, &cc);
    EXPECT_EQ(cc, c.ccToFf);
    int32_t ff = c.value;
    Tramino_FfTime2CcTime(c.speed, &ff);
    EXPECT_EQ(ff, c.ffToCc);
    // The 64-bit forms must agree with the 32-bit ones on the same input, including the truncation
    // and the unknown indexes.
    int64_t cc64 = c.value;
    Tramino_CcTime2FfTimeX(c.speed, &cc64);
    EXPECT_EQ(cc64, c.ccToFf);
    int64_t ff64 = c.value;
    Tramino_FfTime2CcTimeX(c.speed, &ff64);
    EXPECT_EQ(ff64, c.ffToCc);
  }
  Tramino_CcTime2FfTime(3, nullptr);  // a null value is ignored
}

// A round trip is exact when it multiplies first and may lose the remainder when it divides first.
// At x2, 1001 goes to 2002 and back to 1001, but the other way it goes to 500 and back to 1000. At
// x1/4 the two directions swap roles.
TEST(TraminoTime, RoundTripsLoseOnlyTheTruncatedPart) {
  struct Case {
    const char* name;
    int32_t speed;
    int32_t value;
    int32_t viaSource;    // CcTime2FfTime, then back
    int32_t viaTimeline;  // FfTime2CcTime, then back
  };
  const Case kCases[] = {
      {"x2", 4, 1001, 1001, 1000},
      {"x1/4", 0, 1001, 1000, 1001},
      {"x3", 5, 1000, 1000, 999},
      {"x1", 3, 12345, 12345, 12345},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int32_t v = c.value;
    Tramino_CcTime2FfTime(c.speed, &v);
    Tramino_FfTime2CcTime(c.speed, &v);
    EXPECT_EQ(v, c.viaSource);
    v = c.value;
    Tramino_FfTime2CcTime(c.speed, &v);
    Tramino_CcTime2FfTime(c.speed, &v);
    EXPECT_EQ(v, c.viaTimeline);
  }
}

// Both inputs and results lie beyond 32 bits, so a 32-bit intermediate would show. Index 0
// multiplies 2^40 by 4 to 2^42, and index 5 multiplies 3 * 2^33 by 3 to 9 * 2^33.
TEST(TraminoTime, SixtyFourBitValuesDoNotOverflow) {
  int64_t v = int64_t{1} << 40;
  Tramino_FfTime2CcTimeX(0, &v);
  EXPECT_EQ(v, int64_t{1} << 42);
  v = 3 * (int64_t{1} << 33);
  Tramino_CcTime2FfTimeX(5, &v);
  EXPECT_EQ(v, 9 * (int64_t{1} << 33));
}

// The digest is written as 32 upper-case hex digits. The texts run from 0 to 80 bytes: 62 bytes
// leave too little room for the padding in one 64-byte block, and 80 bytes fill more than one
// block with text alone.
TEST(TraminoMd5, MatchesTheRfcTestSuiteBeforeAnyStart) {
  struct Case {
    const char* text;
    const char* digest;
  };
  const Case kCases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // The buffer must start as an empty string because the function appends to what it finds.
    // Forty bytes hold the 32 digits and the terminator.
    char out[40] = "";
    Tramino_StrTransTo32ByteMd5(c.text, out);
    EXPECT_STREQ(out, c.digest);
  }
}

TEST(TraminoMd5, AppendsToTheTextAlreadyThere) {
  // The caller provides room for the old text as well: 6 characters, 32 digits and the terminator
  // take 39 of the 64 bytes.
  char out[64] = "thumb_";
  Tramino_StrTransTo32ByteMd5("abc", out);
  EXPECT_STREQ(out, "thumb_900150983CD24FB0D6963F7D28E17F72");
  Tramino_StrTransTo32ByteMd5(nullptr, out);  // ignored
  EXPECT_STREQ(out, "thumb_900150983CD24FB0D6963F7D28E17F72");
}

// The first input is two characters in six bytes, where just the digest length is checked. The
// million bytes are exactly 15625 blocks of 64, so the padding needs a further block.
TEST(TraminoMd5, HashesTheBytesOfUtf8TextAndLongInput) {
  char out[40] = "";
  Tramino_StrTransTo32ByteMd5("\xE5\xBE\xAE\xE8\xAF\xBE", out);  // 微课
  EXPECT_EQ(std::strlen(out), 32u);
  const std::string million(1000000, 'a');
  char longOut[40] = "";
  Tramino_StrTransTo32ByteMd5(million.c_str(), longOut);
  EXPECT_STREQ(longOut, "7707D6AE4E027C70EEA2A935C2296F21");
}

// Without a start the device count is simply 0, while the functions that return codes report
// TRAMINO_E_NOT_STARTED.
TEST(TraminoUtilities, DevicesAndBuffersWithoutAStart) {
  char names[10][256] = {};
  char paths[10][1024] = {};
  EXPECT_EQ(Tramino_GetCameras(names, paths), 0) << "a count, never a code";
  EXPECT_EQ(Tramino_GetFileInfo("x", nullptr, nullptr, nullptr, nullptr, nullptr), TRAMINO_E_NOT_STARTED);
  // This address was not allocated, so it must not reach a real free. Finding it unchanged
  // afterwards shows that the call left the variable alone too.
  void* buffer = reinterpret_cast<void*>(0x10);
  Tramino_FreeBuf(&buffer);  // not started: nothing is freed
  EXPECT_EQ(buffer, reinterpret_cast<void*>(0x10));
  EXPECT_EQ(Tramino_SetSoundVolume(50), TRAMINO_E_NOT_STARTED);
  EXPECT_EQ(Tramino_StopCheckSound(nullptr), TRAMINO_E_NOT_STARTED);
}

using TraminoPictures = StartedLibrary;

TEST_F(TraminoPictures, BlankPicturesAreRegisteredByValue) {
  // 4 x 2 pixels of three bytes make 24. A row is 12 bytes, already a multiple of four, so packed
  // and padded layouts have the same length here.
  std::string pixels(4 * 2 * 3, '\x7F');
  int32_t id = 0;
  ASSERT_EQ(Tramino_RegBlankPicture(TRAMINO_PIX_RGB24, 4, 2, pixels.data(), 24, &id), TRAMINO_OK);
  EXPECT_GT(id, 0);
  int32_t other = 0;
  struct Case {
    const char* name;
    int32_t format;
    int32_t bytes;
  };
  // Each row breaks one rule. 12 bytes is the right length for 4 x 2 in YUV420P, so the format is
  // what gets refused; 23 is one short of 24; BGRA would need 32.
  const Case kBad[] = {
      {"planar YUV is not a bitmap", TRAMINO_PIX_YUV420P, 12},
      {"byte count does not match", TRAMINO_PIX_RGB24, 23},
      {"BGRA needs four bytes a pixel", TRAMINO_PIX_BGRA, 24},
  };
  for (const Case& c : kBad) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Tramino_RegBlankPicture(c.format, 4, 2, pixels.data(), c.bytes, &other), TRAMINO_E_ARGUMENT);
  }
  EXPECT_EQ(Tramino_UnregBlankPicture(id), TRAMINO_OK);
  // The first call removed the id, so a second one finds nothing under it.
  EXPECT_EQ(Tramino_UnregBlankPicture(id), TRAMINO_E_HANDLE);
}

// The first picture of a 16 x 8 blank source showing the registered picture (0: none).
std::vector<std::uint8_t> BlankFirstPicture(int32_t pictureId) {
  // Goes the full way from a new player through a clip to its first frame. A failure at any of
  // these steps gives an empty vector, which callers must rule out before they compare pictures.
  void* player = nullptr;
  if (Tramino_GetNewInstance(TRAMINO_PLAYER, &player) != TRAMINO_OK) return {};
  // The registered picture is passed by its id as the last field of the source name, after the
  // width and height, so it must still be registered when the clip is added.
  const std::string source = "BlankSource:1000:16:8:" + std::to_string(pictureId);
  CClip* clip = nullptr;
  std::vector<std::uint8_t> picture;
  if (Tramino_AddVFile(player, source.c_str(), 3, 50, &clip, 1, 0, 0) == TRAMINO_OK) {
    FrameInfo info{};
    void* buffer = nullptr;
    int32_t bytes = 0;
    if (Tramino_GetVFileFirstFrame(player, clip, &info, &buffer, &bytes) == TRAMINO_OK) {
      const auto* begin = static_cast<const std::uint8_t*>(buffer);
      // The pixels are copied out before the engine's buffer is given back with Tramino_FreeBuf,
      // after which the pointer can't be used.
      picture.assign(begin, begin + bytes);
      Tramino_FreeBuf(&buffer);
    }
  }
  Tramino_FreeInstance(&player);
  return picture;
}

// Bitmaps keep their rows padded to whole 32-bit words: such a picture is the same picture as
// its packed rows, padding bytes and all ignored.
TEST_F(TraminoPictures, PaddedBitmapRowsShowAsTheirPackedRows) {
  struct Case {
    const char* name;
    int32_t format;
    int width;
    int bytesPerPixel;
  };
  const Case kCases[] = {
      {"24-bit, 5 wide: 15 bytes a row padded to 16", TRAMINO_PIX_RGB24, 5, 3},
      {"24-bit, 6 wide: 18 bytes a row padded to 20", TRAMINO_PIX_RGB24, 6, 3},
      {"16-bit, 3 wide: 6 bytes a row padded to 8", TRAMINO_PIX_RGB555, 3, 2},
  };
  constexpr int kHeight = 3;
  // The picture with no registered bitmap serves twice: its size is what the later results must
  // have, and its content is what they must differ from.
  const std::vector<std::uint8_t> grey = BlankFirstPicture(0);
  ASSERT_FALSE(grey.empty());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int packedRow = c.width * c.bytesPerPixel;
    // Rounds up to the next multiple of four: 15 + 3 = 18 becomes 16, 18 + 3 = 21 becomes 20, and
    // 6 + 3 = 9 becomes 8.
    const int paddedRow = (packedRow + 3) & ~3;
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(packedRow) * kHeight);
    // The filler 0xEE stays in the padding bytes alone. If they were read as pixels, the rows
    // would shift and the result would differ from the packed picture.
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(paddedRow) * kHeight, 0xEE);
    for (int row = 0; row < kHeight; ++row) {
      for (int i = 0; i < packedRow; ++i) {
        // Values differ along a row and between rows, so a wrong row start shows up. Large sums
        // wrap in the cast: row 2, byte 17 gives 401, stored as 145.
        const auto value = static_cast<std::uint8_t>(row * 90 + i * 13);
        packed[static_cast<std::size_t>(row * packedRow + i)] = value;
        padded[static_cast<std::size_t>(row * paddedRow + i)] = value;
      }
    }
    int32_t packedId = 0;
    int32_t paddedId = 0;
    // The call takes no row length, so the total byte count has to tell the layouts apart: for 5
    // wide, 45 bytes are packed and 48 are padded.
    ASSERT_EQ(Tramino_RegBlankPicture(c.format, c.width, kHeight, packed.data(), static_cast<int32_t>(packed.size()),
                                      &packedId),
              TRAMINO_OK);
    ASSERT_EQ(Tramino_RegBlankPicture(c.format, c.width, kHeight, padded.data(), static_cast<int32_t>(padded.size()),
                                      &paddedId),
              TRAMINO_OK);
    int32_t other = 0;
    // One byte less than the padded size, for example 47, matches neither 45 nor 48 and must be
    // refused.
    EXPECT_EQ(Tramino_RegBlankPicture(c.format, c.width, kHeight, padded.data(),
                                      static_cast<int32_t>(padded.size()) - 1, &other),
              TRAMINO_E_ARGUMENT)
        << "a length that fits neither layout";
    const std::vector<std::uint8_t> fromPacked = BlankFirstPicture(packedId);
    // Stops here if the helper returned nothing. Otherwise two empty results could pass as equal
    // pictures below.
    ASSERT_EQ(fromPacked.size(), grey.size());
    EXPECT_NE(fromPacked, grey) << "the picture itself is shown";
    EXPECT_EQ(BlankFirstPicture(paddedId), fromPacked);
    EXPECT_EQ(Tramino_UnregBlankPicture(packedId), TRAMINO_OK);
    EXPECT_EQ(Tramino_UnregBlankPicture(paddedId), TRAMINO_OK);
  }
}

}  // namespace
