/*
 * Runs the four filtered lists, each by the same path: a base SELECT, one condition per filter
 * field that is present, the order, then a row reader applied to each row. WHERE 1=1 lets every
 * condition start with AND, whichever ones are used. Each reader takes columns by position, so its
 * SELECT and the reader must be changed together.
 */
#include "repositories/ledger/currency_location_service_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {
// Flags are stored as integers, so a filter binds 1 or 0; 1 is also the one value the readers take
// as true.
std::int64_t as_int_flag(bool b) { return b ? 1 : 0; }
}  // namespace

// No column is checked on its own line; a failed read comes out through finish, so the caller gets
// either a whole entry or the error.
DbResult<models::CurrencyListEntry> read_currency_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::CurrencyListEntry c;
    c.id = r.integer(0);
    c.code = r.text(1);
    c.name = r.text(2);
    c.symbol = r.text(3);
    c.decimal_places = r.int32(4);
    c.is_active = r.int32_is_one(5);
    return r.finish(std::move(c));
}

DbResult<models::ExchangeRateRow> read_exchange_rate_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ExchangeRateRow x;
    x.id = r.integer(0);
    x.from_currency_code = r.text(1);
    x.to_currency_code = r.text(2);
    x.rate = r.real(3);
    x.effective_date = r.text(4);
    x.source = r.text(5);
    x.row_version = r.integer(6);
    return r.finish(std::move(x));
}

DbResult<models::LocationListEntry> read_location_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::LocationListEntry l;
    l.id = r.integer(0);
    l.name = r.text(1);
    l.description = r.opt_text(2);
    l.address = r.opt_text(3);
    l.is_active = r.int32_is_one(4);
    l.row_version = r.integer(5);
    return r.finish(std::move(l));
}

// The code may be NULL and is then absent, while the name is read as required text.
DbResult<models::ServiceSummary> read_service_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::ServiceSummary s;
    s.id = r.integer(0);
    s.code = r.opt_text(1);
    s.name = r.text(2);
    s.description = r.opt_text(3);
    s.default_price = r.real(4);
    s.is_active = r.int32_is_one(5);
    s.is_taxable = r.int32_is_one(6);
    return r.finish(std::move(s));
}

Result<std::vector<models::CurrencyListEntry>> list_currencies(db::Connection& conn, const CurrencyListQuery& q) {
    rows::BuiltQuery b("SELECT id, code, name, symbol, decimal_places, is_active FROM currencies WHERE 1=1");
    // Tests whether the filter is present, not its value: false selects the inactive currencies,
    // and an absent flag selects both kinds.
    if (q.is_active) b.add(" AND is_active = ?", as_int_flag(*q.is_active));
    if (q.search) {
        // The pattern is bound once and its number written into both conditions: ?2 twice when the
        // active flag took ?1, otherwise ?1 twice.
        const std::string n = std::to_string(b.bind_next(rows::contains_pattern(*q.search)));
        b.append(" AND (code LIKE ?" + n + " OR name LIKE ?" + n + ")");
    }
    b.append(" ORDER BY code");
    return rows::mapped(b.query_all(conn, read_currency_row));
}

Result<std::vector<models::ExchangeRateRow>> list_exchange_rates(db::Connection& conn,
                                                                 const ExchangeRateListQuery& q) {
    rows::BuiltQuery b(
        "SELECT id, from_currency_code, to_currency_code, rate, effective_date, source, row_version "
        "FROM exchange_rates WHERE 1=1");
    if (q.from_currency_code) b.add(" AND from_currency_code = ?", *q.from_currency_code);
    if (q.to_currency_code) b.add(" AND to_currency_code = ?", *q.to_currency_code);
    // Both ends are included, so equal date_from and date_to select the rates with exactly that
    // effective date.
    if (q.date_from) b.add(" AND effective_date >= ?", *q.date_from);
    if (q.date_to) b.add(" AND effective_date <= ?", *q.date_to);
    b.append(" ORDER BY effective_date DESC, from_currency_code, to_currency_code");
    return rows::mapped(b.query_all(conn, read_exchange_rate_row));
}

Result<std::vector<models::LocationListEntry>> list_locations(db::Connection& conn,
                                                              const models::LocationFilter& filter) {
    rows::BuiltQuery b("SELECT id, name, description, address, is_active, row_version FROM locations WHERE 1=1");
    if (filter.is_active) b.add(" AND is_active = ?", as_int_flag(*filter.is_active));
    if (filter.search) {
        const std::string n = std::to_string(b.bind_next(rows::contains_pattern(*filter.search)));
        // A NULL description or address makes its own LIKE NULL, which does not stop a match on
        // another column. The brackets keep the ORs together, so the active condition still
        // applies to all three.
        b.append(" AND (name LIKE ?" + n + " OR description LIKE ?" + n + " OR address LIKE ?" + n + ")");
    }
    b.append(" ORDER BY name");
    return rows::mapped(b.query_all(conn, read_location_row));
}

Result<std::vector<models::ServiceSummary>> list_services(db::Connection& conn, const ServiceListQuery& q) {
    rows::BuiltQuery b("SELECT id, code, name, description, default_price, is_active, is_taxable FROM services WHERE 1=1");
    if (q.search) {
        const std::string n = std::to_string(b.bind_next(rows::contains_pattern(*q.search)));
        b.append(" AND (name LIKE ?" + n + " OR code LIKE ?" + n + " OR description LIKE ?" + n + ")");
    }
    if (q.is_active) b.add(" AND is_active = ?", as_int_flag(*q.is_active));
    // NATURALSORT is not one of SQLite's own collations: it must be registered on the connection,
    // or the statement fails to prepare.
    b.append(" ORDER BY name COLLATE NATURALSORT");
    // Appended last, since SQL takes paging only after ORDER BY; the pages are then cut from the
    // sorted list.
    b.append(rows::pagination_clause(q.page, q.per_page));
    return rows::mapped(b.query_all(conn, read_service_row));
}

}  // namespace qv::repo
