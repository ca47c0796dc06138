/*
 * Keeps a JSON list of finished backups in the company folder and merges it with a scan of the
 * backups folder to tell which copies can be restored. A change reads the whole list, edits it in
 * memory and writes it back whole, all under one process-wide mutex, so two threads cannot lose
 * each other's entries. Entries stay oldest first and are matched by normalized path text. Listing
 * also tidies: entries whose file is gone leave the list and are named in the answer.
 */
#include "services/company_files/backups_made.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/company_files/backup_records.hpp"
#include "services/company_files/backup_digest.hpp"
#include "services/company_files/backup_files.hpp"
#include "services/company_files/backups_on_demand.hpp"
#include "util/dates.hpp"
#include "util/replace_file.hpp"

namespace qv::company_files {

namespace fs = std::filesystem;

namespace {

struct MadeEntry {
    // Identity of the entry: the text path_key gave when it was recorded, compared character for
    // character afterwards.
    std::string path;
    std::string made_at;
    // Used in listings only when no digest is found beside the backup itself.
    std::string sha256;
};

// One change of a record at a time in this process.
std::mutex g_record_mutex;

fs::path record_path(const fs::path& company_dir) { return company_dir / kBackupsMadeFile; }

// The entries of the record; a missing file is an empty record, and so is
// one that is not a record of ours (it is written again whole).
std::vector<MadeEntry> read_record(const fs::path& company_dir) {
    std::ifstream in(record_path(company_dir), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    auto v = json::parse(text.str());
    std::vector<MadeEntry> out;
    // Null both for text that does not parse and for JSON that is not an array, so one test covers
    // the two.
    const json::Array* rows = v ? v->array_if() : nullptr;
    if (!rows) return out;
    for (const json::Value& row : *rows) {
        // Gives an empty text for a row that is no object, a missing key or a value that is not a
        // string. Only an empty path drops the row below; {"path":"/b/x.db"} is kept with no time
        // and no digest.
        auto text_of = [&](std::string_view key) -> std::string {
            const json::Value* m = row.is_object() ? row.find(key) : nullptr;
            return m && m->string_if() ? *m->string_if() : std::string();
        };
        MadeEntry e{text_of("path"), text_of("made_at"), text_of("sha256")};
        if (!e.path.empty()) out.push_back(std::move(e));
    }
    return out;
}

void write_record(const fs::path& company_dir, const std::vector<MadeEntry>& entries) {
    json::Value rows = json::Value::array();
    for (const MadeEntry& e : entries) {
        json::Value row = json::Value::object();
        row.set("path", json::Value(e.path));
        row.set("made_at", json::Value(e.made_at));
        row.set("sha256", json::Value(e.sha256));
        rows.push_back(std::move(row));
    }
    if (auto w = util::replace_file(record_path(company_dir), json::write(rows)); !w) {
        std::fprintf(stderr, "The record of this company's backups could not be written (%s): %s\n",
                     record_path(company_dir).c_str(), std::strerror(w.error()));
    }
}

// Works on the text alone: "/a/./b/../x.db" becomes "/a/x.db". The disk is not asked and links are
// not resolved, so a deleted file still has a key.
std::string path_key(const fs::path& p) { return p.lexically_normal().string(); }

// stat follows links, so a link to a regular file counts; a dangling link, a folder or a path that
// cannot be reached does not.
bool regular_file_at(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void record_backup_made(db::Database& db, const fs::path& backup, const std::string& sha256) {
    const auto dir = db::database_folder(db);
    if (!dir) return;
    std::error_code ec;
    // A relative path would mean another file once the program runs from a different directory. If
    // it cannot be made absolute, it is recorded as given.
    const fs::path full = fs::absolute(backup, ec);
    const std::string key = path_key(ec ? backup : full);
    std::lock_guard lock(g_record_mutex);
    std::vector<MadeEntry> entries = read_record(*dir);
    // Removing first and appending after moves a path that is written again to the newest place,
    // with its new time and digest.
    std::erase_if(entries, [&](const MadeEntry& e) { return e.path == key; });
    entries.push_back(MadeEntry{key, dates::local_time_rfc3339(dates::now_instant()), sha256});
    // With 201 entries the first one goes. The size test is needed: on a shorter list the end of
    // the erased range would lie before begin().
    if (entries.size() > kBackupsMadeKept) entries.erase(entries.begin(), entries.end() - kBackupsMadeKept);
    write_record(*dir, entries);
}

void forget_backup_made(const fs::path& company_dir, const fs::path& backup) {
    const std::string key = path_key(backup);
    std::lock_guard lock(g_record_mutex);
    if (!fs::exists(record_path(company_dir))) return;
    std::vector<MadeEntry> entries = read_record(company_dir);
    const std::size_t before = entries.size();
    std::erase_if(entries, [&](const MadeEntry& e) { return e.path == key; });
    // Written only when an entry went, so a file that is not a readable record, and so reads as
    // empty, is left untouched here.
    if (entries.size() != before) write_record(company_dir, entries);
}

std::expected<models::OwnBackups, std::string> list_own_backups(const fs::path& company_dir) {
    // Scanned before the mutex is taken; a failure returns before the record is read or tidied.
    auto in_folder = list_backup_files(verified_backups_folder(company_dir));
    if (!in_folder) return std::unexpected(in_folder.error());
    models::OwnBackups out;
    std::vector<std::string> gone;
    {
        // Held from the read to the write of `kept`, so an entry added by another thread meanwhile
        // is not overwritten.
        std::lock_guard lock(g_record_mutex);
        std::vector<MadeEntry> entries = read_record(company_dir);
        std::vector<MadeEntry> kept;
        for (MadeEntry& e : entries) {
            if (!regular_file_at(e.path)) {
                gone.push_back(e.path);
                continue;
            }
            kept.push_back(e);
        }
        if (!gone.empty()) write_record(company_dir, kept);
        // The record is kept oldest first; listed newest first.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            const MadeEntry& e = *it;
            std::error_code ec;
            const auto size = fs::file_size(e.path, ec);
            // The size falls back to 0 if the file vanishes after the test above.
            models::BackupInfo info{e.path, ec ? 0 : static_cast<std::uint64_t>(size), e.made_at,
                                    recorded_digest(e.path).value_or(e.sha256)};
            out.backups.push_back(std::move(info));
        }
    }
    for (models::BackupInfo& b : *in_folder) {
        const std::string key = path_key(b.path);
        // For a backup found both ways the record's entry wins, so its recorded time is shown, not
        // the file's modification time.
        const bool listed = std::any_of(out.backups.begin(), out.backups.end(),
                                        [&](const models::BackupInfo& o) { return path_key(o.path) == key; });
        if (!listed) out.backups.push_back(std::move(b));
    }
    // Newest first by the time each was made (same-offset RFC 3339 texts
    // compare as times; entries without one go last).
    std::stable_sort(out.backups.begin(), out.backups.end(),
                     [](const models::BackupInfo& a, const models::BackupInfo& b) {
                         const auto ta = dates::parse_rfc3339(a.created_at), tb = dates::parse_rfc3339(b.created_at);
                         // A dated entry goes before an undated one; two undated ones count as
                         // equal and keep their order, which the sort needs for a consistent
                         // ordering.
                         if (!ta || !tb) return ta.has_value() && !tb.has_value();
                         return ta->instant > tb->instant;
                     });
    if (!gone.empty()) {
        std::string names;
        for (const std::string& g : gone) names += (names.empty() ? "" : ", ") + g;
        out.gone_text = (gone.size() == 1 ? std::string("A backup this program made is no longer where it was saved, so "
                                                        "it is not listed: ")
                                          : std::to_string(gone.size()) +
                                                " backups this program made are no longer where they were saved, so "
                                                "they are not listed: ") +
                        names + ". If one was moved, type its new path below to restore from it.";
    }
    return out;
}

}  // namespace qv::company_files
