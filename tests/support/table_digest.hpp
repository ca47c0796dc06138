// A fingerprint of every table's content in a company database, to show that
// a refused call changed nothing, and a cheap change counter that says when a
// fingerprint is worth taking at all.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace qv::test {

// Rows changed on this connection since it opened (inserts, updates and
// deletes, also those rolled back). Unchanged means no table changed.
inline std::int64_t total_changes(db::Database& db) {
    auto g = db::lock_connection(db);
    return sqlite3_total_changes64(g->raw());
}

// A hash of every table (by name) and every row (in stored order): each
// value with its storage class and length, so 1 and "1" differ. The bytes go
// through the standard library's compiled hash, not a loop of ours: a test
// takes this digest after every write, and in the sanitizer build a loop here
// would run unoptimised over every byte of the file.
inline std::uint64_t table_digest(db::Database& db) {
    auto g = db::lock_connection(db);
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, std::size_t n) {
        const std::uint64_t bytes =
            n == 0 ? 0 : std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(p), n));
        h = (h ^ bytes ^ (n << 1)) * 1099511628211ull;
    };
    auto names = g->query_all("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                              [](db::Stmt& st) { return st.get_text(0); });
    if (!names) return 0;
    for (const auto& name : *names) {
        mix(name.data(), name.size());
        std::string sql = "SELECT * FROM \"" + name + "\"";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(g->raw(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                const int type = sqlite3_column_type(st, c);
                mix(&type, sizeof type);
                const auto* bytes = sqlite3_column_blob(st, c);
                mix(bytes, static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
            }
        }
        sqlite3_finalize(st);
    }
    return h;
}

// "ok", or the problems PRAGMA integrity_check reports.
inline std::string integrity_check(db::Database& db) {
    auto g = db::lock_connection(db);
    auto rows = g->query_all("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
    if (!rows) return rows.error().message;
    std::string out;
    for (const auto& r : *rows) out += (out.empty() ? "" : "; ") + r;
    return out;
}

}  // namespace qv::test
