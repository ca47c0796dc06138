#include "db/plain_refusals.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"

namespace qv::db {

namespace {

constexpr int kConstraintUnique = 19 | (8 << 8);      // SQLITE_CONSTRAINT_UNIQUE
constexpr int kConstraintPrimaryKey = 19 | (6 << 8);  // SQLITE_CONSTRAINT_PRIMARYKEY
constexpr int kConstraintForeignKey = 19 | (3 << 8);  // SQLITE_CONSTRAINT_FOREIGNKEY

bool plain_identifier(std::string_view name) {
    if (name.empty()) return false;
    for (char ch : name)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
    return true;
}

AppError bad_name(std::string_view name) {
    return AppError::database("not a table or column name: " + std::string(name));
}

// The tables whose rows a run's memo may vouch for: `id` is their rowid.
constexpr std::string_view kRunMemoTables[] = {"products", "accounts", "customers"};
constexpr char kRowExists[std::size(kRunMemoTables)] = {};  // one question per table

}  // namespace

Status require_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label) {
    if (!plain_identifier(table)) return fail(bad_name(table));
    const auto at = std::ranges::find(kRunMemoTables, table) - std::begin(kRunMemoTables);
    RunLookups* memo = at < std::ssize(kRunMemoTables) ? run_lookups(c) : nullptr;
    const void* question = memo ? &kRowExists[at] : nullptr;
    if (memo && memo->find(question, id)) return {};
    auto r = c.query_row("SELECT EXISTS (SELECT 1 FROM " + std::string(table) + " WHERE id = ?1)",
                         [](Stmt& st) { return st.get_int64(0) != 0; }, id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (!*r) return fail(AppError::not_found(std::string(label) + " " + std::to_string(id) + " not found"));
    if (memo) memo->remember(question, id, {}, {{table, id}});
    return {};
}

Status require_row(Connection& c, std::string_view table, const std::optional<std::int64_t>& id,
                   std::string_view label) {
    if (!id) return {};
    return require_row(c, table, *id, label);
}

Status delete_row(Connection& c, std::string_view table, std::int64_t id, std::string_view label) {
    if (auto r = require_row(c, table, id, label); !r) return r;
    auto d = c.execute("DELETE FROM " + std::string(table) + " WHERE id = ?1", id);
    if (!d) return fail(write_refusal(d.error()));
    return {};
}

Status require_rows(Connection& c, std::initializer_list<RowRef> refs) {
    for (const auto& ref : refs)
        if (auto r = require_row(c, ref.table, ref.id, ref.label); !r) return r;
    return {};
}

Status require_unused(Connection& c, std::string_view table, std::string_view column, std::string_view value,
                      std::string_view label, std::optional<std::int64_t> except_id) {
    if (!plain_identifier(table)) return fail(bad_name(table));
    if (!plain_identifier(column)) return fail(bad_name(column));
    auto r = c.query_row("SELECT EXISTS (SELECT 1 FROM " + std::string(table) + " WHERE " + std::string(column) +
                             " = ?1 AND (?2 IS NULL OR id != ?2))",
                         [](Stmt& st) { return st.get_int64(0) != 0; }, value, except_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    if (*r) return fail(AppError::validation(std::string(label) + " " + std::string(value) + " is already used"));
    return {};
}

AppError not_found_or_error(const DbError& e, std::string_view label, std::int64_t id) {
    if (!e.reported_by_sqlite && e.message == Connection::no_rows_error().message)
        return AppError::not_found(std::string(label) + " " + std::to_string(id) + " not found");
    return AppError::from_sqlite(e);
}

bool unique_refusal_of(const DbError& e, std::string_view constraint) {
    return e.reported_by_sqlite && (e.code == kConstraintUnique || e.code == kConstraintPrimaryKey) &&
           e.message.find(constraint) != std::string::npos;
}

AppError write_refusal(const DbError& e, std::span<const UniqueLabel> uniques) {
    for (const auto& u : uniques)
        if (unique_refusal_of(e, u.constraint)) return AppError::validation(std::string(u.label) + " is already used");
    if (e.reported_by_sqlite && e.code == kConstraintForeignKey)
        return AppError::validation(kMissingReferenceText);
    return AppError::from_sqlite(e);
}

}  // namespace qv::db
