#include "library/MaterialLibrary.h"

#include <string>

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"
#include "library/MaterialIndex.h"
#include "platform/sys/Folders.h"

void ImportMaterialLibrary() {
  std::string root = GetSqliteDb().GetConfigValue("TOTAL", kCfgSavePath);
  while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  ImportMaterialLibraryFrom(root, platform::sys::ProgramFolder());
}
