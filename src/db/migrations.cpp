/*
 * Upgrades a database by running numbered schema steps in one transaction, and starts new
 * databases by copying a finished schema kept in memory. The step list is checked once, and its
 * position doubles as the version stored in user_version. The in-memory schema is made on first
 * use, from an image handed over beforehand or else by running the steps, and is then shared by
 * all callers under its own mutex. Copying it page by page also copies the times its rows were
 * made, so those are set again in the copy afterwards. The names of the tables the steps leave
 * behind are worked out from the steps' text, without a database.
 */
#include "db/migrations.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "db/side_tables.hpp"
#include "db/speed_indexes.hpp"
#include "db/schema/step_list.hpp"

namespace qv::db {
namespace {

// The ranges joined, with the numbering checked once: step i (0-based) must
// carry number i + 1. A gap or an overlap is a fault of the program itself.
struct StepList {
    std::vector<Step> steps;
    std::string fault;  // empty when the list is sound
};

// Built on the first call and kept for the life of the program. With steps numbered 1, 2, 4 the
// check stops at i = 2, wanting 3 and finding 4; the fault is kept as text, and migrate refuses to
// run while it is set.
const StepList& step_list() {
    static const StepList list = [] {
        StepList l;
        for (auto range : {steps_001_080(), steps_081_155(), steps_156_on()}) {
            for (const Step& s : range) l.steps.push_back(s);
        }
        for (std::size_t i = 0; i < l.steps.size(); ++i) {
            const int want = static_cast<int>(i) + 1;
            if (l.steps[i].number != want) {
                l.fault = "the program's schema step list is broken: expected step " + std::to_string(want) +
                          ", found step " + std::to_string(l.steps[i].number);
                break;
            }
        }
        return l;
    }();
    return list;
}

std::string sqlite_message(Connection& conn) { return sqlite3_errmsg(conn.raw()); }

// A file whose pages are corrupt (or that is no database) is described with the
// damaged-file text, so the user learns what to do rather than a step number.
bool is_damage(int rc) {
    // SQLite's extended codes carry the primary code in their low byte: 267 (SQLITE_CORRUPT_VTAB)
    // & 0xff is 11, SQLITE_CORRUPT. Comparing the whole code would miss such variants.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string damaged_text(const std::string& message, const std::string& where) {
    return std::string(kDamagedFileText) + " (SQLite reported: " + message + ", " + where + ")";
}

// Length of the first complete statement of `sql` (through its ';'), or all of it.
std::size_t statement_end(std::string_view sql) {
    // A semicolon may sit inside a string, a comment or a trigger's body, so each one is tried in
    // turn until sqlite3_complete accepts the text up to it. The substring is copied because that
    // function needs a terminated string.
    for (std::size_t pos = sql.find(';'); pos != std::string_view::npos; pos = sql.find(';', pos + 1)) {
        if (sqlite3_complete(std::string(sql.substr(0, pos + 1)).c_str())) return pos + 1;
    }
    return sql.size();
}

// Runs one step's SQL statement by statement so that a failure names the
// statement that failed rather than the whole (possibly very long) step.
std::expected<void, std::string> run_step_sql(Connection& conn, const Step& step) {
    std::string_view rest = step.sql;
    while (!rest.empty()) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(conn.raw(), rest.data(), static_cast<int>(rest.size()), &st, &tail);
        // The tail points into the same buffer as rest, so the difference is the number of bytes
        // this statement took.
        std::size_t used = tail ? static_cast<std::size_t>(tail - rest.data()) : rest.size();
        if (rc != SQLITE_OK) used = statement_end(rest);  // a failed prepare leaves the tail mid-statement
        const std::string_view stmt_text = rest.substr(0, used);
        // Prepare succeeds with a null statement when only spaces or comments are left; there is
        // nothing to run then, and the loop just moves past them.
        if (rc == SQLITE_OK && st) {
            do rc = sqlite3_step(st);
            while (rc == SQLITE_ROW);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        // Taken before the finalize, while the connection still holds this statement's error.
        std::string message = rc == SQLITE_OK ? std::string() : sqlite_message(conn);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK && is_damage(rc)) {
            return std::unexpected(damaged_text(message, "at schema step " + std::to_string(step.number)));
        }
        if (rc != SQLITE_OK) {
            std::size_t b = stmt_text.find_first_not_of(" \t\r\n");
            std::size_t e = stmt_text.find_last_not_of(" \t\r\n");
            std::string_view shown = b == std::string_view::npos ? stmt_text : stmt_text.substr(b, e - b + 1);
            return std::unexpected("step " + std::to_string(step.number) + " failed: " + message +
                                   " (statement: " + std::string(shown) + ")");
        }
        rest.remove_prefix(used);
    }
    return {};
}

// Only an error SQLite itself reported is tested for damage, since another error's code need not
// be a SQLite code. This is often the first real read of the file, so a file that is no database
// shows up here.
std::expected<int, std::string> read_version(Connection& conn) {
    auto v = conn.query_row("PRAGMA user_version", [](Stmt& s) { return s.get_int64(0); });
    if (!v) {
        if (v.error().reported_by_sqlite && is_damage(v.error().code)) {
            return std::unexpected(damaged_text(v.error().message, "reading the schema version"));
        }
        return std::unexpected("could not read the schema version: " + v.error().message);
    }
    return static_cast<int>(*v);
}

std::string ahead_text(int version, int known) {
    return "database is ahead of the known steps (version " + std::to_string(version) + ", this program knows " +
           std::to_string(known) + ")";
}

// Everything from the recorded version to target happens in one transaction, so a failure leaves
// the database at its old version with none of the steps applied. A database past target is
// refused, never taken back.
std::expected<void, std::string> migrate(Connection& conn, int target) {
    const StepList& list = step_list();
    if (!list.fault.empty()) return std::unexpected(list.fault);
    const int known = static_cast<int>(list.steps.size());
    if (target < 0 || target > known) {
        return std::unexpected("there is no schema step " + std::to_string(target) + " (this program knows " +
                               std::to_string(known) + ")");
    }

    auto current = read_version(conn);
    if (!current) return std::unexpected(current.error());
    const int version = *current;
    // A negative version (SQLite allows one) is no version this program wrote.
    if (version < 0 || version > known) return std::unexpected(ahead_text(version, known));
    // Comes before the transaction check, so a database already at target is accepted even inside
    // an open transaction.
    if (version == target) return {};
    if (version > target) {
        return std::unexpected("database is already at version " + std::to_string(version) + ", past step " +
                               std::to_string(target));
    }
    if (!conn.autocommit()) return std::unexpected("cannot upgrade the schema inside an open transaction");

    if (auto b = conn.exec_batch("BEGIN DEFERRED"); !b) {
        return std::unexpected("could not begin the schema upgrade: " + b.error().message);
    }
    auto run = [&]() -> std::expected<void, std::string> {
        // Step n sits at index n - 1: from version 3 to target 5 this runs indexes 3 and 4, which
        // are steps 4 and 5.
        for (int n = version + 1; n <= target; ++n) {
            const Step& step = list.steps[static_cast<std::size_t>(n - 1)];
            if (auto r = run_step_sql(conn, step); !r) return r;
            // The step's code runs after its SQL and inside the same transaction, so it sees the
            // new tables and must not commit or roll back itself.
            if (step.code) {
                if (auto r = step.code(conn); !r) {
                    return std::unexpected("step " + std::to_string(n) + " data update failed: " + r.error());
                }
            }
        }
        if (auto w = conn.exec_batch("PRAGMA user_version = " + std::to_string(target)); !w) {
            return std::unexpected("could not record the schema version: " + w.error().message);
        }
        if (auto c = conn.exec_batch("COMMIT"); !c) {
            return std::unexpected("could not commit the schema upgrade: " + c.error().message);
        }
        return {};
    }();
    // Some errors (a full disk, for one) make SQLite roll back on its own, while a COMMIT refused
    // as busy leaves the transaction open; autocommit tells the two apart. The first error is the
    // one returned.
    if (!run && !conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
    return run;
}

}  // namespace

std::expected<void, std::string> apply_migrations(Connection& conn) { return migrate(conn, known_step_count()); }

std::expected<void, std::string> run_migrations(Connection& conn) { return apply_migrations(conn); }

std::expected<void, std::string> apply_migrations_up_to(Connection& conn, int target) { return migrate(conn, target); }

int known_step_count() { return static_cast<int>(step_list().steps.size()); }

int latest_schema_version() {
    // Every full run ends by recording the number of the last step it ran.
    return known_step_count();
}

namespace {

struct FreshSchema {
    std::unique_ptr<Connection> conn;  // null when the steps failed
    std::mutex use;  // one copy at a time reads the connection
};

// The image use_fresh_schema_image gave, if any.
std::mutex g_image_mutex;
std::vector<unsigned char> g_image;

void make_fresh_schema(FreshSchema& fresh) {
    std::vector<unsigned char> image;
    {
        // Swapped out under the lock, so the slow work below runs without it and the global copy's
        // memory is given up.
        std::lock_guard guard(g_image_mutex);
        image.swap(g_image);
    }
    if (!image.empty()) {
        auto opened = open_fresh_schema_image(image);
        if (opened) {
            // This path adds no speed indexes or side tables: an image made by fresh_schema_image
            // holds them already, as it is taken after they were added below.
            fresh.conn = std::move(*opened);
            return;
        }
        std::fprintf(stderr, "The embedded starting schema was set aside (%s); running the schema steps\n",
                     opened.error().message.c_str());
    }
    auto conn = open_configured_connection(":memory:");
    if (!conn) {
        std::fprintf(stderr, "Could not make the books' starting schema: %s\n", conn.error().message.c_str());
        return;
    }
    if (auto m = apply_migrations(**conn); !m) {
        std::fprintf(stderr, "Could not make the books' starting schema: %s\n", m.error().c_str());
        return;
    }
    // What every open adds, so that the open of a copy finds it made.
    create_speed_indexes(**conn);
    create_side_tables(**conn);
    fresh.conn = std::move(*conn);
}

FreshSchema& fresh_schema() {
    static FreshSchema fresh;
    // A failure is remembered as well: the initializer runs once, so conn stays null and later
    // calls do not try again. The object is filled in place because its mutex cannot be moved.
    static const bool made = (make_fresh_schema(fresh), true);  // once; callers meanwhile wait
    (void)made;
    return fresh;
}

}  // namespace

bool prepare_fresh_schema() { return fresh_schema().conn != nullptr; }

// Returns the whole database as bytes, or an empty string when the schema could not be made or
// memory ran out.
std::string fresh_schema_image() {
    FreshSchema& fresh = fresh_schema();
    if (!fresh.conn) return {};
    std::lock_guard one_at_a_time(fresh.use);
    sqlite3_int64 size = 0;
    // With flags 0 SQLite hands back a buffer of its own making, which must be released with
    // sqlite3_free once copied.
    unsigned char* bytes = sqlite3_serialize(fresh.conn->raw(), "main", &size, 0);
    if (bytes == nullptr) return {};
    std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    sqlite3_free(bytes);
    return image;
}

DbResult<std::unique_ptr<Connection>> open_fresh_schema_image(std::span<const unsigned char> image) {
    auto conn = open_configured_connection(":memory:");
    if (!conn) return std::unexpected(conn.error());
    // FREEONCLOSE makes SQLite free this buffer and RESIZEABLE lets it reallocate it, so it must
    // come from SQLite's allocator. A request for zero bytes gives null, which is why null counts
    // as a failure only for a non-empty image.
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (bytes == nullptr && !image.empty()) return std::unexpected(DbError{SQLITE_NOMEM, "out of memory", true});
    if (!image.empty()) std::memcpy(bytes, image.data(), image.size());
    const auto size = static_cast<sqlite3_int64>(image.size());
    const int rc = sqlite3_deserialize((*conn)->raw(), "main", bytes, size, size,
                                       SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    // On failure SQLite has already freed the buffer because of FREEONCLOSE; freeing it here would
    // be a second free.
    if (rc != SQLITE_OK) return std::unexpected((*conn)->last_error(rc));
    // Deserializing does not prove the bytes are a database; reading the version is what makes
    // SQLite look at them.
    auto version = read_version(**conn);
    if (!version) return std::unexpected(DbError{SQLITE_NOTADB, version.error(), false});
    if (*version != known_step_count())
        return std::unexpected(DbError{SQLITE_ERROR,
                                       "the image is at schema step " + std::to_string(*version) + ", not " +
                                           std::to_string(known_step_count()),
                                       false});
    return conn;
}

// Has an effect only before the starting schema is first asked for, as the image is looked at
// once. The bytes are copied, so the caller's buffer need not outlive the call.
void use_fresh_schema_image(std::span<const unsigned char> image) {
    std::lock_guard guard(g_image_mutex);
    g_image.assign(image.begin(), image.end());
}

namespace {

bool is_name_char(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
}

// The words of `sql`, lower-cased, each a run of name characters; what lies
// between them (spaces, quotes, punctuation) is dropped.
std::vector<std::string> sql_words(std::string_view sql) {
    std::vector<std::string> words;
    std::string word;
    for (const char ch : sql) {
        if (is_name_char(ch)) {
            word += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no specified content, so it is cleared before the next word
            // is gathered.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The name after "create table [if not exists]", "drop table [if exists]"
// or "alter table ... rename to" at `at` (the index of "table"), or empty.
std::string_view table_after(const std::vector<std::string>& w, std::size_t at, std::initializer_list<const char*> skip) {
    // For "drop table if exists t" with skip {if, exists}, at is 1, the loop moves i from 2 to 4,
    // and w[4] is t. The view points into w and is valid only as long as w is.
    std::size_t i = at + 1;
    for (const char* word : skip) {
        if (i >= w.size() || w[i] != word) return i < w.size() ? std::string_view(w[i]) : std::string_view();
        ++i;
    }
    return i < w.size() ? std::string_view(w[i]) : std::string_view();
}

// Replays the steps in order, so a rebuild comes out right: create t_new, drop t, rename t_new to
// t leaves just t. Only the steps' SQL text is read; tables made by a step's code do not appear.
std::set<std::string, std::less<>> read_step_tables() {
    std::set<std::string, std::less<>> tables;
    for (const Step& step : step_list().steps) {
        const std::vector<std::string> w = sql_words(step.sql);
        for (std::size_t i = 1; i < w.size(); ++i) {
            if (w[i] != "table") continue;
            const bool if_exists = i + 2 < w.size() && w[i + 1] == "if";
            if (w[i - 1] == "create") {
                tables.insert(std::string(if_exists ? table_after(w, i, {"if", "not", "exists"}) : table_after(w, i, {})));
            } else if (w[i - 1] == "drop") {
                tables.erase(std::string(if_exists ? table_after(w, i, {"if", "exists"}) : table_after(w, i, {})));
            } else if (w[i - 1] == "alter" && i + 4 < w.size() && w[i + 2] == "rename" && w[i + 3] == "to") {
                // In "alter table a rename to b" the old name is at i + 1 and the new one at i +
                // 4. A rename of a table not in the set adds nothing.
                if (tables.erase(w[i + 1]) > 0) tables.insert(w[i + 4]);
            }
        }
    }
    // A statement text ending right after "table" yields an empty name, dropped here.
    tables.erase("");
    return tables;
}

}  // namespace

// The names are in lower case, so a caller must lower-case what it looks up. The transparent
// comparison allows a lookup by string_view.
const std::set<std::string, std::less<>>& schema_step_tables() {
    static const std::set<std::string, std::less<>> tables = read_step_tables();
    return tables;
}

// Gives columns whose default is the current time that default anew, in every row where they are
// not null. It would overwrite genuine times too, so it belongs only on a database just copied
// from the starting schema.
DbResult<void> restamp_fresh_rows(Connection& conn) {
    auto tables = conn.query_all(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%' "
        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name",
        [](Stmt& st) { return st.get_text(0); });
    if (!tables) return std::unexpected(tables.error());
    // Doubles inner quotes, so a"b becomes "a""b" and any name can stand in the joined SQL.
    const auto quoted = [](const std::string& name) {
        std::string q = "\"";
        for (const char ch : name) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
    };
    std::vector<std::string> updates;
    for (const std::string& table : *tables) {
        // The default comes back as its expression's text, which can be put into an UPDATE. A
        // column made with default datetime('now') becomes: "made" = CASE WHEN "made" IS NULL THEN
        // NULL ELSE (datetime('now')) END.
        auto stamped = conn.query_all(
            "SELECT name, dflt_value FROM pragma_table_info(?1) WHERE lower(dflt_value) LIKE '%''now''%' "
            "OR lower(dflt_value) LIKE '%current\\_%' ESCAPE '\\' ORDER BY cid",
            [](Stmt& st) { return std::pair{st.get_text(0), st.get_text(1)}; }, table);
        if (!stamped) return std::unexpected(stamped.error());
        if (stamped->empty()) continue;
        std::string sql = "UPDATE " + quoted(table) + " SET ";
        for (std::size_t i = 0; i < stamped->size(); ++i) {
            const auto& [column, fallback] = (*stamped)[i];
            sql += (i ? ", " : "") + quoted(column) + " = CASE WHEN " + quoted(column) + " IS NULL THEN NULL ELSE (" +
                   fallback + ") END";
        }
        updates.push_back(std::move(sql));
    }
    if (updates.empty()) return {};
    int triggers_were = 1;
    // A value of -1 only asks for the present setting, so that it can be put back below.
    sqlite3_db_config(conn.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers_were);
    // The tables' own triggers must not fire for these updates, as they could write further rows
    // or refuse the change.
    sqlite3_db_config(conn.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    auto run = [&]() -> DbResult<void> {
        if (auto b = conn.exec_batch("BEGIN"); !b) return b;
        for (const std::string& sql : updates) {
            if (auto u = conn.exec_batch(sql); !u) {
                (void)conn.exec_batch("ROLLBACK");
                return u;
            }
        }
        if (auto c = conn.exec_batch("COMMIT"); !c) {
            if (!conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
            return c;
        }
        return {};
    }();
    // The setting belongs to the connection and outlasts the transaction; placed after the lambda,
    // this runs whether the updates succeeded or failed.
    sqlite3_db_config(conn.raw(), SQLITE_DBCONFIG_ENABLE_TRIGGER, triggers_were, nullptr);
    return run;
}

// Fills an empty database with the starting schema and refuses one that holds anything, since the
// backup would replace its whole content.
DbResult<void> copy_fresh_schema(Connection& dest) {
    FreshSchema& fresh = fresh_schema();
    if (!fresh.conn) return std::unexpected(DbError{SQLITE_ERROR, "the books' starting schema could not be made", false});
    // Empty: no schema object and no version (setting the log's mode on a
    // new file has written its first page already).
    auto objects = dest.query_row("SELECT (SELECT count(*) FROM sqlite_master) + (SELECT user_version FROM pragma_user_version)",
                                  [](Stmt& st) { return st.get_int64(0); });
    if (!objects) return std::unexpected(objects.error());
    if (*objects != 0) return std::unexpected(DbError{SQLITE_ERROR, "the database to start already holds books", false});
    std::lock_guard one_at_a_time(fresh.use);
    sqlite3_backup* copy = sqlite3_backup_init(dest.raw(), "main", fresh.conn->raw(), "main");
    if (copy == nullptr) return std::unexpected(dest.last_error(sqlite3_errcode(dest.raw())));
    // -1 copies all pages in one call, so success is SQLITE_DONE and SQLITE_OK would mean pages
    // are left.
    const int stepped = sqlite3_backup_step(copy, -1);
    // Called even after a failed step, since it releases the backup. The step's own code is then
    // checked first, as it is the earlier cause.
    const int finished = sqlite3_backup_finish(copy);
    if (stepped != SQLITE_DONE) return std::unexpected(DbError{stepped, sqlite3_errstr(stepped), true});
    if (finished != SQLITE_OK) return std::unexpected(dest.last_error(finished));
    // Comes after the finish because the destination must not be used while a backup into it is
    // open. If it fails the schema is already in dest, so a second call on the same database would
    // be refused as not empty.
    return restamp_fresh_rows(dest);
}

}  // namespace qv::db
