#include "updater/XmlDocument.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/AsciiCase.h"
#include "platform/base/Utf.h"
#include "platform/sys/Charset.h"
#include "updater/EntityTable.h"

namespace {

constexpr int kMaxNameInMessage = 50;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where an element's name ends in its start tag.
bool EndsName(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '=' || c == '\\' ||
         c == '/' || c == '?' || c == '!';
}

std::string Format(const char* format, std::string_view name, int offset) {
  char buffer[200];
  const std::string cut(name.substr(0, kMaxNameInMessage));
  std::snprintf(buffer, sizeof buffer, format, cut.c_str(), offset);
  return buffer;
}

XmlToken ErrorToken(std::string_view text, int start, std::string message) {
  XmlToken token;
  token.kind = XmlToken::kError;
  token.start = start;
  const std::size_t close = text.find('>', static_cast<std::size_t>(start));
  token.length = static_cast<int>((close == std::string_view::npos ? text.size() : close + 1) - start);
  token.text = std::move(message);
  return token;
}

XmlToken Incorrect(std::string_view text, int start, const char* what) {
  char buffer[120];
  std::snprintf(buffer, sizeof buffer, "Incorrect %s at offset %d", what, start);
  return ErrorToken(text, start, buffer);
}

XmlToken Unterminated(std::string_view text, int start, const char* what) {
  char buffer[120];
  std::snprintf(buffer, sizeof buffer, "%s at offset %d unterminated", what, start);
  XmlToken token;
  token.kind = XmlToken::kError;
  token.start = start;
  token.length = static_cast<int>(text.size()) - start;
  token.text = buffer;
  return token;
}

XmlToken Span(int kind, int start, std::size_t end) {
  XmlToken token;
  token.kind = kind;
  token.start = start;
  token.length = static_cast<int>(end) - start;
  return token;
}

// The end of a construct closed by `closer`, or npos.
std::size_t EndOf(std::string_view text, std::size_t from, std::string_view closer) {
  const std::size_t at = text.find(closer, from);
  return at == std::string_view::npos ? at : at + closer.size();
}

XmlToken ScanStartTag(std::string_view text, int start) {
  std::size_t i = static_cast<std::size_t>(start) + 1;
  while (i < text.size() && !IsBlank(text[i]) && text[i] != '/' && text[i] != '>') ++i;
  const std::size_t nameEnd = i;
  char quote = 0;
  char lastOutside = 0;  // the last byte outside a quoted value, for the empty-element rule
  std::size_t lastOutsideAt = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
        lastOutside = c;
        lastOutsideAt = i;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    if (c == '>') {
      XmlToken token = Span(XmlToken::kStartTag, start, i + 1);
      if (lastOutside == '/' && lastOutsideAt + 1 == i) {
        const std::size_t slash = lastOutsideAt;
        const char before = text[slash - 1];
        if (slash == nameEnd || IsBlank(before) || before == '"' || before == '\'') token.flags = XmlToken::kEmptyElement;
      }
      return token;
    }
    lastOutside = c;
    lastOutsideAt = i;
  }
  return Unterminated(text, start, "Element tag");
}

// A declaration of an internal subset ends at the first ">" outside its quoted values.
std::size_t EndOfDeclaration(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"' || text[i] == '\'') {
      i = text.find(text[i], i + 1);
      if (i == std::string_view::npos) return i;
    } else if (text[i] == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// A DOCTYPE ends at the first ">" outside the markup nested in its internal subset.
XmlToken ScanDoctype(std::string_view text, int start) {
  std::size_t i = static_cast<std::size_t>(start) + 2;
  bool inSubset = false;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t close = text.find(c, i + 1);
      if (close == std::string_view::npos) break;
      i = close + 1;
    } else if (c == '[') {
      inSubset = true;
      ++i;
    } else if (c == ']') {
      inSubset = false;
      ++i;
    } else if (inSubset && c == '<') {
      const std::size_t end = text.compare(i, 4, "<!--") == 0 ? EndOf(text, i + 4, "-->")
                              : text.compare(i, 2, "<?") == 0 ? EndOf(text, i + 2, "?>")
                                                               : EndOfDeclaration(text, i + 1);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '>') {
      return Span(XmlToken::kDeclaration, start, i + 1);
    } else {
      ++i;
    }
  }
  return Unterminated(text, start, "Doctype");
}

XmlToken ScanMarkup(std::string_view text, int start) {
  const std::size_t at = static_cast<std::size_t>(start);
  const auto closed = [&](int kind, std::size_t from, std::string_view closer, const char* what) {
    const std::size_t end = EndOf(text, from, closer);
    return end == std::string_view::npos ? Unterminated(text, start, what) : Span(kind, start, end);
  };
  const char second = at + 1 < text.size() ? text[at + 1] : '\0';
  if (second == '/') {
    const std::size_t close = text.find('>', at);
    if (close == std::string_view::npos) return Unterminated(text, start, "Element end tag");
    XmlToken token = Span(XmlToken::kEndTag, start, close + 1);
    std::size_t nameEnd = at + 2;
    while (nameEnd < close && !IsBlank(text[nameEnd])) ++nameEnd;
    token.text = std::string(text.substr(at + 2, nameEnd - at - 2));
    return token;
  }
  if (second == '?') return closed(XmlToken::kProcessingInstruction, at + 2, "?>", "Processing instruction");
  if (second == '!') {
    const std::string_view rest = text.substr(at + 2);
    if (rest.starts_with("-")) {
      if (!rest.starts_with("--")) return Incorrect(text, start, "comment tag");
      return closed(XmlToken::kComment, at + 4, "-->", "Comment");
    }
    if (rest.starts_with("[")) {
      if (!rest.starts_with("[C")) return Incorrect(text, start, "tag");
      return closed(XmlToken::kCData, at + 3, "]]>", "CDATA Section");
    }
    if (rest.starts_with("D")) return ScanDoctype(text, start);
    if (rest.starts_with("E") || rest.starts_with("A") || rest.starts_with("N"))
      return closed(XmlToken::kDeclaration, at + 2, ">", "tag");
    return Incorrect(text, start, "! tag");
  }
  const unsigned char u = static_cast<unsigned char>(second);
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x7B)
    return ScanStartTag(text, start);
  return Incorrect(text, start, "tag name character");
}

}  // namespace

XmlToken CXmlDocument::ScanToken(std::string_view text, int offset) {
  XmlToken token;
  token.start = offset;
  if (offset >= static_cast<int>(text.size())) return token;
  if (text[static_cast<std::size_t>(offset)] != '<') {
    std::size_t end = text.find('<', static_cast<std::size_t>(offset));
    if (end == std::string_view::npos) end = text.size();
    bool blank = true;
    for (std::size_t i = static_cast<std::size_t>(offset); i < end && blank; ++i) blank = IsBlank(text[i]);
    return Span(blank ? XmlToken::kWhiteSpace : XmlToken::kText, offset, end);
  }
  return ScanMarkup(text, offset);
}

BOOL CXmlDocument::Load(const std::filesystem::path& path) {
  if (!ReadTextFile(path)) return FALSE;
  return ParseDoc();
}

BOOL CXmlDocument::ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string message = std::strerror(errno);
    message = message.substr(0, message.find('\n')).substr(0, 99);
    m_result = m_loadMessage = message;
    return FALSE;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t size = bytes.size();
  bool lost = false;
  const std::string encoding = GetDeclaredEncoding(bytes);
  if (encoding.empty() || EqualsIgnoringAsciiCase(std::string_view(encoding).substr(0, 5), "UTF-8")) {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    // Bytes that are not UTF-8 become U+FFFD: the text stays valid for everything after.
    std::string clean;
    clean.reserve(bytes.size());
    for (std::size_t pos = 0; pos < bytes.size();) {
      const std::size_t from = pos;
      const char32_t c = platform::DecodeUtf8(bytes, pos);
      if (c == 0xFFFD && std::string_view(bytes).substr(from, pos - from) != "\xEF\xBF\xBD") lost = true;
      platform::AppendUtf8(clean, c);
    }
    m_text = std::move(clean);
  } else {
    Result<std::string> converted = platform::sys::ConvertToUtf8(bytes, encoding);
    if (converted) {
      m_text = std::move(*converted);
    } else {
      m_text = std::move(bytes);
      lost = true;
    }
  }
  m_loadMessage = std::to_string(size) + " bytes" + (lost ? " (chars lost in conversion!)" : "");
  m_result = m_loadMessage;
  return TRUE;
}

std::string CXmlDocument::GetDeclaredEncoding(std::string_view text) {
  const std::size_t open = text.find('<');
  if (open == std::string_view::npos || open + 1 >= text.size() || text[open + 1] != '?') return {};
  const std::size_t close = text.find("?>", open);
  if (close == std::string_view::npos) return {};
  const std::string_view decl = text.substr(open, close - open);
  std::size_t at = 0;
  while ((at = decl.find("encoding", at)) != std::string_view::npos) {
    std::size_t i = at + 8;
    at = i;
    while (i < decl.size() && IsBlank(decl[i])) ++i;
    if (i >= decl.size() || decl[i] != '=') continue;
    ++i;
    while (i < decl.size() && IsBlank(decl[i])) ++i;
    if (i >= decl.size()) return {};
    std::size_t end;
    if (decl[i] == '"' || decl[i] == '\'') {
      end = decl.find(decl[i], i + 1);
      if (end == std::string_view::npos) end = decl.size();
      ++i;
    } else {
      end = i;
      while (end < decl.size() && !IsBlank(decl[end]) && decl[end] != '?') ++end;
    }
    return DecodeText(decl.substr(i, end - i));
  }
  return {};
}

BOOL CXmlDocument::ParseDoc() {
  m_parent = m_current = m_child = 0;
  m_error.clear();
  m_records.clear();
  m_records.reserve(m_text.size() / 64 + 8);
  m_records.emplace_back();
  if (m_text.empty()) {
    m_error = "Empty document";
  } else {
    const int root = BuildIndex();
    if (m_error.empty()) {
      if (root == 0) m_error = "No root element";
      else if (m_records[static_cast<std::size_t>(root)].nextSibling != 0) m_error = "Root element has sibling";
    }
  }
  m_result = m_loadMessage;
  if (!m_error.empty()) m_result += (m_result.empty() ? "" : ", ") + m_error;
  const XmlElemRecord& doc = m_records[0];
  const bool oneRoot = doc.firstChild != 0 && m_records[static_cast<std::size_t>(doc.firstChild)].nextSibling == 0;
  return m_records.size() > 1 && (doc.flags & kNotWellFormed) == 0 && oneRoot && m_error.empty();
}

void CXmlDocument::NoteError(const std::string& text) {
  if (m_error.empty()) m_error = text;
}

void CXmlDocument::AppendChild(int parent, int element) {
  XmlElemRecord& p = m_records[static_cast<std::size_t>(parent)];
  XmlElemRecord& e = m_records[static_cast<std::size_t>(element)];
  e.parent = parent;
  e.nextSibling = 0;
  if (p.firstChild == 0) {
    p.firstChild = element;
    e.prevSibling = element;
    e.flags |= kFirstChild;
    return;
  }
  XmlElemRecord& first = m_records[static_cast<std::size_t>(p.firstChild)];
  const int last = first.prevSibling;
  m_records[static_cast<std::size_t>(last)].nextSibling = element;
  e.prevSibling = last;
  first.prevSibling = element;
}

void CXmlDocument::SetLevels(int element, int level) {
  XmlElemRecord& e = m_records[static_cast<std::size_t>(element)];
  e.flags = (e.flags & ~0xFFFFu) | static_cast<std::uint32_t>(level);
  for (int c = e.firstChild; c != 0; c = m_records[static_cast<std::size_t>(c)].nextSibling) SetLevels(c, level + 1);
}

void CXmlDocument::CloseNotEnded(int element) {
  XmlElemRecord& e = m_records[static_cast<std::size_t>(element)];
  e.flags |= kNotEnded;
  e.length = e.StartTagLength();
  const int parent = e.parent;
  if ((e.flags & kErrorInside) != 0) m_records[static_cast<std::size_t>(parent)].flags |= kErrorInside;
  // An open element is the last child of its parent, so its children simply follow it.
  int child = e.firstChild;
  e.firstChild = 0;
  const int level = static_cast<int>(e.flags & 0xFFFF);
  while (child != 0) {
    const int next = m_records[static_cast<std::size_t>(child)].nextSibling;
    m_records[static_cast<std::size_t>(child)].flags &= ~kFirstChild;
    AppendChild(parent, child);
    SetLevels(child, level);
    child = next;
  }
}

int CXmlDocument::BuildIndex() {
  std::vector<int> open;
  open.reserve(6);
  const std::string_view text = m_text;
  const auto current = [&] { return open.empty() ? 0 : open.back(); };
  int offset = 0;
  for (;;) {
    const XmlToken token = ScanToken(text, offset);
    if (token.kind == XmlToken::kEndOfText) break;
    offset = token.start + token.length;
    if (token.kind == XmlToken::kStartTag) {
      const int index = static_cast<int>(m_records.size());
      XmlElemRecord record;
      record.start = token.start;
      record.length = token.length;
      record.tagLengths = static_cast<std::uint32_t>(token.length) & 0x3FFFFF;
      record.flags = static_cast<std::uint32_t>(open.size());
      m_records.push_back(record);
      AppendChild(current(), index);
      if ((token.flags & XmlToken::kEmptyElement) == 0) open.push_back(index);
    } else if (token.kind == XmlToken::kEndTag) {
      int match = -1;
      for (int i = static_cast<int>(open.size()) - 1; i >= 0; --i) {
        const std::string_view name = ElementName(open[static_cast<std::size_t>(i)]);
        const bool same = (m_flags & kIgnoreCase) != 0 ? EqualsIgnoringAsciiCase(name, token.text) : name == token.text;
        if (same) {
          match = i;
          break;
        }
      }
      if (match < 0) {
        m_records[0].flags |= kNotWellFormed;
        m_records[static_cast<std::size_t>(current())].flags |= kErrorInside;
        NoteError(Format("No start tag for end tag '%s' at offset %d", token.text, token.start));
        continue;
      }
      if (match != static_cast<int>(open.size()) - 1) {
        m_records[0].flags |= kNotWellFormed;
        const int innermost = open.back();
        const std::string head =
            Format("End tag '%s' at offset %d", token.text, token.start) + " does not match start tag ";
        NoteError(head + Format("'%s' at offset %d", ElementName(innermost),
                                m_records[static_cast<std::size_t>(innermost)].start));
        while (static_cast<int>(open.size()) - 1 > match) {
          CloseNotEnded(open.back());
          open.pop_back();
        }
      }
      XmlElemRecord& e = m_records[static_cast<std::size_t>(open.back())];
      e.length = token.start + token.length - e.start;
      e.tagLengths |= static_cast<std::uint32_t>(token.length) << 22;
      open.pop_back();
    } else if (token.kind == XmlToken::kError) {
      m_records[0].flags |= kNotWellFormed;
      m_records[static_cast<std::size_t>(current())].flags |= kErrorInside;
      NoteError(token.text);
    }
  }
  if (!open.empty()) {
    m_records[0].flags |= kNotWellFormed;
    const int innermost = open.back();
    NoteError(Format("Element '%s' at offset %d not ended", ElementName(innermost),
                     m_records[static_cast<std::size_t>(innermost)].start));
    while (!open.empty()) {
      CloseNotEnded(open.back());
      open.pop_back();
    }
  }
  return m_records[0].firstChild;
}

std::string_view CXmlDocument::ElementName(int index) const {
  if (index <= 0 || index >= static_cast<int>(m_records.size())) return {};
  const std::string_view text = m_text;
  const std::size_t from = static_cast<std::size_t>(m_records[static_cast<std::size_t>(index)].start) + 1;
  std::size_t end = from;
  while (end < text.size() && !EndsName(text[end])) ++end;
  return text.substr(from, end - from);
}

bool CXmlDocument::CompareName(int element, std::string_view name) const {
  const std::string_view text = m_text;
  const std::size_t from = static_cast<std::size_t>(m_records[static_cast<std::size_t>(element)].start) + 1;
  if (from + name.size() > text.size()) return false;
  const std::string_view tag = text.substr(from, name.size());
  if ((m_flags & kIgnoreCase) != 0 ? !EqualsIgnoringAsciiCase(tag, name) : tag != name) return false;
  if (from + name.size() == text.size()) return true;
  const char next = text[from + name.size()];
  return EndsName(next) || next == '[' || next == ']';
}

int CXmlDocument::FindNextElem(int parent, int after, std::string_view name) const {
  int candidate = after != 0 ? m_records[static_cast<std::size_t>(after)].nextSibling
                             : m_records[static_cast<std::size_t>(parent)].firstChild;
  for (; candidate != 0; candidate = m_records[static_cast<std::size_t>(candidate)].nextSibling) {
    if (name.empty() || CompareName(candidate, name)) return candidate;
  }
  return 0;
}

BOOL CXmlDocument::FindElement(std::string_view name) {
  if (m_records.empty()) return FALSE;
  const int found = FindNextElem(m_parent, m_current, name);
  if (found == 0) return FALSE;
  m_current = found;
  m_child = 0;
  return TRUE;
}

BOOL CXmlDocument::EnterElement() {
  if (m_current == 0) return FALSE;
  m_parent = m_current;
  m_current = m_child;
  m_child = 0;
  return TRUE;
}

BOOL CXmlDocument::FindChild(std::string_view name) {
  if (m_records.empty()) return FALSE;
  int current = m_current;
  if (current == 0) {
    current = FindNextElem(m_parent, 0, {});
    if (current == 0) return FALSE;
  }
  const int found = FindNextElem(current, m_child, name);
  if (found == 0) return FALSE;
  m_current = current;
  m_child = found;
  return TRUE;
}

std::string CXmlDocument::Content(int element) const {
  const XmlElemRecord& e = m_records[static_cast<std::size_t>(element)];
  if ((e.flags & kNotEnded) != 0 || e.EndTagLength() == 0) return {};
  const int from = e.start + e.StartTagLength();
  const int length = e.length - e.StartTagLength() - e.EndTagLength();
  if (length <= 0) return {};
  return m_text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length));
}

std::string CXmlDocument::GetElementText() const {
  if (m_current == 0 || m_current >= static_cast<int>(m_records.size())) return {};
  return Content(m_current);
}

std::string CXmlDocument::GetChildText() const {
  if (m_child == 0 || m_child >= static_cast<int>(m_records.size())) return {};
  if (m_records[static_cast<std::size_t>(m_child)].firstChild != 0) return {};
  const std::string content = Content(m_child);
  if (content.find('<') == std::string::npos) return DecodeText(content);
  std::string out;
  for (int offset = 0;;) {
    const XmlToken token = ScanToken(content, offset);
    if (token.kind == XmlToken::kEndOfText) break;
    offset = token.start + token.length;
    const std::string_view piece = std::string_view(content).substr(static_cast<std::size_t>(token.start),
                                                                     static_cast<std::size_t>(token.length));
    if (token.kind == XmlToken::kText) out += DecodeText(piece);
    else if (token.kind == XmlToken::kCData) out += piece.substr(9, piece.size() - 12);
  }
  return out;
}

std::string CXmlDocument::DecodeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    std::size_t semicolon = std::string_view::npos;
    for (std::size_t j = i + 1; j < text.size() && j <= i + 9; ++j) {
      if (static_cast<unsigned char>(text[j]) >= 0x80) break;
      if (text[j] == ';') {
        semicolon = j;
        break;
      }
    }
    if (semicolon == std::string_view::npos) {
      out += '&';
      continue;
    }
    const std::string_view name = text.substr(i + 1, semicolon - i - 1);
    char32_t code = 0;
    if (name.starts_with("#x") || name.starts_with("#X")) {
      code = static_cast<char32_t>(std::strtoul(std::string(name.substr(2)).c_str(), nullptr, 16));
    } else if (name.starts_with("#")) {
      code = static_cast<char32_t>(std::strtoul(std::string(name.substr(1)).c_str(), nullptr, 10));
    } else if (const std::optional<char32_t> entity = LookUpEntity(name)) {
      code = *entity;
    }
    // A character the text cannot hold (none, a surrogate, beyond Unicode) leaves the
    // reference as written.
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      out += '&';
      continue;
    }
    platform::AppendUtf8(out, code);
    i = semicolon;
  }
  return out;
}
