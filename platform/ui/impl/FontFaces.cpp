// The one table that maps the Windows face names the suite asks for to installed fonts.
#include <QFontMetricsF>
#include <array>
#include <cmath>

#include "platform/ui/impl/GdiObjects.h"

namespace platform::ui::detail {
namespace {

struct FaceRow {
  const char* windowsFace;
  const char* families;  // installed families, '|'-separated, in order of preference
  bool emBox;
};

constexpr const char* kSong = "Noto Serif CJK SC|Noto Sans CJK SC";
constexpr const char* kHei = "Noto Sans CJK SC|Noto Serif CJK SC";
constexpr const char* kSans = "DejaVu Sans|Noto Sans CJK SC";
// Liberation Sans has Arial's widths, so texts laid out for Arial keep their line breaks.
constexpr const char* kArial = "Liberation Sans|DejaVu Sans|Noto Sans CJK SC";
constexpr const char* kSerif = "DejaVu Serif|Noto Serif CJK SC";
constexpr const char* kMono = "DejaVu Sans Mono|Noto Sans Mono CJK SC";

constexpr std::array<FaceRow, 36> kFaces = {{
    {"宋体", kSong, true},          {"SimSun", kSong, true},        {"新宋体", kSong, true},
    {"NSimSun", kSong, true},       {"仿宋", kSong, true},          {"FangSong", kSong, true},
    {"仿宋_GB2312", kSong, true},   {"楷体", kSong, true},          {"KaiTi", kSong, true},
    {"楷体_GB2312", kSong, true},   {"System", kSong, true},        {"黑体", kHei, true},
    {"SimHei", kHei, true},         {"微软雅黑", kHei, true},       {"Microsoft YaHei", kHei, true},
    {"Microsoft YaHei UI", kHei, true}, {"等线", kHei, true},       {"DengXian", kHei, true},
    {"幼圆", kHei, true},           {"YouYuan", kHei, true},        {"Arial", kArial, false},
    {"Tahoma", kSans, false},       {"Verdana", kSans, false},      {"Segoe UI", kSans, false},
    {"MS Shell Dlg", kSans, false}, {"MS Shell Dlg 2", kSans, false}, {"MS Sans Serif", kSans, false},
    {"Calibri", kSans, false},      {"Helvetica", kSans, false},    {"Times New Roman", kSerif, false},
    {"Georgia", kSerif, false},     {"Cambria", kSerif, false},     {"Courier New", kMono, false},
    {"Courier", kMono, false},      {"Consolas", kMono, false},     {"Lucida Console", kMono, false},
}};

// SimSun's proportions: ascent 0.86 em, descent the rest of the em.
constexpr double kEmBoxAscent = 0.86;

}  // namespace

QStringList MappedWindowsFaces() {
  QStringList faces;
  for (const FaceRow& row : kFaces) faces << QString::fromUtf8(row.windowsFace);
  return faces;
}

FaceMapping MapFaceName(const QString& requested) {
  QString face = requested.trimmed();
  if (face.startsWith('@')) face.remove(0, 1);  // vertical variants draw as the plain face
  if (face.isEmpty()) face = QStringLiteral("宋体");
  for (const FaceRow& row : kFaces) {
    if (face.compare(QString::fromUtf8(row.windowsFace), Qt::CaseInsensitive) == 0) {
      return FaceMapping{QString::fromUtf8(row.families).split('|'), row.emBox};
    }
  }
  // An installed face is used as it is; the CJK face covers the characters it lacks.
  return FaceMapping{QStringList{face, QStringLiteral("Noto Sans CJK SC")}, false};
}

ResolvedFont ResolveFont(const LOGFONT& lf) {
  const FaceMapping mapping = MapFaceName(QString::fromUtf8(lf.lfFaceName));
  ResolvedFont resolved;
  QFont& font = resolved.font;
  font.setFamilies(mapping.families);
  font.setWeight(static_cast<QFont::Weight>(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 100, 900)));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfQuality == NONANTIALIASED_QUALITY) font.setStyleStrategy(QFont::NoAntialias);
  font.setKerning(false);  // GDI does not kern

  int em = 12;
  if (lf.lfHeight < 0) {
    em = -lf.lfHeight;
  } else if (lf.lfHeight > 0) {
    // A positive height is the cell (ascent + descent).
    if (mapping.emBoxMetrics) {
      em = lf.lfHeight;
    } else {
      font.setPixelSize(100);
      const QFontMetricsF probe(font);
      em = static_cast<int>(std::lround(lf.lfHeight * 100.0 / (probe.ascent() + probe.descent())));
    }
  }
  font.setPixelSize(std::max(em, 1));
  if (lf.lfWidth > 0) {
    const QFontMetricsF normal(font);
    const double average = normal.averageCharWidth();
    if (average > 0) font.setStretch(std::clamp(static_cast<int>(std::lround(lf.lfWidth * 100.0 / average)), 1, 4000));
  }

  const QFontMetricsF metrics(font);
  if (mapping.emBoxMetrics) {
    resolved.ascent = static_cast<int>(std::lround(kEmBoxAscent * em));
    resolved.descent = std::max(em - resolved.ascent, 1);
    resolved.internalLeading = 0;
  } else {
    resolved.ascent = static_cast<int>(std::ceil(metrics.ascent()));
    resolved.descent = static_cast<int>(std::ceil(metrics.descent()));
    resolved.internalLeading = std::max(0, resolved.Height() - em);
  }
  resolved.avgCharWidth = static_cast<int>(std::lround(metrics.averageCharWidth()));
  resolved.maxCharWidth = static_cast<int>(std::ceil(metrics.maxWidth()));
  return resolved;
}

}  // namespace platform::ui::detail
