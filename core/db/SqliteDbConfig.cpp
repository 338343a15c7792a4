// The store's settings and their history.
#include <sqlite3.h>

#include "core/db/SqliteDb.h"

namespace {

// GetConfig and SetConfig both use this section, so a setting stored through SetConfig can also be
// read with GetConfigValue("TOTAL", key).
constexpr char kTotalSection[] = "TOTAL";

}  // namespace

std::string CSqliteDb::GetConfigValue(const std::string& sec, const std::string& key) {
  ProcessLockHolder hold(m_lock);
  return QueryString("SELECT VALUE FROM ConfigInfo cfg WHERE cfg.SEC = ? AND cfg.KEY = ?", {sec, key});
}

std::string CSqliteDb::GetConfig(const std::string& key) { return GetConfigValue(kTotalSection, key); }

// Counts rows instead of reading the value, so a setting stored as an empty text still counts as
// present.
BOOL CSqliteDb::HasConfigValue(const std::string& sec, const std::string& key) {
  ProcessLockHolder hold(m_lock);
  return QueryInt("SELECT COUNT(*) FROM ConfigInfo cfg WHERE cfg.SEC=? AND cfg.KEY = ?", {sec, key}, FALSE) > 0;
}

BOOL CSqliteDb::SetConfigValue(const std::string& sec, const std::string& key, const std::string& value,
                               BOOL addHistory, BOOL allowDuplicates) {
  if (sec.empty() || key.empty()) return FALSE;
  // Held over the lookup, the write and the history entry, so they act as one step. The methods
  // called below take m_lock again, so it has to stay re-entrant.
  ProcessLockHolder hold(m_lock);
  BOOL stored;
  if (HasConfigValue(sec, key)) {
    // An unchanged value is a success that writes nothing, and no history entry is made even with
    // addHistory set. The comparison is exact: "Abc" to "abc" is a change.
    if (GetConfigValue(sec, key) == value) return TRUE;
    stored = Run("UPDATE ConfigInfo SET  VALUE=? WHERE SEC=? AND KEY =?;", {value, sec, key});
  } else {
    // The values go in by position, so their order here must follow the column order of
    // ConfigInfo.
    stored = Run("INSERT INTO ConfigInfo VALUES(?, ?, ?);", {sec, key, value});
  }
  // A history entry that cannot be added does not undo the setting.
  if (stored && addHistory) AddConfigHistory(sec, key, value, allowDuplicates);
  return stored;
}

BOOL CSqliteDb::SetConfig(const std::string& key, const std::string& value) {
  return SetConfigValue(kTotalSection, key, value, FALSE, FALSE);
}

BOOL CSqliteDb::AddConfigHistory(const std::string& sec, const std::string& key, const std::string& value,
                                 BOOL allowDuplicates) {
  ProcessLockHolder hold(m_lock);
  // With history A, B, a new A is skipped when duplicates are not allowed, and appended when they
  // are, because the last entry is B. A new B is skipped either way. A skipped entry reports
  // success.
  if (!allowDuplicates && HasConfigHistory(sec, key, value)) return TRUE;
  if (GetLastConfigHistory(sec, key) == value) return TRUE;
  return Run("INSERT INTO ConfigHistory VALUES(NULL, ?, ?, ?, ?)", {sec, key, value, FormatNowMs()});
}

// NOCASE folds ASCII letters, so "abc" is found when "ABC" is in the history, whereas the check
// against the last entry in AddConfigHistory is case-sensitive.
BOOL CSqliteDb::HasConfigHistory(const std::string& sec, const std::string& key, const std::string& value) {
  ProcessLockHolder hold(m_lock);
  return QueryInt(
             "SELECT COUNT(*) FROM ConfigHistory cfg WHERE cfg.SEC=? AND cfg.KEY = ? AND cfg.VALUE = ? "
             "COLLATE NOCASE",
             {sec, key, value}, FALSE) > 0;
}

// History is ordered by ID, the order of insertion: ADDTIME repeats within a millisecond and
// steps back when the clock does.
std::string CSqliteDb::GetLastConfigHistory(const std::string& sec, const std::string& key) {
  ProcessLockHolder hold(m_lock);
  return QueryString("SELECT VALUE FROM ConfigHistory ch0 WHERE ch0.SEC=? AND ch0.KEY=? ORDER BY ID DESC LIMIT 0,1 ",
                     {sec, key});
}

int CSqliteDb::GetConfigHistory(const std::string& sec, const std::string& key, std::vector<HCA_CFG_HISTORY>& out) {
  out.clear();
  ProcessLockHolder hold(m_lock);
  SqliteStatement statement = Prepare(
      "SELECT ID, SEC, KEY, VALUE, ADDTIME FROM ConfigHistory ch0 WHERE ch0.SEC=? AND ch0.KEY=? ORDER BY ID ASC ",
      {sec, key});
  // A return of 0 can mean an empty history or a query that could not be prepared.
  if (!statement) return 0;
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    HCA_CFG_HISTORY entry;
    entry.ID = sqlite3_column_int(statement.get(), 0);
    entry.SEC = ColumnText(statement.get(), 1);
    entry.KEY = ColumnText(statement.get(), 2);
    entry.VALUE = ColumnText(statement.get(), 3);
    entry.ADDTIME = ColumnText(statement.get(), 4);
    out.push_back(std::move(entry));
  }
  return static_cast<int>(out.size());
}
