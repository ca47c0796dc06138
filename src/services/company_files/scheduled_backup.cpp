/*
 * Keeps one row of schedule settings and makes the backup copies they ask for. A timed call loads
 * the row, decides from the last recorded run whether a copy is due, writes and checks the copy,
 * thins out older ones and records the outcome on the same row. That recorded time is what the
 * next decision starts from, so recording belongs to every run, failed ones too. Saving changes
 * only the settings, running changes only the last_ columns, and both work on row 1. Functions
 * that query the connection take its lock themselves and hold it just for their own statement, not
 * while files are written or deleted.
 */
#include "services/company_files/scheduled_backup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "repositories/rows/row_read.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_files.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"
#include "util/uuid.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::size_t kNamePartLength = 40;

std::string path_text(const fs::path& p) { return util::utf8_lossy(p.native()); }

// The stored columns of row 1, or the defaults when there is none.
std::expected<models::BackupSchedule, std::string> read_stored(db::Database& db) {
    auto guard = db::lock_connection(db);
    // The fields are read without a column index, so the order of the get calls has to follow the
    // order of the SELECT.
    auto row = guard->query_optional(
        "SELECT enabled, folder, frequency, keep_count, last_backup_at, last_backup_path, last_error "
        "FROM backup_schedule WHERE id = 1",
        [](db::Stmt& st) {
            models::BackupSchedule s;
            db::RowFields r(st);
            r.get(s.enabled, db::read_nonzero_flag)
                .get(s.folder, db::read_optional_text)
                .get(s.frequency, db::read_text)
                .get(s.keep_count, db::read_int64)
                .get(s.last_backup_at, db::read_optional_text)
                .get(s.last_backup_path, db::read_optional_text)
                .get(s.last_error, db::read_optional_text);
            return r.finish(std::move(s));
        });
    if (!row) return std::unexpected(row.error().message);
    // A company that never saved a schedule has no row; that is no failure, and callers get the
    // model's defaults.
    if (!*row) return models::BackupSchedule{};
    return std::move(**row);
}

// Writes "ok" into a new file and removes it again; the system's error when
// that fails.
std::error_code try_write_into(const fs::path& folder) {
    const fs::path probe = folder / (".quorvane-write-test-" + new_uuid_v4());
    // O_EXCL makes the open fail if the name is already there, so the probe can never write into
    // or remove a file it did not create.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::error_code(errno, std::generic_category());
    const bool wrote = ::write(fd, "ok", 2) == 2;
    // errno is saved after each call because the close and the unlink that follow may overwrite
    // it.
    const int write_err = errno;
    // Some file systems, network ones above all, report a failed write only at close, so the
    // result of close counts as well.
    const bool closed = ::close(fd) == 0;
    const int close_err = errno;
    ::unlink(probe.c_str());  // a failure to remove it is ignored
    if (!wrote) return std::error_code(write_err != 0 ? write_err : ENOSPC, std::generic_category());
    if (!closed) return std::error_code(close_err, std::generic_category());
    return {};
}

// Stores the run on row 1, creating the row if there is none. A failure also moves last_backup_at,
// so a failed run is tried again only when the next interval comes round, not at every timer call.
// It leaves last_backup_path alone, which keeps naming the last copy that succeeded.
std::expected<void, std::string> record_outcome(db::Database& db, const std::string& run_at,
                                                const std::expected<models::BackupResult, std::string>& outcome) {
    auto guard = db::lock_connection(db);
    DbResult<std::int64_t> stored =
        outcome ? guard->execute("INSERT INTO backup_schedule (id, last_backup_at, last_backup_path, last_error) "
                                 "VALUES (1, ?1, ?2, NULL) ON CONFLICT(id) DO UPDATE SET "
                                 "last_backup_at = excluded.last_backup_at, "
                                 "last_backup_path = excluded.last_backup_path, last_error = NULL",
                                 run_at, outcome->path)
                : guard->execute("INSERT INTO backup_schedule (id, last_backup_at, last_error) VALUES (1, ?1, ?2) "
                                 "ON CONFLICT(id) DO UPDATE SET last_backup_at = excluded.last_backup_at, "
                                 "last_error = excluded.last_error",
                                 run_at, outcome.error());
    if (!stored) return std::unexpected(format_app_error(db::database_failure(stored.error())));
    return {};
}

// The error code overload keeps a failed removal from throwing, so the caller still reports why
// the copy was discarded.
void remove_backup_quietly(const fs::path& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

// Steps 1-7 of a run: the file, its check and the retention.
std::expected<models::BackupResult, std::string> make_scheduled_copy(db::Database& db,
                                                                     const models::BackupSchedule& schedule) {
    // The folder is worked out afresh for each run; a relative path in the row ends the run here,
    // before anything is created.
    const auto folder = effective_backup_folder(db, schedule);
    if (!folder) return std::unexpected(std::string("Choose a folder for the backups."));
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec) {
        return std::unexpected(db::file_failure_words(ec, db::StorageWork::Backup, *folder,
                                                      "Couldn't use the backup folder " + path_text(*folder) + ": "));
    }
    // The same name part goes into the new file's name and into the listing below, so the new copy
    // counts towards the number kept.
    const std::string name_part = backup_name_part(db);
    const fs::path path = unused_backup_path(*folder, name_part + "_" + dates::local_now_formatted("%Y-%m-%d_%H%M%S"));
    if (auto written = write_backup_file(db, path); !written) return std::unexpected(written.error());
    // Two answers in one: no value means the check itself could not be done, false means it was
    // done and the copy failed. Either way the copy is removed before the retention below, so a
    // bad copy never pushes out an older good one.
    auto checked = check_and_seal_written_backup(db, path);
    if (!checked) {
        remove_backup_quietly(path);
        return std::unexpected("The backup couldn't be checked and was discarded: " + checked.error());
    }
    if (!*checked) {
        remove_backup_quietly(path);
        return std::unexpected(std::string("The backup failed its integrity check and was discarded."));
    }
    // With 0 the loop below would start at the first entry and delete the copy just made, so at
    // least one is kept whatever the row holds.
    const std::int64_t keep = schedule.keep_count >= 1 ? schedule.keep_count : 1;
    const auto listed = list_company_backups(*folder, name_part);
    fs::path live_books;
    {
        auto guard = db::lock_connection(db);
        if (auto name = guard->filename()) live_books = *name;
    }
    // The list is newest first, so deletion starts at index keep: with 3 kept and 5 listed,
    // entries 3 and 4 go. With 2 listed the start is 2 and nothing is deleted.
    for (std::size_t i = static_cast<std::size_t>(std::min<std::int64_t>(keep, static_cast<std::int64_t>(listed.size())));
         i < listed.size(); ++i) {
        (void)delete_backup_file(listed[i].path, live_books);  // failures ignored, nothing counted
    }
    models::BackupResult result;
    result.path = path_text(path);
    const auto size = fs::file_size(path, ec);
    // The copy is already made and checked here, so a size that can't be read is reported as 0
    // instead of failing the run.
    result.size_bytes = ec ? 0 : static_cast<std::uint64_t>(size);
    result.integrity_ok = true;
    result.timestamp = dates::local_time_rfc3339(dates::now_instant());
    return result;
}

}  // namespace

std::int64_t backup_interval_seconds(std::string_view frequency) { return frequency == "weekly" ? 604800 : 86400; }

std::optional<fs::path> effective_backup_folder(db::Database& db, const models::BackupSchedule& schedule) {
    if (schedule.folder && !util::trim_blanks(*schedule.folder).empty()) {
        fs::path chosen(*schedule.folder);
        // A bad choice gives no folder rather than falling back to the default one, so copies
        // never land somewhere the user did not pick. A NUL would end the path early in system
        // calls and so name another folder.
        if (!chosen.is_absolute() || schedule.folder->find('\0') != std::string::npos) return std::nullopt;
        return chosen;
    }
    auto folder = db::database_folder(db);
    if (!folder) return std::nullopt;
    fs::path in_use = *folder / "Backups";
    if (!in_use.is_absolute()) return std::nullopt;
    return in_use;
}

// Works byte by byte: each byte of a non-ASCII character counts as a separator, so "Café 2" gives
// "Caf-2". No underscore can come out, so the first "_" in a backup's name always ends the company
// part.
std::string backup_name_part_of(std::string_view company_name) {
    std::string out;
    bool dash_pending = false;
    for (const char ch : company_name) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!keep) {
            // A dash is only noted here and written before the next kept character. In "Smith &
            // Sons" the blank, "&" and blank give one dash; leading separators find out empty and
            // give none, trailing ones are never written.
            dash_pending = !out.empty();
            continue;
        }
        if (dash_pending) out.push_back('-');
        dash_pending = false;
        out.push_back(ch);
    }
    if (out.size() > kNamePartLength) out.resize(kNamePartLength);
    if (out.empty()) return "Quorvane";
    return out;
}

std::string backup_name_part(db::Database& db) {
    std::string name;
    {
        auto guard = db::lock_connection(db);
        auto row = guard->query_optional("SELECT company_name FROM company_settings LIMIT 1",
                                         [](db::Stmt& st) { return st.is_null(0) ? std::string() : st.get_text(0); });
        // A failed query, a missing row and a NULL name all leave the name empty, which becomes
        // "Quorvane".
        if (row && *row) name = std::move(**row);
    }
    return backup_name_part_of(name);
}

std::vector<models::BackupInfo> list_company_backups(const fs::path& folder, std::string_view name_part) {
    const std::string prefix = std::string(name_part) + "_";
    std::vector<models::BackupInfo> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (auto info = company_backup_entry_info(*it, prefix)) out.push_back(std::move(*info));
    }
    // All names share the prefix and carry a fixed-width time with the year first, so descending
    // text order is newest first. The retention in make_scheduled_copy relies on this order.
    std::stable_sort(out.begin(), out.end(),
                     [](const models::BackupInfo& a, const models::BackupInfo& b) { return a.path > b.path; });
    return out;
}

std::expected<models::BackupSchedule, std::string> load_backup_schedule(db::Database& db, dates::Instant now) {
    auto loaded = read_stored(db);
    if (!loaded) return loaded;
    models::BackupSchedule& s = *loaded;
    if (const auto folder = effective_backup_folder(db, s)) {
        s.backups = list_company_backups(*folder, backup_name_part(db));
        s.effective_folder = path_text(*folder);
    }
    if (s.enabled) {
        const auto last = s.last_backup_at ? dates::parse_rfc3339(*s.last_backup_at) : std::nullopt;
        // The interval is added to the instant and shown at the stored offset: daily after
        // 2024-03-09T22:00:00+01:00 gives 2024-03-10T22:00:00+01:00. is_backup_due already says
        // yes up to an hour before this time.
        s.next_due_at = last ? dates::rfc3339_at_offset(last->instant + std::chrono::seconds(
                                                                            backup_interval_seconds(s.frequency)),
                                                        last->offset_seconds)
                             : dates::local_time_rfc3339(now);
    }
    return loaded;
}

std::expected<models::BackupSchedule, std::string> load_backup_schedule(db::Database& db) {
    return load_backup_schedule(db, dates::now_instant());
}

std::expected<models::BackupSchedule, std::string> save_backup_schedule(db::Database& db,
                                                                        const models::BackupSchedule& schedule) {
    if (schedule.frequency != "daily" && schedule.frequency != "weekly") {
        return std::unexpected(std::string("Choose daily or weekly."));
    }
    if (schedule.keep_count < 1 || schedule.keep_count > 365) {
        return std::unexpected(std::string("Keep between 1 and 365 backups."));
    }
    models::BackupSchedule stored = schedule;
    // The trimmed text replaces the given one before the folder is checked; with a leading blank
    // the path would not count as absolute and would be refused.
    stored.folder.reset();
    if (schedule.folder) {
        const auto trimmed = util::trim_blanks(*schedule.folder);
        if (!trimmed.empty()) stored.folder = std::string(trimmed);
    }
    // The folder is tested only with schedules on, so they can be switched off while the folder is
    // out of reach.
    if (stored.enabled) {
        const auto folder = effective_backup_folder(db, stored);
        if (!folder) return std::unexpected(std::string("Choose a folder for the backups."));
        std::error_code ec;
        fs::create_directories(*folder, ec);
        if (ec) {
            return std::unexpected(db::file_failure_words(ec, db::StorageWork::Backup, *folder,
                                                          "Couldn't use the folder " + path_text(*folder) + ": "));
        }
        if (const std::error_code probe = try_write_into(*folder)) {
            return std::unexpected(db::file_failure_words(probe, db::StorageWork::Backup, *folder,
                                                          "Can't write to the folder " + path_text(*folder) + ": "));
        }
    }
    {
        // The block releases the lock before load_backup_schedule takes it again for its own
        // reads.
        auto guard = db::lock_connection(db);
        auto saved = guard->execute(
            "INSERT INTO backup_schedule (id, enabled, folder, frequency, keep_count, updated_at) "
            "VALUES (1, ?1, ?2, ?3, ?4, datetime('now')) ON CONFLICT(id) DO UPDATE SET "
            "enabled = excluded.enabled, folder = excluded.folder, frequency = excluded.frequency, "
            "keep_count = excluded.keep_count, updated_at = datetime('now')",
            stored.enabled, stored.folder, stored.frequency, stored.keep_count);
        if (!saved) return std::unexpected(db::books_failure_text(saved.error()));
    }
    return load_backup_schedule(db);
}

bool is_backup_due(dates::Instant run_time, const models::BackupSchedule& schedule) {
    if (!schedule.enabled) return false;
    if (!schedule.last_backup_at) return true;
    const auto last = dates::parse_rfc3339(*schedule.last_backup_at);
    // An unreadable time counts as due; the run then stores a readable one.
    if (!last) return true;
    const std::int64_t interval = backup_interval_seconds(schedule.frequency);
    const std::int64_t elapsed =
        std::chrono::duration_cast<std::chrono::seconds>(run_time - last->instant).count();
    // A stored time more than one interval ahead comes from a clock once set
    // far forward; waiting for it would stop the backups until that date.
    if (elapsed < -interval) return true;
    // The hour of slack lets a timer that fires a little earlier than last time still count: daily
    // is due from 82800 seconds, weekly from 601200. A stored time slightly ahead, such as 2 hours
    // (-7200), is simply not due yet.
    return elapsed >= interval - kHour;
}

// Does not ask whether schedules are on or a run is due; that is the caller's part. If recording
// fails, the caller gets that error, though a finished copy stays in the folder.
std::expected<models::BackupResult, std::string> run_scheduled_backup(db::Database& db,
                                                                      const models::BackupSchedule& schedule,
                                                                      dates::Instant run_time) {
    auto outcome = make_scheduled_copy(db, schedule);
    if (auto recorded = record_outcome(db, dates::local_time_rfc3339(run_time), outcome); !recorded) {
        return std::unexpected(recorded.error());
    }
    return outcome;
}

std::expected<std::optional<models::BackupResult>, std::string> run_scheduled_backup_if_due(db::Database& db,
                                                                                           dates::Instant run_time) {
    auto schedule = load_backup_schedule(db, run_time);
    if (!schedule) return std::unexpected(schedule.error());
    // An empty optional is a success with nothing to do, which callers must tell apart from a
    // failed run.
    if (!is_backup_due(run_time, *schedule)) return std::optional<models::BackupResult>{};
    auto ran = run_scheduled_backup(db, *schedule, run_time);
    if (!ran) return std::unexpected(ran.error());
    return std::optional<models::BackupResult>(std::move(*ran));
}

}  // namespace qv::company_files
