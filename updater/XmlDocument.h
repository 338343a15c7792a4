// CXmlDocument: one XML document held as a single text with an index of its elements, walked
// by element name. It loads a file (converting a declared character set to UTF-8), scans the
// text without building a tree of strings, records the first error and marks the rest, and
// tells whether the document is well formed with exactly one root element. The updater reads
// its version file with it. Read-only: nothing of the suite edits a document.
//
// Thread: one owner at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

// One element of the index, 32 bytes.
struct XmlElemRecord {
  std::int32_t start = 0;      // offset of the element's "<"
  std::int32_t length = 0;     // to the end of its end tag, or of its start tag without one
  std::uint32_t tagLengths = 0;  // start-tag length in the low 22 bits, end-tag length above
  std::uint32_t flags = 0;     // nesting level in the low 16 bits, then the marks below
  std::int32_t parent = 0;
  std::int32_t firstChild = 0;
  std::int32_t nextSibling = 0;
  std::int32_t prevSibling = 0;  // the first child's points to the last child

  int StartTagLength() const { return static_cast<int>(tagLengths & 0x3FFFFF); }
  int EndTagLength() const { return static_cast<int>(tagLengths >> 22); }
};

struct XmlToken {
  enum Kind {
    kEndTag = 0,
    kStartTag = 1,
    kText = 2,
    kWhiteSpace = 4,
    kCData = 8,
    kProcessingInstruction = 16,
    kComment = 32,
    kDeclaration = 64,
    kError = -1,
    kEndOfText = -2,
  };
  static constexpr int kEmptyElement = 0x10000;

  int kind = kEndOfText;
  int start = 0;
  int length = 0;
  int flags = 0;
  std::string text;  // the name of an end tag, the message of an error
};

class CXmlDocument {
 public:
  // Record marks.
  static constexpr std::uint32_t kFirstChild = 0x80000;
  static constexpr std::uint32_t kNotEnded = 0x100000;
  static constexpr std::uint32_t kErrorInside = 0x200000;
  static constexpr std::uint32_t kNotWellFormed = 0x800000;  // the document record only
  // Document flags.
  static constexpr int kIgnoreCase = 8;

  // Reads the file and indexes it; FALSE when it cannot be read or is not well formed (the
  // index is still usable then).
  BOOL Load(const std::filesystem::path& path);
  BOOL ReadTextFile(const std::filesystem::path& path);
  // Indexes the text; TRUE when the document is well formed.
  BOOL ParseDoc();
  void SetDoc(std::string text) { m_text = std::move(text); }

  // From the current position, the next element of the current level with that name (any
  // element for an empty name); it becomes current and the child position is cleared.
  BOOL FindElement(std::string_view name);
  // The current element becomes the parent and its child position the current one.
  BOOL EnterElement();
  // The next child of the current element after the child position with that name (first
  // moving to the first element of the level when none is current). FALSE changes nothing.
  BOOL FindChild(std::string_view name);
  // The current element's content as written; empty for an empty-element tag or an element
  // that was not ended.
  std::string GetElementText() const;
  // The decoded text of the child position's element; empty when it has child elements.
  std::string GetChildText() const;

  // Character and entity references replaced by their characters; a reference that cannot be
  // resolved stays as written.
  static std::string DecodeText(std::string_view text);
  // The encoding attribute of the XML declaration at the start of `text`; empty without one.
  static std::string GetDeclaredEncoding(std::string_view text);

  // The load message and the first error, joined by ", ".
  const std::string& GetResult() const { return m_result; }
  const std::string& GetDoc() const { return m_text; }
  void SetFlags(int flags) { m_flags = flags; }

  // The index, for callers that look at marks (tests, diagnostics).
  const std::vector<XmlElemRecord>& Records() const { return m_records; }
  int Parent() const { return m_parent; }
  int Current() const { return m_current; }
  int Child() const { return m_child; }
  // The tag name of an element of the index.
  std::string_view ElementName(int index) const;

  // One token of `text` from `offset`.
  static XmlToken ScanToken(std::string_view text, int offset);

 private:
  int BuildIndex();
  void AppendChild(int parent, int element);
  // Closes an open element that has no end tag: its children follow it as its siblings.
  void CloseNotEnded(int element);
  void SetLevels(int element, int level);
  void NoteError(const std::string& text);
  int FindNextElem(int parent, int after, std::string_view name) const;
  bool CompareName(int element, std::string_view name) const;
  std::string Content(int element) const;

  std::string m_text;
  std::string m_result;
  std::string m_loadMessage;
  std::string m_error;
  int m_parent = 0;
  int m_current = 0;
  int m_child = 0;
  int m_flags = 0;
  // Index 0 is the document: its children are the top-level elements. An element's index is
  // (segment << 16) | slot in storage of 65536-record segments; one contiguous array gives the
  // same numbers.
  std::vector<XmlElemRecord> m_records;
};
