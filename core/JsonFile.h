// JSON text and JSON files of the program (the advanced editor's project, the material
// lists), read and written with JsonCpp.
//
// A JSON file is UTF-16LE: the byte-order mark FF FE, then the styled text (indent of three
// spaces) with "\n" line ends, as UTF-16 code units.
//
// Thread: any; nothing is shared between calls.
#pragma once

#include <json/value.h>

#include <filesystem>
#include <string>

#include "platform/base/WinTypes.h"

// TRUE when the text parsed; comments are kept with the values they belong to.
BOOL ParseJsonText(const std::string& text, Json::Value& out);
std::string JsonToText(const Json::Value& value);

// Creates or overwrites the file. TRUE when all of it was written.
BOOL WriteJsonFile(const std::filesystem::path& path, const Json::Value& value);

// Writes JSON files as WriteJsonFile does, keeping the room for the bytes from one file to the
// next: fresh megabytes are faulted in page by page, which costs a large project's save as
// much as writing its text.
// Thread: one at a time.
class JsonFileWriter {
 public:
  BOOL Write(const std::filesystem::path& path, const Json::Value& value);

 private:
  std::string m_bytes;
};
// TRUE when the file was read and parsed. A file holding only the byte-order mark is an empty
// document: TRUE and a null value. On FALSE `out` is null.
BOOL ReadJsonFile(const std::filesystem::path& path, Json::Value& out);
