#include "services/company_files/rebuild.hpp"

#include "services/company_files/file_audit.hpp"

#include <sqlite3.h>
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/company_files.hpp"
#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "services/company_files/books_holder.hpp"
#include "services/company_files/database_health.hpp"
#include "services/company_files/file_copy.hpp"
#include "services/company_files/file_steps.hpp"
#include "services/company_files/leftover_sweep.hpp"
#include "util/text.hpp"

namespace qv::company_files {

namespace {

namespace fs = std::filesystem;

// The outcome of one statement on the open connection, run without the
// statement cache: the copy statements name the attached schema, and no
// cached statement may outlive the detach.
struct RebuildStepResult {
    int rc = SQLITE_OK;  // extended result code of the failure, SQLITE_OK on success
    std::string message;
    std::int64_t changes = 0;
};

bool is_damage_code(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

class UncachedStmt {
public:
    UncachedStmt(sqlite3* db, const std::string& sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
    }
    ~UncachedStmt() { sqlite3_finalize(st_); }
    UncachedStmt(const UncachedStmt&) = delete;
    UncachedStmt& operator=(const UncachedStmt&) = delete;

    bool prepared() const { return rc_ == SQLITE_OK && st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    RebuildStepResult failure() const {
        return {sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), 0};
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

RebuildStepResult run_plain(sqlite3* db, const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    RebuildStepResult r;
    if (rc != SQLITE_OK) {
        r.rc = sqlite3_extended_errcode(db);
        if (r.rc == SQLITE_OK) r.rc = rc;
        r.message = err ? err : sqlite3_errmsg(db);
    }
    sqlite3_free(err);
    return r;
}

// One copy statement (with an optional rowid range) in its own immediate
// transaction; a failed statement or commit is rolled back.
RebuildStepResult copy_in_transaction(sqlite3* db, const std::string& sql, std::optional<std::pair<std::int64_t, std::int64_t>> range) {
    if (auto b = run_plain(db, "BEGIN IMMEDIATE"); b.rc != SQLITE_OK) {
        if (is_damage_code(b.rc)) b.rc = SQLITE_ERROR;  // a failing BEGIN is never damage
        return b;
    }
    RebuildStepResult out;
    {
        UncachedStmt st(db, sql);
        if (!st.prepared()) {
            out = st.failure();
        } else {
            if (range) {
                sqlite3_bind_int64(st.get(), 1, range->first);
                sqlite3_bind_int64(st.get(), 2, range->second);
            }
            int rc = sqlite3_step(st.get());
            while (rc == SQLITE_ROW) rc = sqlite3_step(st.get());
            if (rc != SQLITE_DONE) out = st.failure();
            else out.changes = sqlite3_changes64(db);
        }
    }
    if (out.rc == SQLITE_OK) {
        auto c = run_plain(db, "COMMIT");
        if (c.rc == SQLITE_OK) return out;
        out = c;
    }
    if (!sqlite3_get_autocommit(db)) (void)run_plain(db, "ROLLBACK");
    if (out.rc == SQLITE_OK) out.rc = SQLITE_ERROR;
    return out;
}

// Rows a..b by the one-row statement (row id at ?1) in one immediate
// transaction. At the first row that reads as damaged the transaction is
// rolled back, that row is put in `damaged`, and the rows before it are
// copied again in a transaction of their own (they read before); `changes`
// counts the rows kept. A failure other than damage is returned as it is.
RebuildStepResult copy_rows_each(sqlite3* db, const std::string& one_row_sql, std::int64_t a, std::int64_t b,
                                 std::optional<std::int64_t>& damaged) {
    if (auto begun = run_plain(db, "BEGIN IMMEDIATE"); begun.rc != SQLITE_OK) {
        if (is_damage_code(begun.rc)) begun.rc = SQLITE_ERROR;
        return begun;
    }
    RebuildStepResult out;
    {
        UncachedStmt st(db, one_row_sql);
        if (!st.prepared()) out = st.failure();
        for (std::int64_t id = a; out.rc == SQLITE_OK; ++id) {
            sqlite3_bind_int64(st.get(), 1, id);
            const int rc = sqlite3_step(st.get());
            if (rc == SQLITE_DONE) {
                out.changes += sqlite3_changes64(db);
            } else {
                out = st.failure();
                if (is_damage_code(out.rc)) damaged = id;
            }
            sqlite3_reset(st.get());
            if (id == b) break;
        }
    }
    if (out.rc == SQLITE_OK) {
        auto c = run_plain(db, "COMMIT");
        if (c.rc == SQLITE_OK) return out;
        out = c;
    }
    if (!sqlite3_get_autocommit(db)) (void)run_plain(db, "ROLLBACK");
    if (damaged) {
        if (*damaged == a) return {};
        std::optional<std::int64_t> again;
        auto before = copy_rows_each(db, one_row_sql, a, *damaged - 1, again);
        if (before.rc == SQLITE_OK && again) return {SQLITE_ERROR, "a row that read before failed to read again", 0};
        return before;
    }
    if (out.rc == SQLITE_OK) out.rc = SQLITE_ERROR;
    return out;
}

// The column names of `table` in `schema`; none when the read fails (the
// failure text then in `error`).
std::vector<std::string> table_columns(sqlite3* db, const std::string& table, const char* schema,
                                       std::optional<std::string>& error) {
    std::vector<std::string> names;
    UncachedStmt st(db, "SELECT name FROM pragma_table_info(?1, ?2)");
    if (!st.prepared()) {
        error = st.failure().message;
        return names;
    }
    sqlite3_bind_text(st.get(), 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 2, schema, -1, SQLITE_STATIC);
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st.get(), 0);
        names.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    if (rc != SQLITE_DONE) {
        error = st.failure().message;
        names.clear();
    }
    return names;
}

std::optional<std::int64_t> rowid_bound(sqlite3* db, const std::string& sql) {
    UncachedStmt st(db, sql);
    if (!st.prepared()) return std::nullopt;
    if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
    if (sqlite3_column_type(st.get(), 0) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(st.get(), 0);
}

std::string quoted_name(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string whole_table_lost(const std::string& why) { return "the whole table (" + why + ")"; }

// What one table's copy adds to the report.
struct TableCopyOutcome {
    bool counted = false;   // the copy ran to its end
    bool reported = false;  // skipped silently when false and not counted
    std::int64_t rows = 0;
    std::vector<std::string> lost;
};

std::int64_t midpoint_toward_zero(std::int64_t lo, std::int64_t hi) {
    __extension__ using Wide = __int128;
    return static_cast<std::int64_t>((static_cast<Wide>(lo) + static_cast<Wide>(hi)) / 2);
}

// Spans of fewer row ids than this are copied one row at a time.
constexpr std::uint64_t kRowByRowSpan = 256;

// Copies rows a..b of a table one "rowid = ?" read each (always a seek of that
// row alone, whatever the planner's statistics), in one transaction; a row
// that reads as damaged is noted lost, the rows before it are copied again in
// their own transaction and the rest follow in the next. A damaged row met
// past the lost-part limit is noted with the rest of the span, not searched. A failure other than damage
// answers its text (the table is then lost whole).
std::optional<std::string> copy_row_by_row(sqlite3* db, const std::string& one_row_sql, std::int64_t a,
                                           std::int64_t b, const RebuildLimits& limits, TableCopyOutcome& out) {
    std::int64_t start = a;
    while (start <= b) {
        std::optional<std::int64_t> damaged;
        auto r = copy_rows_each(db, one_row_sql, start, b, damaged);
        if (r.rc != SQLITE_OK) return r.message;
        out.rows += r.changes;
        if (!damaged) return std::nullopt;
        if (out.lost.size() >= limits.max_lost_parts && *damaged < b) {
            out.lost.push_back("rows " + std::to_string(*damaged) + " to " + std::to_string(b) +
                               ", not searched further");
            return std::nullopt;
        }
        out.lost.push_back("row " + std::to_string(*damaged));
        if (*damaged == b) return std::nullopt;
        start = *damaged + 1;
    }
    return std::nullopt;
}

TableCopyOutcome copy_table(sqlite3* db, const std::string& table, const RebuildLimits& limits) {
    TableCopyOutcome out;
    std::optional<std::string> error;
    auto target_columns = table_columns(db, table, "rebuilt", error);
    if (error) {
        out.reported = true;
        out.lost = {whole_table_lost("Could not read " + table + ": " + *error)};
        return out;
    }
    std::optional<std::string> ignored;
    const auto source_columns = table_columns(db, table, "main", ignored);
    std::string column_list;
    for (const auto& c : target_columns) {
        bool shared = false;
        for (const auto& s : source_columns) shared = shared || s == c;
        if (!shared) continue;
        if (!column_list.empty()) column_list += ", ";
        column_list += quoted_name(c);
    }
    if (column_list.empty()) return out;  // a table the open file lacks stays empty

    const std::string q = quoted_name(table);
    const std::string copy_sql =
        "INSERT INTO rebuilt." + q + " (" + column_list + ") SELECT " + column_list + " FROM main." + q;
    auto whole = copy_in_transaction(db, copy_sql, std::nullopt);
    if (whole.rc == SQLITE_OK) {
        out.counted = true;
        out.reported = true;
        out.rows = whole.changes;
        return out;
    }
    if (!is_damage_code(whole.rc)) {
        out.reported = true;
        out.lost = {whole_table_lost("Copying " + table + " failed: " + whole.message)};
        return out;
    }

    out.counted = true;
    out.reported = true;
    const auto lowest = rowid_bound(db, "SELECT MIN(rowid) FROM main." + q);
    const auto highest = rowid_bound(db, "SELECT MAX(rowid) FROM main." + q);
    if (!lowest && !highest) {
        out.lost = {"the whole table"};
        return out;
    }
    const std::int64_t lo = lowest.value_or(1);
    const std::int64_t hi = highest.value_or(INT64_MAX);
    if (hi < lo) return out;

    const std::string range_sql = copy_sql + " WHERE rowid BETWEEN ?1 AND ?2";
    const std::string one_row_sql = copy_sql + " WHERE rowid = ?1";
    std::vector<std::pair<std::int64_t, std::int64_t>> work{{lo, hi}};
    std::size_t attempts = 0;
    while (!work.empty()) {
        const auto [a, b] = work.back();
        work.pop_back();
        if (a > b) continue;
        if (attempts >= limits.max_attempts) {
            out.lost.push_back("rows " + std::to_string(a) + " to " + std::to_string(b) +
                               " and beyond, not searched further");
            break;
        }
        ++attempts;
        if (limits.attempts_made) ++*limits.attempts_made;
        // A short span is read row by row: a range read may step past its
        // last row onto a damaged page, and with stale statistics it may be
        // planned as a scan of the whole table.
        if (static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) < kRowByRowSpan) {
            if (auto failed = copy_row_by_row(db, one_row_sql, a, b, limits, out)) {
                TableCopyOutcome whole_lost;
                whole_lost.reported = true;
                whole_lost.lost = {whole_table_lost("Copying " + table + " failed: " + *failed)};
                return whole_lost;
            }
            continue;
        }
        auto r = copy_in_transaction(db, range_sql, std::pair{a, b});
        if (r.rc == SQLITE_OK) {
            out.rows += r.changes;
        } else if (is_damage_code(r.rc)) {
            if (out.lost.size() >= limits.max_lost_parts) {
                out.lost.push_back("rows " + std::to_string(a) + " to " + std::to_string(b) +
                                   ", not searched further");
            } else {
                const std::int64_t mid = midpoint_toward_zero(a, b);
                work.emplace_back(mid + 1, b);
                work.emplace_back(a, mid);
            }
        } else {
            TableCopyOutcome failed;
            failed.reported = true;
            failed.lost = {whole_table_lost("Copying " + table + " failed: " + r.message)};
            return failed;
        }
    }
    return out;
}

// Raises the new file's AUTOINCREMENT counters to the open file's, so ids of
// deleted rows are not handed out again. A failure leaves them as the copy set
// them (a damaged counter table is no reason to lose the rebuild).
void carry_sequence_counters(sqlite3* db) {
    static const char* const kSequenceSql =
        "UPDATE rebuilt.sqlite_sequence AS r SET seq = m.seq FROM main.sqlite_sequence AS m "
        "WHERE m.name = r.name AND m.seq > r.seq";
    static const char* const kMissingSequenceSql =
        "INSERT INTO rebuilt.sqlite_sequence (name, seq) SELECT m.name, m.seq FROM main.sqlite_sequence AS m "
        "WHERE m.name IN (SELECT name FROM rebuilt.sqlite_master WHERE type = 'table') "
        "AND m.name NOT IN (SELECT name FROM rebuilt.sqlite_sequence)";
    if (rowid_bound(db, "SELECT COUNT(*) FROM rebuilt.sqlite_master WHERE name = 'sqlite_sequence'").value_or(0) == 0) {
        return;
    }
    (void)copy_in_transaction(db, kSequenceSql, std::nullopt);
    (void)copy_in_transaction(db, kMissingSequenceSql, std::nullopt);
}

void remove_rebuilt_files(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
}

// The side files of a finished copy: the check left it in DELETE journal
// mode, so an empty "-wal" or a "-shm" still there would not follow the
// rename. A log with content stays with the copy's unfinished name.
void remove_rebuilt_files_beside(const std::string& path) {
    std::error_code ec;
    if (fs::file_size(path + "-wal", ec) == 0 && !ec) fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
}

// A failure making the new file: in words when its disk is full, read-only
// or failing, else `lead` and SQLite's text.
std::string new_file_failure(const std::string& lead, const DbError& e, const std::string& out_path) {
    if (auto fault = db::storage_fault(e)) {
        const fs::path folder = fs::path(out_path).has_parent_path() ? fs::path(out_path).parent_path() : fs::path(".");
        return db::storage_fault_words(*fault, db::StorageWork::FileOutput, folder);
    }
    return lead + e.message;
}

// Steps 2 and 3: the new file with the current schema and no rows; the list
// of its tables in name order.
std::expected<std::vector<std::string>, std::string> prepare_new_file(const std::string& out_path) {
    auto created = db::open_company_database(out_path);
    if (!created) return std::unexpected(new_file_failure("Could not create the rebuilt file: ", created.error(), out_path));
    std::shared_ptr<db::Database> fresh = std::move(*created);
    auto g = db::lock_connection(*fresh);
    // A full-text table and the tables SQLite keeps for it are no table of
    // rows: clearing those by hand would break it (the new file's is empty).
    auto tables = g->query_all(
        "SELECT name FROM sqlite_master m\n"
        "    WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND sql NOT LIKE 'CREATE VIRTUAL TABLE%'\n"
        "      AND NOT EXISTS (SELECT 1 FROM sqlite_master v WHERE v.type = 'table'\n"
        "                      AND v.sql LIKE 'CREATE VIRTUAL TABLE%' AND m.name GLOB v.name || '_*')\n"
        "    ORDER BY name",
        [](db::Stmt& st) { return st.get_text(0); });
    if (!tables) return std::unexpected(tables.error().message);
    if (auto r = g->exec_batch("PRAGMA foreign_keys = OFF"); !r) {
        return std::unexpected(new_file_failure("Could not prepare the rebuilt file: ", r.error(), out_path));
    }
    for (const auto& t : *tables) {
        if (auto r = g->exec_batch("DELETE FROM " + quoted_name(t)); !r) {
            return std::unexpected(new_file_failure("Could not clear " + t + " in the rebuilt file: ", r.error(), out_path));
        }
    }
    return std::move(*tables);
}

// The rebuilt copy's path is attached by its text: only an absolute path of a
// file is one (a "file:" URI would be read as a database URI, ":memory:" as
// no file at all, a relative path would land in the program's folder).
std::expected<void, std::string> check_rebuild_path(std::string_view out_path) {
    if (util::trim_blanks(out_path).empty() || out_path.find('\0') != std::string_view::npos)
        return std::unexpected(std::string("Choose where to save the rebuilt copy."));
    if (!fs::path(out_path).is_absolute())
        return std::unexpected(std::string("The rebuilt copy needs a plain file path, such as "
                                           "/home/you/Books-rebuilt.db (not a \"file:\" address). Choose a new file "
                                           "name."));
    const std::string name = fs::path(out_path).filename().string();
    if (name.empty() || name == "." || name == "..")
        return std::unexpected(std::string("That is a folder. Choose a new file name for the rebuilt copy."));
    return {};
}

// Step 10: the new file's own connection switches it to DELETE journal mode
// (a restore copies the main file only), then runs the full check.
void check_new_file(const std::string& out_path, models::RebuildReport& report) {
    auto c = db::open_configured_connection(out_path);
    if (!c) {
        report.integrity_ok = false;
        report.integrity_messages = {c.error().message};
        return;
    }
    (void)(*c)->exec_batch("PRAGMA journal_mode = DELETE");
    auto health = run_health_check(**c, "PRAGMA integrity_check", "full");
    report.integrity_ok = health.ok;
    report.integrity_messages = std::move(health.messages);
}

// The nearest of `folder` and the folders above it that is there but is no
// folder (a plain file); `folder` itself when none is found.
fs::path file_in_place_of_folder(const fs::path& folder) {
    for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
        std::error_code ec;
        const auto st = fs::status(p, ec);
        if (!ec && st.type() != fs::file_type::directory) return p;
        if (p == p.parent_path()) break;
    }
    return folder;
}

}  // namespace

std::expected<models::RebuildReport, std::string> rebuild_database(db::Database& db, const std::string& out_path,
                                                                   const RebuildLimits& limits) {
    if (auto alone = refuse_while_held_elsewhere(db, "rebuild them"); !alone) return std::unexpected(alone.error());
    if (auto chosen = check_rebuild_path(out_path); !chosen) return std::unexpected(chosen.error());
    std::error_code ec;
    const auto status = fs::symlink_status(out_path, ec);
    if (ec == std::errc::not_a_directory) {
        const fs::path file = file_in_place_of_folder(fs::path(out_path).parent_path());
        return std::unexpected("The folder " + file.string() +
                               " is a file, not a folder. Choose a folder for the rebuilt copy.");
    }
    if ((!ec && status.type() != fs::file_type::not_found) ||
        (ec && ec != std::errc::no_such_file_or_directory)) {
        return std::unexpected(
            std::string("That file already exists. Choose a new name — a rebuild must not write over anything."));
    }
    const fs::path folder = fs::path(out_path).parent_path();
    if (!fs::is_directory(folder, ec))
        return std::unexpected("The folder " + folder.string() +
                               " does not exist. Choose a folder that exists for the rebuilt copy.");
    // The copy is made under an unfinished name and renamed to the chosen one
    // only when whole and checked: a kill leaves no fragment under the chosen
    // name, and the record beside the books lets the next start remove it.
    std::optional<std::string> books_file;
    {
        auto g = db::lock_connection(db);
        books_file = g->filename();
    }
    RebuildRecord work{{}, unfinished_rebuild_path(out_path), out_path};
    if (books_file && !books_file->empty()) {
        auto recorded = record_rebuild(fs::path(*books_file), out_path);
        if (!recorded) return std::unexpected("Could not start the rebuild: " + recorded.error());
        work = std::move(*recorded);
    }
    reached_file_step("rebuild.recorded");
    const std::string unfinished = work.unfinished.string();
    auto give_up = [&work, &unfinished](std::string words) {
        remove_rebuilt_files(unfinished);
        remove_file_quietly(with_suffix(work.unfinished, "-journal"));
        end_rebuild_record(work);
        return std::unexpected(std::move(words));
    };
    auto tables = prepare_new_file(unfinished);
    if (!tables) return give_up(tables.error());
    reached_file_step("rebuild.created");

    models::RebuildReport report;
    report.path = out_path;
    std::optional<std::string> setup_failure;
    {
        auto g = db::lock_connection(db);
        sqlite3* raw = g->raw();
        std::string quoted_path;
        for (char c : unfinished) {
            if (c == '\'') quoted_path += '\'';
            quoted_path += c;
        }
        const std::string attach = "ATTACH DATABASE '" + quoted_path + "' AS rebuilt";
        if (auto a = run_plain(raw, attach.c_str()); a.rc != SQLITE_OK) {
            setup_failure = "Could not open the rebuilt file: " + a.message;
        } else if (auto f = run_plain(raw, "PRAGMA foreign_keys = OFF"); f.rc != SQLITE_OK) {
            setup_failure = "Could not prepare the rebuild: " + f.message;
        } else {
            for (const auto& t : *tables) {
                // The derived "qv_perf_" tables hold no figure of their own:
                // the new file's triggers fill them as the journal lines are
                // copied (true to the rows that were saved), so a copy of the
                // open file's would clash with them, or count lost rows.
                if (t.starts_with("qv_perf_")) continue;
                auto outcome = copy_table(raw, t, limits);
                if (outcome.counted) {
                    ++report.tables_copied;
                    report.rows_copied += outcome.rows;
                }
                if (!outcome.lost.empty()) {
                    report.damaged.push_back({t, outcome.counted ? outcome.rows : 0, std::move(outcome.lost)});
                }
                reached_file_step("rebuild.table-copied");
            }
            carry_sequence_counters(raw);
            // The copy's own trail says it was rebuilt, from which file, and what was lost.
            audit_rebuild_into(g.conn(), "rebuilt", books_file.value_or(""), report);
        }
    }
    {
        auto g = db::lock_connection(db);
        (void)run_plain(g->raw(), "DETACH DATABASE rebuilt");
        (void)run_plain(g->raw(), "PRAGMA foreign_keys = ON");
    }
    if (setup_failure) return give_up(std::move(*setup_failure));
    check_new_file(unfinished, report);
    remove_rebuilt_files_beside(unfinished);
    reached_file_step("rebuild.checked");
    // Never over a file that appeared at the chosen name meanwhile.
    if (::renameat2(AT_FDCWD, work.unfinished.c_str(), AT_FDCWD, out_path.c_str(), RENAME_NOREPLACE) != 0) {
        const int e = errno;
        if (e == EEXIST) {
            return give_up(
                std::string("That file already exists. Choose a new name — a rebuild must not write over anything."));
        }
        return give_up(db::file_failure_words(std::error_code(e, std::generic_category()), db::StorageWork::FileOutput,
                                              folder, "Could not put the rebuilt file in place: "));
    }
    (void)db::flush_file_and_folder(fs::path(out_path));
    reached_file_step("rebuild.renamed");
    end_rebuild_record(work);
    return report;
}

}  // namespace qv::company_files
