/*
 * Looks up the company settings, accounts and locations that statements are built from, and counts
 * adjusting entries. The functions share no state and can be called in any order. They treat
 * failure in two ways: those returning a plain value fall back to a default and hide a database
 * error, while those returning a Result pass it on.
 */
#include "repositories/reports/statement_rows.hpp"

#include <algorithm>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

int read_fiscal_year_start_month(db::Connection& conn) {
    auto r = conn.query_optional("SELECT COALESCE(fiscal_year_start_month, 1) FROM company_settings WHERE id = 1",
                                 [](const db::Stmt& st) { return rows::read_integer(st, 0); });
    // A failed query and a missing settings row both end in January, as a NULL month does through
    // COALESCE.
    if (!r || !*r) return 1;
    // Clamping happens before the narrowing to int, so an outsized stored number can't wrap into
    // some other month: 0 becomes 1 and 15 becomes 12.
    return static_cast<int>(std::clamp<std::int64_t>(**r, 1, 12));
}

// NULLIF turns an empty entity type into NULL, so empty, NULL, a missing row and a failed query
// all give the same default.
std::string read_entity_type(db::Connection& conn) {
    auto r = conn.query_optional(
        "SELECT COALESCE(NULLIF(entity_type, ''), 'sole_proprietorship') FROM company_settings WHERE id = 1",
        [](const db::Stmt& st) { return rows::read_text(st, 0); });
    if (!r || !*r) return "sole_proprietorship";
    return std::move(**r);
}

// Tries the role first, then the number, then returns the number and name passed in, so the caller
// gets an account to show in every case. That last pair may match no row in accounts. A failed
// query counts as not found and moves on to the next step.
StatementAccount account_for_role_or_number(db::Connection& conn, std::string_view role, std::string_view number,
                                            std::string_view name) {
    auto read = [](const db::Stmt& st) -> DbResult<StatementAccount> {
        rows::RowReader r(st);
        StatementAccount a;
        a.account_number = r.text(0);
        a.account_name = r.text(1);
        return r.finish(std::move(a));
    };
    // An account holding the role wins even if its number differs from `number`. With several
    // matches the lowest id is taken, which keeps the answer the same from run to run.
    if (auto by_role = conn.query_optional(
            "SELECT account_number, name FROM accounts WHERE system_role = ?1 ORDER BY id LIMIT 1", read, role);
        by_role && *by_role)
        return std::move(**by_role);
    if (auto by_number = conn.query_optional(
            "SELECT account_number, name FROM accounts WHERE account_number = ?1 ORDER BY id LIMIT 1", read, number);
        by_number && *by_number)
        return std::move(**by_number);
    return StatementAccount{std::string(number), std::string(name)};
}

Result<std::int64_t> count_posted_adjusting_entries(db::Connection& conn, std::string_view from_date,
                                                    std::string_view through_date) {
    return rows::mapped(conn.query_row(
        "SELECT COUNT(*) FROM journal_entries WHERE is_adjusting = 1 AND is_posted = 1"
        " AND entry_date >= ?1 AND entry_date <= ?2",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, from_date, through_date));
}

// An account qualifies by any one of three signs: a fixed asset points to it, its number is 1510,
// or its name contains one of the two phrases in any letter case. The parentheses hold type 4 as a
// condition on all three. A NULL accumulated_account_id makes the IN test NULL instead of false
// for accounts not listed, which is harmless here because the tests are joined by OR; under NOT IN
// it would drop rows.
Result<std::unordered_set<std::int64_t>> read_accumulated_depreciation_accounts(db::Connection& conn) {
    auto ids = rows::mapped(conn.query_all(
        "SELECT a.id FROM accounts a WHERE a.account_type_id = 4 AND ("
        " a.id IN (SELECT accumulated_account_id FROM fixed_assets) OR a.account_number = '1510'"
        " OR lower(a.name) LIKE '%accumulated depreciation%' OR lower(a.name) LIKE '%accumulated amortization%')",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }));
    if (!ids) return fail(ids.error());
    return std::unordered_set<std::int64_t>(ids->begin(), ids->end());
}

Result<std::vector<std::int64_t>> read_account_ids_of_type(db::Connection& conn, std::int64_t type_id) {
    return rows::mapped(conn.query_all("SELECT id FROM accounts WHERE account_type_id = ?1 ORDER BY id",
                                       [](const db::Stmt& st) { return rows::read_integer(st, 0); }, type_id));
}

// Keyed by account number, not id. A number shared by two accounts appears once in the map, with
// the type of one of them.
Result<std::unordered_map<std::string, std::int64_t>> read_account_type_ids(db::Connection& conn) {
    auto read = [](const db::Stmt& st) -> DbResult<std::pair<std::string, std::int64_t>> {
        rows::RowReader r(st);
        std::pair<std::string, std::int64_t> p;
        p.first = r.text(0);
        p.second = r.integer(1);
        return r.finish(std::move(p));
    };
    auto rows_read = rows::mapped(conn.query_all("SELECT account_number, account_type_id FROM accounts", read));
    if (!rows_read) return fail(rows_read.error());
    return std::unordered_map<std::string, std::int64_t>(rows_read->begin(), rows_read->end());
}

// One location whose id or name can't be read fails the whole map, so the caller never gets a
// partial one.
Result<std::unordered_map<std::int64_t, std::string>> read_location_names(db::Connection& conn) {
    auto read = [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, std::string>> {
        rows::RowReader r(st);
        std::pair<std::int64_t, std::string> p;
        p.first = r.integer(0);
        p.second = r.text(1);
        return r.finish(std::move(p));
    };
    auto rows_read = rows::mapped(conn.query_all("SELECT id, name FROM locations", read));
    if (!rows_read) return fail(rows_read.error());
    return std::unordered_map<std::int64_t, std::string>(rows_read->begin(), rows_read->end());
}

}  // namespace qv::repo
