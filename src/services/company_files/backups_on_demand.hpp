// Backups the user asks for: a verified copy at a chosen path, and the
// verified backups kept in the company's "backups" folder.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace qv::db {
class Database;
}
namespace qv::models {
struct BackupResult;
}

namespace qv::company_files {

// The number of verified backups create_verified_backup keeps.
inline constexpr std::uint64_t kVerifiedBackupsKept = 10;

// The company folder's "backups" folder.
std::filesystem::path verified_backups_folder(const std::filesystem::path& company_dir);

// Writes, flushes and checks a copy at `path`. A copy that does not pass is
// deleted: "Backup failed integrity verification (SQLite reported
// corruption). The file was discarded — please try again." or "Backup could
// not be verified and was discarded: {}". A failed write: "Backup failed: {}".
std::expected<void, std::string> create_database_backup(db::Database& db, const std::filesystem::path& path);

// Writes "accounting_backup_{%Y%m%d_%H%M%S}.db" (local time) into the company
// folder's "backups" (created with its parents: "Failed to create backup
// directory: {}"), flushes and checks it, then keeps the newest ten there.
// A copy whose check could not run fails the call and stays. A copy whose
// check failed is renamed "{name}.failed-check" (no longer a backup's name:
// never listed or pruned, so bad copies cannot push good ones out), nothing
// is pruned, and the reply carries that path with integrity_ok false.
std::expected<models::BackupResult, std::string> create_verified_backup(db::Database& db,
                                                                        const std::filesystem::path& company_dir);

}  // namespace qv::company_files
