// The material index: which files the teacher's resource panel offers (snapshots, imported
// videos, the subject material shipped in the program folder), as Resource rows (one per
// path) and ResourceMoudle links (one per module and material type) in the configuration
// store. Every value reaches the store as a bound parameter.
// Thread: any. The start-up import runs on the material-index thread while the UI lists; the
// store serialises single statements, so an import and a listing may interleave row by row.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "library/LibraryRecords.h"

// Material types of a ResourceMoudle row.
enum MaterialType : int {
  kMaterialImportedVideo = 1,
  kMaterialPicture = 2,
  kMaterialSnapshot = 3,
  kMaterialAudio = 5,
  kMaterialDocument = 6,
  kMaterialBiology = 7,
  kMaterialChemistry = 8,
  kMaterialGeography = 9,
  kMaterialMath = 10,
  kMaterialOther = 11,
  kMaterialPhysical = 12,
  kMaterialAnyType = 13,  // a query value only: every link of the module
};

// The one module the media library files its material under.
inline constexpr int kMaterialModule = 2;

// Set while ImportMaterialLibrary runs; the resource panel answers "loading" meanwhile.
extern std::atomic<bool> MaterialImportBusy;

// The ID of the Resource row of exactly this path; -1 when there is none.
int GetResourceIdByPath(const std::string& path);
// The ID of the link with these three values; -1 when there is none.
int GetResourceMoudleId(int resourceId, int moduleId, int typeId);
// Adds the file (or reuses its row, resetting its checksum and sizes) and its link (or
// refreshes the link's time). The link's ID; -1 on failure.
int ImportMaterialFile(const std::string& path, int moduleId, int typeId);
// Without wholeResource: deletes the one link, returning the statement's success. With it:
// deletes every link of that link's file and the file's row; TRUE whatever happened.
int DeleteMaterialRecord(int linkId, bool wholeResource);
// Imports the files directly in the folder (no subfolders) that the type accepts; the number
// of imports that did not fail.
int ImportMaterialFolder(const std::filesystem::path& folder, int moduleId, int typeId);
// The folder name of a subject type ("biology" ... "physical"; 13 also "other"); empty for
// every other type.
std::string GetSubjectFolderName(int typeId);

// Replaces the list with one type's existing files (of all types for kMaterialAnyType), in the
// store's row order: each entry's path and its link ID as the entry's resource row. Links whose
// file is gone from a folder that is there are deleted with their file's row; a file whose
// folder is not there (a drive or share not mounted) is listed as unavailable and keeps its
// row. Returns the number of entries.
int LoadMaterialList(std::vector<LOCAL_FILE_INFO>& list, int typeId);

// The start-up import, once per configuration database: all links are dropped, then the save
// folder's "Image" and "VideoImport" folders and the subject folders "material/<name>/" below
// `programFolder` are imported, and the index is marked loaded.
void ImportMaterialLibraryFrom(const std::filesystem::path& saveFolder, const std::filesystem::path& programFolder);
