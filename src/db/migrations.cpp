#include "db/migrations.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "db/schema/step_list.hpp"

namespace qv::db {
namespace {

// Both ranges joined, with the numbering checked once: step i (0-based) must
// carry number i + 1. A gap or an overlap is a fault of the program itself.
struct StepList {
    std::vector<Step> steps;
    std::string fault;  // empty when the list is sound
};

const StepList& step_list() {
    static const StepList list = [] {
        StepList l;
        for (auto range : {steps_001_080(), steps_081_155()}) {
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
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string damaged_text(const std::string& message, const std::string& where) {
    return std::string(kDamagedFileText) + " (SQLite reported: " + message + ", " + where + ")";
}

// Length of the first complete statement of `sql` (through its ';'), or all of it.
std::size_t statement_end(std::string_view sql) {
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
        std::size_t used = tail ? static_cast<std::size_t>(tail - rest.data()) : rest.size();
        if (rc != SQLITE_OK) used = statement_end(rest);  // a failed prepare leaves the tail mid-statement
        const std::string_view stmt_text = rest.substr(0, used);
        if (rc == SQLITE_OK && st) {
            do rc = sqlite3_step(st);
            while (rc == SQLITE_ROW);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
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
        for (int n = version + 1; n <= target; ++n) {
            const Step& step = list.steps[static_cast<std::size_t>(n - 1)];
            if (auto r = run_step_sql(conn, step); !r) return r;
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
    if (!run && !conn.autocommit()) (void)conn.exec_batch("ROLLBACK");
    return run;
}

}  // namespace

std::expected<void, std::string> apply_migrations(Connection& conn) { return migrate(conn, known_step_count()); }

std::expected<void, std::string> run_migrations(Connection& conn) { return apply_migrations(conn); }

std::expected<void, std::string> apply_migrations_up_to(Connection& conn, int target) { return migrate(conn, target); }

int known_step_count() { return static_cast<int>(step_list().steps.size()); }

int latest_schema_version() {
    static const int version = [] {
        auto conn = Connection::open(":memory:", Connection::default_flags());
        if (!conn) {
            std::fprintf(stderr, "schema check: cannot open a scratch database: %s\n", conn.error().message.c_str());
            std::abort();
        }
        if (auto m = apply_migrations(**conn); !m) {
            std::fprintf(stderr, "schema check: the schema steps fail on an empty database: %s\n",
                         m.error().c_str());
            std::abort();
        }
        auto v = read_version(**conn);
        return v ? *v : 0;
    }();
    return version;
}

}  // namespace qv::db
