// The rules media files share across the library, the editors and the recorder: which
// extensions are video, picture, audio or document; where a media file's cached thumbnail
// and duration record live; renaming and deleting a file together with what belongs to it;
// naming outputs without overwriting; which names and texts a user may type.
//
// Companion files lie in the hidden cache folder ".VMWK" of the Documents folder, named
// after the file's key (MakeFileKey), so they follow the file's path, write time and size.
//
// Thread: any.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/WinTypes.h"

// Extensions are the text after the last dot of the file name, dot included, compared without
// regard to letter case.
BOOL IsListVideoExt(std::string_view ext);  // the videos the lists show
// A video file also has to be larger than 64 KiB: smaller ones are unfinished or broken.
BOOL IsVideoFile(const std::filesystem::path& path);
BOOL IsVideoExt(std::string_view ext);  // the extensions IsVideoFile takes, whatever the size
BOOL IsPictureFile(const std::filesystem::path& path);
BOOL IsAudioFile(const std::filesystem::path& path);
BOOL IsDocumentFile(const std::filesystem::path& path);
// A file name of exactly 40 characters with a list-video extension, as the cache names them;
// "\" and "/" both separate folders.
BOOL IsCacheVideoName(std::string_view path);

// The cache folder ".VMWK" in the Documents folder, created when missing; empty when there
// is no Documents folder.
std::filesystem::path GetMediaCacheFolder();
// With keyAllowed, a text of exactly 32 characters is taken as a key already and returned
// as it is; otherwise MakeFileKey of the path.
std::string GetMediaKey(const std::string& pathOrKey, BOOL keyAllowed);
// "<cache>/<key>.jpg" and "<cache>/<key>.info" of a media file; empty when the file cannot be
// read (it has no key, so it has no companions).
std::filesystem::path GetThumbnailPath(const std::filesystem::path& media);
std::filesystem::path GetInfoFilePath(const std::filesystem::path& media);

// Deletes the file, its thumbnail, its duration record and its stored attributes. TRUE when
// the file is gone afterwards.
BOOL DeleteMediaFile(const std::filesystem::path& media);
// Renames (or moves) the file and gives it a new write time, so that it gets a new key; its
// stored attributes follow it. An existing file at the new path is never replaced. FALSE with
// the system's message in `error` when the old file is missing or the rename fails.
BOOL RenameMediaFile(const std::filesystem::path& oldPath, const std::filesystem::path& newPath, std::string& error);
// Sets the file's last-write time to now and returns that time, UTC, as
// "YYYY-MM-DD hh:mm:ss.mmm"; empty when the file is missing or the time cannot be set.
std::string TouchFileTime(const std::filesystem::path& path);

// The whole file as text; empty when it is missing or cannot be read.
std::string ReadTextFile(const std::filesystem::path& path);
// Creates or truncates the file (its folder too, when missing) and writes the text. FALSE
// when anything could not be written.
BOOL WriteTextFile(const std::filesystem::path& path, const std::string& text);

// The first free output path for a source file in `folder`: the source's name with the
// extension of `format` (0 ".avi", 1 ".mp4", 2 ".flv", 3 ".wmv", else ".avi"), then
// "<name>_001<ext>", "<name>_002<ext>" ... An empty folder means "Output" in the save folder
// (created); an empty source gives the folder itself.
std::filesystem::path MakeOutputPath(const std::filesystem::path& source, int format,
                                     const std::filesystem::path& folder);
// The file-name part of MakeOutputPath (the folder itself for an empty source).
std::string MakeOutputName(const std::filesystem::path& source, int format, const std::filesystem::path& folder);

// Checks of what a user typed: the empty text when accepted, otherwise the message to show.
// File names may not be empty; none of the texts may exceed 240 characters; each refuses its
// own set of special characters.
std::string CheckFileName(std::string_view name);
std::string CheckAuthorText(std::string_view text);
std::string CheckSubjectText(std::string_view text);

// Where the checks find their messages by skin key ("str_msg_nameempty", "str_msg_namelong",
// "str_msg_namechar"): the skin's string table, installed by the program once it has one.
// Until then, or when the lookup has no text, the English texts are used, so that a refusal
// never reads as the empty text of an accepted name.
using MessageTextLookup = std::function<std::string(const std::string& key)>;
void SetNameCheckMessages(MessageTextLookup lookup);
