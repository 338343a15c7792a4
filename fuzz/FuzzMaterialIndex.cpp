// The material index as the program finds it on disk: the bytes are the configuration store's
// file (the index's Resource and ResourceMoudle rows in it, in any state an older version, a
// crash or a hand edit left), opened and upgraded by the store, then listed for every material
// type as the resource panel lists it, which also drops the rows of files that are gone. The
// store's folder is this process's own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/db/SqliteDb.h"
#include "fuzz/FuzzFolder.h"
#include "library/LibraryRecords.h"
#include "library/MaterialIndex.h"

namespace {

const fuzz::FuzzFolder s_home("material-index");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("HOME", s_home.Path().c_str(), 1);
  // Nothing may lead the store to the user's own folders.
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSqliteDb& db = GetSqliteDb();
  db.Close();
  const std::filesystem::path file = GetConfigDbPath();
  if (file.empty()) __builtin_trap();
  std::error_code ec;
  for (const char* suffix : {"-journal", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix, ec);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  db.Open();
  std::vector<LOCAL_FILE_INFO> list;
  for (const int type : std::initializer_list<int>{kMaterialAnyType, kMaterialImportedVideo, kMaterialPicture, kMaterialSnapshot, kMaterialAudio,
                   kMaterialDocument, kMaterialBiology, kMaterialOther, kMaterialPhysical, 0, -1}) {
    const int count = LoadMaterialList(list, type);
    if (count != static_cast<int>(list.size())) __builtin_trap();
    for (const LOCAL_FILE_INFO& entry : list) {
      if (entry.path.empty()) __builtin_trap();
      GetResourceIdByPath(entry.path);
    }
  }
  if (!list.empty()) DeleteMaterialRecord(list.front().resourceRow, false);
  GetResourceMoudleId(1, kMaterialModule, kMaterialSnapshot);
  db.Close();
  return 0;
}
