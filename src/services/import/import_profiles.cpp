/*
 * Keeps saved mappings by passing each operation to the row functions under the connection's lock,
 * and compares a mapping's columns with a file's header. Checks on the given text run before the
 * lock is taken, so a refused save never touches the database. The column comparison needs no
 * database at all.
 */
#include "services/import/import_profiles.hpp"

#include <algorithm>
#include <string_view>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/import/import_profile_rows.hpp"
#include "util/field_checks.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

Result<std::vector<models::ImportProfile>> load_import_profiles(db::Database& db) {
    auto g = db::lock_connection(db);
    return repo::load_import_profiles(g.conn());
}

Result<models::ImportProfile> find_import_profile(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::find_import_profile(g.conn(), id);
}

Result<std::int64_t> store_import_profile(db::Database& db, const models::ImportProfile& profile) {
    const std::string_view name = util::trim_unicode_space(profile.name);
    if (name.empty()) return fail(AppError::validation("Give the mapping a name so you can find it again."));
    if (auto r = require_plain_text(name, kNameMaxChars, "The mapping's name"); !r) return fail(r.error());
    if (util::trim_unicode_space(profile.spec.group_by).empty())
        return fail(AppError::validation("Choose the column whose value groups rows into one document."));
    auto g = db::lock_connection(db);
    // The name is a view into profile.name, so profile must outlive this call.
    return repo::store_import_profile_row(g.conn(), name, profile.spec);
}

Status touch_import_profile(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::touch_import_profile(g.conn(), id);
}

Status remove_import_profile(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    // Check and removal share one hold of the lock, so no other holder can remove the row in
    // between.
    if (auto r = db::require_row(g.conn(), "import_profiles", id, "Import profile"); !r) return r;
    return repo::remove_import_profile(g.conn(), id);
}

std::vector<std::string> profile_spec_columns(const models::GroupedImportSpec& spec,
                                              const std::vector<std::string>& headers) {
    std::vector<std::string> wanted;
    const auto collect = [&](const std::string& name) {
        if (util::trim_unicode_space(name).empty()) return;
        // A linear search keeps the order of first mention, which a sorted set would lose. Repeats
        // are compared untrimmed, so "SKU" and " SKU" are two entries and both are reported if the
        // header lacks them.
        if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) return;
        wanted.push_back(name);
    };
    collect(spec.group_by);
    if (spec.kind_column) collect(*spec.kind_column);
    for (const auto* list : {&spec.header_fields, &spec.line_fields})
        for (const auto& mapping : *list)
            for (const auto& column : mapping.columns) collect(column);

    std::vector<std::string> missing;
    for (const auto& name : wanted) {
        const std::string_view bare = util::trim_unicode_space(name);
        const bool present = std::any_of(headers.begin(), headers.end(), [&](const std::string& h) {
            // Outer spaces are ignored on both sides: " Order No " in the file satisfies "Order
            // No", but "order no" does not.
            return util::trim_unicode_space(h) == bare;
        });
        if (!present) missing.push_back(name);
    }
    return missing;
}

}  // namespace qv::imports
