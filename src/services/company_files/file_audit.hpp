// The audit rows of work done to the company file as a whole: a backup
// restored into place, a rebuild into a new file, the indexes repaired. Each
// is one row of table "company_file" (record 0: the file itself) whose action
// says what was done and whose values say from what, with the company's name
// so the trail names the file. Who did it is the row's user (this computer
// outside a LAN user's command).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "models/company_files/maintenance_records.hpp"

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::company_files {

inline constexpr std::string_view kCompanyFileTable = "company_file";
inline constexpr std::string_view kAuditRestore = "RESTORE";
inline constexpr std::string_view kAuditRebuild = "REBUILD";
inline constexpr std::string_view kAuditRepair = "REPAIR";

// What a restore applied at this start brought in: the day of the backup
// (YYYY-MM-DD, "" when unknown), the file it was chosen from ("" when the
// start could not learn it) and the name the books before it are kept under.
struct RestoreFacts {
    std::string backup_day;
    std::string backup_file;
    std::string kept_as;
};

// The restored books' row saying they were restored, from what. The backup
// brings its own trail; this row is added to it. A failed write is said on
// standard error only: the restore stands.
void audit_restore(db::Database& db, const RestoreFacts& facts);

// The row of a rebuild, written into the copy attached to the open books'
// connection `c` as `schema` (the rebuilt file's trail then says where it came
// from and what was lost). The caller holds `c`.
void audit_rebuild_into(db::Connection& c, std::string_view schema, const std::string& books_file,
                        const models::RebuildReport& report);

// The row of an index repair of the open books.
void audit_index_repair(db::Database& db, bool books_whole_after);

}  // namespace qv::company_files
