// The notices of a start. The start that swaps a staged backup in writes
// "{db file}.restore-notice" beside the database: the backup's day and the
// name the books before it were kept under; the window reads it once. What
// the start could only learn while opening (a restore that could not be
// applied, books that can be read but not changed) is kept in memory for the
// open company (StartNotices, one per Database).
#pragma once

#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "models/company_files/start_notice.hpp"

namespace qv::company_files {

// The local day ("YYYY-MM-DD") the staged copy was last written; staging keeps
// the backup's own time on it, so this is the day of the backup. "" when unreadable.
std::string staged_backup_day(const std::filesystem::path& db_path);

// "{device}:{inode}" of the file at `p` (a link not followed); "" when none.
std::string file_identity(const std::filesystem::path& p);

// Writes the notice file beside `db_path` (whole, replacing one there); a
// failure only loses the notice. `restored_file` (file_identity of the staged
// copy, written before the swap) makes the notice say only what happened:
// it is told only while that file is the books.
void write_restore_notice(const std::filesystem::path& db_path, const std::string& backup_day,
                          const std::filesystem::path& kept, const std::string& restored_file = "");

// Notes beside `db_path` the file the backup staged there just now was
// chosen from (its path, and the staged copy's device, inode, size and time,
// replacing an earlier note); a failure only loses the name. Taken (read and
// removed) by the start that applies the restore: the path while the staged
// copy is still the one noted, else "" (a copy put there by hand, or by a
// staging that wrote no note, is never named after another backup).
void note_restore_source(const std::filesystem::path& db_path, const std::filesystem::path& backup);
std::string take_restore_source(const std::filesystem::path& db_path);
// Removes the note when it belongs to no staged copy in place (none is
// staged, or another file is): the start-up sweep's part of a staging a kill
// or a hand cut short.
void drop_stray_restore_source(const std::filesystem::path& db_path);

// Removes the notice file (a restore that was not applied after all).
void drop_restore_notice(const std::filesystem::path& db_path);

// "Restored the backup of {day}. …", naming the folder and file the books
// before it were kept in and how to go back to them; the notice file is
// removed, so it is said once. Only a regular file is read (never a link, a
// pipe or a device), without waiting, and at most a few KiB of it; anything
// else at that name is left alone and nothing is said.
std::optional<std::string> take_restore_notice(const std::filesystem::path& db_path);

// Removes the backup staged beside `db_path` so that the next start opens
// these books as they are. Nothing staged is no failure; something other than
// a regular file at that name is left alone and refused.
std::expected<void, std::string> cancel_staged_restore(const std::filesystem::path& db_path);

// The start's notices of one open company (Database::shared_state). Set by
// the start before the first command; read by the window at any time.
class StartNotices {
public:
    // A staged restore that the start could not apply, `why` in words;
    // `staged_kept` when the staged copy waits for the next start.
    void restore_not_applied(const std::string& why, bool staged_kept);
    // The books opened read-only; `text` says why and what to do.
    void read_only(std::string text);
    // The hold of a copy whose process had ended was taken over; `text` says whose.
    void hold_taken_over(std::string text);
    // What the start found left by work cut off and removed (said once).
    void leftover_removed(std::string text);

    // Every notice to show now: an applied restore (once, from its file), a
    // restore not applied (until it is cancelled), read-only books, a hold
    // taken over (once), leftovers removed (once).
    std::vector<models::StartNotice> take(const std::filesystem::path& db_path);
    // The staged copy was discarded: the notice of it goes.
    void restore_cancelled();

private:
    std::mutex mutex_;
    std::optional<models::StartNotice> restore_;
    std::optional<models::StartNotice> read_only_;
    std::optional<models::StartNotice> taken_over_;
    std::vector<models::StartNotice> leftovers_;
};

}  // namespace qv::company_files
