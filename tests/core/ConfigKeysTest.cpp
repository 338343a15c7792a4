/*
 * Tests the typed shortcuts over the configuration store: recording regions, exit state and time,
 * the material index marker and the start-up defaults. Apart from the parser test, each test
 * starts on a fresh store. The shortcuts take no database argument, yet must see what the test
 * writes through m_db, and the other way round, so values are often written on one side and read
 * on the other.
 */
#include "core/db/ConfigKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "tests/core/StoreTestUtil.h"

namespace {

using testing_support::FreshStoreTest;

// A tuple compares the four sides in one check and lets a failure print them.
std::tuple<LONG, LONG, LONG, LONG> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(ParseRectTextTest, Forms) {
  struct Case {
    const char* name;
    std::string text;
    BOOL ok;
    CRect want;
  };
  // Preset before each parse: a text that is refused must leave the caller's rectangle as it was.
  const CRect untouched(7, 7, 7, 7);
  // Corners are swapped after the numbers are read. In the clamped case the left side becomes
  // INT_MAX, which is greater than the right side 1, so the two change places. A word in place of
  // a number counts as 0 and is no failure.
  const Case kCases[] = {
      {"plain", "rect(100,100,900,1000)", TRUE, {100, 100, 900, 1000}},
      {"reversed corners are normalised", "rect(900,1000,100,100)", TRUE, {100, 100, 900, 1000}},
      {"white space around", " \t rect(1,2,3,4) \r\n", TRUE, {1, 2, 3, 4}},
      {"blanks and signs inside", "rect( 5, -6 ,+7,8)", TRUE, {5, -6, 7, 8}},
      {"text before the form", "region rect(1,2,3,4)", TRUE, {1, 2, 3, 4}},
      {"numbers that are not", "rect(a,b,c,d)", TRUE, {0, 0, 0, 0}},
      {"a number beyond 32 bits is clamped", "rect(99999999999,0,1,1)", TRUE, {1, 0, INT_MAX, 1}},
      {"three numbers", "rect(1,2,3)", FALSE, untouched},
      {"capitals", "RECT(1,2,3,4)", FALSE, untouched},
      {"no closing bracket", "rect(1,2,3,4", FALSE, untouched},
      {"empty", "", FALSE, untouched},
      {"blanks only", "   ", FALSE, untouched},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CRect rect = untouched;
    EXPECT_EQ(ParseRectText(c.text, rect), c.ok);
    EXPECT_EQ(Sides(rect), Sides(c.want));
  }
}

using ConfigKeysTest = FreshStoreTest;

TEST_F(ConfigKeysTest, RegionsAreStoredAsRectTextAndReadBack) {
  CRect rect;
  // With nothing stored yet, loading reports failure.
  EXPECT_FALSE(LoadWeikeRecordRect(rect));
  ASSERT_TRUE(SaveWeikeRecordRect(10, 20, 300, -400));
  ASSERT_TRUE(SaveDesktopRecordRect(0, 0, 1920, 1080));
  // Saving keeps the numbers as given, and only reading puts them in order: top 20 and bottom -400
  // come back as -400 and 20.
  EXPECT_EQ(m_db.GetConfig(kCfgWeikeRecordRect), "rect(10,20,300,-400)");
  ASSERT_TRUE(LoadWeikeRecordRect(rect));
  EXPECT_EQ(Sides(rect), Sides(CRect(10, -400, 300, 20)));
  ASSERT_TRUE(LoadDesktopRecordRect(rect));
  EXPECT_EQ(Sides(rect), Sides(CRect(0, 0, 1920, 1080)));
}

TEST_F(ConfigKeysTest, ExitStateIsUncleanOnlyForError) {
  struct Case {
    const char* stored;
    BOOL clean;
  };
  // Case is ignored but blanks are not trimmed, so " ERROR" counts as clean, as does an empty
  // value.
  const Case kCases[] = {{"ERROR", FALSE}, {"error", FALSE}, {"Error", FALSE}, {"OK", TRUE},
                         {"Ok", TRUE},     {"", TRUE},       {"crashed", TRUE}, {" ERROR", TRUE}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(m_db.SetConfig(kCfgExitState, c.stored));
    EXPECT_EQ(WasLastExitClean(), c.clean);
  }
  ASSERT_TRUE(SetExitState(FALSE));
  EXPECT_EQ(m_db.GetConfig(kCfgExitState), "ERROR");
  ASSERT_TRUE(SetExitState(TRUE));
  EXPECT_EQ(m_db.GetConfig(kCfgExitState), "OK");

  EXPECT_EQ(GetLastExitTime(), "");
  ASSERT_TRUE(SetLastExitTime("2026-03-01 17:45:09"));
  EXPECT_EQ(GetLastExitTime(), "2026-03-01 17:45:09");
}

TEST_F(ConfigKeysTest, MaterialIndexMarkerNeedsMoreThanBlanks) {
  // The text itself does not matter: "x" marks the index as loaded just as "TRUE" does.
  const std::pair<const char*, BOOL> kCases[] = {{"", FALSE}, {" \t ", FALSE}, {"TRUE", TRUE}, {" x ", TRUE}};
  for (const auto& [stored, loaded] : kCases) {
    SCOPED_TRACE(stored);
    ASSERT_TRUE(m_db.SetConfig(kCfgLoadedState, stored));
    EXPECT_EQ(IsMaterialIndexLoaded(), loaded);
  }
  ASSERT_TRUE(SetMaterialIndexLoaded());
  EXPECT_EQ(m_db.GetConfig(kCfgLoadedState), "TRUE");

  ASSERT_TRUE(m_db.Execute("INSERT INTO ResourceMoudle (RESOURE_ID, MOUDLE_ID, TYPE_ID) VALUES (1, 2, 1), (2, 2, 2)"));
  ASSERT_TRUE(ClearResourceModules());
  std::vector<MOUDLE_RESOURE_INFO> infos;
  EXPECT_EQ(m_db.GetModuleResources(infos, -1), 0);
}

TEST_F(ConfigKeysTest, ShortcutsReadTheirOwnSectionOnly) {
  // Each value would change its shortcut's answer if the section were ignored: "ERROR" would make
  // the exit unclean, and the rect text would pass as a region, a time or a marker.
  for (const char* key : {kCfgExitState, kCfgExit, kCfgLoadedState, kCfgWeikeRecordRect, kCfgDesktopRecordRect}) {
    ASSERT_TRUE(m_db.SetConfigValue("OTHER", key, key == kCfgExitState ? "ERROR" : "rect(1,2,3,4)"));
  }
  CRect rect;
  EXPECT_TRUE(WasLastExitClean());
  EXPECT_EQ(GetLastExitTime(), "");
  EXPECT_FALSE(IsMaterialIndexLoaded());
  EXPECT_FALSE(LoadWeikeRecordRect(rect));
  EXPECT_FALSE(LoadDesktopRecordRect(rect));
}

TEST_F(ConfigKeysTest, StartUpDefaultsFillOnlyWhatIsEmpty) {
  ASSERT_TRUE(StoreConfigDefaults());
  const std::string dataFolder = GetDataFolder().string();
  EXPECT_EQ(m_db.GetConfig(kCfgSavePath), dataFolder);
  EXPECT_EQ(m_db.GetConfig(kCfgNameFmt), "QM");
  // A default is also entered in the key's history, not just set as its current value.
  EXPECT_EQ(m_db.GetLastConfigHistory(kConfigSection, kCfgSavePath), dataFolder);
  EXPECT_EQ(m_db.GetLastConfigHistory(kConfigSection, kCfgNameFmt), "QM");

  // A value that is already there must survive the next start.
  ASSERT_TRUE(m_db.SetConfig(kCfgNameFmt, "Lesson"));
  ASSERT_TRUE(StoreConfigDefaults());
  EXPECT_EQ(m_db.GetConfig(kCfgNameFmt), "Lesson");
}

TEST_F(ConfigKeysTest, EffectDefaultsFillMissingRowsAndKeepPresentOnes) {
  ASSERT_TRUE(StoreMissingEffectDefaults());
  for (const EffectDefault& effect : kDefaultEffects) {
    SCOPED_TRACE(effect.id);
    // Zeroed for each effect, so values read for the previous one cannot pass for this one's.
    int b = 0, s = 0, c = 0;
    ASSERT_TRUE(m_db.GetEffect(effect.id, b, s, c));
    EXPECT_EQ(std::make_tuple(b, s, c), std::make_tuple(effect.brightness, effect.saturation, effect.contrast));
  }

  // The user changed effect 1; effect 2 was lost.
  ASSERT_TRUE(m_db.SetEffectBrightness(1, 55));
  ASSERT_TRUE(m_db.Execute("DELETE FROM ConfigEffcient WHERE ID=2"));
  ASSERT_TRUE(StoreMissingEffectDefaults());
  int b = 0, s = 0, c = 0;
  ASSERT_TRUE(m_db.GetEffect(1, b, s, c));
  // Only the brightness was changed. The row still exists, so the second fill leaves 55 alone, and
  // the other two numbers are still the defaults from the first fill.
  EXPECT_EQ(std::make_tuple(b, s, c), std::make_tuple(55, 140, 140));
  ASSERT_TRUE(m_db.GetEffect(2, b, s, c));
  EXPECT_EQ(std::make_tuple(b, s, c), std::make_tuple(100, 70, 130));
  testing_support::RawDb raw(GetConfigDbPath());
  // Four rows in all: the lost one came back, and the rows still present were not added twice.
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigEffcient"), 4);
}

}  // namespace
