// Writes the schema of a freshly migrated company (tables, then indexes,
// views and triggers) as SQL text to the file named by its one argument: the
// in-memory company of the report query fuzz target.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "db/connection.hpp"
#include "support/temp_dir.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: report_schema_sql OUT.sql\n");
        return 2;
    }
    qv::test::TempDir dir;
    auto db = qv::db::open_company_database((dir / "schema.db").string());
    if (!db) {
        std::fprintf(stderr, "report_schema_sql: %s\n", db.error().message.c_str());
        return 1;
    }
    auto g = qv::db::lock_connection(**db);
    auto rows = g->query_all(
        // A virtual table's own (shadow) tables are made by its CREATE VIRTUAL
        // TABLE, so they are not written again.
        "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT IN "
        "(SELECT name FROM pragma_table_list WHERE type = 'shadow') ORDER BY "
        "CASE type WHEN 'table' THEN 0 WHEN 'index' THEN 1 WHEN 'view' THEN 2 ELSE 3 END, rowid",
        [](qv::db::Stmt& st) { return st.get_text(0); });
    if (!rows) {
        std::fprintf(stderr, "report_schema_sql: %s\n", rows.error().message.c_str());
        return 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    for (const auto& sql : *rows) out << sql << ";\n";
    return out ? 0 : 1;
}
