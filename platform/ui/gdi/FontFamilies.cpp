#include "platform/ui/gdi/FontFamilies.h"

#include <QFontDatabase>
#include <QSet>

#include "platform/ui/impl/GdiObjects.h"

std::vector<std::string> EnumFontFamilies() {
  std::vector<std::string> out;
  QSet<QString> seen;
  QStringList families = QFontDatabase::families();
  families << platform::ui::detail::MappedWindowsFaces();
  for (const QString& family : families) {
    // Private families (a leading dot) are the system's own.
    if (family.isEmpty() || family.startsWith('.') || seen.contains(family.toCaseFolded())) continue;
    seen.insert(family.toCaseFolded());
    out.push_back(family.toStdString());
  }
  return out;
}

bool IsFontFamilyInstalled(const std::string& family) {
  return QFontDatabase::families().contains(QString::fromStdString(family), Qt::CaseInsensitive);
}
