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
// TRUE when the file was read and parsed. A file holding only the byte-order mark is an empty
// document: TRUE and a null value. On FALSE `out` is null.
BOOL ReadJsonFile(const std::filesystem::path& path, Json::Value& out);
