// The configuration store: the program's settings, the history of some of them, the
// attributes of media files, the camera effect values and the material index, all in
// "config.db" in the data folder (the folder VelmarWeiKe in the user's Documents folder).
//
// Every value a caller hands in (section, key, value, path, condition parameters) reaches
// SQLite as a bound parameter, never inside the SQL text. Table and column names that
// callers pass are checked against the store's own tables; an unknown name is refused and
// logged. Text is UTF-8 in and out.
//
// Thread: any. Every operation except GetEffect holds the cross-process ProcessLock
// "VelmarWeiKe_Lock" from start to end, so operations of several threads and processes never
// interleave; operations call one another under it. The connection is opened in SQLite's
// serialised mode, which is what lets GetEffect run without the lock.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ipc/ProcessLock.h"
#include "platform/base/WinTypes.h"

struct sqlite3;
struct sqlite3_stmt;

// One row of ConfigHistory.
struct HCA_CFG_HISTORY {
  int ID = -1;
  std::string SEC;
  std::string KEY;
  std::string VALUE;
  std::string ADDTIME;  // local time "YYYY-MM-DD hh:mm:ss.mmm"
};

// One FileAttribute row.
struct FILE_ATTRIBUTE_ROW {
  std::string PATH;
  std::string AUTHOR;
  std::string SUBJECT;
  std::string KEYWORD;
  std::string DESCRIPTION;
};

// One ResourceMoudle row of the material index.
struct MOUDLE_RESOURE_INFO {
  std::string PATH;  // left empty by GetModuleResources; callers fill it from Resource
  int ID = 0;
  int RESOURE_ID = 0;
};

// A value bound to one "?" of a statement, in order: text or an integer.
using SqlParam = std::variant<std::string, long long>;
using SqlParams = std::vector<SqlParam>;

// What a single-value query found, for callers that must tell a stored 0, -1 or empty text
// apart from a missing row or a failed query.
enum class SelectOutcome { Row, NoRow, Failed };

// One column of a table as the schema upgrade adds it.
struct SqliteColumn {
  const char* name;
  const char* type;
};

struct SqliteStatementFree {
  void operator()(sqlite3_stmt* statement) const;
};
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFree>;

// Owns the connection and the process lock; closing happens here so that it also happens
// when only the base is destroyed.
class CSqliteDbMan {
 public:
  CSqliteDbMan();
  virtual ~CSqliteDbMan();
  CSqliteDbMan(const CSqliteDbMan&) = delete;
  CSqliteDbMan& operator=(const CSqliteDbMan&) = delete;

 protected:
  sqlite3* m_db = nullptr;  // null while closed
  ProcessLock m_lock;
};

class CSqliteDb : public CSqliteDbMan {
 public:
  CSqliteDb() = default;
  ~CSqliteDb() override;

  // Opens "config.db" (creating it and the data folder when missing), sets a busy time-out
  // of 2000 ms and creates or upgrades the tables. An open store is closed first. FALSE
  // leaves the store closed.
  BOOL Open();
  // TRUE when closed afterwards (also when it was not open).
  BOOL Close();

  // Settings (ConfigInfo). A missing row and a failed query both read as the empty text.
  std::string GetConfigValue(const std::string& sec, const std::string& key);
  std::string GetConfig(const std::string& key);  // section "TOTAL"
  BOOL HasConfigValue(const std::string& sec, const std::string& key);
  // Inserts or updates the one row of (sec, key). A value equal to the stored one (exact
  // comparison) is TRUE at once: nothing is written and no history added. With addHistory
  // the value also enters ConfigHistory (AddConfigHistory). FALSE for an empty section or key.
  BOOL SetConfigValue(const std::string& sec, const std::string& key, const std::string& value, BOOL addHistory = FALSE,
                      BOOL allowDuplicates = FALSE);
  BOOL SetConfig(const std::string& key, const std::string& value);  // "TOTAL", no history

  // History (ConfigHistory), oldest first. A value is never added twice in a row; without
  // allowDuplicates it is not added when any entry already holds it, compared without
  // regard to ASCII letter case.
  BOOL AddConfigHistory(const std::string& sec, const std::string& key, const std::string& value, BOOL allowDuplicates);
  BOOL HasConfigHistory(const std::string& sec, const std::string& key, const std::string& value);
  std::string GetLastConfigHistory(const std::string& sec, const std::string& key);
  // Replaces the contents of `out`; returns the number of entries.
  int GetConfigHistory(const std::string& sec, const std::string& key, std::vector<HCA_CFG_HISTORY>& out);

  // Media file attributes (FileAttribute). Paths compare without regard to ASCII letter
  // case. Columns: "AUTHOR", "SUBJECT", "KEYWORD", "DESCRIPTION"; others are refused.
  BOOL HasFileAttribute(const std::string& path);
  // Creates the row (all attributes empty) when missing, then sets the one column.
  BOOL SetFileAttribute(const std::string& path, const std::string& column, const std::string& value);
  std::string GetFileAttribute(const std::string& path, const std::string& column);
  BOOL DeleteFileAttribute(const std::string& path);  // TRUE also when no row matched
  // Every row in one query, for lists that search many files' attributes at once. Replaces
  // the contents of `out`; returns their number.
  int GetAllFileAttributes(std::vector<FILE_ATTRIBUTE_ROW>& out);
  // Moves the attributes of a renamed file to its new path, replacing a stale row left
  // there. TRUE also when the old path had none.
  BOOL MoveFileAttribute(const std::string& oldPath, const std::string& newPath);

  // Camera effect values (ConfigEffcient), 100 being neutral.
  BOOL HasEffect(int id);
  BOOL SetEffect(int id, int brightness, int saturation, int contrast);  // insert or update
  // These update an existing row only; TRUE also when no row has the id.
  BOOL SetEffectBrightness(int id, int value);
  BOOL SetEffectSaturation(int id, int value);
  BOOL SetEffectContrast(int id, int value);
  // TRUE with the row's values; FALSE with all three 0 when there is no row or the query
  // fails. Takes no lock.
  BOOL GetEffect(int id, int& brightness, int& saturation, int& contrast);

  // Runs program SQL, the "?" in it bound to `params` in order (several statements are
  // allowed only without parameters). `rowId` gets the ID of the row it inserted, -1 when it
  // inserted none or failed.
  BOOL Execute(const std::string& sql, int* rowId = nullptr, const SqlParams& params = {});
  // "SELECT [column] FROM [table] WHERE condition" with the condition's "?" bound to params.
  // SelectInt: the first row's value; -1 when no row matches; 0 when the query cannot run
  // (a refused name included). SelectString: the text, or the empty text for both.
  int SelectInt(const std::string& table, const std::string& column, const std::string& condition,
                const SqlParams& params = {}, SelectOutcome* outcome = nullptr);
  std::string SelectString(const std::string& table, const std::string& column, const std::string& condition,
                           const SqlParams& params = {}, SelectOutcome* outcome = nullptr);

  // The ResourceMoudle rows of module 2, of one type or of all types (-1). Replaces the
  // contents of `out`; returns their number.
  int GetModuleResources(std::vector<MOUDLE_RESOURE_INFO>& out, int typeId = -1);

  // The store's own spelling of a table and of one of its columns (names compare without
  // regard to ASCII case); FALSE, logged, when either is not one of the store's.
  static BOOL KnownColumnName(std::string_view table, std::string_view column, const char** knownTable,
                              const char** knownColumn);

 private:
  BOOL CreateTables();
  void AddMissingColumns(const char* table, const SqliteColumn* columns, int count);
  // SQL text of the program only, without values.
  BOOL Exec(const char* sql);
  SqliteStatement Prepare(const char* sql, const SqlParams& params);
  // Runs one statement to its end.
  BOOL Run(const char* sql, const SqlParams& params);
  std::string QueryString(const char* sql, const SqlParams& params, SelectOutcome* outcome = nullptr);
  // The first column of the first row; -1 when there is no row or the query cannot run.
  int QueryInt(const char* sql, const SqlParams& params, BOOL takeLock);

  static std::string ColumnText(sqlite3_stmt* statement, int column);
};

// The one store of the process, constructed on first use.
CSqliteDb& GetSqliteDb();

// "config.db" in the data folder; the data folder is created when missing. Empty when the
// Documents folder is unknown.
std::filesystem::path GetConfigDbPath();

// The current local time "YYYY-MM-DD hh:mm:ss.mmm", as history entries are stamped.
std::string FormatNowMs();

// The value with every apostrophe doubled, as a single-quoted SQL literal holds it. Kept for
// code that still writes literals; the store binds its values instead.
std::string QuoteSql(const std::string& value);
