// Every function of the interface called with bad handles and null arguments: before the
// library is started, with a null handle, with an address that is no handle, and with a live
// player and exporter. Each must answer its code and touch nothing it was not given. The
// executable runs on a build of the engine with AddressSanitizer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "media/Tramino.h"

namespace {

// The lambdas of functions without a result return this value and the table expects the same one,
// so the comparison holds and only a crash or a sanitizer report can fail the row. It lies above
// -1000, which keeps Matches from reading it as a OnceLinked code.
constexpr int kNone = -100;  // the function returns nothing: it only must not crash
// The sound input functions answer 7 (not offered) until the microphone layer is linked in,
// and their own code after that.
constexpr int OnceLinked(int code) { return -1000 - code; }

// A count of devices, whatever this machine has.
constexpr int kDeviceCount = -102;

// Compares a result with a table entry that may be a plain code or one of the special values.
// OnceLinked undoes itself: code 2 is stored as -1002, and OnceLinked(-1002) is 2 again, so such
// an entry accepts 2 or 7. The device count entry accepts zero and above. Everything else, kNone
// included, must match exactly.
bool Matches(int got, int want) {
  if (want == kDeviceCount) return got >= 0;
  if (want <= OnceLinked(0)) return got == OnceLinked(want) || got == TRAMINO_E_NOT_SUPPORTED;
  return got == want;
}

// One function with a handle, called with zero and null for every other argument. A null
// out-argument is refused with 2 before anything else is looked at.
struct HandleCall {
  const char* name;
  // Takes the handle as its one parameter, so the same call can be repeated with a null, a
  // foreign, a freed and a live handle while the other arguments stay fixed.
  std::function<int32_t(void* handle)> call;
  int unknownHandle;  // 3, or 7 for the functions that treat an unknown handle as a type
  // The player and exporter columns are separate because the types offer different functions.
  // SetOutVParam with a null parameter block answers 7 on a player, which doesn't offer it, and 2
  // on an exporter, which does and then misses the argument.
  int player;         // answer with a live player and null arguments
  int exporter;       // the same with a live exporter
};

// Builds the table on the first call and returns a reference to it, so the tests that walk it
// share one list. The lambdas capture nothing and therefore depend on no test's local variables.
const std::vector<HandleCall>& HandleCalls() {
  // The numbers after a lambda are the answers for an unknown handle, a live player and a live
  // exporter, in that order. With null arguments a getter typically answers 2 for its missing
  // out-pointer, while SetInfo, SetVolume and DelVClip answer 3 because a null clip counts as an
  // unknown one. The order of rows matters: a live instance goes through the list from top to
  // bottom, so a new row that changes its state can change the answers of the rows after it.
  static const std::vector<HandleCall> calls = {
      {"RegFIdxCB", [](void* h) { return Tramino_RegFIdxCB(h, nullptr, nullptr); }, 3, 0, 0},
      {"RegVSizeCB", [](void* h) { return Tramino_RegVSizeCB(h, nullptr, nullptr); }, 3, 0, 0},
      {"RegMarkCB", [](void* h) { return Tramino_RegMarkCB(h, nullptr, nullptr); }, 3, 0, 0},
      {"RegTaskJsCB", [](void* h) { return Tramino_RegTaskJsCB(h, nullptr, nullptr, 0); }, 3, 0, 0},

      {"SetVPlayWnd", [](void* h) { return Tramino_SetVPlayWnd(h, nullptr); }, 3, 0, 0},
      {"GetVPlayWnd", [](void* h) { return Tramino_GetVPlayWnd(h, nullptr); }, 3, 2, 2},
      {"SetVDrawViewUseGdi", [](void* h) { return Tramino_SetVDrawViewUseGdi(h, 0); }, 3, 0, 0},
      {"GetVDrawViewUseGdi", [](void* h) { return Tramino_GetVDrawViewUseGdi(h, nullptr); }, 3, 2, 2},
      {"SetVEffect", [](void* h) { return Tramino_SetVEffect(h, 0); }, 3, 0, 0},
      {"GetVEffect", [](void* h) { return Tramino_GetVEffect(h, nullptr); }, 3, 2, 2},
      {"SetVLightness", [](void* h) { return Tramino_SetVLightness(h, 0); }, 3, 0, 0},
      {"GetVLightness", [](void* h) { return Tramino_GetVLightness(h, nullptr); }, 3, 2, 2},
      {"SetVContrast", [](void* h) { return Tramino_SetVContrast(h, 0); }, 3, 0, 0},
      {"GetVContrast", [](void* h) { return Tramino_GetVContrast(h, nullptr); }, 3, 2, 2},
      {"SetVSaturation", [](void* h) { return Tramino_SetVSaturation(h, 0); }, 3, 0, 0},
      {"GetVSaturation", [](void* h) { return Tramino_GetVSaturation(h, nullptr); }, 3, 2, 2},
      {"SetVMirrorLeftRight", [](void* h) { return Tramino_SetVMirrorLeftRight(h, 0); }, 3, 0, 0},
      {"GetVMirrorLeftRight", [](void* h) { return Tramino_GetVMirrorLeftRight(h, nullptr); }, 3, 2, 2},
      {"SetVMirrorUpDown", [](void* h) { return Tramino_SetVMirrorUpDown(h, 0); }, 3, 0, 0},
      {"GetVMirrorUpDown", [](void* h) { return Tramino_GetVMirrorUpDown(h, nullptr); }, 3, 2, 2},
      {"SetVRotateAngle", [](void* h) { return Tramino_SetVRotateAngle(h, 0, 0); }, 3, 0, 0},
      {"GetVRotateAngle", [](void* h) { return Tramino_GetVRotateAngle(h, nullptr); }, 3, 2, 2},
      {"SetVEnableMark", [](void* h) { return Tramino_SetVEnableMark(h, 0); }, 3, 0, 0},
      {"GetVEnableMark", [](void* h) { return Tramino_GetVEnableMark(h, nullptr); }, 3, 2, 2},

      {"AddVFile", [](void* h) { return Tramino_AddVFile(h, nullptr, 3, 50, nullptr, 1, 1, 0); }, 3, 2, 2},
      {"AddAFile", [](void* h) { return Tramino_AddAFile(h, 0, nullptr, 3, 50, nullptr, 1, 1, 0); }, 3, 2, 2},
      {"DelVClip", [](void* h) { return Tramino_DelVClip(h, nullptr); }, 3, 3, 3},
      {"DelAClip", [](void* h) { return Tramino_DelAClip(h, 0, nullptr); }, 3, 3, 3},
      {"DelAllClip", [](void* h) { return Tramino_DelAllClip(h); }, 3, 0, 0},

      {"SetInfoXxSpeed", [](void* h) { return Tramino_SetInfoXxSpeed(h, nullptr, 0, 0, 0, 3); }, 3, 3, 3},
      {"GetInfoXxSpeed",
       [](void* h) { return Tramino_GetInfoXxSpeed(h, nullptr, nullptr, nullptr, nullptr, nullptr); }, 3, 2, 2},
      {"SetInfo", [](void* h) { return Tramino_SetInfo(h, nullptr, 0, 0, 0); }, 3, 3, 3},
      {"GetInfo", [](void* h) { return Tramino_GetInfo(h, nullptr, nullptr, nullptr, nullptr); }, 3, 2, 2},
      {"SetPlaySpeed", [](void* h) { return Tramino_SetPlaySpeed(h, nullptr, 3); }, 3, 3, 3},
      {"GetPlaySpeed", [](void* h) { return Tramino_GetPlaySpeed(h, nullptr, nullptr); }, 3, 2, 2},
      {"SetVolume", [](void* h) { return Tramino_SetVolume(h, nullptr, 50); }, 3, 3, 3},
      {"GetVolume", [](void* h) { return Tramino_GetVolume(h, nullptr, nullptr); }, 3, 2, 2},
      {"SetParam", [](void* h) { return Tramino_SetParam(h, nullptr, 0); }, 3, 2, 2},
      {"GetParam", [](void* h) { return Tramino_GetParam(h, nullptr, nullptr); }, 3, 2, 2},
      {"SetParamXxVolume", [](void* h) { return Tramino_SetParamXxVolume(h, nullptr, 0, 50); }, 3, 2, 2},
      {"GetParamXxVolume", [](void* h) { return Tramino_GetParamXxVolume(h, nullptr, nullptr, nullptr); }, 3, 2, 2},
      {"SetEnableA", [](void* h) { return Tramino_SetEnableA(h, nullptr, 1); }, 3, 3, 3},
      {"GetEnableA", [](void* h) { return Tramino_GetEnableA(h, nullptr, nullptr); }, 3, 2, 2},
      {"GetCfTimes", [](void* h) { return Tramino_GetCfTimes(h, nullptr, nullptr); }, 3, 2, 2},
      {"GetCMediaInfo",
       [](void* h) { return Tramino_GetCMediaInfo(h, nullptr, nullptr, nullptr, nullptr, nullptr); }, 3, 2, 2},
      {"GetVSize", [](void* h) { return Tramino_GetVSize(h, nullptr, nullptr, nullptr); }, 3, 2, 2},
      {"GetVFileFirstFrame",
       [](void* h) { return Tramino_GetVFileFirstFrame(h, nullptr, nullptr, nullptr, nullptr); }, 7, 2, 2},

      {"Run", [](void* h) { return Tramino_Run(h, nullptr, 0, 0, 0, 0); }, 7, 4, 4},
      {"SeekPTimeXxStartPlay", [](void* h) { return Tramino_SeekPTimeXxStartPlay(h, 0); }, 3, 5, 0},
      {"Stop", [](void* h) { return Tramino_Stop(h, 0); }, 7, 0, 0},
      {"Pause", [](void* h) { return Tramino_Pause(h, 1); }, 7, 7, 0},
      {"Refresh", [](void* h) { return Tramino_Refresh(h); }, 3, 7, 7},
      {"GetCsTotalTimes", [](void* h) { return Tramino_GetCsTotalTimes(h, nullptr); }, 3, 2, 2},
      {"GetCurPosTime", [](void* h) { return Tramino_GetCurPosTime(h, nullptr); }, 3, 2, 2},
      {"GetVSizeByPTime", [](void* h) { return Tramino_GetVSizeByPTime(h, nullptr, nullptr, -1); }, 3, 2, 2},
      {"CapturePictureByPTime",
       [](void* h) { return Tramino_CapturePictureByPTime(h, nullptr, nullptr, nullptr, -1); }, 3, 2, 2},

      {"SetOutVParam", [](void* h) { return Tramino_SetOutVParam(h, nullptr, 50, 0); }, 3, 7, 2},
      {"SetOutMediaTypeXxFileName", [](void* h) { return Tramino_SetOutMediaTypeXxFileName(h, 1, nullptr); }, 3, 7,
       0},
      {"SetAEffect", [](void* h) { return Tramino_SetAEffect(h, 0); }, 3, 7, 7},
      {"GetAEffect", [](void* h) { return Tramino_GetAEffect(h, nullptr); }, 3, 7, 7},
      {"SetOutAudioInputs", [](void* h) { return Tramino_SetOutAudioInputs(h, 1, 1); }, 3, 7, 7},
      {"CloseOutFile", [](void* h) { return Tramino_CloseOutFile(h); }, 3, 7, 7},
      {"OpenOutFile", [](void* h) { return Tramino_OpenOutFile(h, 4, nullptr); }, 3, 7, 7},
  };
  return calls;
}

// One function without a handle, called with null and zero arguments.
struct PlainCall {
  const char* name;
  std::function<int32_t()> call;
  // The two expected answers, one for a stopped library and one for a running one. Both are read
  // through Matches, so they may hold kNone, kDeviceCount or a OnceLinked value as well as a plain
  // code.
  int notStarted;
  int started;
};

// Also built once and shared, by the test before the start and the one after it. The lambdas that
// need variables declare them inside, so a call leaves nothing behind for the next test to find.
const std::vector<PlainCall>& PlainCalls() {
  // Some rows give the same answer in both states: freeing a null instance is 4 even when the
  // library runs, and the device lists give 0 for null arrays. Most of the others change from 4 to
  // the code for their missing argument. The sound rows use OnceLinked, which lets them pass with
  // and without the microphone layer.
  static const std::vector<PlainCall> calls = {
      {"GetNewInstance null out", [] { return Tramino_GetNewInstance(TRAMINO_PLAYER, nullptr); }, 4, 2},
      {"FreeInstance null", [] { return Tramino_FreeInstance(nullptr); }, 4, 4},
      {"FreeInstance null handle",
       [] {
         // The pointer to the variable is valid and the handle inside it is null. The row above
         // passes no variable at all, and both must give 4.
         void* none = nullptr;
         return Tramino_FreeInstance(&none);
       },
       4, 4},
      {"GetCameras", [] { return Tramino_GetCameras(nullptr, nullptr); }, 0, 0},
      {"GetAudioDevs", [] { return Tramino_GetAudioDevs(nullptr, 0); }, 0, 0},
      {"GetAudioDevs no room",
       [] {
         // The array is real but the call is told it has room for 0 names, so the answer must be 0
         // however many devices the machine has.
         char names[1][256];
         return Tramino_GetAudioDevs(names, 0);
       },
       0, 0},
      {"StartCheckSound no out", [] { return Tramino_StartCheckSound(nullptr, nullptr, nullptr, -1); }, 4,
       OnceLinked(2)},
      {"StopCheckSound null", [] { return Tramino_StopCheckSound(nullptr); }, 4, 0},
      {"SetSoundVolume", [] { return Tramino_SetSoundVolume(50); }, 4, kDeviceCount},
      {"GetSoundVolume no out", [] { return Tramino_GetSoundVolume(nullptr); }, 4, OnceLinked(2)},
      {"CreateACaptureObj no out", [] { return Tramino_CreateACaptureObj(nullptr); }, 4, OnceLinked(2)},
      {"CvtToPicture nulls",
       [] { return Tramino_CvtToPicture(nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0); }, 4, 2},
      {"CvtToPicture no out",
       [] {
         // A picture that could be converted: 16 x 16 pixels at one and a half bytes each give 384
         // bytes. With the input filled in, the missing output pointers are what is left to
         // refuse, whereas the row above leaves out the input too.
         FrameInfo info{};
         info.width = 16;
         info.height = 16;
         const std::vector<std::uint8_t> pixels(16 * 16 * 3 / 2);
         return Tramino_CvtToPicture(&info, pixels.data(), static_cast<int32_t>(pixels.size()), 0, nullptr, nullptr,
                                     0, 0);
       },
       4, 2},
      {"FreeBuf null", [] { Tramino_FreeBuf(nullptr); return kNone; }, kNone, kNone},
      {"FreeBuf null buffer",
       [] {
         // Here the variable exists and holds null, so the function gets past a check of its own
         // argument and has to cope with an empty buffer.
         void* none = nullptr;
         Tramino_FreeBuf(&none);
         return kNone;
       },
       kNone, kNone},
      {"DestroyACaptureObj null", [] { Tramino_DestroyACaptureObj(nullptr); return kNone; }, kNone, kNone},
      {"RegACaptureCB null", [] { Tramino_RegACaptureCB(nullptr, nullptr, nullptr, nullptr); return kNone; }, kNone,
       kNone},
      {"RunACapture null", [] { return Tramino_RunACapture(nullptr, nullptr, 0, nullptr, 0); }, 4, OnceLinked(4)},
      {"StopACapture null", [] { Tramino_StopACapture(nullptr, 0, 0); return kNone; }, kNone, kNone},
      {"GetFileInfo nulls", [] { return Tramino_GetFileInfo(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
       4, 0},
      {"GetFileInfo no file",
       [] {
         // All five outputs are present and only the file name is null. The running library
         // answers 0 here, just as it does when the outputs are null too, so a caller can't
         // recognise a missing name by the code.
         int32_t w = 0, h = 0, p = 0, b = 0, d = 0;
         return Tramino_GetFileInfo(nullptr, &w, &h, &p, &b, &d);
       },
       4, 0},
      {"StrTransTo32ByteMd5 nulls", [] { Tramino_StrTransTo32ByteMd5(nullptr, nullptr); return kNone; }, kNone, kNone},
      {"CcTime2FfTime null", [] { Tramino_CcTime2FfTime(3, nullptr); return kNone; }, kNone, kNone},
      {"FfTime2CcTime null", [] { Tramino_FfTime2CcTime(3, nullptr); return kNone; }, kNone, kNone},
      {"CcTime2FfTimeX null", [] { Tramino_CcTime2FfTimeX(3, nullptr); return kNone; }, kNone, kNone},
      {"FfTime2CcTimeX null", [] { Tramino_FfTime2CcTimeX(3, nullptr); return kNone; }, kNone, kNone},
  };
  return calls;
}

// Relies on the start count being 0, so a test that runs earlier in the same process must have
// ended the library as often as it started it.
TEST(ApiTable, BeforeTheLibraryStartsEveryHandleFunctionAnswers4) {
  // The address of this variable is readable memory but no instance. It is just an int, so code
  // that treated it as an instance and read further would run past its end, which AddressSanitizer
  // reports.
  int local = 0;
  for (const HandleCall& c : HandleCalls()) {
    SCOPED_TRACE(c.name);
    // Null gives 4 here and 2 once the library runs, which shows that the start check comes before
    // the null check.
    EXPECT_EQ(c.call(nullptr), TRAMINO_E_NOT_STARTED);
    EXPECT_EQ(c.call(&local), TRAMINO_E_NOT_STARTED);
  }
  for (const PlainCall& c : PlainCalls()) {
    SCOPED_TRACE(c.name);
    const int got = c.call();
    // EXPECT_TRUE would report just that the match failed, so the code that came back is added to
    // the message.
    EXPECT_TRUE(Matches(got, c.notStarted)) << got;
  }
}

// Holds the library started for the length of one test and ends it again, which keeps the count at
// 0 for the test that needs a stopped library.
class StartedTable : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Tramino_InitLib(), TRAMINO_OK); }
  void TearDown() override { Tramino_FiniLib(); }
};

TEST_F(StartedTable, NullAndUnknownHandlesAreRefused) {
  // An address that was never handed out, and one that was freed.
  int local = 0;
  // Freeing sets this variable to null, so the address is copied to another one first. The
  // instance is an exporter, but once freed its type no longer matters: the table has one answer
  // for unknown handles.
  void* freed = nullptr;
  ASSERT_EQ(Tramino_GetNewInstance(TRAMINO_EXPORTER, &freed), TRAMINO_OK);
  void* stale = freed;
  ASSERT_EQ(Tramino_FreeInstance(&freed), TRAMINO_OK);
  for (const HandleCall& c : HandleCalls()) {
    SCOPED_TRACE(c.name);
    // Null is refused with the argument code in all rows, even those where an unknown address
    // answers 7. The null check therefore comes before the handle is looked up or its type
    // considered.
    EXPECT_EQ(c.call(nullptr), TRAMINO_E_ARGUMENT);
    // An address that was never an instance and one that used to be must be treated alike. Neither
    // may be dereferenced to find out what it is: the first is too small and the second has been
    // given back.
    EXPECT_EQ(c.call(&local), c.unknownHandle);
    EXPECT_EQ(c.call(stale), c.unknownHandle);
  }
  // The table calls received the address by value, so this variable still holds it.
  // Tramino_FreeInstance has no row of its own among the handle functions because it takes a
  // pointer to the handle.
  EXPECT_EQ(Tramino_FreeInstance(&stale), TRAMINO_E_HANDLE);
  // Starts as a non-null address so that the null expected below must come from the refused call.
  void* out = &local;
  EXPECT_EQ(Tramino_GetNewInstance(4, &out), TRAMINO_E_NOT_SUPPORTED);
  EXPECT_EQ(out, nullptr);
}

// Sends a player and then an exporter through the whole handle table, with the library running and
// the handle valid. What remains to be tested is how a function treats its null and zero
// arguments, and whether the type offers it.
TEST_F(StartedTable, LiveInstancesAnswerNullArgumentsWithTheirCodes) {
  struct Instance {
    const char* name;
    int type;
    // A pointer to a member of HandleCall that picks the column to compare with, so one loop
    // serves both types. For SetAEffect both columns give 7; for Pause the player column gives 7
    // and the exporter column 0.
    int HandleCall::*want;
  } const kInstances[] = {
      {"player", TRAMINO_PLAYER, &HandleCall::player},
      {"exporter", TRAMINO_EXPORTER, &HandleCall::exporter},
  };
  for (const Instance& instance : kInstances) {
    // One instance serves all rows of its type, so the later functions meet whatever state the
    // earlier ones left, for example after DelAllClip and Run.
    void* handle = nullptr;
    ASSERT_EQ(Tramino_GetNewInstance(instance.type, &handle), TRAMINO_OK);
    for (const HandleCall& c : HandleCalls()) {
      SCOPED_TRACE(std::string(instance.name) + " " + c.name);
      EXPECT_EQ(c.call(handle), c.*instance.want);
    }
    // The free must still succeed, which shows that none of the calls destroyed the instance or
    // made the library forget its handle.
    EXPECT_EQ(Tramino_FreeInstance(&handle), TRAMINO_OK);
  }
}

// The same calls as before the start, now compared with the second column. SetSoundVolume is the
// one row that accepts any result from zero up, because its answer depends on the machine.
TEST_F(StartedTable, FunctionsWithoutHandleAnswerNullArguments) {
  for (const PlainCall& c : PlainCalls()) {
    SCOPED_TRACE(c.name);
    const int got = c.call();
    EXPECT_TRUE(Matches(got, c.started)) << got;
  }
}

}  // namespace

namespace {

TEST_F(StartedTable, AdjustmentsOutsideTheirRangeAreRefusedAndTheAngleIsReported) {
  using Setter = int32_t (*)(void*, int32_t);
  using Getter = int32_t (*)(void*, int32_t*);
  // Pairs a setter with its getter. The three adjustments have the same signatures and the same
  // range, so plain function pointers are enough to run them through one loop.
  struct Adjustment {
    const char* name;
    Setter set;
    Getter get;
  } const kAdjustments[] = {
      {"lightness", &Tramino_SetVLightness, &Tramino_GetVLightness},
      {"contrast", &Tramino_SetVContrast, &Tramino_GetVContrast},
      {"saturation", &Tramino_SetVSaturation, &Tramino_GetVSaturation},
  };
  // Both types must keep the adjustments and the angle in the same way, so the full sequence runs
  // on a fresh instance of each.
  for (int type : {TRAMINO_PLAYER, TRAMINO_EXPORTER}) {
    void* handle = nullptr;
    ASSERT_EQ(Tramino_GetNewInstance(type, &handle), TRAMINO_OK);
    for (const Adjustment& a : kAdjustments) {
      SCOPED_TRACE(std::string(a.name) + (type == TRAMINO_PLAYER ? " player" : " exporter"));
      int32_t value = 0;
      // The limits -100 and 100 belong to the range. The order counts: 30 comes last and is the
      // value that must survive the refusals on the next line.
      for (int32_t taken : {-100, 100, 30}) EXPECT_EQ(a.set(handle, taken), TRAMINO_OK) << taken;
      // -101 and 101 lie one step outside the limits, and 150 lies well outside. They must be
      // refused, not clamped: clamping 150 would store 100 and the read below would not find 30.
      for (int32_t refused : {150, -101, 101}) EXPECT_EQ(a.set(handle, refused), TRAMINO_E_ARGUMENT) << refused;
      ASSERT_EQ(a.get(handle, &value), TRAMINO_OK);
      EXPECT_EQ(value, 30);
    }
    // Starts at -1 so that the 0 expected from a new instance must have been written by the
    // getter.
    int32_t degrees = -1;
    ASSERT_EQ(Tramino_GetVRotateAngle(handle, &degrees), TRAMINO_OK);
    EXPECT_EQ(degrees, 0);
    // An angle above a full turn is accepted and read back as it was given. 450 stays 450 and is
    // not reduced to 90, so a caller gets its own number back.
    ASSERT_EQ(Tramino_SetVRotateAngle(handle, 450, 0), TRAMINO_OK);
    ASSERT_EQ(Tramino_GetVRotateAngle(handle, &degrees), TRAMINO_OK);
    EXPECT_EQ(degrees, 450);
    EXPECT_EQ(Tramino_FreeInstance(&handle), TRAMINO_OK);
  }
}

}  // namespace
