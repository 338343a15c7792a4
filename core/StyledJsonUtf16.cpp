#include "core/StyledJsonUtf16.h"

#include <json/writer.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "core/JsonFile.h"
#include "core/TextConvert.h"

namespace {

// The library's styled layout: three spaces a level, and an array of scalars on one line
// while it stays under the margin.
constexpr std::size_t kRightMargin = 74;
constexpr std::size_t kIndentSize = 3;

// Follows the library's styled writer step by step, so that every quirk of its layout (a
// value after " : " or after an indent staying on that line, when an array fits on one line)
// comes out the same. Its text is ASCII (all else is escaped), so each character is one
// UTF-16 unit written as it goes. A tree it cannot place the same way (comments, text with a
// NUL in it) is left to the library: `Fallback()` is then true and the buffer unusable.
class Writer {
 public:
  explicit Writer(std::string& buffer) : m_buffer(buffer) {}

  void Write(const Json::Value& root) {
    Reserve(2);
    m_buffer[0] = '\xFF';
    m_buffer[1] = '\xFE';
    m_pos = 2;
    WriteValue(root);
    Put('\n');
  }
  bool Fallback() const { return m_fallback; }
  std::size_t Size() const { return m_pos; }

 private:
  void Reserve(std::size_t bytes) {
    if (m_pos + bytes <= m_buffer.size()) return;
    m_buffer.resize(std::max({m_buffer.size() * 2, m_pos + bytes, std::size_t{64} * 1024}));
  }

  void Put(char c) {
    Reserve(2);
    char* to = m_buffer.data() + m_pos;
    to[0] = c;
    to[1] = '\0';
    m_pos += 2;
    m_last = c;
  }

  void Put(std::string_view text) {
    if (text.empty()) return;
    Reserve(text.size() * 2);
    char* to = m_buffer.data() + m_pos;
    for (const char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        // The library escapes all that is not ASCII; should that change, the text is still
        // converted as a whole would be.
        const std::string units = Utf8ToUtf16LeBytes(text);
        Reserve(units.size());
        std::memcpy(m_buffer.data() + m_pos, units.data(), units.size());
        m_pos += units.size();
        m_last = text.back();
        return;
      }
      to[0] = c;
      to[1] = '\0';
      to += 2;
    }
    m_pos += text.size() * 2;
    m_last = text.back();
  }

  bool DocumentEmpty() const { return m_pos == 2; }

  void PutIndent() {
    if (!DocumentEmpty()) {
      if (m_last == ' ') return;
      if (m_last != '\n') Put('\n');
    }
    Reserve(m_indent * 2);
    char* to = m_buffer.data() + m_pos;
    for (std::size_t i = 0; i < m_indent; ++i, to += 2) {
      to[0] = ' ';
      to[1] = '\0';
    }
    m_pos += m_indent * 2;
    if (m_indent > 0) m_last = ' ';
  }

  void PutWithIndent(std::string_view text) {
    PutIndent();
    Put(text);
  }

  void PushValue(std::string_view text) {
    if (m_addChildValues) {
      m_childValues.emplace_back(text);
    } else {
      Put(text);
    }
  }

  // The quoted form of `length` bytes of text into m_scratch.
  void Quote(const char* text, std::size_t length) {
    m_scratch.clear();
    bool plain = true;
    for (std::size_t i = 0; i < length && plain; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      plain = c >= 0x20 && c <= 0x7F && c != '"' && c != '\\';
    }
    if (plain) {
      m_scratch.reserve(length + 2);
      m_scratch += '"';
      m_scratch.append(text, length);
      m_scratch += '"';
      return;
    }
    if (std::memchr(text, '\0', length)) {
      m_fallback = true;
      return;
    }
    // Text kept by the library ends in a NUL, so with none inside its length is strlen's.
    m_scratch = Json::valueToQuotedString(text);
  }

  void WriteValue(const Json::Value& value) {
    if (m_fallback) return;
    if (value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine) ||
        value.hasComment(Json::commentAfter)) {
      m_fallback = true;
      return;
    }
    char digits[24];
    switch (value.type()) {
      case Json::nullValue: PushValue("null"); break;
      case Json::intValue: {
        const auto end = std::to_chars(digits, digits + sizeof digits, value.asLargestInt()).ptr;
        PushValue(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        break;
      }
      case Json::uintValue: {
        const auto end = std::to_chars(digits, digits + sizeof digits, value.asLargestUInt()).ptr;
        PushValue(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        break;
      }
      case Json::realValue: PushValue(Json::valueToString(value.asDouble())); break;
      case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value.getString(&begin, &end)) {
          Quote(begin, static_cast<std::size_t>(end - begin));
          if (m_fallback) return;
          PushValue(m_scratch);
        } else {
          PushValue("");
        }
        break;
      }
      case Json::booleanValue: PushValue(value.asBool() ? "true" : "false"); break;
      case Json::arrayValue: WriteArray(value); break;
      case Json::objectValue: WriteObject(value); break;
    }
  }

  void WriteObject(const Json::Value& value) {
    if (value.empty()) {
      PushValue("{}");
      return;
    }
    PutWithIndent("{");
    m_indent += kIndentSize;
    for (auto it = value.begin(); it != value.end();) {
      const char* nameEnd = nullptr;
      const char* name = it.memberName(&nameEnd);
      const Json::Value& child = *it;
      // The library quotes a member name as a C string: it ends at a NUL.
      Quote(name, strnlen(name, static_cast<std::size_t>(nameEnd - name)));
      if (m_fallback) return;
      PutWithIndent(m_scratch);
      Put(" : ");
      WriteValue(child);
      if (m_fallback) return;
      if (++it == value.end()) break;
      Put(',');
    }
    m_indent -= kIndentSize;
    PutWithIndent("}");
  }

  bool IsMultilineArray(const Json::Value& value) {
    const Json::ArrayIndex size = value.size();
    bool multiline = size * 3 >= kRightMargin;
    m_childValues.clear();
    for (Json::ArrayIndex i = 0; i < size && !multiline; ++i) {
      const Json::Value& child = value[i];
      multiline = (child.isArray() || child.isObject()) && !child.empty();
    }
    if (!multiline) {
      m_childValues.reserve(size);
      m_addChildValues = true;
      std::size_t lineLength = 4 + (size - 1) * 2;
      for (Json::ArrayIndex i = 0; i < size; ++i) {
        WriteValue(value[i]);
        if (m_fallback) break;
        lineLength += m_childValues[i].size();
      }
      m_addChildValues = false;
      multiline = lineLength >= kRightMargin;
    }
    return multiline;
  }

  void WriteArray(const Json::Value& value) {
    const Json::ArrayIndex size = value.size();
    if (size == 0) {
      PushValue("[]");
      return;
    }
    const bool multiline = IsMultilineArray(value);
    if (m_fallback) return;
    if (!multiline) {
      Put("[ ");
      for (Json::ArrayIndex i = 0; i < size; ++i) {
        if (i > 0) Put(", ");
        Put(m_childValues[i]);
      }
      Put(" ]");
      return;
    }
    PutWithIndent("[");
    m_indent += kIndentSize;
    const bool hasChildValues = !m_childValues.empty();
    for (Json::ArrayIndex i = 0;;) {
      if (hasChildValues) {
        PutWithIndent(m_childValues[i]);
      } else {
        PutIndent();
        WriteValue(value[i]);
        if (m_fallback) return;
      }
      if (++i == size) break;
      Put(',');
    }
    m_indent -= kIndentSize;
    PutWithIndent("]");
  }

  std::string& m_buffer;
  std::size_t m_pos = 0;
  char m_last = '\0';
  std::size_t m_indent = 0;
  bool m_addChildValues = false;
  bool m_fallback = false;
  std::vector<std::string> m_childValues;
  std::string m_scratch;
};

}  // namespace

std::string_view StyledJsonUtf16LeFile(const Json::Value& value, std::string& buffer) {
  Writer writer(buffer);
  writer.Write(value);
  if (!writer.Fallback()) return std::string_view(buffer.data(), writer.Size());
  std::string bytes = "\xFF\xFE";
  AppendUtf16LeBytes(bytes, JsonToText(value));
  if (buffer.size() < bytes.size()) buffer.resize(bytes.size());
  std::memcpy(buffer.data(), bytes.data(), bytes.size());
  return std::string_view(buffer.data(), bytes.size());
}
