// Timeline materials: defaults, lengths on the timeline, clones and comparison, whether the
// source can be used, project-file objects and the mosaic reveal plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/JsonFile.h"
#include "editor/timeline/ClipWaveform.h"
#include "editor/compose/Material.h"

namespace {

// The face is a plain byte string, so "宋体" takes six bytes in UTF-8. Weight, character set and
// italic are set to values other than zero, so a copy or a read that dropped one of them would
// compare unequal.
LOGFONTW Font(const char* face) {
  LOGFONTW font{};
  font.lfHeight = -24;
  font.lfWeight = 700;
  font.lfCharSet = 134;
  font.lfItalic = 1;
  font.lfOutPrecision = font.lfClipPrecision = font.lfQuality = font.lfPitchAndFamily = 0;
  // The copy stops one byte short of the array, and the zero from the initialiser then ends the
  // name even when the face is too long.
  std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
  return font;
}

// The order matters: EqualsComparesEveryField picks by index, with 0 video, 1 audio, 2 picture, 3
// subtitle, 4 mosaic and 5 fade. Each call builds new objects, so a test may change them freely.
std::vector<std::unique_ptr<CMaterial>> OneOfEach() {
  std::vector<std::unique_ptr<CMaterial>> all;
  all.push_back(std::make_unique<CVideoMaterial>(nullptr, "/v/a.mp4", 9000, 1280, 720, 0));
  all.push_back(std::make_unique<CAudioMaterial>(nullptr, "/v/a.mp3", 7000));
  all.push_back(std::make_unique<CPicMaterial>(nullptr, "/v/a.png", 3000, 640, 480));
  all.push_back(std::make_unique<CTextMaterial>(nullptr, "字幕 text", 3000, Font("宋体"), RGB(255, 0, 0), 0.5f, 0.9f,
                                                300, 40));
  all.push_back(std::make_unique<CZhuanChangMaterial>(nullptr, "/fx/mosaic", kMaterialMosaic, 2000));
  all.push_back(std::make_unique<CZhuanChangMaterial>(nullptr, "/fx/fade", kMaterialFade, 2000));
  return all;
}

TEST(Materials, StartUnplacedWithTheDefaults) {
  for (const auto& m : OneOfEach()) {
    SCOPED_TRACE(m->MatT);
    // A start of -1 marks a material that is not on the timeline; 0 could not, because it is a
    // real start.
    EXPECT_EQ(m->SPTime, -1);
    EXPECT_EQ(m->IsCuted, 1);
    EXPECT_EQ(m->Speed, kSpeedNormal);
    EXPECT_EQ(m->IsPlayA, 1);
    EXPECT_EQ(m->Volume, 50);
    EXPECT_EQ(m->IsHaveA, 1);
    EXPECT_EQ(m->MatS, 0);
    if (auto* av = dynamic_cast<CAVMaterial*>(m.get())) {
      // A cut is a start and a duration in the source. A new material has one cut over its whole
      // length, so the 9000 ms video gives {0, 9000}.
      EXPECT_EQ(av->lipList, (CAVMaterial::CutList{{0, m->Dur}}));
      EXPECT_EQ(av->MaxDur, m->Dur);
      ASSERT_NE(av->GetWaveform(), nullptr);
      EXPECT_EQ(av->GetWaveform()->GetLength(), m->Dur);
    } else {
      EXPECT_EQ(m->GetWaveform(), nullptr);
    }
  }
}

TEST(Materials, DisplayDurationFollowsTheSpeed) {
  // Indexed by speed: 0 to 2 stretch the 1000 ms to four, three and two times its length, 3 leaves
  // it alone, and 4 to 6 divide it by two, three and four. At speed 5 the fraction is dropped:
  // 1000 / 3 gives 333.
  const int kWant[] = {4000, 3000, 2000, 1000, 500, 333, 250};
  CVideoMaterial m(nullptr, "/v/a.mp4", 1000, 320, 240, 0);
  for (int speed = 0; speed <= 6; ++speed) {
    m.Speed = speed;
    EXPECT_EQ(m.GetDisplayDuration(), kWant[speed]) << speed;
  }
}

TEST(Materials, ClonesAreOfTheSameClassAndEqual) {
  for (const auto& m : OneOfEach()) {
    SCOPED_TRACE(m->MatT);
    // The fields are moved off their defaults first. A Clone that forgot one would otherwise still
    // match, because the new object starts with the same default.
    m->SPTime = 1234;
    m->Speed = kSpeedDouble;
    m->CurRec = RECT{1, 2, 3, 4};
    if (auto* av = dynamic_cast<CAVMaterial*>(m.get())) av->lipList = {{500, 4000}};
    auto clone = m->Clone();
    // Clone returns a base pointer, so the class has to be checked on the object itself. Equals is
    // then asked from both sides, since either object may be the one whose override runs.
    EXPECT_EQ(typeid(*clone), typeid(*m));
    EXPECT_TRUE(clone->Equals(*m));
    EXPECT_TRUE(m->Equals(*clone));
  }
  // This one is never placed, so its start stays -1 and time 1 further down is 2 ms into the
  // transition, where cells are still left to draw.
  CZhuanChangMaterial mosaic(nullptr, "/fx/mosaic", kMaterialMosaic, 2000);
  ASSERT_TRUE(mosaic.BuildMosaicPlan(1280, 720));
  auto clone = mosaic.Clone();
  auto* transition = dynamic_cast<CZhuanChangMaterial*>(clone.get());
  ASSERT_NE(transition, nullptr);
  // The grid numbers are copied, here 1280 / 32 = 40 columns, but the plan of cells is not.
  EXPECT_EQ(transition->XCnt, 40);
  EXPECT_FALSE(transition->HasPlan());
  // The clone builds its own plan when first drawn.
  EXPECT_FALSE(transition->GetMosaicCells(1, 1280, 720).empty());
}

TEST(Materials, EqualsComparesEveryField) {
  struct Case {
    const char* name;
    int index;  // into OneOfEach
    // A plain function pointer is enough because the lambdas capture nothing. Each one casts to
    // the class found at its index, so index and cast must be changed together: a wrong pair would
    // be undefined behaviour.
    void (*change)(CMaterial&);
  } const kCases[] = {
      {"drawn rectangle", 0, [](CMaterial& m) { m.CurRec.right = 99; }},
      {"path letter case", 0, [](CMaterial& m) { m.SetPath("/v/A.mp4"); }},
      {"selection state", 2, [](CMaterial& m) { m.MatS = 1; }},
      {"cut list", 0, [](CMaterial& m) { static_cast<CAVMaterial&>(m).lipList = {{1, 8999}}; }},
      {"full length", 1, [](CMaterial& m) { static_cast<CAVMaterial&>(m).MaxDur = 1; }},
      {"font byte", 3, [](CMaterial& m) { static_cast<CTextMaterial&>(m).m_font.lfQuality = 1; }},
      {"font face", 3, [](CMaterial& m) { static_cast<CTextMaterial&>(m).m_font.lfFaceName[0] = 'X'; }},
      {"text position", 3, [](CMaterial& m) { static_cast<CTextMaterial&>(m).BottomCenter_Y = 0.5f; }},
      {"mosaic numbers", 4, [](CMaterial& m) { static_cast<CZhuanChangMaterial&>(m).YCnt = 2; }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh set for each case keeps one case's change out of the next.
    auto all = OneOfEach();
    auto copy = all[c.index]->Clone();
    // Without this equality first, the inequality after the change would prove nothing.
    ASSERT_TRUE(copy->Equals(*all[c.index]));
    c.change(*copy);
    EXPECT_FALSE(copy->Equals(*all[c.index]));
    EXPECT_FALSE(all[c.index]->Equals(*copy));
  }
  auto all = OneOfEach();
  EXPECT_FALSE(all[4]->Equals(*all[5]));  // mosaic and fade
}

// The usability check looks at the disk, so these tests work on real files in a folder of their
// own that is removed afterwards.
class SourceFiles : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() /
               ("velmar-materials-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }
  // Writes the given number of filler bytes and returns the full path. The content is no real
  // media, so a verdict can rest on the name and the size but not on decoding. The temporary
  // stream closes at the end of its statement, so the bytes are written before the path is handed
  // out.
  std::string File(const std::string& name, size_t size) {
    std::ofstream(m_folder / name, std::ios::binary) << std::string(size, 'x');
    return (m_folder / name).string();
  }
  std::filesystem::path m_folder;
};

TEST_F(SourceFiles, UsableSourcesAreExistingFilesOfTheirKind) {
  // These two sit on either side of the size limit for videos: 65537 bytes pass and 65536 do not.
  // Sound and pictures have no such limit at this size, as their 100 bytes pass.
  const std::string big = File("big.mp4", 65537);
  const std::string small = File("small.mp4", 65536);
  // Large enough to pass the size limit for videos, so the refusal must come from the kind of
  // file.
  const std::string text = File("notes.txt", 70000);
  const std::string sound = File("a.mp3", 100);
  const std::string picture = File("a.png", 100);
  struct Case {
    const char* name;
    std::unique_ptr<CMaterial> m;
    bool usable;
  };
  Case cases[] = {
      {"video", std::make_unique<CVideoMaterial>(nullptr, big, 1000, 1, 1, 0), true},
      {"65536-byte video", std::make_unique<CVideoMaterial>(nullptr, small, 1000, 1, 1, 0), false},
      {"not a video", std::make_unique<CVideoMaterial>(nullptr, text, 1000, 1, 1, 0), false},
      {"deleted video", std::make_unique<CVideoMaterial>(nullptr, (m_folder / "gone.mp4").string(), 1000, 1, 1, 0),
       false},
      {"audio", std::make_unique<CAudioMaterial>(nullptr, sound, 1000), true},
      {"deleted audio", std::make_unique<CAudioMaterial>(nullptr, (m_folder / "gone.mp3").string(), 1000), false},
      {"picture", std::make_unique<CPicMaterial>(nullptr, picture, 1000, 1, 1), true},
      {"subtitle", std::make_unique<CTextMaterial>(nullptr, "hello", 1000, Font("a"), 0, 0.5f, 0.5f, 1, 1), true},
      {"empty subtitle", std::make_unique<CTextMaterial>(nullptr, "", 1000, Font("a"), 0, 0.5f, 0.5f, 1, 1), false},
      {"transition", std::make_unique<CZhuanChangMaterial>(nullptr, "", kMaterialFade, 1000), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m->IsSourceUsable(), c.usable);
  }
}

// Each material goes the whole way a project takes: WriteJson, text, parser, ReadMaterialJson, and
// then Equals against the one it came from.
TEST(Materials, ProjectObjectsReadBackEqual) {
  for (const auto& m : OneOfEach()) {
    SCOPED_TRACE(m->MatT);
    m->SPTime = 5000;
    // Only the video and audio kinds, 0 and 1, are given another speed; the others stay at normal.
    m->Speed = m->MatT <= kMaterialAudio ? kSpeedDouble : kSpeedNormal;
    m->Volume = 80;
    m->CurRec = RECT{10, 20, 30, 40};
    // The cut ends at 1500 + 3000 = 4500, inside both the 9000 ms video and the 7000 ms sound.
    if (auto* av = dynamic_cast<CAVMaterial*>(m.get())) av->lipList = {{1500, 3000}};
    Json::Value object;
    m->WriteJson(object);
    // The names are checked on their own because the round trip would still pass if writer and
    // reader both changed a key, while project files already saved would no longer read.
    for (const char* key : {"FName", "MatT", "MatS", "Dur", "Width", "Height", "SPTime", "CurRec_left", "IsCuted",
                            "Speed", "IsPlayA", "Volume", "IsHaveA"}) {
      EXPECT_TRUE(object.isMember(key)) << key;
    }
    Json::Value parsed;
    // Going through text also shows that fractions such as 0.9f and the Chinese subtitle come back
    // exactly, which handing over the object in memory would not.
    ASSERT_TRUE(ParseJsonText(JsonToText(object), parsed));
    auto read = ReadMaterialJson(parsed);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(typeid(*read), typeid(*m));
    EXPECT_TRUE(read->Equals(*m)) << JsonToText(object);
  }
  CVideoMaterial video(nullptr, "/v/a.mp4", 9000, 1, 1, 0);
  video.lipList = {{1500, 3000}};
  Json::Value object;
  video.WriteJson(object);
  EXPECT_EQ(object["describe"].asString(), "视频");
  // The start of the cut is also written beside the list, so 1500 appears here and the 3000 in the
  // list entry.
  EXPECT_EQ(object["wavStarTime"].asInt(), 1500);
  EXPECT_EQ(object["lipList"][0]["duration"].asInt(), 3000);
}

TEST(Materials, HandEditedObjectsReadWithoutFailing) {
  struct Case {
    const char* name;
    const char* text;
    int wantType;  // -1: no material
  } const kCases[] = {
      {"unknown kind", R"({"MatT": 9, "FName": "x"})", -1},
      {"kind as text", R"({"MatT": "video"})", kMaterialVideo},
      {"numbers as text", R"({"MatT": 0, "Dur": "long", "SPTime": [1], "lipList": "none"})", kMaterialVideo},
      {"huge numbers", R"({"MatT": 1, "Dur": 1e30, "Speed": 99, "font_color": -5})", kMaterialAudio},
      {"empty cut list", R"({"MatT": 1, "Dur": 700, "lipList": []})", kMaterialAudio},
      {"long face", R"({"MatT": 3, "FName": "t", "font_name": "宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋"})",
       kMaterialText},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Json::Value object;
    ASSERT_TRUE(ParseJsonText(c.text, object));
    std::unique_ptr<CMaterial> m;
    // The JSON library throws when a text, a list or a number like 1e30 is asked for as an int, so
    // the reader has to check each type and range before converting.
    ASSERT_NO_THROW(m = ReadMaterialJson(object));
    // For an unknown kind the null result is the right one, and the loop moves on before anything
    // dereferences it.
    if (c.wantType == -1) {
      EXPECT_EQ(m, nullptr);
      continue;
    }
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->MatT, c.wantType);
    // A speed of 99 has to end inside 0 to 6, the range the display length is defined for.
    EXPECT_GE(m->Speed, 0);
    EXPECT_LE(m->Speed, 6);
    if (auto* av = dynamic_cast<CAVMaterial*>(m.get())) {
      // A text in place of the list, an empty list and a missing list must all end as one cut, so
      // code that takes the first cut finds one.
      EXPECT_EQ(av->lipList.size(), 1u);
    }
    if (auto* text = dynamic_cast<CTextMaterial*>(m.get())) {
      EXPECT_EQ(text->m_font.lfFaceName[sizeof text->m_font.lfFaceName - 1], 0);
      // Each 宋 is three bytes in UTF-8, so a name cut in the middle of one leaves a remainder: 31
      // bytes would give 1.
      EXPECT_EQ(std::strlen(text->m_font.lfFaceName) % 3, 0u);  // whole characters only
    }
  }
}

TEST(Mosaic, PlanHasOneCellPerStepAndRevealsOneCellAStep) {
  // The length is chosen to equal the number of cells. Cells are 32 wide, so 1280 / 32 = 40
  // columns and 720 / 32 = 22.5, rounded up to 23 rows; 40 * 23 = 920 cells over 920 ms removes
  // one cell per millisecond.
  CZhuanChangMaterial m(nullptr, "/fx/mosaic", kMaterialMosaic, 920);
  m.SPTime = 10000;
  ASSERT_TRUE(m.BuildMosaicPlan(1280, 720));
  EXPECT_EQ(m.MasikWidth, 32);
  EXPECT_EQ(m.XCnt, 40);
  EXPECT_EQ(m.YCnt, 23);
  EXPECT_EQ(m.MasikSecond, 920);

  EXPECT_TRUE(m.GetMosaicCells(10000, 1280, 720).empty());  // at its own start
  EXPECT_TRUE(m.GetMosaicCells(9000, 1280, 720).empty());
  std::set<std::pair<int, int>> previous;
  for (int offset = 1; offset <= 920; ++offset) {
    auto cells = m.GetMosaicCells(10000 + offset, 1280, 720);
    // One millisecond in, 919 cells are left; at 919 there is one. The last step would leave none,
    // but the count stays at one.
    ASSERT_EQ(cells.size(), static_cast<size_t>(offset == 920 ? 1 : 920 - offset)) << offset;
    std::set<std::pair<int, int>> now;
    // RECT has no ordering for a set, so a cell is identified by its top left corner.
    for (const RECT& r : cells) now.insert({r.left, r.top});
    if (!previous.empty()) {
      // What is covered now must be part of what was covered a step earlier, so a revealed cell
      // never returns. The sets are sorted, as std::includes requires.
      EXPECT_TRUE(std::includes(previous.begin(), previous.end(), now.begin(), now.end())) << offset;
    }
    previous = now;
  }
  // Far past the end the step stays at the last one instead of running off the plan.
  EXPECT_EQ(m.GetMosaicCells(10000 + 5000, 1280, 720).size(), 1u);
  // The bottom row is cut at the frame's edge.
  auto all = m.GetMosaicCells(10001, 1280, 720);
  // The 23rd row starts at 22 * 32 = 704 and would reach 736 without the cut.
  for (const RECT& r : all) EXPECT_LE(r.bottom, 720);

  // A new height alone keeps the plan.
  auto before = m.GetMosaicCells(10500, 1280, 720);
  // A height of 600 would need 19 rows, so the unchanged 23 shows that the plan was kept. A
  // rebuilt plan could also reveal the cells in another order, which the comparison below would
  // catch.
  ASSERT_TRUE(m.BuildMosaicPlan(1280, 600));
  EXPECT_EQ(m.YCnt, 23);
  auto after = m.GetMosaicCells(10500, 1280, 720);
  EXPECT_EQ(before.size(), after.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top;
  }));
}

TEST(Mosaic, LargeFramesAndBadSizes) {
  CZhuanChangMaterial m(nullptr, "/fx/mosaic", kMaterialMosaic, 1000);
  ASSERT_TRUE(m.BuildMosaicPlan(3840, 2160));
  // 3840 / 32 = 120 columns, and 2160 / 32 = 67.5 makes 68 rows, 8160 cells in all.
  EXPECT_EQ(m.MasikSecond, 120 * 68);
  // One MiB leaves about 128 bytes for each cell. A plan that stored the remaining cells for each
  // step would need tens of millions of entries.
  EXPECT_LT(m.GetPlanBytes(), 1u << 20);
  CZhuanChangMaterial empty(nullptr, "/fx/mosaic", kMaterialMosaic, 1000);
  // A frame without width has no columns, so no plan is built, and asking for cells gives an empty
  // list rather than a failure.
  EXPECT_FALSE(empty.BuildMosaicPlan(0, 720));
  EXPECT_TRUE(empty.GetMosaicCells(500, 0, 720).empty());
  CZhuanChangMaterial zero(nullptr, "/fx/mosaic", kMaterialMosaic, 0);
  // A transition of no length has no steps and so yields no cells.
  EXPECT_TRUE(zero.GetMosaicCells(500, 1280, 720).empty());
}

}  // namespace

// The job program has no skin: a transition's name comes only from the texts the editor
// installs with its skin, in the project file as on the block.
TEST(MaterialTexts, TransitionNamesComeFromTheInstalledTexts) {
  CZhuanChangMaterial mosaic(nullptr, "/fx/mosaic", kMaterialMosaic, 1000);
  CZhuanChangMaterial fade(nullptr, "/fx/fade", kMaterialFade, 1000);
  // The text source is shared by the whole process. Names are looked up at each call, so the same
  // two objects answer differently before and after it is installed.
  SetMaterialTexts(nullptr);
  EXPECT_EQ(mosaic.GetDisplayName(), "");
  // Returning the key itself shows which text each kind asks for.
  SetMaterialTexts([](std::string_view key) { return "text:" + std::string(key); });
  EXPECT_EQ(mosaic.GetDisplayName(), "text:str_msk");
  EXPECT_EQ(fade.GetDisplayName(), "text:str_drdc");
  Json::Value object;
  fade.WriteJson(object);
  EXPECT_EQ(object["describe"].asString(), "text:str_drdc");
  // Takes the source out again so that tests running later do not see these names.
  SetMaterialTexts(nullptr);
}
