#include "platform/ui/TextCompare.h"

#include <QString>

int lstrcmpi(std::string_view a, std::string_view b) {
  const QString left = QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()));
  const QString right = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
  const int result = QString::compare(left, right, Qt::CaseInsensitive);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
