// The skin document's own XML reader: a small recursive-descent parser that builds a tree of
// elements with their attributes and joined text. It reads only what skin documents use
// (elements, attributes, text, comments, an XML declaration and a DOCTYPE line before the
// root) and is lenient where the shipped documents need it: an attribute value ends at the
// next quote of its kind, so "<", ">" and a bare "&" may stand in it unescaped.
//
// Text in the tree is UTF-8. Any syntax error makes the whole document unreadable (null).
// Thread: a tree is used by one thread at a time; parsing touches no shared state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

class ZBXMLElement;

class ZBXMLNode {
 public:
  enum Type : std::int32_t { kElement = 1, kAttribute = 2 };

  virtual ~ZBXMLNode() = default;
  ZBXMLNode(const ZBXMLNode&) = delete;
  ZBXMLNode& operator=(const ZBXMLNode&) = delete;

  Type NodeType() const { return m_type; }
  // The element that owns this node; null for the root.
  ZBXMLElement* Parent() const { return m_parent; }
  // The name as written in the document.
  const std::string& Name() const { return m_name; }
  // An attribute's decoded value, or an element's joined text.
  const std::string& Value() const { return m_value; }

 protected:
  ZBXMLNode(Type type, ZBXMLElement* parent) : m_type(type), m_parent(parent) {}

  Type m_type;
  ZBXMLElement* m_parent;
  std::string m_name;
  std::string m_value;

  friend class ZBXMLElement;
};

class ZBXMLAttribute : public ZBXMLNode {
 public:
  explicit ZBXMLAttribute(ZBXMLElement* parent) : ZBXMLNode(kAttribute, parent) {}

  // Reads name="value" or name='value' at pos; false on a syntax error.
  bool Parse(std::string_view text, std::size_t& pos);
};

class ZBXMLElement : public ZBXMLNode {
 public:
  // Files outside these sizes are not read.
  static constexpr std::uintmax_t kMinFileBytes = 5;
  static constexpr std::uintmax_t kMaxFileBytes = 4 * 1024 * 1024;
  // Deeper nesting than this is refused rather than followed down the stack.
  static constexpr int kMaxDepth = 256;

  explicit ZBXMLElement(ZBXMLElement* parent) : ZBXMLNode(kElement, parent) {}

  // The root of the document in `text` (UTF-8), or null.
  static std::unique_ptr<ZBXMLElement> Parse(std::string_view text);
  // The root of a document in raw bytes: the encoding is detected from a byte-order mark or
  // the bytes themselves and the text converted before parsing.
  static std::unique_ptr<ZBXMLElement> ParseBuffer(std::string_view bytes);
  // Reads the whole file (kMinFileBytes to kMaxFileBytes) and parses it as ParseBuffer does.
  static std::unique_ptr<ZBXMLElement> ParseFile(const std::filesystem::path& path);

  // The value of the attribute of that name, compared without letter case; empty when absent.
  // An attribute written with an empty value reads the same as an absent one.
  std::string GetAttribute(std::string_view name) const;
  // TRUE when this element's name equals `name` without regard to letter case.
  BOOL NameIs(std::string_view name) const;
  std::string GetName() const { return m_name; }
  // The first child, in document order, whose name equals `name` without letter case.
  const ZBXMLElement* FindChild(std::string_view name) const;

  // The child elements in document order.
  const std::vector<std::unique_ptr<ZBXMLElement>>& Children() const { return m_children; }

 private:
  bool ParseElement(std::string_view text, std::size_t& pos, int depth);
  void AppendText(std::string segment);

  std::vector<std::unique_ptr<ZBXMLElement>> m_children;
  // Keyed by the lower-cased name; a later attribute of the same name replaces the earlier.
  std::map<std::string, std::unique_ptr<ZBXMLAttribute>> m_attributes;
};
