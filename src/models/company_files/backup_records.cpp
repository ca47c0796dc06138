/*
 * Field tables for backup files, backup results and the schedule. BackupInfo's table also serves
 * the lists nested in OwnBackups and BackupSchedule, so a change to it alters those replies too.
 */
#include "models/company_files/backup_records.hpp"

#include "json/record.hpp"

namespace qv::models {

// Order matters: the array form is read by position, and sha256 can be left out because it comes
// last.
QV_JSON_RECORD(BackupInfo,
    field("path", &Self::path),
    field("size_bytes", &Self::size_bytes),
    field("created_at", &Self::created_at),
    field("sha256", &Self::sha256, defaulted));

QV_JSON_RECORD(OwnBackups,
    field("backups", &Self::backups),
    field("gone_text", &Self::gone_text));

QV_JSON_RECORD(BackupResult,
    field("path", &Self::path),
    field("size_bytes", &Self::size_bytes),
    field("integrity_ok", &Self::integrity_ok),
    field("timestamp", &Self::timestamp));

QV_JSON_RECORD(BackupSchedule,
    field("enabled", &Self::enabled),
    field("folder", &Self::folder),
    field("frequency", &Self::frequency),
    field("keep_count", &Self::keep_count),
    field("last_backup_at", &Self::last_backup_at),
    field("last_backup_path", &Self::last_backup_path),
    field("last_error", &Self::last_error),
    field("effective_folder", &Self::effective_folder),
    field("next_due_at", &Self::next_due_at),
    field("backups", &Self::backups, defaulted));

}  // namespace qv::models
