/*
 * Carries news of a restore across a restart through small text files beside the company database,
 * and gathers what a start has to tell. One file names the books kept aside by a restore, the
 * other the backup a staged copy came from; each is tied to a particular file by its identity, so
 * a leftover about a different file is not believed. The notice is written before the swap and
 * checked against the database when read. StartNotices adds messages held in memory under its
 * mutex, and its take() joins both kinds into one list.
 */
#include "services/company_files/restore_notice.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <span>
#include <system_error>
#include <utility>

#include "db/company_files.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/staged_restore.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

// The notice holds a day and a file name: anything longer is not ours.
constexpr std::size_t kNoticeLimit = 4096;

// The contents of a regular file at `p` (not followed when it is a link, never
// waiting on a pipe or device), or none.
std::optional<std::string> read_small_regular_file(const fs::path& p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    // The type and size are asked of the open descriptor, not of the path, so they describe the
    // very file that is read next.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kNoticeLimit) {
        // One read into a fixed buffer caps the text at 4096 bytes even if the file grows after
        // the size check. An empty file gives an empty string, not none.
        std::string text(kNoticeLimit, '\0');
        const ssize_t got = ::read(fd, text.data(), text.size());
        if (got >= 0) {
            text.resize(static_cast<std::size_t>(got));
            out = std::move(text);
        }
    }
    ::close(fd);
    return out;
}

// lstat reports a link as a link, so a link, a folder or a missing path all give false. The
// removals below ask this first and leave such things alone.
bool is_regular_no_follow(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// The staged copy's last write time as a local calendar day, or "" when there is no copy or its
// time cannot be converted.
std::string staged_backup_day(const fs::path& db_path) {
    std::error_code ec;
    const auto written = fs::last_write_time(sibling_path(db_path, "restore-staged"), ec);
    if (ec) return "";
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it becomes a time_t.
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local{};
    if (!localtime_r(&t, &local)) return "";
    // Ten characters and the closing NUL; a five-digit year does not fit, strftime then returns 0
    // and the day is "".
    char day[11];
    if (std::strftime(day, sizeof day, "%Y-%m-%d", &local) == 0) return "";
    return day;
}

// Device and inode as text, such as "2049:77", or "" when nothing is at `p`. A rename within one
// file system keeps both numbers, so a file can be recognised under its new name.
std::string file_identity(const fs::path& p) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "";
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

// Writes the day, the kept file's name and, if given, "file=" with the identity of the file that
// is to become the books, one per line. Only the name of `kept` is stored; the reader takes the
// folder from `db_path`. A failed write is not reported to the caller.
void write_restore_notice(const fs::path& db_path, const std::string& backup_day, const fs::path& kept,
                          const std::string& restored_file) {
    std::string text = backup_day + "\n" + kept.filename().string() + "\n";
    if (!restored_file.empty()) text += "file=" + restored_file + "\n";
    // Whole or not at all: the notice is written before the swap it tells of.
    (void)db::write_file(sibling_path(db_path, "restore-notice"), std::span<const char>(text.data(), text.size()));
}

namespace {

// "{device}:{inode}:{size}:{time in ns}" of the staged copy beside `db_path`
// (a link not followed); "" when there is none. A copy put in its place, or
// written over it, differs in one of them.
std::string staged_copy_identity(const fs::path& db_path) {
    struct stat st {};
    if (::lstat(sibling_path(db_path, "restore-staged").c_str(), &st) != 0) return "";
    // Nanoseconds tell apart two writes within the same second: 5 s and 20 ns give 5000000020.
    const long long ns = static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec;
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ":" +
           std::to_string(static_cast<long long>(st.st_size)) + ":" + std::to_string(ns);
}

// The source path of the note beside `db_path` when it belongs to the copy
// staged there now; none otherwise (or when there is no readable note).
std::optional<std::string> source_of_staged_copy(const fs::path& db_path) {
    auto text = read_small_regular_file(sibling_path(db_path, "restore-source"));
    if (!text) return std::nullopt;
    const auto end = text->find('\n');
    if (end == std::string::npos) return std::nullopt;
    // The second line alone is compared; text after it is ignored.
    std::string staged = text->substr(end + 1);
    if (const auto line_end = staged.find('\n'); line_end != std::string::npos) staged.resize(line_end);
    const std::string now = staged_copy_identity(db_path);
    // The empty check matters: a note made while nothing was staged holds a bare "staged=", which
    // would otherwise match a copy that is still absent.
    if (now.empty() || staged != "staged=" + now) return std::nullopt;
    return text->substr(0, end);
}

void remove_restore_source(const fs::path& db_path) {
    const fs::path note = sibling_path(db_path, "restore-source");
    if (is_regular_no_follow(note)) {
        std::error_code ec;
        fs::remove(note, ec);
    }
}

}  // namespace

// Call this once the staged copy is complete: its identity is taken here, and a later write to the
// copy makes the note count as stale.
void note_restore_source(const fs::path& db_path, const fs::path& backup) {
    const std::string text = backup.string() + "\nstaged=" + staged_copy_identity(db_path) + "\n";
    (void)db::write_file(sibling_path(db_path, "restore-source"), std::span<const char>(text.data(), text.size()));
}

// Reads the note before removing it, and removes it even when it belongs to another copy; the
// result is then "".
std::string take_restore_source(const fs::path& db_path) {
    std::optional<std::string> source = source_of_staged_copy(db_path);
    remove_restore_source(db_path);
    return source.value_or("");
}

// Keeps a note that still matches the staged copy, so take_restore_source can use it later.
void drop_stray_restore_source(const fs::path& db_path) {
    if (!source_of_staged_copy(db_path)) remove_restore_source(db_path);
}

void drop_restore_notice(const fs::path& db_path) {
    const fs::path notice = sibling_path(db_path, "restore-notice");
    if (is_regular_no_follow(notice)) ::unlink(notice.c_str());
}

std::optional<std::string> take_restore_notice(const fs::path& db_path) {
    const fs::path notice = sibling_path(db_path, "restore-notice");
    auto text = read_small_regular_file(notice);
    if (!text) return std::nullopt;
    // Removed only when it is still the regular file just read.
    if (is_regular_no_follow(notice)) {
        // Removal comes before the parsing, so a malformed notice, or one about a swap that did
        // not happen, is not left to be read at the next start.
        std::error_code ec;
        fs::remove(notice, ec);
    }
    const auto first_end = text->find('\n');
    if (first_end == std::string::npos) return std::nullopt;
    const std::string day = text->substr(0, first_end);
    std::string kept = text->substr(first_end + 1);
    std::string rest;
    // Cuts the kept name at its line end and leaves the optional "file=" line in `rest`. A notice
    // without that line is told with no identity check.
    if (const auto end = kept.find('\n'); end != std::string::npos) {
        rest = kept.substr(end + 1);
        kept.resize(end);
    }
    if (kept.empty()) return std::nullopt;
    // A notice naming the file that was to become the books tells only when
    // it did: a start stopped before the swap, or a restore refused, says nothing.
    if (rest.rfind("file=", 0) == 0) {
        // Skips the five characters of "file=", so "file=2049:77" gives "2049:77", the form
        // file_identity returns.
        std::string restored = rest.substr(5);
        if (const auto end = restored.find('\n'); end != std::string::npos) restored.resize(end);
        if (restored != file_identity(db_path)) return std::nullopt;
    }
    const std::string of = day.empty() ? "Restored the backup." : "Restored the backup of " + day + ".";
    // The three escapes are the UTF-8 bytes of a right arrow. The space after them must stay,
    // since a hex escape takes in every hex digit that follows it.
    return of + " The books as they were before it are kept in the company's folder, " +
           db_path.parent_path().string() + ", as the file " + kept +
           ". To go back to them, choose Restore Backup in Settings \xE2\x86\x92 Export & Backup and pick that file.";
}

// Nothing staged counts as success and leaves the digest and the source note untouched. A link,
// folder or other non-regular file is refused, not removed.
std::expected<void, std::string> cancel_staged_restore(const fs::path& db_path) {
    const fs::path staged = sibling_path(db_path, "restore-staged");
    struct stat st {};
    if (::lstat(staged.c_str(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) {
        return std::unexpected("Something other than a staged backup is at " + staged.string() +
                               ", so it was left alone. Remove it yourself, then start Quorvane again.");
    }
    std::error_code ec;
    fs::remove(staged, ec);
    if (ec) {
        return std::unexpected("The staged backup at " + staged.string() + " could not be removed (" + ec.message() +
                               "). Remove it yourself before the next start, or it will be restored then.");
    }
    // Reached only when the copy is gone, so a failed removal leaves the copy together with its
    // digest and source note.
    remove_digest(staged);
    (void)take_restore_source(db_path);
    return {};
}

// Builds the text before taking the lock and replaces any earlier notice of this kind.
// `staged_kept` decides both the closing advice and whether the notice offers to cancel.
void StartNotices::restore_not_applied(const std::string& why, bool staged_kept) {
    models::StartNotice n;
    n.kind = "restore_not_applied";
    n.can_cancel_restore = staged_kept;
    std::string reason = why;
    // Ends the reason as a sentence: "disk full" becomes "disk full.", while one already ending in
    // a full stop stays as it is.
    if (!reason.empty() && reason.back() != '.') reason += '.';
    n.text = "The restore you asked for did not happen. " + reason + " These are your books as they were before it.";
    n.text += staged_kept ? " The backup stays staged and will be tried again at the next start; what you enter "
                            "until then would be kept aside as the books before the restore. Cancel the restore to "
                            "go on working in these books."
                          : " The staged copy was discarded; to restore, choose Restore Backup again.";
    std::lock_guard lock(mutex_);
    restore_ = std::move(n);
}

void StartNotices::read_only(std::string text) {
    std::lock_guard lock(mutex_);
    read_only_ = models::StartNotice{"read_only", std::move(text), false};
}

void StartNotices::hold_taken_over(std::string text) {
    std::lock_guard lock(mutex_);
    taken_over_ = models::StartNotice{"hold_taken_over", std::move(text), false};
}

// The notice from disk comes first and is read before the lock is taken, so file access does not
// hold up the other methods.
std::vector<models::StartNotice> StartNotices::take(const fs::path& db_path) {
    std::vector<models::StartNotice> out;
    if (auto restored = take_restore_notice(db_path)) out.push_back(models::StartNotice{"restored", *restored, false});
    std::lock_guard lock(mutex_);
    // Copied, not moved out: this notice and the read-only one are given again by later calls,
    // this one until restore_cancelled clears it.
    if (restore_) out.push_back(*restore_);
    if (read_only_) out.push_back(*read_only_);
    // The exchange empties the member, so a take-over is told once; the leftovers below are handed
    // out the same way.
    if (taken_over_) out.push_back(*std::exchange(taken_over_, std::nullopt));
    for (auto& n : std::exchange(leftovers_, {})) out.push_back(std::move(n));
    return out;
}

// Appends, where the other setters replace, so several removed leftovers each get their own
// notice.
void StartNotices::leftover_removed(std::string text) {
    std::lock_guard lock(mutex_);
    leftovers_.push_back(models::StartNotice{"leftover_removed", std::move(text), false});
}

// cancel_staged_restore works on the files alone, so the notice in memory has to be cleared here,
// or take() would go on offering the cancel.
void StartNotices::restore_cancelled() {
    std::lock_guard lock(mutex_);
    restore_.reset();
}

}  // namespace qv::company_files
