// Reading project-file values that a person may have edited: a missing value or one of the
// wrong kind reads as 0, false or empty, never as an error; and naming the members written.
// Thread: any.
#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>

// The member of `object` named by a string literal, made when missing. The tree keeps the name
// by pointer where `object[name]` would copy it: a large project's save sets some hundred
// thousand members. Only for literals: a name in a buffer must go through `object[name]`.
template <std::size_t N>
Json::Value& JsonMember(Json::Value& object, const char (&literal)[N]) {
  return object[Json::StaticString(literal)];
}

inline int JsonInt(const Json::Value& object, const char* key) {
  if (!object.isObject()) return 0;
  const Json::Value& v = object[key];
  if (v.isInt()) return v.asInt();
  if (v.isBool()) return v.asBool() ? 1 : 0;
  if (v.isUInt()) return static_cast<int>(v.asUInt());  // colours are stored unsigned
  if (v.isDouble()) {
    double d = v.asDouble();
    if (d >= -2147483648.0 && d <= 2147483647.0) return static_cast<int>(d);
  }
  return 0;
}

inline double JsonDouble(const Json::Value& object, const char* key) {
  if (!object.isObject()) return 0;
  const Json::Value& v = object[key];
  return v.isNumeric() ? v.asDouble() : 0.0;
}

inline std::string JsonString(const Json::Value& object, const char* key) {
  if (!object.isObject()) return {};
  const Json::Value& v = object[key];
  return v.isString() ? v.asString() : std::string();
}
