// The material index: rows per path and links per type, folder imports by type, listings
// that drop rows of files gone, and the once-per-database start-up import.
#include <gmock/gmock.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/db/ConfigKeys.h"
#include "library/MaterialIndex.h"
#include "tests/core/StoreTestUtil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeTempDir;
using testing_support::RawDb;
using testing_support::WriteFileBytes;

class MaterialIndexTest : public testing_support::FreshStoreTest {
 protected:
  // Opened after the store has made its new file.
  void SetUp() override {
    FreshStoreTest::SetUp();
    m_rawDb.emplace(GetConfigDbPath());
  }
  long long Count(const std::string& table) { return m_rawDb->Int("select count(*) from " + table); }
  std::string File(const fs::path& folder, const std::string& name, std::size_t bytes = 10) {
    fs::create_directories(folder);
    WriteFileBytes(folder / name, std::string(bytes, 'x'));
    return (folder / name).string();
  }

  std::optional<RawDb> m_rawDb;
};

TEST_F(MaterialIndexTest, OneRowPerPathAndOneLinkPerType) {
  const std::string path = File(MakeTempDir(), "课件.png");
  const int link = ImportMaterialFile(path, kMaterialModule, kMaterialSnapshot);
  ASSERT_GT(link, 0);
  m_rawDb->Exec("update ResourceMoudle set UPDATE_TIME='2000-01-01 00:00:00'");
  m_rawDb->Exec("update Resource set MD5='abc', SIZE=5, LENGHT=6, WIDTH=7, HEIGHT=8, UPDATE_TIME='2001-01-01 00:00:00'");

  EXPECT_EQ(ImportMaterialFile(path, kMaterialModule, kMaterialSnapshot), link) << "the same link again";
  EXPECT_EQ(Count("Resource"), 1);
  EXPECT_EQ(Count("ResourceMoudle"), 1);
  EXPECT_NE(m_rawDb->Rows("select UPDATE_TIME from ResourceMoudle")[0][0], "2000-01-01 00:00:00") << "link refreshed";
  const auto resource = m_rawDb->Rows("select MD5, SIZE, LENGHT, WIDTH, HEIGHT, UPDATE_TIME, TYPE from Resource");
  EXPECT_EQ(resource[0], (std::vector<std::string>{"", "0", "0", "0", "0", "2001-01-01 00:00:00", "0"}))
      << "checksum and sizes reset, time kept";

  const int second = ImportMaterialFile(path, kMaterialModule, kMaterialPicture);
  EXPECT_GT(second, link);
  EXPECT_EQ(Count("Resource"), 1);
  EXPECT_EQ(Count("ResourceMoudle"), 2);
  EXPECT_EQ(GetResourceMoudleId(GetResourceIdByPath(path), kMaterialModule, kMaterialPicture), second);
}

TEST_F(MaterialIndexTest, PathsWithQuotesAreStoredAndFoundUnchanged) {
  const fs::path folder = MakeTempDir();
  for (const char* name : {"it's.png", "say \"hi\".jpg", "a' or '1'='1.png", "百分比%_.gif"}) {
    SCOPED_TRACE(name);
    const std::string path = File(folder, name);
    const int link = ImportMaterialFile(path, kMaterialModule, kMaterialSnapshot);
    ASSERT_GT(link, 0);
    const int resource = GetResourceIdByPath(path);
    EXPECT_GT(resource, 0);
    EXPECT_EQ(m_rawDb->Rows("select PATH from Resource where ID=" + std::to_string(resource))[0][0], path);
    EXPECT_EQ(GetResourceMoudleId(resource, kMaterialModule, kMaterialSnapshot), link);
  }
  EXPECT_EQ(GetResourceIdByPath(folder.string() + "/IT'S.PNG"), -1) << "paths compare exactly";
  EXPECT_EQ(Count("Resource"), 4);
}

TEST_F(MaterialIndexTest, FolderImportTakesWhatTheTypeAccepts) {
  const fs::path folder = MakeTempDir();
  File(folder, "small.mp4", 65536);
  File(folder, "big.MP4", 65537);
  File(folder, "photo.JPG");
  File(folder, "talk.mp3");
  File(folder, "plan.docx");
  File(folder, "notes.txt");
  File(folder, ".hidden.png");
  File(folder / "sub", "inner.png");
  fs::create_directories(folder / "folder.png");
  struct Case {
    const char* name;
    int type;
    std::vector<std::string> want;  // file names, in name order
  };
  const Case kCases[] = {
      {"imported videos: larger than 64 KiB only", kMaterialImportedVideo, {"big.MP4"}},
      {"snapshots: pictures, hidden ones too, no folders", kMaterialSnapshot, {".hidden.png", "photo.JPG"}},
      {"audio", kMaterialAudio, {"talk.mp3"}},
      {"documents", kMaterialDocument, {"plan.docx"}},
      {"a subject takes all four kinds", kMaterialMath, {".hidden.png", "big.MP4", "photo.JPG", "plan.docx", "talk.mp3"}},
      {"type 4 takes nothing", 4, {}},
      {"the query type takes nothing", kMaterialAnyType, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    m_rawDb->Exec("delete from ResourceMoudle");
    EXPECT_EQ(ImportMaterialFolder(folder, kMaterialModule, c.type), static_cast<int>(c.want.size()));
    std::vector<std::string> got;
    for (const auto& row : m_rawDb->Rows("select r.PATH from ResourceMoudle m join Resource r on r.ID = m.RESOURE_ID "
                                      "where m.TYPE_ID=" + std::to_string(c.type) + " order by m.ID")) {
      got.push_back(fs::path(row[0]).filename().string());
    }
    EXPECT_EQ(got, c.want);
  }
  EXPECT_EQ(ImportMaterialFolder(folder / "missing", kMaterialModule, kMaterialSnapshot), 0);
}

TEST_F(MaterialIndexTest, ListingDropsFilesGoneWithTheirRowAndLinks) {
  const fs::path folder = MakeTempDir();
  const std::string kept = File(folder, "kept.png");
  const std::string gone = File(folder, "gone.png");
  const std::string video = File(folder, "lesson.mp4", 70000);
  const int keptLink = ImportMaterialFile(kept, kMaterialModule, kMaterialSnapshot);
  ImportMaterialFile(gone, kMaterialModule, kMaterialSnapshot);
  ImportMaterialFile(gone, kMaterialModule, kMaterialPicture);
  const int videoLink = ImportMaterialFile(video, kMaterialModule, kMaterialImportedVideo);
  ImportMaterialFile(kept, 1, kMaterialSnapshot);  // another module: never listed here
  fs::remove(gone);

  std::vector<LOCAL_FILE_INFO> list(3);
  EXPECT_EQ(LoadMaterialList(list, kMaterialSnapshot), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].path, kept);
  EXPECT_EQ(list[0].resourceRow, keptLink);
  EXPECT_EQ(GetResourceIdByPath(gone), -1) << "the row of the file gone is deleted";
  EXPECT_EQ(m_rawDb->Int("select count(*) from ResourceMoudle where TYPE_ID=2"), 0) << "with all its links";

  EXPECT_EQ(LoadMaterialList(list, kMaterialAnyType), 2);
  EXPECT_EQ(list[1].path, video);
  EXPECT_EQ(list[1].resourceRow, videoLink);
}

// A file is dropped only when its own folder is there without it; a folder that is not there
// at all is a drive or share not mounted now, and its files wait for it, shown unavailable.
TEST_F(MaterialIndexTest, FilesOfAnAbsentFolderStayListedAsUnavailable) {
  const fs::path present = MakeTempDir();
  const fs::path mount = MakeTempDir();
  struct Case {
    const char* name;
    fs::path file;
    bool listed, unavailable, rowKept;
  };
  const Case kCases[] = {
      {"there", present / "there.png", true, false, true},
      {"deleted from a present folder", present / "deleted.png", false, false, false},
      {"on a drive that is not mounted", mount / "lessons" / "unmounted.png", true, true, true},
      {"at the top of a share that is gone", mount / "share" / "top.png", true, true, true},
  };
  for (const Case& c : kCases) {
    fs::create_directories(c.file.parent_path());
    File(c.file.parent_path(), c.file.filename().string());
    ASSERT_NE(ImportMaterialFile(c.file.string(), kMaterialModule, kMaterialPicture), -1);
  }
  fs::remove(present / "deleted.png");
  fs::remove_all(mount / "lessons");
  fs::remove_all(mount / "share");

  std::vector<LOCAL_FILE_INFO> list;
  LoadMaterialList(list, kMaterialPicture);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto found = std::find_if(list.begin(), list.end(), [&](const LOCAL_FILE_INFO& e) { return e.path == c.file.string(); });
    EXPECT_EQ(found != list.end(), c.listed);
    if (found != list.end()) {
      EXPECT_EQ(found->unavailable, c.unavailable);
    }
    EXPECT_EQ(GetResourceIdByPath(c.file.string()) != -1, c.rowKept);
  }
  // The drive comes back: its files are there again, as they were.
  File(mount / "lessons", "unmounted.png");
  LoadMaterialList(list, kMaterialPicture);
  const auto back = std::find_if(list.begin(), list.end(),
                                 [&](const LOCAL_FILE_INFO& e) { return e.path == (mount / "lessons" / "unmounted.png").string(); });
  ASSERT_NE(back, list.end());
  EXPECT_FALSE(back->unavailable);
}

TEST_F(MaterialIndexTest, DeleteOneLinkOrTheWholeResource) {
  const std::string path = File(MakeTempDir(), "a.png");
  const int first = ImportMaterialFile(path, kMaterialModule, kMaterialSnapshot);
  const int second = ImportMaterialFile(path, kMaterialModule, kMaterialPicture);
  EXPECT_TRUE(DeleteMaterialRecord(first, false));
  EXPECT_EQ(Count("ResourceMoudle"), 1);
  EXPECT_EQ(Count("Resource"), 1) << "the file stays indexed";
  EXPECT_TRUE(DeleteMaterialRecord(9999, true)) << "nothing to delete still reports success";
  EXPECT_EQ(Count("ResourceMoudle"), 1);
  EXPECT_TRUE(DeleteMaterialRecord(second, true));
  EXPECT_EQ(Count("ResourceMoudle"), 0);
  EXPECT_EQ(Count("Resource"), 0);
}

TEST_F(MaterialIndexTest, SubjectFolderNames) {
  const std::pair<int, const char*> kNames[] = {{7, "biology"},  {8, "chemistry"}, {9, "geography"}, {10, "math"},
                                                {11, "other"},   {12, "physical"}, {13, "other"},     {6, ""},
                                                {14, ""},        {-1, ""}};
  for (const auto& [type, name] : kNames) EXPECT_EQ(GetSubjectFolderName(type), name) << type;
}

TEST_F(MaterialIndexTest, TheStartUpImportRunsOncePerDatabase) {
  const fs::path save = MakeTempDir("save");
  const fs::path program = MakeTempDir("program");
  const std::string snapshot = File(save / "Image", "snap.png");
  const std::string imported = File(save / "VideoImport", "clip.mp4", 70000);
  const std::string physics = File(program / "material" / "physical", "lever.pptx");
  const std::string math = File(program / "material" / "math", "angles.png");
  const std::string outside = File(MakeTempDir(), "old.png");
  ImportMaterialFile(outside, 1, kMaterialSnapshot);  // a link of another module

  ImportMaterialLibraryFrom(save, program);
  EXPECT_FALSE(MaterialImportBusy);
  EXPECT_TRUE(IsMaterialIndexLoaded());
  EXPECT_EQ(GetSqliteDb().GetConfig(kCfgLoadedState), "TRUE");
  const auto links = m_rawDb->Rows(
      "select r.PATH, m.MOUDLE_ID, m.TYPE_ID from ResourceMoudle m join Resource r on r.ID = m.RESOURE_ID order by m.ID");
  const std::vector<std::vector<std::string>> want = {
      {snapshot, "2", "3"}, {imported, "2", "1"}, {physics, "2", "12"}, {math, "2", "10"}};
  EXPECT_EQ(links, want) << "every earlier link is dropped first, of every module";
  EXPECT_GT(GetResourceIdByPath(outside), 0) << "file rows stay, to be reused by path";

  fs::remove(math);
  File(save / "Image", "later.png");
  ImportMaterialLibraryFrom(save, program);
  EXPECT_EQ(Count("ResourceMoudle"), 4) << "a loaded index is not imported again";
}

}  // namespace
