/*
 * Exercises the settings store against a real SQLite file: its schema and upgrades, settings with
 * their history, file attributes, effect rows, generic queries, and access by several processes.
 * Most tests use a fixture that supplies the opened store as m_db, and many look at the same file
 * through a second, raw connection, so that a result does not rest on the store's own reading. The
 * upgrade and failed-open tests close the store before they replace its file. The process tests
 * start child programs that share the database or its lock.
 */
#include "core/db/SqliteDb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/FileUtils.h"
#include "tests/core/StoreTestUtil.h"

namespace fs = std::filesystem;
using testing_support::FreshStoreTest;
using testing_support::RawDb;
using Rows = std::vector<std::vector<std::string>>;

namespace {

using namespace std::chrono_literals;

std::vector<std::string> ColumnsOf(RawDb& raw, const std::string& table) {
  std::vector<std::string> names;
  for (const auto& row : raw.Rows("PRAGMA table_info(" + table + ")")) names.push_back(row[1]);
  return names;
}

// Reduces the history to its values in the order the store returns them, which lets a test compare
// order, duplicates and spelling in one go.
std::vector<std::string> HistoryValues(CSqliteDb& db, const std::string& sec, const std::string& key) {
  std::vector<HCA_CFG_HISTORY> entries;
  db.GetConfigHistory(sec, key, entries);
  std::vector<std::string> values;
  for (const HCA_CFG_HISTORY& entry : entries) values.push_back(entry.VALUE);
  return values;
}

// ---- connection and schema ----

using StoreSchemaTest = FreshStoreTest;

TEST_F(StoreSchemaTest, NewDatabaseInTheDataFolderHasTheSchemaExactly) {
  EXPECT_EQ(GetConfigDbPath(), GetDocumentsFolder() / "VelmarWeiKe" / "config.db");
  RawDb raw(GetConfigDbPath());
  // The odd spellings are part of the stored format: existing databases carry these names, so
  // correcting one here and in the code would lose touch with their data. SQLite adds two entries
  // by itself: the automatic index for the text primary key, which has no SQL and shows as <null>,
  // and sqlite_sequence, which appears with the first AutoIncrement table.
  const Rows want = {
      {"table", "FileAttribute",
       "CREATE TABLE FileAttribute (PATH VARCHAR(1024) PRIMARY KEY COLLATE NOCASE, AUTHOR VARCHAR(1024), SUBJECT "
       "VARCHAR(1024), KEYWORD VARCHAR(1024), DESCRIPTION VARCHAR(2048) )"},
      {"index", "sqlite_autoindex_FileAttribute_1", "<null>"},
      {"index", "FILE_INFO_PATH", "CREATE INDEX FILE_INFO_PATH on FileAttribute(PATH)"},
      {"table", "ConfigInfo", "CREATE TABLE ConfigInfo (SEC char(32), KEY char(32) , VALUE VARCHAR(1024))"},
      {"table", "ConfigHistory",
       "CREATE TABLE ConfigHistory (ID integer PRIMARY KEY AutoIncrement,SEC char(32), KEY char(32), VALUE "
       "VARCHAR(1024), ADDTIME char(32) )"},
      {"table", "sqlite_sequence", "CREATE TABLE sqlite_sequence(name,seq)"},
      {"table", "ConfigEffcient",
       "CREATE TABLE ConfigEffcient (ID integer PRIMARY KEY, Brightness int, Satuation int, Contrast int)"},
      {"table", "Resource",
       "CREATE TABLE Resource (ID integer PRIMARY KEY AutoIncrement, PATH VARCHAR(1024), MD5 VARCHAR(1024), TYPE "
       "int, SIZE int, LENGHT int, WIDTH int, HEIGHT int, UPDATE_TIME DATETIME)"},
      {"index", "RESOURCE_INFO_PATH", "CREATE INDEX RESOURCE_INFO_PATH on Resource(MD5)"},
      {"table", "ResourceMoudle",
       "CREATE TABLE ResourceMoudle (ID integer PRIMARY KEY AutoIncrement, RESOURE_ID int, MOUDLE_ID int, TYPE_ID "
       "int, UPDATE_TIME DATETIME)"},
      {"index", "RESOURCEMOUDLE_INDEX",
       "CREATE INDEX [RESOURCEMOUDLE_INDEX] ON [ResourceMoudle] ([RESOURE_ID],[MOUDLE_ID], [TYPE_ID])"},
  };
  // Ordering by rowid gives the order of creation, so a change in the order of the CREATE
  // statements fails too.
  EXPECT_EQ(raw.Rows("SELECT type, name, sql FROM sqlite_master ORDER BY rowid"), want);
}

TEST_F(StoreSchemaTest, OlderTablesGainTheLaterColumnsAndKeepTheirRows) {
  // The store must let go of the file before it is removed and rebuilt by hand.
  ASSERT_TRUE(m_db.Close());
  fs::remove(GetConfigDbPath());
  {
    // Scoped so that this connection is closed before the store opens the file.
    RawDb old(GetConfigDbPath());
    ASSERT_TRUE(old.Exec("CREATE TABLE ConfigEffcient (ID integer PRIMARY KEY);"
                         "INSERT INTO ConfigEffcient VALUES(0); INSERT INTO ConfigEffcient VALUES(2);"
                         "CREATE TABLE Resource (ID integer PRIMARY KEY AutoIncrement, PATH VARCHAR(1024));"
                         "INSERT INTO Resource VALUES(7, 'a.mp4');"
                         "CREATE TABLE ConfigInfo (SEC char(32), KEY char(32) , VALUE VARCHAR(1024));"
                         "INSERT INTO ConfigInfo VALUES('TOTAL', 'NAME_FMT', 'LS');"));
  }
  ASSERT_TRUE(m_db.Open());

  RawDb raw(GetConfigDbPath());
  // Added columns go to the end of a table. The old Resource had ID and PATH, so the seven later
  // ones follow in the order they are added.
  EXPECT_EQ(ColumnsOf(raw, "ConfigEffcient"), (std::vector<std::string>{"ID", "Brightness", "Satuation", "Contrast"}));
  EXPECT_EQ(ColumnsOf(raw, "Resource"), (std::vector<std::string>{"ID", "PATH", "MD5", "TYPE", "SIZE", "LENGHT",
                                                                   "WIDTH", "HEIGHT", "UPDATE_TIME"}));
  EXPECT_EQ(raw.Rows("SELECT ID FROM ConfigEffcient ORDER BY ID"), (Rows{{"0"}, {"2"}}));
  // A column added later reads as NULL in old rows, and the row keeps its ID of 7.
  EXPECT_EQ(raw.Rows("SELECT ID, PATH, MD5 FROM Resource"), (Rows{{"7", "a.mp4", "<null>"}}));
  EXPECT_EQ(m_db.GetConfig("NAME_FMT"), "LS");

  // Opening an up-to-date database again succeeds although every ALTER and index fails.
  const Rows schema = raw.Rows("SELECT sql FROM sqlite_master ORDER BY rowid");
  // The raw connection stays open meanwhile, so the schema before and after is read by the same
  // observer.
  ASSERT_TRUE(m_db.Close());
  ASSERT_TRUE(m_db.Open());
  EXPECT_EQ(raw.Rows("SELECT sql FROM sqlite_master ORDER BY rowid"), schema);
}

TEST(StoreOpenTest, FailedOpenLeavesTheStoreClosedAndTheFileAlone) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*prepare)(const fs::path& dbPath);
  };
  const Case kCases[] = {
      {"a folder in the file's place", [](const fs::path& p) { fs::create_directories(p); }},
      {"a file that is no database",
       [](const fs::path& p) { testing_support::WriteFileBytes(p, std::string(4096, 'x')); }},
  };
  // Works on the shared store without the fixture, since each case must prepare the path before
  // Open runs.
  CSqliteDb& db = GetSqliteDb();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.Close());
    const fs::path path = GetConfigDbPath();
    // Clears a file as well as a folder, whatever stood there before.
    fs::remove_all(path);
    c.prepare(path);

    // SQLite may accept a file of the wrong format when opening it and complain at the first read,
    // so Open has to succeed in reading before it reports success.
    EXPECT_FALSE(db.Open());
    EXPECT_FALSE(db.SetConfig("NAME_FMT", "QM"));
    EXPECT_EQ(db.GetConfig("NAME_FMT"), "");
    EXPECT_TRUE(db.Close()) << "nothing is left open";
    // Only the second case leaves a regular file; its bytes must come through the failed open
    // unchanged.
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(testing_support::ReadFileBytes(path), std::string(4096, 'x'));
    }
    fs::remove_all(path);
  }
  // With the obstacle gone the same object opens normally, so a failure has no lasting effect on
  // it.
  EXPECT_TRUE(db.Open());
  db.Close();
}

// ---- settings and history ----

using StoreValuesTest = FreshStoreTest;

TEST_F(StoreValuesTest, FirstWriteInsertsLaterWritesUpdateTheOneRow) {
  RawDb raw(GetConfigDbPath());
  EXPECT_EQ(m_db.GetConfigValue("TOTAL", "RECORD_FMT"), "");
  EXPECT_FALSE(m_db.HasConfigValue("TOTAL", "RECORD_FMT"));

  ASSERT_TRUE(m_db.SetConfigValue("TOTAL", "RECORD_FMT", ".avi"));
  ASSERT_TRUE(m_db.SetConfigValue("TOTAL", "RECORD_FMT", ".flv"));
  ASSERT_TRUE(m_db.SetConfigValue("OTHER", "RECORD_FMT", ".wmv"));
  // Three writes leave two rows: the second write to TOTAL replaced .avi, and the same key under
  // OTHER is a setting of its own.
  EXPECT_EQ(raw.Rows("SELECT SEC, VALUE FROM ConfigInfo WHERE KEY='RECORD_FMT' ORDER BY SEC"),
            (Rows{{"OTHER", ".wmv"}, {"TOTAL", ".flv"}}));
  // GetConfig takes no section and reads from TOTAL.
  EXPECT_EQ(m_db.GetConfig("RECORD_FMT"), ".flv");
  // Sections and keys are exact.
  EXPECT_EQ(m_db.GetConfigValue("total", "RECORD_FMT"), "");
  EXPECT_EQ(m_db.GetConfigValue("TOTAL", "record_fmt"), "");
}

TEST_F(StoreValuesTest, WritingTheStoredValueAgainWritesNothing) {
  RawDb raw(GetConfigDbPath());
  ASSERT_TRUE(m_db.SetConfigValue("TOTAL", "SAVE_PATH", "/home/t/Lessons", TRUE, FALSE));
  // Taken through the raw connection before the repeated write; the same number afterwards shows
  // that the store committed nothing in between.
  const long long version = raw.DataVersion();

  EXPECT_TRUE(m_db.SetConfigValue("TOTAL", "SAVE_PATH", "/home/t/Lessons", TRUE, TRUE));
  EXPECT_EQ(raw.DataVersion(), version) << "a statement ran";
  // The repeat leaves the history at one entry too, even with the last flag set to TRUE.
  EXPECT_EQ(HistoryValues(m_db, "TOTAL", "SAVE_PATH"), std::vector<std::string>{"/home/t/Lessons"});

  // A change of letter case is a new value for the setting itself.
  EXPECT_TRUE(m_db.SetConfig("SAVE_PATH", "/home/t/lessons"));
  EXPECT_EQ(m_db.GetConfig("SAVE_PATH"), "/home/t/lessons");
}

TEST_F(StoreValuesTest, EmptySectionOrKeyIsRefusedAndWritesNothing) {
  RawDb raw(GetConfigDbPath());
  const std::pair<std::string, std::string> kCases[] = {{"", "NAME_FMT"}, {"TOTAL", ""}, {"", ""}};
  for (const auto& [sec, key] : kCases) {
    SCOPED_TRACE("section \"" + sec + "\" key \"" + key + "\"");
    // History is asked for as well, so the refusal has to come before either table is touched;
    // both counts below must stay 0.
    EXPECT_FALSE(m_db.SetConfigValue(sec, key, "QM", TRUE, TRUE));
  }
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigInfo"), 0);
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigHistory"), 0);
}

TEST_F(StoreValuesTest, HistoryRules) {
  struct Case {
    const char* name;
    BOOL allowDuplicates;
    std::vector<std::string> picks;
    std::vector<std::string> want;
  };
  // Without duplicates the whole history is searched: the third pick in A, B, A is dropped because
  // A is there already. With duplicates only the newest entry counts, so A, A gives one entry and
  // A, B, A, B gives four. Letter case is ignored in the comparison and the first spelling is
  // kept.
  const Case kCases[] = {
      {"a value present already is not added again", FALSE, {"A", "B", "A"}, {"A", "B"}},
      {"letter case does not make a new value", FALSE, {"/rec/Math", "/REC/math"}, {"/rec/Math"}},
      {"duplicates are never added twice in a row", TRUE, {"A", "A"}, {"A"}},
      {"duplicates come back after another value", TRUE, {"A", "B", "A", "B"}, {"A", "B", "A", "B"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The case name serves as the key, which gives each case an empty history of its own.
    const std::string key = c.name;
    // The picks come within a millisecond of each other: order must not rest on the clock.
    for (const std::string& pick : c.picks) EXPECT_TRUE(m_db.AddConfigHistory("TOTAL", key, pick, c.allowDuplicates));
    EXPECT_EQ(HistoryValues(m_db, "TOTAL", key), c.want);
    // This is the newest stored entry, not the latest pick: after A, B, A without duplicates it is
    // B.
    EXPECT_EQ(m_db.GetLastConfigHistory("TOTAL", key), c.want.back());
  }
}

TEST_F(StoreValuesTest, HistoryListsEntriesOldestFirstPerSectionAndKey) {
  ASSERT_TRUE(m_db.SetConfigValue("TOTAL", "NAME_FMT", "QM", TRUE, FALSE));
  ASSERT_TRUE(m_db.SetConfigValue("TOTAL", "SAVE_PATH", "/a", TRUE, FALSE));
  ASSERT_TRUE(m_db.SetConfigValue("TOTAL", "NAME_FMT", "Lesson", TRUE, FALSE));
  ASSERT_TRUE(m_db.SetConfigValue("OTHER", "NAME_FMT", "X", TRUE, FALSE));

  std::vector<HCA_CFG_HISTORY> entries(3);  // filled beforehand: the call replaces the contents
  // Four writes, but one belongs to another key and one to another section, which leaves two.
  ASSERT_EQ(m_db.GetConfigHistory("TOTAL", "NAME_FMT", entries), 2);
  ASSERT_EQ(entries.size(), 2u);
  // Fixed width from year down to milliseconds, so comparing two stamps as text also compares them
  // in time.
  const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");
  for (const HCA_CFG_HISTORY& entry : entries) {
    EXPECT_EQ(entry.SEC, "TOTAL");
    EXPECT_EQ(entry.KEY, "NAME_FMT");
    EXPECT_TRUE(std::regex_match(entry.ADDTIME, stamp)) << entry.ADDTIME;
  }
  EXPECT_EQ(entries[0].VALUE, "QM");
  EXPECT_EQ(entries[1].VALUE, "Lesson");
  EXPECT_LT(entries[0].ID, entries[1].ID);
  // Equal stamps are allowed because both writes can fall into one millisecond; the ID above is
  // what must strictly grow.
  EXPECT_LE(entries[0].ADDTIME, entries[1].ADDTIME);

  // Entries still holds two items here, so this also shows that an empty result clears the vector.
  EXPECT_EQ(m_db.GetConfigHistory("TOTAL", "NEVER", entries), 0);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(m_db.GetLastConfigHistory("TOTAL", "NEVER"), "");
}

// Texts that would change a statement written with them are stored as they are.
TEST_F(StoreValuesTest, SqlMetacharactersAreJustText) {
  // Each text goes through the store as key, value, path and attribute, so it is used both for
  // writing and for searching. The NUL case gives its length of 3, because the literal alone would
  // end after "a"; it passes only if lengths are handed to SQLite and not measured up to the first
  // NUL.
  const std::pair<const char*, std::string> kCases[] = {
      {"apostrophe", "Teacher's lessons"},
      {"statement breaker", "'; DROP TABLE ConfigInfo; --"},
      {"double quotes", "\" OR \"1\"=\"1"},
      {"placeholders", "? ?1 :name @name $name"},
      {"format directives", "%s%n%d%%"},
      {"backslashes and Chinese", "D:\\录课\\第1课"},
      {"NUL inside", std::string("a\0b", 3)},
  };
  RawDb raw(GetConfigDbPath());
  for (const auto& [name, text] : kCases) {
    SCOPED_TRACE(name);
    const std::string key = "key " + text;
    ASSERT_TRUE(m_db.SetConfigValue("TOTAL", key, text, TRUE, FALSE));
    EXPECT_TRUE(m_db.HasConfigValue("TOTAL", key));
    EXPECT_EQ(m_db.GetConfig(key), text);
    EXPECT_TRUE(m_db.HasConfigHistory("TOTAL", key, text));
    EXPECT_EQ(HistoryValues(m_db, "TOTAL", key), std::vector<std::string>{text});

    const std::string path = "/lessons/" + text + ".mp4";
    ASSERT_TRUE(m_db.SetFileAttribute(path, "AUTHOR", text));
    EXPECT_EQ(m_db.GetFileAttribute(path, "AUTHOR"), text);
    // Removing the row again also proves that the path is matched as text in a delete.
    EXPECT_TRUE(m_db.DeleteFileAttribute(path));
    EXPECT_FALSE(m_db.HasFileAttribute(path));
  }
  // One row per case: no two texts ran together as keys and none was cut short into another.
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigInfo"), static_cast<long long>(std::size(kCases)));
  // The six tables of the store plus sqlite_sequence, so the DROP TABLE text was not executed.
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM sqlite_master WHERE type='table'"), 7);
}

// ---- file attributes ----

using StoreAttributesTest = FreshStoreTest;

TEST_F(StoreAttributesTest, SettingOneAttributeCreatesTheRowAndKeepsTheOthers) {
  const std::string path = "/home/t/Documents/VelmarWeiKe/Video/QM0001.mp4";
  EXPECT_FALSE(m_db.HasFileAttribute(path));
  ASSERT_TRUE(m_db.SetFileAttribute(path, "AUTHOR", "Li Ming"));
  EXPECT_TRUE(m_db.HasFileAttribute(path));
  // An attribute that was not set reads as empty, the same as for a file without a row.
  // HasFileAttribute is what tells the two apart.
  EXPECT_EQ(m_db.GetFileAttribute(path, "SUBJECT"), "");
  ASSERT_TRUE(m_db.SetFileAttribute(path, "SUBJECT", "Maths"));
  ASSERT_TRUE(m_db.SetFileAttribute(path, "description", "Fractions"));  // names are not case-sensitive
  EXPECT_EQ(m_db.GetFileAttribute(path, "AUTHOR"), "Li Ming");
  EXPECT_EQ(m_db.GetFileAttribute(path, "SUBJECT"), "Maths");
  EXPECT_EQ(m_db.GetFileAttribute(path, "DESCRIPTION"), "Fractions");
  EXPECT_EQ(m_db.GetFileAttribute(path, "KEYWORD"), "");
  // The path's letter case does not matter.
  EXPECT_EQ(m_db.GetFileAttribute("/HOME/t/documents/VelmarWeiKe/video/qm0001.MP4", "AUTHOR"), "Li Ming");
  // The path column is declared NOCASE, so deleting finds the row by another spelling as well.
  EXPECT_TRUE(m_db.DeleteFileAttribute("/home/T/Documents/VelmarWeiKe/Video/QM0001.mp4"));
  EXPECT_FALSE(m_db.HasFileAttribute(path));
  EXPECT_TRUE(m_db.DeleteFileAttribute(path)) << "no row is no failure";
}

TEST_F(StoreAttributesTest, ColumnsOtherThanTheFourAttributesAreRefused) {
  const std::string path = "/v/a.mp4";
  ASSERT_TRUE(m_db.SetFileAttribute(path, "AUTHOR", "Li"));
  // A column name cannot be bound as a parameter and has to become part of the statement, so just
  // the four known names may pass. PATH is a real column and is still refused, since writing it
  // would change which file the row belongs to.
  const char* kRefused[] = {"PATH", "", "NAME", "AUTHOR='x' --", "AUTHOR, SUBJECT", "[AUTHOR]"};
  for (const char* column : kRefused) {
    SCOPED_TRACE(column);
    EXPECT_FALSE(m_db.SetFileAttribute(path, column, "x"));
    // The refused read gives an empty text, not the "Li" that a name like [AUTHOR] would fetch
    // from SQLite.
    EXPECT_EQ(m_db.GetFileAttribute(path, column), "");
  }
  EXPECT_FALSE(m_db.SetFileAttribute("/v/new.mp4", "PATH", "x"));
  EXPECT_FALSE(m_db.HasFileAttribute("/v/new.mp4")) << "a refused call creates no row";
  EXPECT_EQ(m_db.GetFileAttribute(path, "AUTHOR"), "Li");
}

TEST_F(StoreAttributesTest, AttributesMoveWithARenamedFile) {
  struct Case {
    const char* name;
    std::string from;
    std::string to;
    bool staleRowAtTarget;
  };
  // PATH is a primary key that ignores letter case, which makes two of the moves delicate. A stale
  // row at the target would collide with the moved one and has to go first. When only the case
  // changes, /v/e.mp4 and /v/E.mp4 match the same row, so clearing the target first would delete
  // the very attributes that are to be moved.
  const Case kCases[] = {
      {"to a new name", "/v/a.mp4", "/v/b.mp4", false},
      {"onto a row left by a deleted file", "/v/c.mp4", "/v/d.mp4", true},
      {"only the letter case changes", "/v/e.mp4", "/v/E.mp4", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(m_db.SetFileAttribute(c.from, "AUTHOR", "moved"));
    if (c.staleRowAtTarget) {
      ASSERT_TRUE(m_db.SetFileAttribute(c.to, "AUTHOR", "stale"));
    }
    EXPECT_TRUE(m_db.MoveFileAttribute(c.from, c.to));
    EXPECT_EQ(m_db.GetFileAttribute(c.to, "AUTHOR"), "moved");
    RawDb raw(GetConfigDbPath());
    // The exact spelling matters here: the lookup above ignores case and would also succeed if the
    // row still said /v/e.mp4. One row in the result also means that neither the old nor the stale
    // one is left.
    EXPECT_EQ(raw.Rows("SELECT PATH FROM FileAttribute WHERE AUTHOR IN ('moved', 'stale')"), (Rows{{c.to}}));
    // The query above covers the whole table, so a row left behind would disturb the next case.
    m_db.DeleteFileAttribute(c.to);
  }
  EXPECT_TRUE(m_db.MoveFileAttribute("/v/none.mp4", "/v/other.mp4")) << "a file without attributes";
  EXPECT_FALSE(m_db.HasFileAttribute("/v/other.mp4"));
}

// ---- effect rows ----

using StoreEffectsTest = FreshStoreTest;

TEST_F(StoreEffectsTest, SetEffectInsertsOnceThenUpdates) {
  // Starting from -1 shows that a missing row really sets the three values to 0 and does not just
  // leave them alone.
  int b = -1, s = -1, c = -1;
  EXPECT_FALSE(m_db.HasEffect(0));
  EXPECT_FALSE(m_db.GetEffect(0, b, s, c)) << "a missing row is reported";
  EXPECT_EQ(std::make_tuple(b, s, c), std::make_tuple(0, 0, 0));

  ASSERT_TRUE(m_db.SetEffect(0, 100, 100, 100));
  ASSERT_TRUE(m_db.SetEffect(0, 110, 90, 130));
  // Replaces the middle value alone: 110, 90, 130 becomes 110, 95, 130.
  ASSERT_TRUE(m_db.SetEffectSaturation(0, 95));
  EXPECT_TRUE(m_db.HasEffect(0));
  EXPECT_TRUE(m_db.GetEffect(0, b, s, c));
  EXPECT_EQ(std::make_tuple(b, s, c), std::make_tuple(110, 95, 130));

  // The single-value setters never create a row.
  EXPECT_TRUE(m_db.SetEffectBrightness(3, 1));
  // An update that matches no row still counts as success, so TRUE here does not mean that the
  // value was stored. A caller that needs the row must create it with SetEffect.
  EXPECT_TRUE(m_db.SetEffectContrast(3, 1));
  EXPECT_FALSE(m_db.HasEffect(3));
  RawDb raw(GetConfigDbPath());
  // Two calls of SetEffect for ID 0 and the single setters for ID 3 leave one row in total.
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigEffcient"), 1);
}

// ---- generic statements and queries ----

using StoreGenericTest = FreshStoreTest;

TEST_F(StoreGenericTest, ExecuteReportsTheRowItInserted) {
  int rowId = 0;
  // The apostrophe in the path would end a quoted literal, but as a bound parameter it is plain
  // data.
  ASSERT_TRUE(m_db.Execute("INSERT INTO Resource (PATH, MD5, TYPE) VALUES(?, ?, ?)", &rowId,
                           {"/m/it's.png", "ABC", 1LL}));
  EXPECT_EQ(rowId, 1);
  ASSERT_TRUE(m_db.Execute("INSERT INTO Resource (PATH, MD5, TYPE) VALUES('/m/b.png', 'DEF', 2)", &rowId));
  EXPECT_EQ(rowId, 2);
  EXPECT_EQ(m_db.SelectString("Resource", "PATH", "MD5=?", {"ABC"}), "/m/it's.png");

  struct Case {
    const char* name;
    std::string sql;
    SqlParams params;
    BOOL ok;
  };
  // The row id is -1 for statements that insert nothing as well as for those that fail, so the
  // return value has to tell them apart. Several statements may run in one call only without
  // parameters; with parameters, a second statement or an unfilled placeholder makes the call fail
  // before anything changes.
  const Case kCases[] = {
      {"an update inserts nothing", "UPDATE Resource SET TYPE=3 WHERE ID=?", {1LL}, TRUE},
      {"several statements without parameters", "UPDATE Resource SET TYPE=4; UPDATE Resource SET SIZE=1", {}, TRUE},
      {"a failing statement", "INSERT INTO Nowhere VALUES(1)", {}, FALSE},
      {"fewer parameters than placeholders", "UPDATE Resource SET TYPE=? WHERE ID=?", {1LL}, FALSE},
      {"a second statement beside parameters", "UPDATE Resource SET TYPE=? WHERE ID=1; DELETE FROM Resource", {5LL},
       FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Set to 0 so that the -1 expected below must have been written by the call.
    rowId = 0;
    EXPECT_EQ(m_db.Execute(c.sql, &rowId, c.params), c.ok);
    EXPECT_EQ(rowId, -1);
  }
  // Row 1 went from TYPE 1 to 3 in the first case and to 4 in the second; a 5 would mean that the
  // refused call had run its first statement.
  EXPECT_EQ(m_db.SelectInt("Resource", "TYPE", "ID=1"), 4) << "the refused statements changed nothing";
  RawDb raw(GetConfigDbPath());
  // Both rows are still there, so the DELETE behind the semicolon did not run either.
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM Resource"), 2);
}

TEST_F(StoreGenericTest, SelectTellsRowsMissingRowsAndFailuresApart) {
  // The second row is built to look like an error: its -1 equals the answer for a missing row, and
  // its NULL path reads as an empty text.
  ASSERT_TRUE(m_db.Execute("INSERT INTO Resource (ID, PATH, TYPE) VALUES(1, '/m/a.png', 7), (2, NULL, -1)"));
  struct Case {
    const char* name;
    std::string table;
    std::string column;
    std::string condition;
    SqlParams params;
    int wantInt;
    std::string wantText;
    SelectOutcome want;
  };
  // The returned value alone is ambiguous: -1 is a stored number or no row, and 0 is a NULL cell
  // or a failure, so a caller that cares must look at the outcome. Table and column names have to
  // belong to the store's own schema. That is why sqlite_master and ROWID fail although SQLite
  // knows both, and why SEC fails for Resource.
  const Case kCases[] = {
      {"a matching row", "Resource", "TYPE", "ID=?", {1LL}, 7, "7", SelectOutcome::Row},
      {"a stored -1", "Resource", "TYPE", "ID=2", {}, -1, "-1", SelectOutcome::Row},
      {"a NULL cell", "Resource", "PATH", "ID=2", {}, 0, "", SelectOutcome::Row},
      {"names in other letter case", "resource", "type", "ID=1", {}, 7, "7", SelectOutcome::Row},
      {"no matching row", "Resource", "TYPE", "PATH=?", {"/m/none.png"}, -1, "", SelectOutcome::NoRow},
      {"a malformed condition", "Resource", "TYPE", "ID = = 1", {}, 0, "", SelectOutcome::Failed},
      {"an unknown table", "sqlite_master", "name", "1", {}, 0, "", SelectOutcome::Failed},
      {"an unknown column", "Resource", "ROWID", "1", {}, 0, "", SelectOutcome::Failed},
      {"a column of another table", "Resource", "SEC", "1", {}, 0, "", SelectOutcome::Failed},
      {"SQL in the column name", "Resource", "TYPE] FROM [ConfigInfo", "1", {}, 0, "", SelectOutcome::Failed},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SelectOutcome outcome = SelectOutcome::Failed;
    EXPECT_EQ(m_db.SelectInt(c.table, c.column, c.condition, c.params, &outcome), c.wantInt);
    EXPECT_EQ(outcome, c.want);
    outcome = SelectOutcome::Failed;
    EXPECT_EQ(m_db.SelectString(c.table, c.column, c.condition, c.params, &outcome), c.wantText);
    EXPECT_EQ(outcome, c.want);
  }
}

TEST_F(StoreGenericTest, ModuleResourcesOfModuleTwoByType) {
  // The rows get the IDs 1 to 4 in this order. Resource 12 belongs to module 3 and must not appear
  // in the results.
  ASSERT_TRUE(m_db.Execute("INSERT INTO ResourceMoudle (RESOURE_ID, MOUDLE_ID, TYPE_ID) VALUES"
                           "(10, 2, 1), (11, 2, 2), (12, 3, 1), (13, 2, 1)"));
  auto resourceIds = [](const std::vector<MOUDLE_RESOURE_INFO>& infos) {
    std::vector<int> ids;
    for (const MOUDLE_RESOURE_INFO& info : infos) {
      // PATH is not filled by this query; the table has no such column.
      EXPECT_EQ(info.PATH, "");
      ids.push_back(info.RESOURE_ID);
    }
    return ids;
  };
  std::vector<MOUDLE_RESOURE_INFO> infos(5);
  // A type of -1 selects each type of module 2, giving resources 10, 11 and 13; type 1 below drops
  // 11.
  EXPECT_EQ(m_db.GetModuleResources(infos, -1), 3);
  EXPECT_EQ(resourceIds(infos), (std::vector<int>{10, 11, 13}));
  // ID is the row's own number, here 2 for resource 11, and not the resource's.
  EXPECT_EQ(infos[1].ID, 2);
  EXPECT_EQ(m_db.GetModuleResources(infos, 1), 2);
  EXPECT_EQ(resourceIds(infos), (std::vector<int>{10, 13}));
  EXPECT_EQ(m_db.GetModuleResources(infos, 9), 0);
  EXPECT_TRUE(infos.empty());
}

// ---- several processes ----

using StoreProcessesTest = FreshStoreTest;

TEST_F(StoreProcessesTest, TwoProcessesWritingAtOnceLoseNoUpdate) {
  constexpr int kRounds = 60;
  const std::string home = testing_support::TestHome().string();
  std::vector<platform::sys::ChildProcess> children;
  for (int i = 0; i < 2; ++i) {
    auto child = testing_support::StartStoreChild({"count", home, "COUNTER", std::to_string(kRounds)});
    ASSERT_TRUE(child) << child.error().text;
    // Both children must be ready before either is let go, otherwise the first could finish its
    // rounds before the second has started.
    ASSERT_TRUE(testing_support::WaitForLine(*child, "ready"));
    children.push_back(std::move(*child));
  }
  // Closing the inputs in a loop of its own, ahead of the waits, lets the two run side by side.
  for (auto& child : children) child.CloseInput();
  for (auto& child : children) {
    ASSERT_EQ(child.Wait(60000), WAIT_OBJECT_0);
    EXPECT_EQ(child.ExitCode(), 0);
  }

  // Two children with 60 rounds each must arrive at 120. If both read the same number and each
  // wrote back its successor, one step would be lost and the total would be lower.
  EXPECT_EQ(m_db.GetConfig("COUNTER"), std::to_string(2 * kRounds));
  RawDb raw(GetConfigDbPath());
  // The table has no unique constraint on section and key, so nothing in SQLite prevents a second
  // row. The count stays at 60 only if checking for a key and inserting it happen under one lock.
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigInfo WHERE KEY LIKE 'new-%'"), kRounds) << "one row per key";
  EXPECT_EQ(raw.Int("SELECT COUNT(*) FROM ConfigHistory WHERE KEY LIKE 'new-%'"), kRounds) << "one entry per key";
}

TEST_F(StoreProcessesTest, StoreWaitsForAnotherProcessAndNotForADeadOne) {
  // The child takes a lock by name and does not open the database, so it is this lock alone that
  // holds up the write below.
  auto child = testing_support::StartStoreChild({"hold", "VelmarWeiKe_Lock"});
  ASSERT_TRUE(child) << child.error().text;
  ASSERT_TRUE(testing_support::WaitForLine(*child, "locked"));

  // Shared with the detached thread, because that thread may still be blocked when a failed
  // assertion ends the test.
  auto write = std::make_shared<std::promise<BOOL>>();
  std::future<BOOL> written = write->get_future();
  std::thread([write] { write->set_value(GetSqliteDb().SetConfig("Exit_State", "OK")); }).detach();
  // The write must still be waiting after 150 ms instead of failing or going ahead without the
  // lock.
  EXPECT_EQ(written.wait_for(150ms), std::future_status::timeout);

  // The child gets no chance to unlock, so the write can go on only if the lock is freed by the
  // death of its holder.
  ASSERT_TRUE(child->Kill());
  ASSERT_EQ(written.wait_for(10s), std::future_status::ready) << "the killed holder still blocks the store";
  EXPECT_TRUE(written.get());
  EXPECT_EQ(m_db.GetConfig("Exit_State"), "OK");
}

}  // namespace
