// The records of backup files and the backup schedule. Time stamps are RFC 3339
// in local time with the local offset (dates::local_time_rfc3339).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One backup file found in a folder. Read and written (object, or an array of
// the values in this order; sha256 may be left out); size_bytes takes only a
// non-negative whole number.
struct BackupInfo {
    std::string path;             // the folder joined with the file name, as text
    std::uint64_t size_bytes = 0;  // the file's length in bytes
    std::string created_at;       // the file's modification time; "" when the file system gives none
    std::string sha256;           // the digest saved beside it (64 hex digits); "" when it has none
    bool operator==(const BackupInfo&) const = default;
};
QV_JSON_RECORD_DECLARE(BackupInfo);

// This company's own backups (company_files/backups_made.hpp): those the
// program made wherever it saved them, and those in its "backups" folder,
// newest first; gone_text names the ones made that are no longer on disk.
// Written only.
struct OwnBackups {
    std::vector<BackupInfo> backups;
    std::optional<std::string> gone_text;
    bool operator==(const OwnBackups&) const = default;
};
QV_JSON_RECORD_DECLARE(OwnBackups);

// The reply of a backup made on request or by the schedule. Written only.
struct BackupResult {
    std::string path;              // the new file's full path, as text
    std::uint64_t size_bytes = 0;  // its length; 0 when it cannot be read
    bool integrity_ok = false;     // the check passed
    std::string timestamp;         // when the backup was finished
    bool operator==(const BackupResult&) const = default;
};
QV_JSON_RECORD_DECLARE(BackupResult);

// The company's backup schedule with its derived figures. Reading needs
// enabled, frequency and keep_count; the rest may be missing or null. Only
// enabled, folder, frequency and keep_count are ever stored from a read
// record: the last_ fields are the run's, the last three are derived.
struct BackupSchedule {
    bool enabled = false;
    std::optional<std::string> folder;  // none: the company's "Backups" folder
    std::string frequency = "daily";    // "daily" or "weekly"
    std::int64_t keep_count = 14;       // 1..365 when saved
    std::optional<std::string> last_backup_at;
    std::optional<std::string> last_backup_path;
    std::optional<std::string> last_error;
    std::optional<std::string> effective_folder;  // the folder in use; none when there is none
    std::optional<std::string> next_due_at;       // none while schedules are off
    std::vector<BackupInfo> backups;              // this company's scheduled backups, newest first
    bool operator==(const BackupSchedule&) const = default;
};
QV_JSON_RECORD_DECLARE(BackupSchedule);

}  // namespace qv::models
