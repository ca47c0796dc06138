#include "services/ledger/program_tables.hpp"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "db/connection.hpp"
#include "db/migrations.hpp"

namespace qv::ledger {

namespace {

std::set<std::string, std::less<>> measure_tables() {
    std::set<std::string, std::less<>> names;
    auto conn = db::open_configured_connection(":memory:");
    if (!conn) {
        std::fprintf(stderr, "Could not list the program's tables: %s\n", conn.error().message.c_str());
        return names;
    }
    if (auto m = db::apply_migrations(**conn); !m) {
        std::fprintf(stderr, "Could not list the program's tables: %s\n", m.error().c_str());
        return names;
    }
    auto rows = (*conn)->query_all(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
        [](db::Stmt& st) { return st.get_text(0); });
    if (rows)
        for (auto& n : *rows) names.insert(std::move(n));
    return names;
}

}  // namespace

bool is_program_table(std::string_view name) {
    static const std::set<std::string, std::less<>> tables = measure_tables();
    return tables.find(name) != tables.end();
}

}  // namespace qv::ledger
