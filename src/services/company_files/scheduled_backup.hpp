// The company's backup schedule (one row of backup_schedule) and the
// scheduled run. The front end's timer calls the run; the program keeps no
// timer. Times passed in are the run's present: tests need no clock.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/dates.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct BackupInfo;
struct BackupResult;
struct BackupSchedule;
}  // namespace qv::models

namespace qv::company_files {

// The stored schedule (defaults when there is no row) with its derived
// fields: effective_folder and this company's backups there (also while
// schedules are off), and next_due_at while they are on (last_backup_at plus
// the interval, at last_backup_at's offset; `now` when last_backup_at is
// absent or unreadable). Failure: the database library's message.
std::expected<models::BackupSchedule, std::string> load_backup_schedule(db::Database& db, dates::Instant now);
std::expected<models::BackupSchedule, std::string> load_backup_schedule(db::Database& db);

// The folder scheduled backups use: `folder` when it is not blank, else the
// company database's folder joined with "Backups"; none when the database has
// no file. A folder that is not an absolute path is none too: it would land
// wherever the process's working folder happens to be.
std::optional<std::filesystem::path> effective_backup_folder(db::Database& db, const models::BackupSchedule& schedule);

// The company name as a file-name part: every character but ASCII letters and
// digits becomes "-", runs of "-" become one and none is left at the ends,
// at most 40 characters; "Quorvane" when nothing is left.
// "Smith & Sons, LLC" -> "Smith-Sons-LLC".
std::string backup_name_part(db::Database& db);
std::string backup_name_part_of(std::string_view company_name);

// This company's scheduled backups in `folder` (names "{name_part}_*.db"),
// greatest path first (the newest time in the name). A folder that cannot be
// read gives [].
std::vector<models::BackupInfo> list_company_backups(const std::filesystem::path& folder, std::string_view name_part);

// 604800 for "weekly", 86400 for any other text.
std::int64_t backup_interval_seconds(std::string_view frequency);

// Checks in this order, before anything is touched: "Choose daily or
// weekly."; "Keep between 1 and 365 backups."; the folder is trimmed (blank:
// none); with schedules on the folder in use must exist or be created
// ("Choose a folder for the backups."; "Couldn't use the folder {}: {}") and
// take a file (".quorvane-write-test-{uuid}" holding "ok", removed again;
// "Can't write to the folder {}: {}"). Then stores enabled, folder,
// frequency, keep_count and updated_at in one statement (the last_ columns
// are the run's) and answers the schedule read afresh.
std::expected<models::BackupSchedule, std::string> save_backup_schedule(db::Database& db,
                                                                        const models::BackupSchedule& schedule);

// Pure: whether a run at `run_time` is due. Off: never. A last_backup_at that
// is absent, unreadable or more than one interval after the run time (a clock
// once set far ahead): due. Otherwise due once the run time is at least the
// interval less one hour past it.
bool is_backup_due(dates::Instant run_time, const models::BackupSchedule& schedule);

// Writes "{name part}_{%Y-%m-%d_%H%M%S}.db" into the folder in use, flushes
// and checks it (a copy that does not pass is deleted), keeps the newest
// keep_count (at least 1) of this company's backups there, and records the
// outcome in one statement on row 1 (last_backup_at = run time; success:
// last_backup_path, last_error NULL; failure: last_error only). A failure to
// record replaces the outcome with the database's message.
std::expected<models::BackupResult, std::string> run_scheduled_backup(db::Database& db,
                                                                      const models::BackupSchedule& schedule,
                                                                      dates::Instant run_time);

// None when schedules are off or no backup is due, else the run's outcome.
std::expected<std::optional<models::BackupResult>, std::string> run_scheduled_backup_if_due(db::Database& db,
                                                                                           dates::Instant run_time);

}  // namespace qv::company_files
