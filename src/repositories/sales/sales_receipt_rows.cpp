/*
 * Reads sales receipts from SQLite row by row and gives out their next number. One SELECT text
 * serves both the lookup by id and the filtered list: each appends its own conditions and hands
 * the rows to the same header reader, so the column order in that text and the positions in the
 * reader have to change together. Lines come from a separate query, and a caller who wants a whole
 * receipt makes both calls. Nothing is kept between calls; the work is done on the connection
 * passed in.
 */
#include "repositories/sales/sales_receipt_rows.hpp"

#include <string>
#include <utility>

#include "db/connection.hpp"
#include "models/sales/sales_receipt.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/series_numbers.hpp"

namespace qv::repo {

// The customer name is the trimmed company name, else the trimmed first and last name, else NULL.
// A blank company with first name "Ann" and no last name gives "Ann " and, once trimmed, "Ann".
// The inner COALESCEs are needed because joining text with a NULL gives NULL, which would lose the
// half that is there.
const std::string_view kSalesReceiptHeaderSql =
    "SELECT r.id, r.receipt_number, r.customer_id, r.receipt_date, r.amount, r.income_account_id, r.class_id, "
    "r.payment_method, r.reference_number, r.memo, r.bank_account_id, r.deposit_id, r.journal_entry_id, "
    "r.voided_at, r.created_at, "
    "COALESCE(NULLIF(TRIM(c.company_name), ''), "
    "NULLIF(TRIM(COALESCE(c.first_name, '') || ' ' || COALESCE(c.last_name, '')), '')), "
    "a.name, cl.name, b.name, d.deposit_number, COALESCE(r.tax_amount, 0), r.location_id, "
    "r.goods_services_value "
    "FROM sales_receipts r JOIN customers c ON c.id = r.customer_id "
    "JOIN accounts a ON a.id = r.income_account_id "
    "LEFT JOIN classes cl ON cl.id = r.class_id "
    "LEFT JOIN bank_accounts b ON b.id = r.bank_account_id "
    "LEFT JOIN deposits d ON d.id = r.deposit_id";

namespace {

// Equal line_order values fall back to id, so lines come out in the same order on every read.
constexpr std::string_view kSalesReceiptLinesSql =
    "SELECT id, product_id, service_id, description, quantity, unit_price, income_account_id, class_id, "
    "tax_rate_id, amount, tax_amount, location_id FROM sales_receipt_lines WHERE receipt_id = ?1 "
    "ORDER BY line_order, id";

}  // namespace

DbResult<models::SalesReceipt> read_sales_receipt_header_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesReceipt sr;
    sr.id = r.integer(0);
    sr.receipt_number = r.text(1);
    sr.customer_id = r.integer(2);
    sr.receipt_date = r.text(3);
    sr.amount = r.real(4);
    sr.income_account_id = r.integer(5);
    sr.class_id = r.opt_integer(6);
    sr.payment_method = r.opt_text(7);
    sr.reference_number = r.opt_text(8);
    sr.memo = r.opt_text(9);
    sr.bank_account_id = r.opt_integer(10);
    sr.deposit_id = r.opt_integer(11);
    sr.journal_entry_id = r.opt_integer(12);
    sr.voided_at = r.opt_text(13);
    sr.created_at = r.opt_text(14);
    sr.customer_name = r.opt_text(15);
    sr.income_account_name = r.opt_text(16);
    sr.class_name = r.opt_text(17);
    sr.bank_account_name = r.opt_text(18);
    sr.deposit_number = r.opt_text(19);
    // The SELECT has already turned a NULL tax into 0, so this is read as a required number, while
    // goods_services_value below keeps NULL as absent.
    sr.tax_amount = r.real(20);
    sr.location_id = r.opt_integer(21);
    sr.goods_services_value = r.opt_real(22);
    // The getters return plain values, so a column of the wrong type is reported only here, and a
    // filled receipt must not leave by another way.
    return r.finish(std::move(sr));
}

DbResult<models::SalesReceiptLine> read_sales_receipt_line_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::SalesReceiptLine l;
    l.id = r.integer(0);
    l.product_id = r.opt_integer(1);
    l.service_id = r.opt_integer(2);
    l.description = r.text(3);
    l.quantity = r.real(4);
    l.unit_price = r.real(5);
    l.income_account_id = r.opt_integer(6);
    l.class_id = r.opt_integer(7);
    l.tax_rate_id = r.opt_integer(8);
    l.amount = r.real(9);
    l.tax_amount = r.real(10);
    l.location_id = r.opt_integer(11);
    return r.finish(std::move(l));
}

Result<std::optional<models::SalesReceipt>> find_sales_receipt_header(db::Connection& conn, std::int64_t id) {
    std::string sql(kSalesReceiptHeaderSql);
    // The shared SELECT ends without a space or a WHERE, hence the leading space.
    sql += " WHERE r.id = ?1";
    return rows::mapped(conn.query_optional(sql, &read_sales_receipt_header_row, id));
}

Result<std::vector<models::SalesReceiptLine>> fetch_sales_receipt_lines(db::Connection& conn, std::int64_t id) {
    return rows::mapped(conn.query_all(kSalesReceiptLinesSql, &read_sales_receipt_line_row, id));
}

Result<std::vector<models::SalesReceipt>> query_sales_receipts(db::Connection& conn,
                                                              const models::SalesReceiptFilter& filter) {
    std::string sql(kSalesReceiptHeaderSql);
    sql += " WHERE 1=1";
    // Placeholders are numbered as conditions are added, so a skipped filter leaves no gap: with a
    // customer and an end date but no start date, the customer is ?1 and the end date ?2.
    int n = 0;
    const bool by_customer = filter.customer_id.has_value();
    // An empty date counts as no bound, like an absent one. Bound as a value, an empty end date
    // would shut out every receipt that has a date, since any other text sorts after it.
    const bool from = filter.start_date && !filter.start_date->empty();
    const bool to = filter.end_date && !filter.end_date->empty();
    if (by_customer) sql += " AND r.customer_id = ?" + std::to_string(++n);
    if (from) sql += " AND r.receipt_date >= ?" + std::to_string(++n);
    if (to) sql += " AND r.receipt_date <= ?" + std::to_string(++n);
    if (!filter.include_void) sql += " AND r.voided_at IS NULL";
    sql += " ORDER BY r.receipt_date DESC, r.id DESC";
    auto st = conn.prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    // The binds below repeat the same three tests in the same order as the SQL above. A filter
    // added in one place and not the other would shift the later values onto the wrong
    // placeholders.
    int i = 0;
    if (by_customer) {
        if (auto b = st->bind(++i, *filter.customer_id); !b) return fail(AppError::from_sqlite(b.error()));
    }
    if (from) {
        if (auto b = st->bind(++i, *filter.start_date); !b) return fail(AppError::from_sqlite(b.error()));
    }
    if (to) {
        if (auto b = st->bind(++i, *filter.end_date); !b) return fail(AppError::from_sqlite(b.error()));
    }
    return rows::mapped(rows::collect_rows(*st, &read_sales_receipt_header_row));
}

Result<std::string> next_sales_receipt_number(db::Connection& conn) {
    return next_series_number(conn, DocumentSeries::SalesReceipt);
}

}  // namespace qv::repo
