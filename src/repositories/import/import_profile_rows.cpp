#include "repositories/import/import_profile_rows.hpp"

#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "repositories/rows/collect.hpp"

namespace qv::repo {

namespace {

// A row with its column mapping still as JSON text; the mapping is read after the query.
struct ImportProfileStoredRow {
    std::int64_t id = 0;
    std::string name;
    std::string spec;
    std::optional<std::string> last_used_at, created_at, updated_at;
};

constexpr std::string_view kImportProfileSelect =
    "SELECT id, name, spec, last_used_at, created_at, updated_at FROM import_profiles "
    "ORDER BY last_used_at IS NULL, last_used_at DESC, name COLLATE NOCASE";

}  // namespace

Result<std::vector<models::ImportProfile>> load_import_profiles(db::Connection& conn) {
    auto rows = conn.query_all(kImportProfileSelect, [](db::Stmt& st) {
        return ImportProfileStoredRow{st.get_int64(0),          st.get_text(1),          st.get_text(2),
                                      st.get_optional_text(3), st.get_optional_text(4), st.get_optional_text(5)};
    });
    if (!rows) return fail(AppError::from_sqlite(rows.error()));
    std::vector<models::ImportProfile> out;
    out.reserve(rows->size());
    for (auto& row : *rows) {
        auto spec = json::read_text<models::GroupedImportSpec>(row.spec);
        if (!spec) continue;
        out.push_back(models::ImportProfile{row.id, std::move(row.name), std::move(*spec), std::move(row.created_at),
                                            std::move(row.updated_at), std::move(row.last_used_at)});
    }
    return out;
}

Result<models::ImportProfile> find_import_profile(db::Connection& conn, std::int64_t id) {
    auto all = load_import_profiles(conn);
    if (!all) return fail(all.error());
    for (auto& p : *all)
        if (p.id == id) return std::move(p);
    return fail(AppError::not_found("Import profile " + std::to_string(id) + " not found"));
}

Result<std::int64_t> store_import_profile_row(db::Connection& conn, std::string_view name,
                                              const models::GroupedImportSpec& spec) {
    const std::string text = json::write(spec);
    auto found = conn.query_optional("SELECT id FROM import_profiles WHERE name = ?1 COLLATE NOCASE",
                                     [](db::Stmt& st) { return st.get_int64(0); }, name);
    if (found && *found) {
        const std::int64_t id = **found;
        auto r = conn.execute("UPDATE import_profiles SET spec = ?1, updated_at = datetime('now') WHERE id = ?2",
                              text, id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
        return id;
    }
    auto r = conn.execute("INSERT INTO import_profiles (name, spec) VALUES (?1, ?2)", name, text);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return conn.last_insert_rowid();
}

Status touch_import_profile(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute("UPDATE import_profiles SET last_used_at = datetime('now') WHERE id = ?1", id));
}

Status remove_import_profile(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute("DELETE FROM import_profiles WHERE id = ?1", id));
}

}  // namespace qv::repo
