/*
 * Derives each folder from the one above it; a relative configured path counts as unset, and
 * emptiness is passed on because appending to it would give a relative path.
 */
#include "record/RecordFolders.h"

#include "core/db/ConfigKeys.h"
#include "core/db/SqliteDb.h"

namespace fs = std::filesystem;

fs::path GetSaveFolder() {
  fs::path folder = GetSqliteDb().GetConfig(kCfgSavePath);
  return folder.is_absolute() ? folder : fs::path();
}

fs::path GetVideoFolder() {
  const fs::path save = GetSaveFolder();
  return save.empty() ? save : save / "Video";
}

fs::path GetRecorderWorkFolder() {
  const fs::path video = GetVideoFolder();
  return video.empty() ? video : video / "temp";
}
