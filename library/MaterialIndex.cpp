#include "library/MaterialIndex.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "core/db/ConfigKeys.h"
#include "core/Log.h"
#include "core/MediaFileNames.h"
#include "core/db/SqliteDb.h"

namespace fs = std::filesystem;

std::atomic<bool> MaterialImportBusy{false};

namespace {

std::string NowText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Whether a folder import of this type takes the file.
bool AcceptedForType(const fs::path& file, int typeId) {
  switch (typeId) {
    case kMaterialImportedVideo:
      return IsVideoFile(file);
    case kMaterialPicture:
    case kMaterialSnapshot:
      return IsPictureFile(file);
    case kMaterialAudio:
      return IsAudioFile(file);
    case kMaterialDocument:
      return IsDocumentFile(file);
    case kMaterialBiology:
    case kMaterialChemistry:
    case kMaterialGeography:
    case kMaterialMath:
    case kMaterialOther:
    case kMaterialPhysical:
      return IsDocumentFile(file) || IsPictureFile(file) || IsVideoFile(file) || IsAudioFile(file);
    default:
      return false;
  }
}

// Whether the folder is there; a folder that cannot be looked at (a share that does not
// answer) counts as absent, so that its rows are not dropped on a guess.
bool FolderPresent(const fs::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec) && !ec;
}

// A failed query reads as "no row", so that callers never take a failure for row 0.
int SelectId(const std::string& table, const std::string& condition, const SqlParams& params) {
  SelectOutcome outcome = SelectOutcome::Failed;
  const int id = GetSqliteDb().SelectInt(table, "ID", condition, params, &outcome);
  return outcome == SelectOutcome::Row ? id : -1;
}

}  // namespace

int GetResourceIdByPath(const std::string& path) { return SelectId("Resource", "PATH=?", {path}); }

int GetResourceMoudleId(int resourceId, int moduleId, int typeId) {
  return SelectId("ResourceMoudle", "RESOURE_ID=? and MOUDLE_ID=? and TYPE_ID=?",
                  {static_cast<long long>(resourceId), static_cast<long long>(moduleId),
                   static_cast<long long>(typeId)});
}

int ImportMaterialFile(const std::string& path, int moduleId, int typeId) {
  CSqliteDb& db = GetSqliteDb();
  int resourceId = GetResourceIdByPath(path);
  const std::string now = NowText();
  if (resourceId == -1) {
    if (!db.Execute("insert into Resource (PATH,MD5,TYPE,SIZE,LENGHT,WIDTH,HEIGHT,UPDATE_TIME) "
                    "values (?,'',0,0,0,0,0,?)",
                    &resourceId, {path, now})) {
      LogInfo("素材导入失败：%s", path.c_str());
      return -1;
    }
    if (resourceId == -1) return -1;
  } else if (!db.Execute("update Resource set MD5='',SIZE=0,LENGHT=0,WIDTH=0,HEIGHT=0 where ID=?", nullptr,
                         {static_cast<long long>(resourceId)})) {
    LogInfo("素材修改失败：%s", path.c_str());
    return -1;
  }

  const int linkId = GetResourceMoudleId(resourceId, moduleId, typeId);
  if (linkId != -1) {
    // The link's time only tells when it was last seen; a failed refresh loses nothing.
    db.Execute("update ResourceMoudle set UPDATE_TIME=? where ID=?", nullptr,
               {now, static_cast<long long>(linkId)});
    return linkId;
  }
  int newLink = -1;
  const char* insertLink = "insert into ResourceMoudle (RESOURE_ID,MOUDLE_ID,TYPE_ID,UPDATE_TIME) values (?,?,?,?)";
  if (!db.Execute(insertLink, &newLink,
                  {static_cast<long long>(resourceId), static_cast<long long>(moduleId),
                   static_cast<long long>(typeId), now})) {
    LogInfo("导入素材分类失败：%s (%d,%d,%d)", insertLink, resourceId, moduleId, typeId);
    return -1;
  }
  return newLink;
}

int DeleteMaterialRecord(int linkId, bool wholeResource) {
  CSqliteDb& db = GetSqliteDb();
  const long long link = linkId;
  if (!wholeResource) return db.Execute("delete from ResourceMoudle where ID=?", nullptr, {link}) ? TRUE : FALSE;
  SelectOutcome outcome = SelectOutcome::Failed;
  const int resourceId = db.SelectInt("ResourceMoudle", "RESOURE_ID", "ID=?", {link}, &outcome);
  if (outcome == SelectOutcome::Row) {
    db.Execute("delete from ResourceMoudle where RESOURE_ID=?", nullptr, {static_cast<long long>(resourceId)});
    db.Execute("delete from Resource where ID=?", nullptr, {static_cast<long long>(resourceId)});
  }
  return TRUE;
}

int ImportMaterialFolder(const fs::path& folder, int moduleId, int typeId) {
  LogInfo("导入素材：%s", (folder / "*.*").c_str());
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Only files: a folder that happens to be named like a picture is no material.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) files.push_back(it->path());
  }
  // The desktop lists a folder by name; so does the index, whatever order the disk keeps.
  std::sort(files.begin(), files.end());
  int imported = 0;
  for (const fs::path& file : files) {
    if (!AcceptedForType(file, typeId)) continue;
    if (ImportMaterialFile(file.string(), moduleId, typeId) != -1) ++imported;
  }
  return imported;
}

std::string GetSubjectFolderName(int typeId) {
  switch (typeId) {
    case kMaterialBiology:
      return "biology";
    case kMaterialChemistry:
      return "chemistry";
    case kMaterialGeography:
      return "geography";
    case kMaterialMath:
      return "math";
    case kMaterialOther:
    case kMaterialAnyType:
      return "other";
    case kMaterialPhysical:
      return "physical";
    default:
      return {};
  }
}

int LoadMaterialList(std::vector<LOCAL_FILE_INFO>& list, int typeId) {
  list.clear();
  std::vector<MOUDLE_RESOURE_INFO> links;
  GetSqliteDb().GetModuleResources(links, typeId == kMaterialAnyType ? -1 : typeId);
  for (const MOUDLE_RESOURE_INFO& link : links) {
    const std::string path =
        GetSqliteDb().SelectString("Resource", "PATH", "ID=?", {static_cast<long long>(link.RESOURE_ID)});
    std::error_code ec;
    const bool present = !path.empty() && fs::exists(fs::path(path), ec);
    // A folder that is not there at all is a drive or share not mounted now: its files come
    // back with it, so their rows stay.
    const bool folderAbsent = !present && !path.empty() && !FolderPresent(fs::path(path).parent_path());
    if (present || folderAbsent) {
      LOCAL_FILE_INFO entry;
      entry.path = path;
      entry.resourceRow = link.ID;
      entry.unavailable = folderAbsent;
      list.push_back(std::move(entry));
    } else {
      // Files deleted outside the program leave the index the first time a listing meets them.
      DeleteMaterialRecord(link.ID, true);
    }
  }
  return static_cast<int>(list.size());
}

void ImportMaterialLibraryFrom(const fs::path& saveFolder, const fs::path& programFolder) {
  if (IsMaterialIndexLoaded()) return;
  MaterialImportBusy = true;
  ClearResourceModules();
  if (!saveFolder.empty()) {
    ImportMaterialFolder(saveFolder / "Image", kMaterialModule, kMaterialSnapshot);
    ImportMaterialFolder(saveFolder / "VideoImport", kMaterialModule, kMaterialImportedVideo);
  }
  const fs::path base = programFolder / "material";
  for (int type : {kMaterialPhysical, kMaterialBiology, kMaterialChemistry, kMaterialGeography, kMaterialMath,
                   kMaterialOther}) {
    ImportMaterialFolder(base / GetSubjectFolderName(type), kMaterialModule, type);
  }
  SetMaterialIndexLoaded();
  MaterialImportBusy = false;
}
