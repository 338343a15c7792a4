// The store's connection, schema and statement machinery.
#include "core/db/SqliteDb.h"

#include <sqlite3.h>

#include <cstdio>
#include <iterator>
#include <string_view>

#include "core/FileUtils.h"
#include "core/Log.h"
#include "platform/base/AsciiCase.h"
#include "platform/base/Tick.h"

namespace {

// Processes exclude one another only while they use the same name; changing it lets their
// operations interleave.
constexpr char kLockName[] = "VelmarWeiKe_Lock";
constexpr char kDbFileName[] = "config.db";
// How long SQLite itself retries when another connection has the file locked, which covers
// programs that do not take the process lock.
constexpr int kBusyTimeoutMs = 2000;

// One table: its CREATE statement, the columns an older database may lack (the key column
// included: adding it fails, harmlessly), and its index.
struct TableSchema {
  const char* name;
  const char* create;
  const SqliteColumn* columns;
  int columnCount;
  const char* index;  // null: none
};

// Stored databases rely on these names and declarations as they stand, misspellings included.
constexpr SqliteColumn kFileAttributeColumns[] = {
    {"PATH", "VARCHAR(1024)"},    {"AUTHOR", "VARCHAR(1024)"},      {"SUBJECT", "VARCHAR(1024)"},
    {"KEYWORD", "VARCHAR(1024)"}, {"DESCRIPTION", "VARCHAR(2048)"},
};
// The table has no unique key, so the database would accept two rows for one section and key;
// keeping a single row is up to the code that writes settings.
constexpr SqliteColumn kConfigInfoColumns[] = {{"SEC", "char(32)"}, {"KEY", "char(32)"}, {"VALUE", "VARCHAR(1024)"}};
constexpr SqliteColumn kConfigHistoryColumns[] = {
    {"ID", "int"}, {"SEC", "char(32)"}, {"KEY", "char(32)"}, {"VALUE", "VARCHAR(1024)"}, {"ADDTIME", "char(32)"},
};
// The CREATE statement of this table names the ID alone. The other columns come from this list
// even in a new database, so an entry removed here would be missing there too. Resource and
// ResourceMoudle are built the same way.
constexpr SqliteColumn kConfigEffcientColumns[] = {
    {"ID", "int"}, {"Brightness", "int"}, {"Satuation", "int"}, {"Contrast", "int"}};
constexpr SqliteColumn kResourceColumns[] = {
    {"ID", "int"},    {"PATH", "VARCHAR(1024)"}, {"MD5", "VARCHAR(1024)"},
    {"TYPE", "int"},  {"SIZE", "int"},           {"LENGHT", "int"},
    {"WIDTH", "int"}, {"HEIGHT", "int"},         {"UPDATE_TIME", "DATETIME"},
};
constexpr SqliteColumn kResourceMoudleColumns[] = {
    {"ID", "int"}, {"RESOURE_ID", "int"}, {"MOUDLE_ID", "int"}, {"TYPE_ID", "int"}, {"UPDATE_TIME", "DATETIME"},
};

constexpr TableSchema kSchema[] = {
    {"FileAttribute",
     "Create Table if not exists FileAttribute (PATH VARCHAR(1024) PRIMARY KEY COLLATE NOCASE, AUTHOR "
     "VARCHAR(1024), SUBJECT VARCHAR(1024), KEYWORD VARCHAR(1024), DESCRIPTION VARCHAR(2048) )",
     kFileAttributeColumns, static_cast<int>(std::size(kFileAttributeColumns)),
     "create index FILE_INFO_PATH on FileAttribute(PATH)"},
    {"ConfigInfo", "Create Table if not exists ConfigInfo (SEC char(32), KEY char(32) , VALUE VARCHAR(1024))",
     kConfigInfoColumns, static_cast<int>(std::size(kConfigInfoColumns)), nullptr},
    {"ConfigHistory",
     "Create Table if not exists ConfigHistory (ID integer PRIMARY KEY AutoIncrement,SEC char(32), KEY "
     "char(32), VALUE VARCHAR(1024), ADDTIME char(32) ) ",
     kConfigHistoryColumns, static_cast<int>(std::size(kConfigHistoryColumns)), nullptr},
    {"ConfigEffcient", "Create Table if not exists ConfigEffcient (ID integer PRIMARY KEY) ", kConfigEffcientColumns,
     static_cast<int>(std::size(kConfigEffcientColumns)), nullptr},
    {"Resource", "Create Table if not exists Resource (ID integer PRIMARY KEY AutoIncrement) ", kResourceColumns,
     static_cast<int>(std::size(kResourceColumns)), "create index RESOURCE_INFO_PATH on Resource(MD5)"},
    {"ResourceMoudle", "Create Table if not exists ResourceMoudle (ID integer PRIMARY KEY AutoIncrement) ",
     kResourceMoudleColumns, static_cast<int>(std::size(kResourceMoudleColumns)),
     "CREATE INDEX [RESOURCEMOUDLE_INDEX] ON [ResourceMoudle] ([RESOURE_ID],[MOUDLE_ID], [TYPE_ID])"},
};

// The result points into the constant schema, so it stays valid for the life of the program; null
// for an unknown name.
const TableSchema* FindTable(std::string_view name) {
  for (const TableSchema& table : kSchema) {
    if (EqualsIgnoringAsciiCase(table.name, name)) return &table;
  }
  return nullptr;
}

const SqliteColumn* FindColumn(const TableSchema& table, std::string_view name) {
  for (int i = 0; i < table.columnCount; ++i) {
    if (EqualsIgnoringAsciiCase(table.columns[i].name, name)) return &table.columns[i];
  }
  return nullptr;
}

// Text after the first statement that is more than blanks and semicolons.
bool HasFurtherStatement(const char* tail) {
  if (!tail) return false;
  for (; *tail; ++tail) {
    // An SQL comment after the semicolon counts as a further statement too: "select 1; -- x" stops
    // at the first dash.
    if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n') return true;
  }
  return false;
}

}  // namespace

// SQLite refuses to close a connection that still has unfinalized statements, so each one has to
// be released before Close.
void SqliteStatementFree::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

CSqliteDbMan::CSqliteDbMan() : m_lock(kLockName) {}

// Normally finds m_db null, as the derived destructor has closed it already; it has work left only
// if that close failed.
CSqliteDbMan::~CSqliteDbMan() {
  if (m_db) sqlite3_close(m_db);
  m_db = nullptr;
}

// Runs while the base part, and with it the lock that Close takes, still exists.
CSqliteDb::~CSqliteDb() { Close(); }

// Constructing the store does not open it. Until Open succeeds, Prepare yields no statement, so
// queries find nothing and writes return FALSE.
CSqliteDb& GetSqliteDb() {
  static CSqliteDb db;
  return db;
}

std::filesystem::path GetConfigDbPath() {
  const std::filesystem::path folder = GetDataFolder(FolderCreation::IfMissing);
  // Joining an empty folder with the file name would give a relative path and put the database in
  // the current directory.
  if (folder.empty()) return {};
  return folder / kDbFileName;
}

// Fields are zero-padded to a fixed width, so comparing two stamps as text also orders them by
// time, as long as the local clock is not set back.
std::string FormatNowMs() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

// The surrounding quotes are left to the caller: it's becomes it''s.
std::string QuoteSql(const std::string& value) {
  std::string quoted;
  quoted.reserve(value.size());
  for (char c : value) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted;
}

// Holds the lock across closing, opening and the schema work, so no other process sees the steps
// half done. Close and CreateTables take the same lock again, so it must allow nested locking by
// one thread.
BOOL CSqliteDb::Open() {
  ProcessLockHolder hold(m_lock);
  const std::filesystem::path path = GetConfigDbPath();
  Close();
  if (path.empty()) {
    Log(kLogError, "config store: no Documents folder for %s", kDbFileName);
    return FALSE;
  }
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The handle is null when SQLite could not even allocate it; the text then comes from the
    // result code alone.
    Log(kLogError, "config store: open %s failed: %s", path.c_str(), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // SQLite hands out a handle even when opening fails; it must still be closed.
    sqlite3_close(db);
    return FALSE;
  }
  m_db = db;
  sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
  // A store whose tables could not be prepared is closed again, so later calls do not meet a
  // partial schema.
  if (!CreateTables()) {
    Close();
    return FALSE;
  }
  return TRUE;
}

BOOL CSqliteDb::Close() {
  ProcessLockHolder hold(m_lock);
  if (!m_db) return TRUE;
  // On failure, usually because a statement is still open, the connection remains valid; m_db is
  // kept so that closing can be tried again.
  if (sqlite3_close(m_db) != SQLITE_OK) {
    Log(kLogError, "config store: close failed: %s", sqlite3_errmsg(m_db));
    return FALSE;
  }
  m_db = nullptr;
  return TRUE;
}

BOOL CSqliteDb::CreateTables() {
  if (!m_db) return FALSE;
  ProcessLockHolder hold(m_lock);
  // One transaction makes the schema change all or nothing. The statements that are expected to
  // fail inside it, for columns and indexes already there, do not end it.
  if (!Exec("begin transaction")) return FALSE;
  for (const TableSchema& table : kSchema) {
    if (!Exec(table.create)) {
      // Logged before the rollback, which would replace the connection's error message.
      Log(kLogError, "config store: creating table %s failed: %s", table.name, sqlite3_errmsg(m_db));
      Exec("rollback transaction");
      return FALSE;
    }
    // Must come before the index: the one on Resource covers MD5, a column that exists only after
    // this step.
    AddMissingColumns(table.name, table.columns, table.columnCount);
    // Fails once the index exists, which is the usual case.
    if (table.index) Exec(table.index);
  }
  if (!Exec("commit transaction")) {
    Log(kLogError, "config store: committing the tables failed: %s", sqlite3_errmsg(m_db));
    // A failed commit can leave the transaction open, and the next "begin transaction" on this
    // connection would then fail.
    Exec("rollback transaction");
    return FALSE;
  }
  return TRUE;
}

// Names cannot be bound as parameters, so they are printed into the text, as in "alter table
// Resource add MD5 VARCHAR(1024)"; they must come from the schema constants. Rows already present
// hold NULL in an added column.
void CSqliteDb::AddMissingColumns(const char* table, const SqliteColumn* columns, int count) {
  for (int i = 0; i < count; ++i) {
    char sql[512] = {};
    std::snprintf(sql, sizeof sql, "alter table %s add %s %s", table, columns[i].name, columns[i].type);
    // Fails for every column the table has already.
    Exec(sql);
  }
}

// Does not log, since the schema upgrade runs statements whose failure is normal; callers that
// care report it themselves.
BOOL CSqliteDb::Exec(const char* sql) {
  if (!sql || !m_db) return FALSE;
  return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? TRUE : FALSE;
}

// Compiles one statement and binds its values. Null stands for every kind of failure: closed
// store, bad SQL, a second statement, a wrong parameter count or a failed bind.
SqliteStatement CSqliteDb::Prepare(const char* sql, const SqlParams& params) {
  if (!m_db || !sql) return nullptr;
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(m_db, sql, -1, &raw, &tail) != SQLITE_OK) return nullptr;
  // Owned from here on, so each early return below also finalizes it.
  SqliteStatement statement(raw);
  if (!statement) return nullptr;  // the text held no statement
  if (HasFurtherStatement(tail)) {
    Log(kLogError, "config store: refused SQL with a second statement: %s", sql);
    return nullptr;
  }
  // A parameter left unbound would silently read as NULL.
  if (sqlite3_bind_parameter_count(raw) != static_cast<int>(params.size())) {
    Log(kLogError, "config store: %d parameters for %d placeholders in: %s", static_cast<int>(params.size()),
        sqlite3_bind_parameter_count(raw), sql);
    return nullptr;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite counts parameters from 1, the vector from 0.
    const int index = static_cast<int>(i) + 1;
    int rc;
    if (const auto* text = std::get_if<std::string>(&params[i])) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so the statement may outlive params.
      rc = sqlite3_bind_text(raw, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_int64(raw, index, std::get<long long>(params[i]));
    }
    if (rc != SQLITE_OK) return nullptr;
  }
  return statement;
}

// Rows are stepped over and dropped. TRUE means the statement ran to its end, not that it changed
// anything: an update matching no row is TRUE as well.
BOOL CSqliteDb::Run(const char* sql, const SqlParams& params) {
  SqliteStatement statement = Prepare(sql, params);
  if (!statement) return FALSE;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE ? TRUE : FALSE;
}

// A row whose first column is NULL gives empty text with outcome Row; only the outcome separates
// it from a missing row or a failed query.
std::string CSqliteDb::QueryString(const char* sql, const SqlParams& params, SelectOutcome* outcome) {
  SelectOutcome found = SelectOutcome::Failed;
  std::string value;
  if (SqliteStatement statement = Prepare(sql, params)) {
    const int rc = sqlite3_step(statement.get());
    if (rc == SQLITE_ROW) {
      found = SelectOutcome::Row;
      value = ColumnText(statement.get(), 0);
    } else if (rc == SQLITE_DONE) {
      found = SelectOutcome::NoRow;
    }
  }
  if (outcome) *outcome = found;
  return value;
}

// With takeLock FALSE the caller must hold the lock already or rely on the connection's serialised
// mode. A NULL in the row reads as 0, not -1.
int CSqliteDb::QueryInt(const char* sql, const SqlParams& params, BOOL takeLock) {
  if (takeLock) m_lock.Lock();
  int value = -1;
  // The statement's scope ends with this block, so it is finalized before the lock is released.
  if (SqliteStatement statement = Prepare(sql, params)) {
    if (sqlite3_step(statement.get()) == SQLITE_ROW) value = sqlite3_column_int(statement.get(), 0);
  }
  if (takeLock) m_lock.Unlock();
  return value;
}

// Table and column names have to stand in the SQL text itself, so callers should build it from the
// spellings returned here: "resource" and "md5" give "Resource" and "MD5". Both outputs stay
// untouched on FALSE.
BOOL CSqliteDb::KnownColumnName(std::string_view table, std::string_view column, const char** knownTable,
                                const char** knownColumn) {
  const TableSchema* foundTable = FindTable(table);
  const SqliteColumn* foundColumn = foundTable ? FindColumn(*foundTable, column) : nullptr;
  if (!foundColumn) {
    // The views need not end in a null character, hence the explicit lengths.
    Log(kLogError, "config store: refused column \"%.*s\" of table \"%.*s\"", static_cast<int>(column.size()),
        column.data(), static_cast<int>(table.size()), table.data());
    return FALSE;
  }
  *knownTable = foundTable->name;
  *knownColumn = foundColumn->name;
  return TRUE;
}

std::string CSqliteDb::ColumnText(sqlite3_stmt* statement, int column) {
  // Must run before sqlite3_column_bytes, because it may convert the value to UTF-8 and so change
  // its length. The pointer dies with the next step or finalize, which is why the text is copied
  // out.
  const unsigned char* text = sqlite3_column_text(statement, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}
