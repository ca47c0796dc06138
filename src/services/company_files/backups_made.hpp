// The record of the backups this program made of a company, wherever they
// were saved (the company's "backups" folder, a folder the schedule uses, a
// file chosen at Create Backup): "backups-made.json" in the company folder,
// beside the books and not in them, so a restore does not put back an older
// record. One entry per backup: its path, when it was made (local RFC 3339)
// and its digest. The restore screen offers them where no file chooser opens.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace qv::db {
class Database;
}
namespace qv::models {
struct OwnBackups;
}

namespace qv::company_files {

inline constexpr const char* kBackupsMadeFile = "backups-made.json";
// The most entries kept; the oldest go first.
inline constexpr std::size_t kBackupsMadeKept = 200;

// Adds the checked backup at `backup` with digest `sha256` to the record of
// the company of `db` (replacing an entry of the same path). Books with no
// folder (in memory) keep none. A record that cannot be read or written is
// said on standard error; the backup itself stands.
void record_backup_made(db::Database& db, const std::filesystem::path& backup, const std::string& sha256);

// Takes the entry of `backup` out of the record in `company_dir` (a backup
// the program deleted, as when it prunes).
void forget_backup_made(const std::filesystem::path& company_dir, const std::filesystem::path& backup);

// This company's own backups, newest first: those of the record still on
// disk and the verified backups in the company's "backups" folder (each path
// once). Entries whose file is no longer there are taken out of the record
// and named in gone_text. A folder that cannot be listed fails with the
// system's message.
std::expected<models::OwnBackups, std::string> list_own_backups(const std::filesystem::path& company_dir);

}  // namespace qv::company_files
