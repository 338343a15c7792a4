// The store's media file attributes, camera effect rows and generic queries.
#include <sqlite3.h>

#include <cstdint>

#include "core/Log.h"
#include "core/db/SqliteDb.h"

namespace {

constexpr char kFileAttributeTable[] = "FileAttribute";

// The attribute columns a caller may name; the path is the row's key, not an attribute.
const char* AttributeColumn(const std::string& column) {
  const char* table = nullptr;
  const char* known = nullptr;
  if (!CSqliteDb::KnownColumnName(kFileAttributeTable, column, &table, &known)) return nullptr;
  // The check looks at the store's spelling, so whatever spelling the lookup accepts for PATH is
  // refused.
  if (std::string_view(known) == "PATH") {
    Log(kLogError, "config store: refused PATH as a file attribute");
    return nullptr;
  }
  return known;
}

// SQLite calls this for each row change while it is registered as the update hook. Updates and
// deletes are ignored, and after a statement that inserts several rows the last row ID remains.
void RememberInsert(void* target, int operation, const char*, const char*, sqlite3_int64 rowId) {
  if (operation == SQLITE_INSERT) *static_cast<sqlite3_int64*>(target) = rowId;
}

}  // namespace

BOOL CSqliteDb::HasFileAttribute(const std::string& path) {
  ProcessLockHolder hold(m_lock);
  return QueryInt("SELECT COUNT(*) FROM FileAttribute f WHERE f.PATH=? ", {path}, FALSE) > 0;
}

BOOL CSqliteDb::SetFileAttribute(const std::string& path, const std::string& column, const std::string& value) {
  const char* known = AttributeColumn(column);
  if (!known) return FALSE;
  ProcessLockHolder hold(m_lock);
  // The first attribute of a file creates its row with the other four columns empty; the UPDATE
  // below then fills in the one asked for.
  if (!HasFileAttribute(path) && !Run("INSERT INTO FileAttribute VALUES(?, '', '', '', '');", {path})) return FALSE;
  // A placeholder can stand for a value but not for a column name, so the name is joined into the
  // text while value and path are bound.
  const std::string sql = std::string("UPDATE FileAttribute SET  ") + known + "=? WHERE PATH =?;";
  return Run(sql.c_str(), {value, path});
}

std::string CSqliteDb::GetFileAttribute(const std::string& path, const std::string& column) {
  const char* known = AttributeColumn(column);
  // A refused column gives the same empty text as an attribute that was never filled in.
  if (!known) return {};
  ProcessLockHolder hold(m_lock);
  const std::string sql = std::string("SELECT ") + known + " FROM FileAttribute f WHERE f.PATH=? ";
  return QueryString(sql.c_str(), {path});
}

int CSqliteDb::GetAllFileAttributes(std::vector<FILE_ATTRIBUTE_ROW>& out) {
  out.clear();
  ProcessLockHolder hold(m_lock);
  // The column numbers read below follow the order of this list, so change both together. Without
  // ORDER BY the order of the rows is not fixed.
  SqliteStatement statement = Prepare("SELECT PATH, AUTHOR, SUBJECT, KEYWORD, DESCRIPTION FROM FileAttribute", {});
  if (!statement) return 0;
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    FILE_ATTRIBUTE_ROW row;
    row.PATH = ColumnText(statement.get(), 0);
    row.AUTHOR = ColumnText(statement.get(), 1);
    row.SUBJECT = ColumnText(statement.get(), 2);
    row.KEYWORD = ColumnText(statement.get(), 3);
    row.DESCRIPTION = ColumnText(statement.get(), 4);
    out.push_back(std::move(row));
  }
  return static_cast<int>(out.size());
}

BOOL CSqliteDb::DeleteFileAttribute(const std::string& path) {
  ProcessLockHolder hold(m_lock);
  return Run("DELETE FROM FileAttribute WHERE PATH=?", {path});
}

// Moving a.jpg onto b.jpg first drops the row of b.jpg, then gives the row of a.jpg the new path.
// The row at the new path goes even when the old path has none, so the moved file does not inherit
// attributes of the file it replaced.
BOOL CSqliteDb::MoveFileAttribute(const std::string& oldPath, const std::string& newPath) {
  ProcessLockHolder hold(m_lock);
  // Both steps or neither; a savepoint also nests inside a caller's transaction.
  if (!Exec("SAVEPOINT move_attributes")) return FALSE;
  // PATH compares without case, so a rename that changes only letter case must not count
  // the file's own row as a stale one.
  const BOOL moved = Run("DELETE FROM FileAttribute WHERE PATH=? AND PATH<>?", {newPath, oldPath}) &&
                     Run("UPDATE FileAttribute SET PATH=? WHERE PATH=?", {newPath, oldPath});
  // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE below is needed
  // after a failure too.
  if (!moved) Exec("ROLLBACK TO move_attributes");
  // RELEASE stands first in the condition so that it runs whatever moved says; the other way
  // round, a failed move would leave the savepoint open.
  return Exec("RELEASE move_attributes") && moved;
}

BOOL CSqliteDb::HasEffect(int id) {
  ProcessLockHolder hold(m_lock);
  return QueryInt("SELECT COUNT(*) FROM ConfigEffcient  WHERE ID=?", {id}, FALSE) > 0;
}

// Inserts or updates depending on whether the ID has a row; the lock covers both the check and the
// write. The ID is bound last in the UPDATE and first in the INSERT.
BOOL CSqliteDb::SetEffect(int id, int brightness, int saturation, int contrast) {
  ProcessLockHolder hold(m_lock);
  if (HasEffect(id)) {
    return Run("UPDATE ConfigEffcient SET  Brightness=?,Satuation=?,Contrast=? where ID=?;",
               {brightness, saturation, contrast, id});
  }
  return Run("INSERT INTO ConfigEffcient (ID,Brightness,Satuation,Contrast) VALUES(?, ?, ?,?);",
             {id, brightness, saturation, contrast});
}

// Changes an existing row only: for an ID without one the UPDATE matches nothing and no row is
// created. SetEffect is the method that creates rows. The same holds for the saturation and
// contrast setters.
BOOL CSqliteDb::SetEffectBrightness(int id, int value) {
  ProcessLockHolder hold(m_lock);
  return Run("UPDATE ConfigEffcient SET  Brightness=? where ID=?;", {value, id});
}

BOOL CSqliteDb::SetEffectSaturation(int id, int value) {
  ProcessLockHolder hold(m_lock);
  return Run("UPDATE ConfigEffcient SET  Satuation=? where ID=?;", {value, id});
}

BOOL CSqliteDb::SetEffectContrast(int id, int value) {
  ProcessLockHolder hold(m_lock);
  return Run("UPDATE ConfigEffcient SET  Contrast=? where ID=?;", {value, id});
}

BOOL CSqliteDb::GetEffect(int id, int& brightness, int& saturation, int& contrast) {
  // Cleared first, so the caller gets three zeros whenever FALSE is returned, be it for a missing
  // row or a failed query.
  brightness = saturation = contrast = 0;
  // No lock: the statement is this call's own and the connection serialises its users.
  SqliteStatement statement = Prepare("SELECT Brightness,Satuation,Contrast FROM ConfigEffcient  WHERE ID=?", {id});
  if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW) return FALSE;
  brightness = sqlite3_column_int(statement.get(), 0);
  saturation = sqlite3_column_int(statement.get(), 1);
  contrast = sqlite3_column_int(statement.get(), 2);
  return TRUE;
}

BOOL CSqliteDb::Execute(const std::string& sql, int* rowId, const SqlParams& params) {
  // Set before the first return, so -1 stands for a closed store, a failed statement or one that
  // inserted nothing.
  if (rowId) *rowId = -1;
  ProcessLockHolder hold(m_lock);
  if (!m_db) return FALSE;
  // The connection's last insert ID would name an older row after a statement that inserted
  // nothing; the hook sees only this statement's own inserts.
  sqlite3_int64 inserted = -1;
  // A connection has one update hook, and this call replaces whichever was set. The lock is held
  // until the hook is removed.
  sqlite3_update_hook(m_db, &RememberInsert, &inserted);
  const BOOL ok = params.empty() ? Exec(sql.c_str()) : Run(sql.c_str(), params);
  // The hook points at a local variable, so it must be gone before this method returns.
  sqlite3_update_hook(m_db, nullptr, nullptr);
  // Keeps the low 32 bits of the row ID: 4294967297 comes out as 1, and 3000000000 as -1294967296.
  if (ok && rowId && inserted != -1) *rowId = static_cast<int>(static_cast<std::uint32_t>(inserted));
  return ok;
}

namespace {

// "SELECT [column] FROM [table]  WHERE condition" with the store's spelling of both names;
// empty when either is not one of the store's.
std::string SelectText(const std::string& table, const std::string& column, const std::string& condition) {
  const char* knownTable = nullptr;
  const char* knownColumn = nullptr;
  if (!CSqliteDb::KnownColumnName(table, column, &knownTable, &knownColumn)) return {};
  // The condition goes in as written; its placeholders are filled from the params that SelectInt
  // and SelectString pass on.
  return std::string("SELECT [") + knownColumn + "] FROM [" + knownTable + "]  WHERE " + condition;
}

}  // namespace

// Returns 0 when a name is unknown or the query cannot be prepared, and -1 when no row could be
// read. Both can also be stored values, so a caller who must tell them apart needs outcome.
int CSqliteDb::SelectInt(const std::string& table, const std::string& column, const std::string& condition,
                         const SqlParams& params, SelectOutcome* outcome) {
  if (outcome) *outcome = SelectOutcome::Failed;
  const std::string sql = SelectText(table, column, condition);
  if (sql.empty()) return 0;
  ProcessLockHolder hold(m_lock);
  SqliteStatement statement = Prepare(sql.c_str(), params);
  if (!statement) return 0;
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_ROW) {
    if (outcome) *outcome = SelectOutcome::Row;
    // SQLite reads a NULL column as 0, so that case gives 0 with the outcome Row.
    return sqlite3_column_int(statement.get(), 0);
  }
  // Only a query that ran to its end counts as NoRow; after another result code the outcome stays
  // Failed, as set at the top.
  if (rc == SQLITE_DONE && outcome) *outcome = SelectOutcome::NoRow;
  return -1;
}

std::string CSqliteDb::SelectString(const std::string& table, const std::string& column, const std::string& condition,
                                    const SqlParams& params, SelectOutcome* outcome) {
  // Set here because the return for an unknown name comes before QueryString is handed the
  // outcome.
  if (outcome) *outcome = SelectOutcome::Failed;
  const std::string sql = SelectText(table, column, condition);
  if (sql.empty()) return {};
  ProcessLockHolder hold(m_lock);
  return QueryString(sql.c_str(), params, outcome);
}

// A typeId of -1 selects the resources of every type by leaving out the TYPE_ID condition; another
// value is bound as a filter. The return value is the number of entries in out, and 0 also when
// the query cannot be prepared.
int CSqliteDb::GetModuleResources(std::vector<MOUDLE_RESOURE_INFO>& out, int typeId) {
  out.clear();
  // The material index files everything under module 2.
  constexpr long long kModule = 2;
  ProcessLockHolder hold(m_lock);
  SqliteStatement statement =
      typeId == -1 ? Prepare("SELECT [ID],[RESOURE_ID] FROM [ResourceMoudle]  WHERE MOUDLE_ID=? ", {kModule})
                   : Prepare("SELECT [ID],[RESOURE_ID] FROM [ResourceMoudle]  WHERE MOUDLE_ID=? and TYPE_ID=? ",
                             {kModule, typeId});
  if (!statement) return 0;
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    MOUDLE_RESOURE_INFO info;
    info.ID = sqlite3_column_int(statement.get(), 0);
    info.RESOURE_ID = sqlite3_column_int(statement.get(), 1);
    out.push_back(std::move(info));
  }
  return static_cast<int>(out.size());
}
