// The one notice after a restore. The start that swaps a staged backup in
// writes "{db file}.restore-notice" beside the database: the backup's day and
// the name the books before it were kept under. The window reads it once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace qv::company_files {

// The local day ("YYYY-MM-DD") the staged copy was last written; staging keeps
// the backup's own time on it, so this is the day of the backup. "" when unreadable.
std::string staged_backup_day(const std::filesystem::path& db_path);

// Writes the notice file beside `db_path`; a failure only loses the notice.
void write_restore_notice(const std::filesystem::path& db_path, const std::string& backup_day,
                          const std::filesystem::path& kept);

// "Restored the backup of {day}. The books before it were kept as {file name}."
// and the notice file removed, so it is said once; nullopt when there is none.
std::optional<std::string> take_restore_notice(const std::filesystem::path& db_path);

}  // namespace qv::company_files
