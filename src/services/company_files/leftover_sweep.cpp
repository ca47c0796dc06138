/*
 * Writes and removes the record that stands beside the books during a rebuild, and clears what a
 * stopped restore or rebuild left. A rebuild calls record_rebuild before it makes its copy and
 * end_rebuild_record once the copy is renamed or given up, so a record met by sweep_leftovers
 * marks a rebuild that was stopped on the way. The sweep reads the record back, removes the copy
 * it names and answers a sentence for the user. Failures to remove a file are not reported.
 */
#include "services/company_files/leftover_sweep.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <system_error>

#include "db/company_files.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/file_copy.hpp"
#include "services/company_files/restore_notice.hpp"
#include "services/company_files/staged_restore.hpp"
#include "util/utf8.hpp"
#include "util/uuid.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUnfinished = ".unfinished-";
constexpr std::string_view kRebuildRecord = "rebuild-unfinished-";
constexpr std::string_view kStaging = "restore-staging-";
// A record holds two paths: anything longer is not ours.
constexpr std::size_t kRecordLimit = 16384;

// lstat looks at the entry itself, so a symbolic link does not count as plain and stays where it
// is.
bool is_plain_entry(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A dangling link counts as there; a failed lstat, for whatever reason, as absent.
bool entry_exists(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0;
}

std::optional<std::string> read_rebuild_record(const fs::path& p) {
    // O_NONBLOCK keeps a named pipe under this name from hanging the open. Type and size are then
    // taken from the descriptor, so they are those of the file that is read.
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= kRecordLimit) {
        std::string text(kRecordLimit, '\0');
        const ssize_t got = ::read(fd, text.data(), text.size());
        if (got >= 0) {
            text.resize(static_cast<std::size_t>(got));
            out = std::move(text);
        }
    }
    ::close(fd);
    return out;
}

// The unfinished file a record names, when the record is whole and the name
// is one a rebuild makes for the chosen name beside it (a record can never
// make the sweep remove anything else).
std::optional<RebuildRecord> parse_record(const fs::path& record, const std::string& text) {
    // A record is two lines, the unfinished path and the chosen one; a write cut short lacks the
    // second line end and is refused.
    const auto first = text.find('\n');
    if (first == std::string::npos) return std::nullopt;
    const auto second = text.find('\n', first + 1);
    if (second == std::string::npos) return std::nullopt;
    RebuildRecord r{record, fs::path(text.substr(0, first)), fs::path(text.substr(first + 1, second - first - 1))};
    const std::string& u = r.unfinished.native();
    const std::string& c = r.chosen.native();
    if (c.empty() || !r.chosen.is_absolute()) return std::nullopt;
    const std::string lead = c + std::string(kUnfinished);
    // For the chosen /b/New.db the other path must start /b/New.db.unfinished- and go on with at
    // least one character. Only 0-9, a-f and dashes may follow, so no slash can lead into another
    // folder.
    if (u.size() <= lead.size() || u.compare(0, lead.size(), lead) != 0) return std::nullopt;
    for (const char ch : u.substr(lead.size())) {
        const bool hex_or_dash = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || ch == '-';
        if (!hex_or_dash) return std::nullopt;
    }
    return r;
}

void remove_unfinished(const fs::path& unfinished) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const fs::path p = with_suffix(unfinished, suffix);
        if (is_plain_entry(p)) ::unlink(p.c_str());
    }
}

std::string entry_file_name(const fs::directory_entry& e) { return e.path().filename().string(); }

}  // namespace

fs::path unfinished_rebuild_path(const fs::path& chosen) {
    return fs::path(chosen.native() + std::string(kUnfinished) + new_uuid_v4());
}

std::expected<RebuildRecord, std::string> record_rebuild(const fs::path& db_path, const fs::path& chosen) {
    RebuildRecord r{sibling_path(db_path, std::string(kRebuildRecord) + new_uuid_v4()), unfinished_rebuild_path(chosen),
                    chosen};
    const std::string text = r.unfinished.native() + "\n" + chosen.native() + "\n";
    if (auto written = db::write_file(r.record, std::span<const char>(text.data(), text.size())); !written) {
        return std::unexpected(written.error().message());
    }
    return r;
}

void end_rebuild_record(const RebuildRecord& r) {
    // The path is empty when the open books had no file name, since the rebuild then ran without a
    // record.
    if (!r.record.empty() && is_plain_entry(r.record)) ::unlink(r.record.c_str());
}

// Must not run beside a live rebuild of the same books: its record looks like one left behind, and
// its copy would be removed.
std::vector<std::string> sweep_leftovers(const fs::path& db_path) {
    std::vector<std::string> told;
    const fs::path folder = db_path.has_parent_path() ? db_path.parent_path() : fs::path(".");
    const std::string books = db_path.filename().string();
    const std::string staging_lead = books + "." + std::string(kStaging);
    const std::string record_lead = books + "." + std::string(kRebuildRecord);

    std::error_code ec;
    std::vector<fs::path> staging, records;
    // Names are gathered first and removed after, so the sweep does not change the folder under
    // the iterator. A read error ends the loop with what was found so far.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = entry_file_name(*it);
        if (name.rfind(staging_lead, 0) == 0) staging.push_back(it->path());
        if (name.rfind(record_lead, 0) == 0) records.push_back(it->path());
    }
    for (const fs::path& p : staging) {
        if (is_plain_entry(p)) ::unlink(p.c_str());
    }
    // The staged file is renamed into place before its digest is written, so
    // a digest (or a check's side files) without it is what a kill left.
    const fs::path staged = sibling_path(db_path, "restore-staged");
    if (!entry_exists(staged)) {
        remove_digest(staged);
        for (const char* suffix : {"-wal", "-shm"}) {
            const fs::path side = with_suffix(staged, suffix);
            if (is_plain_entry(side)) ::unlink(side.c_str());
        }
    }
    // The note of a staging's source goes with the staged copy it names.
    drop_stray_restore_source(db_path);
    for (const fs::path& p : records) {
        if (!is_plain_entry(p)) continue;
        const auto text = read_rebuild_record(p);
        // A record that cannot be read or parsed leads to no other removal and no sentence, yet is
        // itself removed below.
        const auto record = text ? parse_record(p, *text) : std::nullopt;
        // Stopped after its rename: the rebuilt copy is whole where it was asked for.
        const bool finished = record && !entry_exists(record->unfinished) && entry_exists(record->chosen);
        // When the stop came before the copy was made, neither path exists: nothing is there to
        // remove, but the rebuild is still told as cut off. The copy goes before its record, so a
        // sweep stopped between the two tries again at the next start.
        if (record && !finished) {
            remove_unfinished(record->unfinished);
            told.push_back("A rebuild of these books into " + util::utf8_lossy(record->chosen.native()) +
                           " was cut off before it finished (the program was stopped or the computer went off). "
                           "Nothing was saved under that name, and the unfinished copy was removed. To make the "
                           "rebuilt copy, run Rebuild again.");
        }
        ::unlink(p.c_str());
    }
    return told;
}

}  // namespace qv::company_files
