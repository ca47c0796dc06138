// Backups on demand, the backup schedule and its runs, and restore staging.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/company_files/plain_failure.hpp"
#include "commands/company_files/register.hpp"
#include "db/connection.hpp"
#include "lib/command_binding.hpp"
#include "models/company_files/backup_records.hpp"
#include "models/company_files/start_notice.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/backups_made.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/restore_staging.hpp"
#include "services/company_files/scheduled_backup.hpp"
#include "util/dates.hpp"

namespace qv::commands::company_files_detail {

namespace {

namespace cf = company_files;
using models::BackupResult;
using models::BackupSchedule;

// The service fails with a bare sentence; plain() wraps it as AppError::json and passes a success
// through. Most commands here follow this pattern.
Status create_database_backup(db::Database& db, lib::Arg<"backupPath", std::string> path) {
    return plain(cf::create_database_backup(db, *path));
}

Result<BackupResult> create_verified_backup(db::Database& db, const lib::ActiveCompanyDir& dir) {
    return plain(cf::create_verified_backup(db, dir.path));
}

// Reads the same verified_backups_folder that prune_backups works on, so the two must keep using
// one folder for the list to match what pruning acts on.
Result<std::vector<models::BackupInfo>> list_backups(const lib::ActiveCompanyDir& dir) {
    return plain(cf::list_backup_files(cf::verified_backups_folder(dir.path)));
}

// This company's own backups: made by this program wherever it saved them,
// and those in its "backups" folder (the restore screen's list).
Result<models::OwnBackups> list_own_backups(const lib::ActiveCompanyDir& dir) {
    return plain(cf::list_own_backups(dir.path));
}

// The count is unsigned, so a negative number has no meaning here; 0 is passed on as it is. The
// service is also given the path of the company's own accounting.db.
Result<std::uint32_t> prune_backups(const lib::ActiveCompanyDir& dir, lib::Arg<"keepCount", std::uint64_t> keep) {
    return plain(cf::prune_backup_files(cf::verified_backups_folder(dir.path), *keep, dir.path / "accounting.db"));
}

Result<BackupSchedule> get_backup_schedule(db::Database& db) { return plain(cf::load_backup_schedule(db)); }

Result<BackupSchedule> save_backup_schedule(db::Database& db, lib::Arg<"schedule", BackupSchedule> schedule) {
    return plain(cf::save_backup_schedule(db, *schedule));
}

// The clock is read here and handed over, so the service judges whether a backup is due against
// one instant. An empty optional is a success in which no backup was made.
Result<std::optional<BackupResult>> run_scheduled_backup_if_due(db::Database& db) {
    return plain(cf::run_scheduled_backup_if_due(db, dates::now_instant()));
}

// Skips the question of whether a backup is due, but still needs the saved schedule, which
// run_scheduled_backup takes as an argument.
Result<BackupResult> run_scheduled_backup_now(db::Database& db) {
    auto schedule = cf::load_backup_schedule(db);
    // Wrapped by hand because plain() would give a Result of BackupSchedule, while this command
    // replies a BackupResult. The error kind is the same as plain() produces.
    if (!schedule) return fail(AppError::json(std::move(schedule.error())));
    return plain(cf::run_scheduled_backup(db, *schedule, dates::now_instant()));
}

// Stages the backup for the next start; until then cancel_staged_restore can take it back.
Status restore_database_backup(db::Database& db, lib::Arg<"backupPath", std::string> path) {
    return plain(cf::restore_database_backup(db, *path));
}

// What the window says about this start: a restore applied (once) or not
// applied, books open read-only; empty when there is nothing to say.
std::vector<models::StartNotice> take_restore_notice(db::Database& db, const lib::ActiveCompanyDir& dir) {
    // The notices live in state shared through the database object, the same StartNotices that
    // cancel_staged_restore updates. Taking them uses them up where a notice is meant to show
    // once, so a second call may answer less.
    return db.shared_state<cf::StartNotices>().take(dir.path / "accounting.db");
}

// Discards the backup staged for the next start; the books stay as they are.
Status cancel_staged_restore(db::Database& db, const lib::ActiveCompanyDir& dir) {
    // The staged backup is discarded first, and a failure returns at once with the notices
    // untouched. In the reverse order, a failed cancel would leave the notices saying the restore
    // was cancelled while it was still staged.
    if (auto r = plain(cf::cancel_staged_restore(dir.path / "accounting.db")); !r) return r;
    db.shared_state<cf::StartNotices>().restore_cancelled();
    return {};
}

}  // namespace

void register_backup_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "create_database_backup", &create_database_backup);
    lib::add_command(r, "create_verified_backup", &create_verified_backup);
    lib::add_command(r, "list_backups", &list_backups);
    lib::add_command(r, "list_own_backups", &list_own_backups);
    lib::add_command(r, "prune_backups", &prune_backups);
    lib::add_command(r, "get_backup_schedule", &get_backup_schedule);
    lib::add_command(r, "save_backup_schedule", &save_backup_schedule);
    lib::add_command(r, "run_scheduled_backup_if_due", &run_scheduled_backup_if_due);
    lib::add_command(r, "run_scheduled_backup_now", &run_scheduled_backup_now);
    lib::add_command(r, "restore_database_backup", &restore_database_backup);
    lib::add_command(r, "take_restore_notice", &take_restore_notice);
    lib::add_command(r, "cancel_staged_restore", &cancel_staged_restore);
}

}  // namespace qv::commands::company_files_detail
