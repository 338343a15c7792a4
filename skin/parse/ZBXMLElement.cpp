/*
 * Builds a tree of elements from markup by recursive descent, moving one shared cursor, `pos`,
 * forward through the text. Files pass from ParseFile through ParseBuffer to Parse, which steps
 * over the prolog and hands the root to ParseElement; that calls itself for nested elements. The
 * first mismatch returns false up the whole chain, and Parse then drops the partial tree and
 * returns null.
 */
#include "skin/parse/ZBXMLElement.h"

#include <fstream>
#include <iterator>
#include <new>
#include <system_error>

#include "platform/base/AsciiCase.h"
#include "skin/SkinText.h"
#include "skin/parse/XmlText.h"

using skin::xml::DecodeText;
using skin::xml::MatchToken;
using skin::xml::ReadName;

namespace {

// Moves pos just past the next `token`; false when there is none.
bool SkipPast(std::string_view text, std::size_t& pos, std::string_view token) {
  const std::size_t found = text.find(token, pos);
  if (found == std::string_view::npos) return false;
  pos = found + token.size();
  return true;
}

// Takes a run of zero or more comments; false only when one is never closed.
bool SkipComments(std::string_view text, std::size_t& pos) {
  while (MatchToken(text, pos, "<!--")) {
    if (!SkipPast(text, pos, "-->")) return false;
  }
  return true;
}

}  // namespace

bool ZBXMLAttribute::Parse(std::string_view text, std::size_t& pos) {
  if (!ReadName(text, pos, m_name)) return false;
  if (!MatchToken(text, pos, "=")) return false;
  char quote = 0;
  if (MatchToken(text, pos, "\"")) {
    quote = '"';
  } else if (MatchToken(text, pos, "'")) {
    quote = '\'';
  } else {
    return false;
  }
  // Only the opening kind of quote ends the value, so title="it's" keeps its apostrophe.
  const std::size_t close = text.find(quote, pos);
  if (close == std::string_view::npos) return false;
  if (DecodeText(text, pos, close - pos, m_value) != close) return false;
  pos = close + 1;
  return true;
}

void ZBXMLElement::AppendText(std::string segment) {
  if (segment.empty()) return;
  // Text split by a child or comment is joined with one space: "one", then "two", gives "one two".
  if (!m_value.empty() && m_value.back() != ' ') m_value.push_back(' ');
  m_value += segment;
}

bool ZBXMLElement::ParseElement(std::string_view text, std::size_t& pos, int depth) {
  // The root is at depth 0, so depth 256 still parses and 257 fails the document.
  if (depth > kMaxDepth) return false;
  if (!MatchToken(text, pos, "<") || !ReadName(text, pos, m_name)) return false;

  for (;;) {
    if (MatchToken(text, pos, "/")) return MatchToken(text, pos, ">");
    if (MatchToken(text, pos, ">")) break;
    if (pos >= text.size()) return false;
    auto attribute = std::make_unique<ZBXMLAttribute>(this);
    if (!attribute->Parse(text, pos)) return false;
    // std::move is only a cast here: the pointer is emptied inside the assignment, after Name()
    // has supplied the key.
    m_attributes[AsciiLower(attribute->Name())] = std::move(attribute);
  }

  const std::string endTag = "</" + m_name + ">";
  for (;;) {
    if (pos >= text.size()) return false;
    const std::size_t open = text.find('<', pos);
    if (open == std::string_view::npos) return false;
    if (open > pos) {
      std::string segment;
      if (DecodeText(text, pos, open - pos, segment) != open) return false;
      AppendText(std::move(segment));
      pos = open;
    }
    // The end tag must match byte for byte, letter case included, although lookups by name ignore
    // case.
    if (text.substr(pos, endTag.size()) == endTag) {
      pos += endTag.size();
      return true;
    }
    if (text.substr(pos, 4) == "<!--") {
      // Stepping over the opener first keeps its dashes from closing the comment, as in "<!-->".
      pos += 4;
      if (!SkipPast(text, pos, "-->")) return false;
    } else {
      auto child = std::make_unique<ZBXMLElement>(this);
      if (!child->ParseElement(text, pos, depth + 1)) return false;
      m_children.push_back(std::move(child));
    }
    if (pos >= text.size()) return false;
  }
}

std::unique_ptr<ZBXMLElement> ZBXMLElement::Parse(std::string_view text) {
  try {
    std::size_t pos = 0;
    if (MatchToken(text, pos, "<?xml version=\"") && !SkipPast(text, pos, "?>")) return nullptr;
    if (!SkipComments(text, pos)) return nullptr;
    if (MatchToken(text, pos, "<!DOCTYPE") && !SkipPast(text, pos, ">")) return nullptr;
    if (!SkipComments(text, pos)) return nullptr;
    auto root = std::make_unique<ZBXMLElement>(nullptr);
    // Text after the root's end tag is not examined.
    if (!root->ParseElement(text, pos, 0)) return nullptr;
    return root;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<ZBXMLElement> ZBXMLElement::ParseBuffer(std::string_view bytes) {
  return Parse(skin::xml::DecodeDocumentBytes(bytes));
}

std::unique_ptr<ZBXMLElement> ZBXMLElement::ParseFile(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // The size is checked before the buffer is allocated; both limits are themselves accepted.
  if (ec || size < kMinFileBytes || size > kMaxFileBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A file that shrank since it was measured gives a short read, which fails here.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return nullptr;
  return ParseBuffer(bytes);
}

std::string ZBXMLElement::GetAttribute(std::string_view name) const {
  // Keys were lower-cased when stored, so the lookup must lower its name too.
  const auto found = m_attributes.find(AsciiLower(name));
  return found == m_attributes.end() ? std::string() : found->second->Value();
}

BOOL ZBXMLElement::NameIs(std::string_view name) const { return EqualsIgnoringAsciiCase(m_name, name) ? TRUE : FALSE; }

// Searches direct children only; the tree keeps ownership of the result.
const ZBXMLElement* ZBXMLElement::FindChild(std::string_view name) const {
  for (const auto& child : m_children) {
    if (child->NameIs(name)) return child.get();
  }
  return nullptr;
}
