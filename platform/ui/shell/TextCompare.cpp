#include "platform/ui/shell/TextCompare.h"

#include <QString>

#include "platform/base/AsciiCase.h"

namespace {

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

int lstrcmpi(std::string_view a, std::string_view b) {
  // Sorting a long list compares many texts that differ early in plain ASCII: the folded
  // prefix that both share is skipped byte by byte, and only the rest is converted. Up to the
  // first difference the order is the same as the full comparison's.
  std::size_t i = 0;
  for (;; ++i) {
    if (i == a.size() || i == b.size()) {
      if (a.size() == b.size()) return 0;
      return i == a.size() ? -1 : 1;  // the shorter text is the other's start
    }
    const char ca = a[i], cb = b[i];
    if (IsAscii(ca) && IsAscii(cb)) {
      const char la = AsciiLower(ca), lb = AsciiLower(cb);
      if (la != lb) return la < lb ? -1 : 1;
      continue;
    }
    if (ca != cb) break;
  }
  // Start the rest on a character's first byte: the bytes before it are the same in both.
  while (i > 0 && (IsContinuation(a[i]) || IsContinuation(b[i]))) --i;
  a.remove_prefix(i);
  b.remove_prefix(i);
  const QString left = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const QString right = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  const int result = QString::compare(left, right, Qt::CaseInsensitive);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
