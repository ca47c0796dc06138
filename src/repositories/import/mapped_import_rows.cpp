/*
 * Supplies a column-mapped import with what is already stored: streams of existing keys and vendor
 * names, and single-id lookups for a customer or an account. Both streams go through one stepping
 * loop that hands each row to a callback, so no list is built here. The callback runs while the
 * statement is still open, and a failure part way comes after the earlier rows have been handed
 * over. The lookups return at most one id and report "no match" as an empty optional, not as an
 * error.
 */
#include "repositories/import/mapped_import_rows.hpp"

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// Each enumerator maps to a complete literal statement, so no outside text enters the SQL and the
// returned view stays valid for the whole run. The key must stay the first selected column, since
// the reader takes column 0.
std::string_view mapped_key_sql(MappedKeyColumn column) {
    switch (column) {
        case MappedKeyColumn::CustomerCompanyName:
            return "SELECT company_name FROM customers WHERE company_name IS NOT NULL";
        case MappedKeyColumn::CustomerEmail: return "SELECT email FROM customers WHERE email IS NOT NULL";
        case MappedKeyColumn::VendorCompanyName:
            return "SELECT company_name FROM vendors WHERE company_name IS NOT NULL";
        case MappedKeyColumn::VendorEmail: return "SELECT email FROM vendors WHERE email IS NOT NULL";
        case MappedKeyColumn::ProductName: return "SELECT name FROM products WHERE name IS NOT NULL";
        case MappedKeyColumn::ProductSku: return "SELECT sku FROM products WHERE sku IS NOT NULL";
        case MappedKeyColumn::ServiceName: return "SELECT name FROM services WHERE name IS NOT NULL";
        case MappedKeyColumn::AccountNumber:
            return "SELECT account_number FROM accounts WHERE account_number IS NOT NULL";
        case MappedKeyColumn::InvoiceNumber:
            return "SELECT invoice_number FROM invoices WHERE invoice_number IS NOT NULL";
        case MappedKeyColumn::EstimateNumber:
            return "SELECT estimate_number FROM estimates WHERE estimate_number IS NOT NULL";
        case MappedKeyColumn::BillNumber: return "SELECT bill_number FROM bills WHERE bill_number IS NOT NULL";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch, a
    // compiler can warn when a new enumerator lacks its query.
    return {};
}

// Steps `sql` to its end, handing each row to `each`.
template <class F>
Status mapped_import_each_row(db::Connection& conn, std::string_view sql, F&& each) {
    auto st = conn.prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    // A step has three outcomes: an error ends the read and is returned, false means the rows are
    // used up and gives success, and true means a row is ready for the callback. An empty table
    // therefore succeeds without a single call.
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return {};
        each(*st);
    }
}

}  // namespace

Status read_mapped_key_column(db::Connection& conn, MappedKeyColumn column,
                              const std::function<void(std::string_view)>& each) {
    // The key is passed on as a view. SQLite's column text does not outlive the next step, so a
    // callback that keeps the key must copy it.
    return mapped_import_each_row(conn, mapped_key_sql(column), [&](db::Stmt& st) { each(st.text_view(0)); });
}

// MIN over an empty set still yields one row holding NULL, which is why a one-row query fits and
// NULL reads as no customer. If customer 7 matches by company name and customer 3 by full name,
// the result is 3. A customer matching both ways appears twice, which MIN ignores, so UNION ALL
// need not remove duplicates.
Result<std::optional<std::int64_t>> find_customer_by_name_key(db::Connection& conn, std::string_view name) {
    // The second arm's test is the full-name index's own condition.
    return rows::mapped(conn.query_row(
        "SELECT MIN(id) FROM (SELECT id FROM customers WHERE company_name = ?1 UNION ALL SELECT id FROM customers "
        "WHERE first_name || ' ' || last_name = ?1 AND first_name IS NOT NULL AND last_name IS NOT NULL)",
        [](db::Stmt& st) { return st.get_optional_int64(0); }, name));
}

Status read_vendor_name_keys(db::Connection& conn,
                             const std::function<void(std::int64_t, std::string_view)>& each) {
    // The order matters when two vendors share a name: a callback that keeps the first id it sees
    // for a name ends up with the lowest one.
    return mapped_import_each_row(conn,
                                  "SELECT id, company_name FROM vendors WHERE company_name IS NOT NULL ORDER BY id",
                                  [&](db::Stmt& st) { each(st.get_int64(0), st.text_view(1)); });
}

Result<std::optional<std::int64_t>> find_cost_of_goods_sold_account(db::Connection& conn) {
    // With several accounts in the role, the ordering makes LIMIT 1 pick the lowest id. Without an
    // aggregate, no match means no row at all, hence the optional query.
    return rows::mapped(conn.query_optional("SELECT id FROM accounts WHERE system_role = 'cost_of_goods_sold' "
                                            "ORDER BY id LIMIT 1",
                                            [](db::Stmt& st) { return rows::read_integer(st, 0); }));
}

}  // namespace qv::repo
