/*
 * Shortcuts over the text-only configuration store: apart from the parser, the public functions
 * fetch the process-wide store and read or write settings, effect rows or a table through it.
 * Capture regions travel as text, printed by SaveRect and turned back into a normalised rectangle
 * by ParseRectText. Nothing is cached here, so results depend on the store being open, and a
 * failed read looks the same as a setting that was never stored.
 */
#include "core/db/ConfigKeys.h"

#include <climits>
#include <cstdio>

#include "core/FileUtils.h"
#include "core/db/SqliteDb.h"
#include "platform/base/AsciiCase.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  // Without this check substr would throw for text that is empty or all blanks.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The number at the start of text as the C library reads it: blanks skipped, a sign, digits
// up to the first other character; 0 without digits, clamped to the 32-bit range.
LONG LeadingNumber(std::string_view text) {
  std::size_t i = text.find_first_not_of(kBlanks);
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps a long run of digits from overflowing: value is at most 2147483648
    // before the next multiplication. The limit is one above INT_MAX so that "-2147483648" still
    // comes out exactly.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<LONG>(value);
}

BOOL LoadRect(const char* key, CRect& rect) { return ParseRectText(GetSqliteDb().GetConfig(key), rect); }

BOOL SaveRect(const char* key, LONG left, LONG top, LONG right, LONG bottom) {
  // Room for the longest case: four numbers of 11 characters, such as -2147483648, 9 characters
  // around them and the terminator make 54.
  char text[64];
  std::snprintf(text, sizeof text, "rect(%d,%d,%d,%d)", static_cast<int>(left), static_cast<int>(top),
                static_cast<int>(right), static_cast<int>(bottom));
  return GetSqliteDb().SetConfig(key, text);
}

}  // namespace

BOOL StoreConfigDefaults() {
  CSqliteDb& db = GetSqliteDb();
  // A default that cannot be stored does not keep the other from being tried; &= only remembers
  // the failure.
  BOOL ok = TRUE;
  if (db.GetConfig(kCfgSavePath).empty()) {
    ok &=
        db.SetConfigValue(kConfigSection, kCfgSavePath, GetDataFolder(FolderCreation::IfMissing).string(), TRUE, FALSE);
  }
  if (db.GetConfig(kCfgNameFmt).empty()) {
    ok &= db.SetConfigValue(kConfigSection, kCfgNameFmt, kDefaultNameFmt, TRUE, FALSE);
  }
  return ok;
}

BOOL StoreMissingEffectDefaults() {
  CSqliteDb& db = GetSqliteDb();
  BOOL ok = TRUE;
  for (const EffectDefault& effect : kDefaultEffects) {
    if (!db.HasEffect(effect.id)) ok &= db.SetEffect(effect.id, effect.brightness, effect.saturation, effect.contrast);
  }
  return ok;
}

BOOL ParseRectText(std::string_view text, CRect& rect) {
  text = Trim(text);
  constexpr std::string_view kPrefix = "rect(";
  const std::size_t start = text.find(kPrefix);
  if (text.empty() || start == std::string_view::npos) return FALSE;
  std::string_view rest = text.substr(start + kPrefix.size());
  if (rest.find(')') == std::string_view::npos) return FALSE;
  rest.remove_suffix(1);  // the closing bracket, as the text is normally written

  // Collected before rect is touched, so a missing comma leaves the caller's rectangle as it was.
  // "rect(300,200,100,50)" fills in 300, 200, 100, 50, which NormalizeRect turns into 100, 50,
  // 300, 200; a part without digits counts as 0.
  LONG values[4];
  for (int i = 0; i < 3; ++i) {
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return FALSE;
    values[i] = LeadingNumber(rest.substr(0, comma));
    rest.remove_prefix(comma + 1);
  }
  values[3] = LeadingNumber(rest);
  rect.SetRect(values[0], values[1], values[2], values[3]);
  rect.NormalizeRect();
  return TRUE;
}

BOOL LoadWeikeRecordRect(CRect& rect) { return LoadRect(kCfgWeikeRecordRect, rect); }
BOOL SaveWeikeRecordRect(LONG left, LONG top, LONG right, LONG bottom) {
  return SaveRect(kCfgWeikeRecordRect, left, top, right, bottom);
}
BOOL LoadDesktopRecordRect(CRect& rect) { return LoadRect(kCfgDesktopRecordRect, rect); }
BOOL SaveDesktopRecordRect(LONG left, LONG top, LONG right, LONG bottom) {
  return SaveRect(kCfgDesktopRecordRect, left, top, right, bottom);
}

// The text returned by GetConfig lives until the end of this expression, so the trimmed view must
// be tested here and not kept in a local.
BOOL IsMaterialIndexLoaded() { return Trim(GetSqliteDb().GetConfig(kCfgLoadedState)).empty() ? FALSE : TRUE; }
BOOL SetMaterialIndexLoaded() { return GetSqliteDb().SetConfig(kCfgLoadedState, "TRUE"); }
BOOL ClearResourceModules() { return GetSqliteDb().Execute("delete from ResourceMoudle"); }

std::string GetLastExitTime() { return GetSqliteDb().GetConfig(kCfgExit); }
BOOL SetLastExitTime(const std::string& time) { return GetSqliteDb().SetConfig(kCfgExit, time); }
BOOL SetExitState(BOOL clean) { return GetSqliteDb().SetConfig(kCfgExitState, clean ? "OK" : "ERROR"); }
// A store without the key reads as empty text and so counts as a clean exit, as on a first start.
BOOL WasLastExitClean() {
  return EqualsIgnoringAsciiCase(GetSqliteDb().GetConfig(kCfgExitState), "ERROR") ? FALSE : TRUE;
}
