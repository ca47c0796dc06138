/*
 * Reads, writes and expires estimates over one SQLite connection, with SQL text and row readers
 * kept side by side. The two loading paths, for a single estimate and for the list, first run the
 * expiry sweep, so that the status they then read already reflects `today`. A single load goes on
 * to read the lines and looks up what a conversion produced, while the list fetches one page of
 * summary rows with customer names. Full rows are read through name tables whose order must match
 * the reader's assignments; list rows are read by fixed position. Inserts, updates and deletes are
 * single statements that leave grouping and ordering to the caller.
 */
#include "repositories/sales/estimate_rows.hpp"

#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/invoice_loader.hpp"

namespace qv::repo {

namespace {

// The order here is the order in which read_estimate_line_row takes its slots, not the table's
// column order: slot 0 is attributes, slot 1 is id, slot 14 is location_id. Moving, adding or
// dropping a name without the same change in the reader puts values into the wrong fields.
constexpr std::string_view kEstimateLineNames[] = {
    "attributes", "id", "estimate_id", "product_id", "service_id", "line_order", "description",
    "quantity", "unit_price", "discount_percent", "tax_rate_id", "tax_amount", "line_total", "class_id",
    "location_id",
};

// Slots for read_estimate_row, under the same rule: its eighteen assignments take these names one
// by one, from id in slot 0 to updated_at in slot 17.
constexpr std::string_view kEstimateRowNames[] = {
    "id", "estimate_number", "customer_id", "estimate_date", "expiry_date", "status", "subtotal",
    "tax_amount", "discount_amount", "discount_percent", "total", "notes", "terms", "footer",
    "converted_to_invoice_id", "converted_at", "created_at", "updated_at",
};

}  // namespace

// The match is exact and case-sensitive, so "Sent", an empty text and an unknown word all become
// Draft.
models::EstimateStatus parse_estimate_status(std::string_view stored) {
    using S = models::EstimateStatus;
    if (stored == "sent") return S::Sent;
    if (stored == "accepted") return S::Accepted;
    if (stored == "rejected") return S::Rejected;
    if (stored == "converted") return S::Converted;
    if (stored == "expired") return S::Expired;
    return S::Draft;
}

// Inverse of parse_estimate_status for the six known values. Draft leaves the switch and shares
// the final return, which also covers a value outside the enum. The words must stay equal to the
// literals in the expiry sweep's SQL, or the sweep would miss rows.
std::string_view estimate_status_word(models::EstimateStatus status) {
    using S = models::EstimateStatus;
    switch (status) {
        case S::Sent: return "sent";
        case S::Accepted: return "accepted";
        case S::Rejected: return "rejected";
        case S::Converted: return "converted";
        case S::Expired: return "expired";
        case S::Draft: break;
    }
    return "draft";
}

// `cols` must have been built from kEstimateLineNames, since the slots are taken by running index
// and nothing here checks the names.
DbResult<models::EstimateLineItem> read_estimate_line_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::EstimateLineItem l;
    // Each assignment below advances the index once in its own statement, so their order is the
    // mapping; swapping two of them swaps two columns.
    std::size_t i = 0;
    l.attributes = parse_line_attributes(r.opt_text(cols[i++]));
    l.id = r.integer(cols[i++]);
    l.estimate_id = r.integer(cols[i++]);
    l.product_id = r.opt_integer(cols[i++]);
    l.service_id = r.lenient_opt_integer(cols[i++]);
    l.line_order = r.int32(cols[i++]);
    l.description = r.text(cols[i++]);
    l.quantity = r.real(cols[i++]);
    l.unit_price = r.real(cols[i++]);
    l.discount_percent = r.real(cols[i++]);
    l.tax_rate_id = r.opt_integer(cols[i++]);
    l.tax_amount = r.real(cols[i++]);
    l.line_total = r.real(cols[i++]);
    l.class_id = r.lenient_opt_integer(cols[i++]);
    l.location_id = r.lenient_opt_integer(cols[i++]);
    return r.finish(std::move(l));
}

// Needs a lookup built from kEstimateRowNames. The lines, converted_to_sales_order_id and
// converted_to_number are not filled here; load_estimate_on adds them.
DbResult<models::Estimate> read_estimate_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::Estimate e;
    std::size_t i = 0;
    e.id = r.integer(cols[i++]);
    e.estimate_number = r.text(cols[i++]);
    e.customer_id = r.integer(cols[i++]);
    e.estimate_date = r.text(cols[i++]);
    e.expiry_date = r.opt_text(cols[i++]);
    // A NULL status becomes "" and so Draft. The temporary string lives until the end of this
    // statement, long enough for the view passed to the parser.
    e.status = parse_estimate_status(r.opt_text(cols[i++]).value_or(""));
    e.subtotal = r.real(cols[i++]);
    e.tax_amount = r.real(cols[i++]);
    e.discount_amount = r.real(cols[i++]);
    e.discount_percent = r.real(cols[i++]);
    e.total = r.real(cols[i++]);
    e.notes = r.opt_text(cols[i++]);
    e.terms = r.opt_text(cols[i++]);
    e.footer = r.opt_text(cols[i++]);
    e.converted_to_invoice_id = r.opt_integer(cols[i++]);
    e.converted_at = r.opt_text(cols[i++]);
    e.created_at = r.opt_text(cols[i++]);
    e.updated_at = r.opt_text(cols[i++]);
    return r.finish(std::move(e));
}

// The positions 0 to 7 mirror the outer SELECT in query_estimate_rows, so a change to that column
// list has to be made here too.
DbResult<models::EstimateListRow> read_estimate_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::EstimateListRow row;
    row.id = r.integer(0);
    row.estimate_number = r.text(1);
    row.customer_id = r.integer(2);
    row.customer_name = r.opt_text(3).value_or("");
    row.estimate_date = r.text(4);
    row.expiry_date = r.opt_text(5);
    row.status = parse_estimate_status(r.opt_text(6).value_or(""));
    row.total = r.real(7);
    return r.finish(std::move(row));
}

DbResult<std::int64_t> expire_estimates(db::Connection& conn, std::string_view today, std::optional<std::int64_t> id) {
    // Dates compare as text, which works because year comes first. With today "2024-05-01", an
    // expiry of "2024-04-30" expires and one of "2024-05-01" still stands. Accepted, rejected and
    // converted estimates are never touched, and a second run on the same day finds nothing more
    // to change. A NULL ?2 lifts the restriction to one id.
    constexpr std::string_view kExpireSql =
        "UPDATE estimates SET status = 'expired', updated_at = datetime('now') WHERE status IN ('draft', 'sent') "
        "AND expiry_date IS NOT NULL AND expiry_date != '' AND expiry_date < ?1 AND (?2 IS NULL OR id = ?2)";
    return conn.execute(kExpireSql, today, id);
}

Result<models::Estimate> load_estimate_on(db::Connection& conn, std::int64_t id, std::string_view today) {
    (void)expire_estimates(conn, today, id);  // a failed sweep leaves the stored status to be read
    rows::ColumnLookup cols(kEstimateRowNames);
    const auto read = rows::with_row_version([&](db::Stmt& st) { return read_estimate_row(st, cols); });
    auto row = conn.query_optional("SELECT * FROM estimates WHERE id = ?1", read, id);
    // The outer test catches a failed query and the inner one an absent row; the order matters
    // because `*row` may only be read after the first has passed.
    if (!row || !*row) return fail(AppError::not_found("Estimate " + std::to_string(id) + " not found"));
    models::Estimate estimate = std::move(**row);
    rows::ColumnLookup line_cols(kEstimateLineNames);
    auto lines = rows::mapped(
        conn.query_all("SELECT * FROM estimate_line_items WHERE estimate_id = ?1 ORDER BY line_order",
                       [&](db::Stmt& st) { return read_estimate_line_row(st, line_cols); }, id));
    if (!lines) return fail(lines.error());
    estimate.line_items = std::move(*lines);
    auto made = find_estimate_conversion(conn, id);
    if (!made) return fail(made.error());
    // An order supplies both its id and number. An invoice supplies only its number, because
    // converted_to_invoice_id already came with the row; when that invoice is void, the id
    // therefore remains while the number stays unset.
    if (*made) {
        if ((*made)->into_order) estimate.converted_to_sales_order_id = (*made)->id;
        estimate.converted_to_number = (*made)->number;
    }
    return estimate;
}

Result<std::optional<EstimateConversion>> find_estimate_conversion(db::Connection& conn, std::int64_t estimate_id) {
    // Builds the reader for either query; both select the id first and the number second. The flag
    // is captured by value because the returned lambda outlives this call's parameter.
    const auto read = [](bool into_order) {
        return [into_order](db::Stmt& st) { return EstimateConversion{into_order, st.get_int64(0), st.get_text(1)}; };
    };
    // COALESCE keeps orders whose status is NULL, since comparing NULL with != yields NULL and
    // would drop them. The lowest id wins when several orders qualify.
    auto order = conn.query_optional(
        "SELECT id, order_number FROM sales_orders WHERE estimate_id = ?1 AND COALESCE(status, '') != 'cancelled' "
        "ORDER BY id LIMIT 1",
        read(true), estimate_id);
    if (!order) return fail(AppError::from_sqlite(order.error()));
    // A standing order takes precedence, and the invoice is then not looked up at all.
    if (*order) return std::optional<EstimateConversion>(std::move(**order));
    auto invoice = conn.query_optional(
        "SELECT i.id, i.invoice_number FROM estimates e JOIN invoices i ON i.id = e.converted_to_invoice_id "
        "WHERE e.id = ?1 AND COALESCE(i.status, '') != 'void'",
        read(false), estimate_id);
    if (!invoice) return fail(AppError::from_sqlite(invoice.error()));
    if (*invoice) return std::optional<EstimateConversion>(std::move(**invoice));
    // Finding neither is a success with an empty optional, not an error.
    return std::optional<EstimateConversion>{};
}

// e.id and e.line_items are ignored; lines need their own inserts once the new id is known.
DbResult<std::int64_t> insert_estimate_row(db::Connection& conn, const models::Estimate& e) {
    auto r = conn.execute(
        "INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status, subtotal, "
        "tax_amount, discount_amount, discount_percent, total, notes, terms, footer) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
        e.estimate_number, e.customer_id, e.estimate_date, e.expiry_date, estimate_status_word(e.status), e.subtotal,
        e.tax_amount, e.discount_amount, e.discount_percent, e.total, e.notes, e.terms, e.footer);
    // Leaving here matters: after a failed insert, last_insert_rowid would still give the id of an
    // earlier insert on this connection.
    if (!r) return std::unexpected(r.error());
    return conn.last_insert_rowid();
}

// l.estimate_id must already hold the parent's id. l.id and l.attributes are not used; the
// attributes stored are those in `attributes_json`.
DbResult<std::int64_t> insert_estimate_line_row(db::Connection& conn, const models::EstimateLineItem& l,
                                                const std::optional<std::string>& attributes_json) {
    auto r = conn.execute(
        "INSERT INTO estimate_line_items (estimate_id, product_id, service_id, line_order, description, quantity, "
        "unit_price, discount_percent, tax_rate_id, tax_amount, line_total, attributes, class_id, location_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
        l.estimate_id, l.product_id, l.service_id, l.line_order, l.description, l.quantity, l.unit_price,
        l.discount_percent, l.tax_rate_id, l.tax_amount, l.line_total, attributes_json, l.class_id, l.location_id);
    if (!r) return std::unexpected(r.error());
    return conn.last_insert_rowid();
}

// An unknown id is not an error but a count of 0, so a caller that needs the row to exist must
// check the result. The lines are not written here.
DbResult<std::int64_t> update_estimate_row(db::Connection& conn, const models::Estimate& e) {
    return conn.execute(
        "UPDATE estimates SET estimate_number = ?1, customer_id = ?2, estimate_date = ?3, expiry_date = ?4, "
        "status = ?5, subtotal = ?6, tax_amount = ?7, discount_amount = ?8, discount_percent = ?9, total = ?10, "
        "notes = ?11, terms = ?12, footer = ?13, updated_at = datetime('now') WHERE id = ?14",
        e.estimate_number, e.customer_id, e.estimate_date, e.expiry_date, estimate_status_word(e.status), e.subtotal,
        e.tax_amount, e.discount_amount, e.discount_percent, e.total, e.notes, e.terms, e.footer, e.id);
}

DbResult<std::int64_t> delete_estimate_lines(db::Connection& conn, std::int64_t estimate_id) {
    return conn.execute("DELETE FROM estimate_line_items WHERE estimate_id = ?1", estimate_id);
}

// Issues no statement for the lines; delete_estimate_lines is the separate step for those.
DbResult<std::int64_t> delete_estimate(db::Connection& conn, std::int64_t estimate_id) {
    return conn.execute("DELETE FROM estimates WHERE id = ?1", estimate_id);
}

Result<std::vector<models::EstimateListRow>> query_estimate_rows(db::Connection& conn,
                                                                 const models::EstimateFilter& filter,
                                                                 std::string_view today) {
    (void)expire_estimates(conn, today);  // a failed sweep lists the stored statuses
    // The sweep above has to come before the filter is applied: a "sent" estimate past its expiry
    // date is then listed under "expired" and no longer under "sent".
    std::optional<std::int64_t> page, per_page;
    if (filter.page) page = *filter.page;
    if (filter.per_page) per_page = *filter.per_page;
    // The page's estimates are found first in an index in the list's very
    // order (of every estimate by date; of one status by status and date), so
    // that those before the page cost an index entry each and only the
    // page's rows are read with their customers. One customer's estimates
    // are few: they are found through that customer's index and sorted. The
    // read names its index, which a bulk write run may hold back and a file
    // may lack: the same read then goes unnamed, slower.
    const std::string_view index = filter.customer_id ? std::string_view("idx_estimates_customer")
                                   : filter.status    ? std::string_view("qv_perf_estimates_status_dated")
                                                      : std::string_view("qv_perf_estimates_date");
    // Builds the whole query anew on each call, so the second attempt differs only in the INDEXED
    // BY clause and carries the same filters and paging.
    const auto read = [&](bool named) {
        rows::BuiltQuery q("WITH page AS MATERIALIZED (SELECT e.id, e.estimate_date FROM estimates e");
        if (named && !index.empty()) q.append(" INDEXED BY " + std::string(index));
        q.append(" WHERE 1=1");
        if (filter.status) q.add(" AND e.status = ?", *filter.status);
        // True for every row, so it filters nothing. SQLite uses a partial index only when the
        // query's conditions imply the index's own.
        if (filter.status && !filter.customer_id)
            q.append(" AND (e.status IS NULL OR e.status IS NOT NULL)");  // the status index's own condition
        if (filter.customer_id) q.add(" AND e.customer_id = ?", *filter.customer_id);
        // The id breaks ties between equal dates, which gives a total order, so rows of the same
        // date have a fixed place across pages.
        q.append(" ORDER BY e.estimate_date DESC, e.id DESC");
        q.append(rows::pagination_clause(page, per_page));
        q.append(") SELECT e.id, e.estimate_number, e.customer_id, ");
        q.append(kCustomerDisplayNameSql);
        // In SQLite, CROSS JOIN keeps the page as the outer loop, so estimates are looked up by id
        // for its rows only. The sort is repeated because the order inside the CTE does not bind
        // the outer query.
        q.append(
            " AS customer_name, e.estimate_date, e.expiry_date, e.status, e.total FROM page p CROSS JOIN estimates e "
            "ON e.id = p.id LEFT JOIN customers c ON c.id = e.customer_id ORDER BY p.estimate_date DESC, p.id DESC");
        return q.query_all(conn, [](db::Stmt& st) { return read_estimate_list_row(st); });
    };
    auto rows = read(true);
    // Only a missing index leads to the second attempt; other errors are returned as they came.
    if (!rows && !index.empty() && rows.error().message.starts_with("no such index")) rows = read(false);
    return rows::mapped(std::move(rows));
}

}  // namespace qv::repo
