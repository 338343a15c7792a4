#include "core/JsonFile.h"

#include <json/reader.h>
#include <json/writer.h>

#include <exception>
#include <fstream>
#include <iterator>

#include "core/Log.h"
#include "core/StyledJsonUtf16.h"
#include "core/TextConvert.h"
#include "platform/sys/FileSystem.h"

BOOL ParseJsonText(const std::string& text, Json::Value& out) {
  Json::Reader reader;
  // The library throws on some input (nesting beyond its limit, among others); the text
  // comes from files anyone may have written, so that is a bad text, not the program's end.
  try {
    return reader.parse(ToStdString(text), out) ? TRUE : FALSE;
  } catch (const std::exception& e) {
    LogInfo("json: text of %zu bytes not read: %s", text.size(), e.what());
    out = Json::Value();
    return FALSE;
  }
}

std::string JsonToText(const Json::Value& value) {
  Json::StyledWriter writer;
  return ToCString(writer.write(value));
}

BOOL WriteJsonFile(const std::filesystem::path& path, const Json::Value& value) {
  JsonFileWriter writer;
  return writer.Write(path, value);
}

BOOL JsonFileWriter::Write(const std::filesystem::path& path, const Json::Value& value) {
  const std::string_view bytes = StyledJsonUtf16LeFile(value, m_bytes);
  // Written beside and renamed over: a failed save leaves the previous file whole.
  if (auto written = platform::sys::ReplaceFileAtomically(path, bytes); !written) {
    LogInfo("json: %s not written: %s", path.string().c_str(), written.error().text.c_str());
    return FALSE;
  }
  return TRUE;
}

BOOL ReadJsonFile(const std::filesystem::path& path, Json::Value& out) {
  out = Json::Value();
  std::ifstream file(path, std::ios::binary);
  if (!file) return FALSE;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return FALSE;

  // The first two bytes are the byte-order mark; their values are not checked.
  if (bytes.size() < 4) return TRUE;
  // Line ends stay in the text: JSON reads them as white space, and a "//" comment needs its
  // own to end.
  if (ParseJsonText(Utf16LeBytesToUtf8(std::string_view(bytes).substr(2)), out)) return TRUE;
  out = Json::Value();
  return FALSE;
}
