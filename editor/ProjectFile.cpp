#include "editor/ProjectFile.h"

#include <json/reader.h>

#include <cmath>
#include <exception>
#include <algorithm>
#include <fstream>
#include <memory>

#include "core/PlainFile.h"

namespace {

constexpr int kDayMs = 24 * 60 * 60 * 1000;
// Deep enough for any tree the editor writes (five levels), far below the stack's end.
constexpr int kNestingLimit = 64;
constexpr size_t kMaxTextCharacters = 4096;
constexpr size_t kMaxFaceBytes = 95;

// UTF-16LE to UTF-8 that refuses a lone or reversed surrogate instead of replacing it.
bool DecodeUtf16Le(std::string_view bytes, std::string& out) {
  out.clear();
  out.reserve(bytes.size());
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    uint32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return false;
      const uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (c == 0) return false;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return true;
}

size_t CountCharacters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Collects the first fault; every check returns false once one is found.
class Checker {
 public:
  bool Fail(const std::string& where, const std::string& what) {
    if (m_fault.empty()) m_fault = where + ": " + what;
    return false;
  }
  const std::string& Fault() const { return m_fault; }

  // A whole number within [low, high]; missing is fine (the editor's default).
  bool Int(const Json::Value& object, const char* key, int64_t low, int64_t high, const std::string& where) {
    const Json::Value& v = object[key];
    if (v.isNull()) return true;
    if (v.isBool()) return Fail(where + "." + key, "a flag where a number belongs");
    if (!v.isIntegral()) return Fail(where + "." + key, "not a whole number");
    const int64_t n = v.isInt64() ? v.asInt64() : INT64_MAX;
    if (n < low || n > high) return Fail(where + "." + key, "out of range");
    return true;
  }
  bool Flag(const Json::Value& object, const char* key, const std::string& where) {
    const Json::Value& v = object[key];
    if (v.isNull() || v.isBool()) return true;
    return Int(object, key, 0, 1, where);
  }
  bool Fraction(const Json::Value& object, const char* key, const std::string& where) {
    const Json::Value& v = object[key];
    if (v.isNull()) return true;
    if (!v.isNumeric() || v.isBool()) return Fail(where + "." + key, "not a number");
    const double d = v.asDouble();
    if (!std::isfinite(d) || d < 0 || d > 1) return Fail(where + "." + key, "not a fraction");
    return true;
  }
  bool Text(const Json::Value& object, const char* key, size_t maxCharacters, size_t maxBytes,
            const std::string& where) {
    const Json::Value& v = object[key];
    if (v.isNull()) return true;
    if (!v.isString()) return Fail(where + "." + key, "not a text");
    const std::string s = v.asString();
    if (s.size() > maxBytes || CountCharacters(s) > maxCharacters) return Fail(where + "." + key, "too long");
    return true;
  }

  bool Material(const Json::Value& m, const std::string& where) {
    if (!m.isObject()) return Fail(where, "not an object");
    if (!Int(m, "MatT", 0, 5, where) || !Int(m, "Speed", 0, 6, where) || !Int(m, "Volume", 0, 100, where) ||
        !Int(m, "Dur", 1, kDayMs, where) || !Int(m, "SPTime", 0, kDayMs, where) ||
        !Int(m, "MaxDur", 0, kDayMs, where) || !Int(m, "Width", 0, 65535, where) ||
        !Int(m, "Height", 0, 65535, where) || !Int(m, "size_cx", 0, 65535, where) ||
        !Int(m, "size_cy", 0, 65535, where) || !Int(m, "font_weight", 0, 1000, where) ||
        !Int(m, "font_CharSet", 0, 255, where) || !Int(m, "font_color", 0, 0xFFFFFFFFll, where) ||
        !Flag(m, "font_italic", where) || !Flag(m, "font_underline", where) || !Flag(m, "IsHaveA", where) ||
        !Flag(m, "IsPlayA", where) || !Flag(m, "IsCuted", where) || !Int(m, "MatS", INT32_MIN, INT32_MAX, where) ||
        !Text(m, "FName", kMaxTextCharacters, kMaxTextCharacters * 4, where) ||
        !Text(m, "font_name", kMaxFaceBytes, kMaxFaceBytes, where) ||
        !Text(m, "describe", kMaxTextCharacters, kMaxTextCharacters * 4, where) ||
        !Fraction(m, "BottomCenter_X", where) || !Fraction(m, "BottomCenter_Y", where)) {
      return false;
    }
    // A negative height is a character height, as fonts take it.
    if (!m["font_height"].isNull()) {
      if (!Int(m, "font_height", -1000, 1000, where)) return false;
      if (m["font_height"].asInt() == 0) return Fail(where + ".font_height", "out of range");
    }
    for (const char* key : {"CurRec_left", "CurRec_top", "CurRec_right", "CurRec_bottom", "wavStarTime", "MasikWidth",
                            "MasikSecond", "XCnt", "YCnt"}) {
      if (!Int(m, key, INT32_MIN, INT32_MAX, where)) return false;
    }
    // The timeline's end must stay a 32-bit time even at the slowest speed.
    const int64_t start = m["SPTime"].isNull() ? 0 : m["SPTime"].asInt64();
    const int64_t length = m["Dur"].isNull() ? 0 : m["Dur"].asInt64();
    static constexpr double kStretch[] = {4.0, 3.0, 2.0, 1.0, 0.5, 1.0 / 3, 0.25};
    const int speed = m["Speed"].isNull() ? 3 : m["Speed"].asInt();
    if (static_cast<double>(start) + static_cast<double>(length) * kStretch[speed] >= 2147483648.0) {
      return Fail(where, "ends beyond the timeline");
    }
    const Json::Value& cuts = m["lipList"];
    if (cuts.isNull()) return true;
    if (!cuts.isArray()) return Fail(where + ".lipList", "not a list");
    if (cuts.size() > static_cast<unsigned>(kProjectMaxMaterials)) return Fail(where + ".lipList", "too many");
    const int64_t source = std::max<int64_t>(m["MaxDur"].isNull() ? 0 : m["MaxDur"].asInt64(), length);
    for (Json::ArrayIndex i = 0; i < cuts.size(); ++i) {
      const std::string at = where + ".lipList[" + std::to_string(i) + "]";
      const Json::Value& cut = cuts[i];
      if (!cut.isObject()) return Fail(at, "not an object");
      if (!Int(cut, "start", 0, kDayMs, at) || !Int(cut, "duration", 0, kDayMs, at)) return false;
      const int64_t in = cut["start"].isNull() ? 0 : cut["start"].asInt64();
      const int64_t span = cut["duration"].isNull() ? 0 : cut["duration"].asInt64();
      if (in + span > source) return Fail(at, "outside the source");
    }
    return true;
  }

  bool Track(const Json::Value& t, const std::string& where, int& materials) {
    if (!t.isObject()) return Fail(where, "not an object");
    if (!Int(t, "LayerType", 1, 5, where) || !Int(t, "LayerNo", 0, INT32_MAX, where) ||
        !Int(t, "LayerShowIdx", INT32_MIN, INT32_MAX, where) || !Flag(t, "IsLayerLock", where) ||
        !Flag(t, "IsPlaySound", where) || !Text(t, "describe", 64, 256, where)) {
      return false;
    }
    const Json::Value& list = t["materia"];
    if (list.isNull()) return true;
    if (!list.isArray()) return Fail(where + ".materia", "not a list");
    materials += static_cast<int>(std::min<Json::ArrayIndex>(list.size(), kProjectMaxMaterials + 1));
    if (materials > kProjectMaxMaterials) return Fail(where + ".materia", "too many materials");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      if (!Material(list[i], where + ".materia[" + std::to_string(i) + "]")) return false;
    }
    return true;
  }

  bool Timeline(const Json::Value& t) {
    if (t.isNull()) return true;
    if (!t.isObject()) return Fail("materias", "not an object");
    const Json::Value& names = t["LayName"];
    if (!names.isNull() && !names.isString()) return Fail("materias.LayName", "not a text");
    if (t.size() > static_cast<unsigned>(kProjectMaxTracks) + 1) return Fail("materias", "too many tracks");
    int materials = 0;
    for (const std::string& key : t.getMemberNames()) {
      if (key == "LayName") continue;
      if (!Track(t[key], "materias." + key, materials)) return false;
    }
    return true;
  }

  bool Bin(const Json::Value& b) {
    if (b.isNull()) return true;
    if (!b.isObject()) return Fail("sources", "not an object");
    const Json::Value& list = b["source_info"];
    if (list.isNull()) return true;
    if (!list.isArray()) return Fail("sources.source_info", "not a list");
    if (list.size() > static_cast<unsigned>(kProjectMaxBinEntries)) return Fail("sources.source_info", "too many");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
      const std::string at = "sources.source_info[" + std::to_string(i) + "]";
      const Json::Value& e = list[i];
      if (!e.isObject()) return Fail(at, "not an object");
      if (!Text(e, "FilePath", kMaxTextCharacters, kMaxTextCharacters * 4, at) ||
          !Text(e, "FileName", kMaxTextCharacters, kMaxTextCharacters * 4, at) || !Flag(e, "bTitle", at)) {
        return false;
      }
    }
    return true;
  }

 private:
  std::string m_fault;
};

}  // namespace

bool CheckProjectTree(const Json::Value& root, std::string& fault) {
  Checker check;
  bool ok = root.isObject() ? check.Timeline(root["materias"]) && check.Bin(root["sources"])
                            : check.Fail("document", "not an object");
  fault = check.Fault();
  return ok;
}

bool ParseProjectBytes(const std::string& bytes, Json::Value& root, std::string& fault) {
  root = Json::Value();
  if (bytes.size() > kProjectMaxBytes) return fault = "larger than 64 MiB", false;
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE) {
    return fault = "no UTF-16LE byte-order mark", false;
  }
  if (bytes.size() % 2 != 0) return fault = "odd length", false;
  std::string text;
  if (!DecodeUtf16Le(std::string_view(bytes).substr(2), text)) return fault = "invalid UTF-16", false;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = kNestingLimit;
  builder["rejectDupKeys"] = false;
  Json::Value parsed;
  std::string errors;
  try {
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &errors)) {
      const auto line = errors.find('\n');
      fault = "not JSON: " + errors.substr(0, line);
      return false;
    }
  } catch (const std::exception& e) {
    fault = std::string("not JSON: ") + e.what();
    return false;
  }
  if (!CheckProjectTree(parsed, fault)) return false;
  root = std::move(parsed);
  return true;
}

bool ReadProjectFile(const std::filesystem::path& path, Json::Value& root, std::string& fault) {
  root = Json::Value();
  if (!IsPlainFile(path)) return fault = "not a regular file", false;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return fault = "cannot be opened", false;
  // A huge file is refused before it is read.
  if (size > kProjectMaxBytes) return fault = "larger than 64 MiB", false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return fault = "cannot be opened", false;
  std::string bytes(static_cast<size_t>(size), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) return fault = "cannot be read", false;
  bytes.resize(static_cast<size_t>(file.gcount()));
  return ParseProjectBytes(bytes, root, fault);
}
