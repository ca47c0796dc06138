#include "repositories/purchases/bill_rows.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "db/held_new_rows.hpp"
#include "db/ledger_totals.hpp"
#include "db/open_due_totals.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/column.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

enum BillCol : std::size_t {
    kBillColStatus, kBillColId, kBillColNumber, kBillColVendor, kBillColCurrency, kBillColRate, kBillColDate,
    kBillColDue, kBillColSubtotal, kBillColTax, kBillColTotal, kBillColPaid, kBillColBalance, kBillColRef,
    kBillColNotes, kBillColAttachment, kBillColEntry, kBillColCreated, kBillColUpdated, kBillColInvoice,
    kBillColProject, kBillColOrder, kBillColVendorName, kBillColOrderNumber,
};
constexpr std::string_view kBillColNames[] = {
    "status", "id", "bill_number", "vendor_id", "currency_code", "exchange_rate", "bill_date", "due_date",
    "subtotal", "tax_amount", "total", "amount_paid", "balance_due", "reference_number", "notes",
    "attachment_path", "journal_entry_id", "created_at", "updated_at", "related_invoice_id", "project_id",
    "purchase_order_id", "company_name", "po_number",
};

enum BillLineCol : std::size_t {
    kBillLineColId, kBillLineColBill, kBillLineColAccount, kBillLineColAccountName, kBillLineColDescription,
    kBillLineColQuantity, kBillLineColPrice, kBillLineColTotal, kBillLineColOrder, kBillLineColClass,
    kBillLineColLocation, kBillLineColProduct,
};
constexpr std::string_view kBillLineColNames[] = {
    "id", "bill_id", "account_id", "account_name", "description", "quantity", "unit_price", "line_total",
    "line_order", "class_id", "location_id", "product_id",
};

constexpr std::string_view kBillPaymentColNames[] = {
    "id", "bill_id", "payment_date", "amount", "payment_method", "reference_number", "bank_account_id",
    "discount_amount", "notes", "journal_entry_id", "created_at", "vendor_payment_id", "voids_payment_id", "voided",
};

// A new bill row: its id when it was chosen ahead (NULL: the next), the
// import key (NULL without one) and its entry (NULL before it is posted).
constexpr std::string_view kBillInsertSql =
    "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, subtotal, tax_amount, total, "
    "amount_paid, balance_due, reference_number, notes, attachment_path, related_invoice_id, project_id, "
    "currency_code, exchange_rate, purchase_order_id, external_ref, row_version, journal_entry_id) VALUES (?1, ?2, "
    "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)";

constexpr std::string_view kBillLineInsertSql =
    "INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, line_total, line_order, "
    "class_id, location_id, product_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";

constexpr std::string_view kBillRewriteSql =
    "UPDATE bills SET vendor_id = ?1, bill_date = ?2, due_date = ?3, status = ?4, subtotal = ?5, tax_amount = ?6, "
    "total = ?7, balance_due = ?8, reference_number = ?9, notes = ?10, attachment_path = ?11, currency_code = ?12, "
    "exchange_rate = ?13, project_id = ?14, updated_at = datetime('now') WHERE id = ?15";

DbResult<models::BillLineItem> read_bill_line(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::BillLineItem l;
    l.id = r.integer(cols[kBillLineColId]);
    l.bill_id = r.integer(cols[kBillLineColBill]);
    l.account_id = r.integer(cols[kBillLineColAccount]);
    l.account_name = r.opt_text(cols[kBillLineColAccountName]);
    l.description = r.text(cols[kBillLineColDescription]);
    l.quantity = r.real(cols[kBillLineColQuantity]);
    l.unit_price = r.real(cols[kBillLineColPrice]);
    l.line_total = r.real(cols[kBillLineColTotal]);
    l.line_order = r.int32(cols[kBillLineColOrder]);
    l.class_id = r.lenient_opt_integer(cols[kBillLineColClass]);
    l.location_id = r.lenient_opt_integer(cols[kBillLineColLocation]);
    l.product_id = r.lenient_opt_integer(cols[kBillLineColProduct]);
    return r.finish(std::move(l));
}

DbResult<models::Bill> read_bill_header(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::Bill b;
    const std::string status = r.text(cols[kBillColStatus]);
    b.status = models::parse_bill_status(status);
    b.id = r.integer(cols[kBillColId]);
    b.bill_number = r.text(cols[kBillColNumber]);
    b.vendor_id = r.integer(cols[kBillColVendor]);
    if (!r.failed()) {
        // A NULL or unreadable currency or rate falls back to the defaults.
        b.currency_code = rows::read_text(st, cols[kBillColCurrency]).value_or("USD");
        b.exchange_rate = rows::read_real(st, cols[kBillColRate]).value_or(1.0);
    }
    b.bill_date = r.text(cols[kBillColDate]);
    b.due_date = r.text(cols[kBillColDue]);
    b.subtotal = r.real(cols[kBillColSubtotal]);
    b.tax_amount = r.real(cols[kBillColTax]);
    b.total = r.real(cols[kBillColTotal]);
    b.amount_paid = r.real(cols[kBillColPaid]);
    b.balance_due = r.real(cols[kBillColBalance]);
    b.reference_number = r.opt_text(cols[kBillColRef]);
    b.notes = r.opt_text(cols[kBillColNotes]);
    b.attachment_path = r.opt_text(cols[kBillColAttachment]);
    b.journal_entry_id = r.opt_integer(cols[kBillColEntry]);
    b.created_at = r.opt_text(cols[kBillColCreated]);
    b.updated_at = r.opt_text(cols[kBillColUpdated]);
    b.related_invoice_id = r.lenient_opt_integer(cols[kBillColInvoice]);
    b.project_id = r.lenient_opt_integer(cols[kBillColProject]);
    b.purchase_order_id = r.lenient_opt_integer(cols[kBillColOrder]);
    if (!r.failed()) {
        auto name = rows::read_opt_text(st, cols[kBillColVendorName]);
        b.vendor_name = name ? *name : std::nullopt;
        auto po = rows::read_opt_text(st, cols[kBillColOrderNumber]);
        b.purchase_order_number = po ? *po : std::nullopt;
    }
    return r.finish(std::move(b));
}


}  // namespace

DbResult<models::BillPayment> read_bill_payment_row(const db::Stmt& st, rows::ColumnLookup& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::BillPayment p;
    p.id = r.integer(cols[0]);
    p.bill_id = r.integer(cols[1]);
    p.payment_date = r.text(cols[2]);
    p.amount = r.real(cols[3]);
    p.payment_method = r.opt_text(cols[4]);
    p.reference_number = r.opt_text(cols[5]);
    p.bank_account_id = r.opt_integer(cols[6]);
    p.discount_amount = r.opt_real(cols[7]).value_or(0.0);
    p.notes = r.opt_text(cols[8]);
    p.journal_entry_id = r.opt_integer(cols[9]);
    p.created_at = r.opt_text(cols[10]);
    p.vendor_payment_id = r.opt_integer(cols[11]);
    p.voids_payment_id = r.opt_integer(cols[12]);
    p.voided = r.nonzero_flag(cols[13]);
    return r.finish(std::move(p));
}

rows::ColumnLookup bill_payment_columns() { return rows::ColumnLookup(kBillPaymentColNames); }

Result<models::Bill> load_bill(db::Connection& conn, std::int64_t id) {
    rows::ColumnLookup cols(kBillColNames);
    auto bill = rows::found_or(
        conn.query_optional("SELECT b.*, v.company_name, po.po_number AS po_number FROM bills b "
                            "JOIN vendors v ON v.id = b.vendor_id "
                            "LEFT JOIN purchase_orders po ON po.id = b.purchase_order_id WHERE b.id = ?1",
                            rows::with_row_version(
                                [&](const db::Stmt& st) { return read_bill_header(st, cols); }),
                            id),
        "Bill " + std::to_string(id) + " not found");
    if (!bill) return bill;
    rows::ColumnLookup line_cols(kBillLineColNames);
    auto lines = conn.query_all(
        "SELECT bli.*, a.name as account_name FROM bill_line_items bli "
        "LEFT JOIN accounts a ON a.id = bli.account_id WHERE bli.bill_id = ?1 ORDER BY bli.line_order, bli.id",
        [&](const db::Stmt& st) { return read_bill_line(st, line_cols); }, id);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    bill->line_items = std::move(*lines);
    return bill;
}

DbResult<models::BillSummary> read_bill_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::BillSummary row;
    const std::string status = r.text(6);
    row.id = r.integer(0);
    row.bill_number = r.text(1);
    row.vendor_id = r.integer(2);
    row.vendor_name = r.text(3);
    row.bill_date = r.text(4);
    row.due_date = r.text(5);
    row.status = models::parse_bill_status(status);
    row.total = r.real(7);
    row.balance_due = r.real(8);
    row.currency_code = r.opt_text(9).value_or(std::string());
    row.home_balance_due = r.real(10);
    return r.finish(std::move(row));
}

void add_bill_filter(rows::BuiltQuery& q, const models::BillFilter& filter, std::string_view today) {
    if (filter.vendor_id) q.add(" AND b.vendor_id = ?", *filter.vendor_id);
    if (filter.status) q.add(" AND b.status = ?", *filter.status);
    if (filter.date_from) q.add(" AND b.bill_date >= ?", *filter.date_from);
    if (filter.date_to) q.add(" AND b.bill_date <= ?", *filter.date_to);
    if (filter.overdue_only.value_or(false))
        q.add(" AND lower(COALESCE(b.status, '')) NOT IN ('paid', 'void') AND b.balance_due >= 0.005 "
              "AND b.due_date IS NOT NULL AND b.due_date <> '' AND b.due_date < ?",
              std::string(today));
}

namespace {

// The overdue bills as of ?1 counted from the dashboard's kept groups of open
// bills (db/open_due_totals.hpp: a row per due date and stored status, with
// how many of its bills owe more than half a cent), in the overdue filter's
// words: the groups of a status that is neither paid nor void (any case)
// due before the day; then the two kinds of bill the filter counts and the
// groups hold otherwise, each found in its own index: the drafts (no group
// holds them) and the open bills owing exactly half a cent (their groups
// count only what is owed above it).
constexpr std::string_view kOverdueBillsFromGroupsSql =
    "SELECT (SELECT TOTAL(before_count) FROM qv_perf_opendue_groups WHERE side = 1 AND has_due = 1 AND due_key <> '' "
    "AND due_key < ?1 AND lower(status_key) NOT IN ('paid', 'void')) + (SELECT COUNT(*) FROM bills b WHERE b.status "
    "= 'draft' AND b.balance_due >= 0.005 AND b.due_date <> '' AND b.due_date < ?1) + (SELECT COUNT(*) FROM bills b "
    "INDEXED BY qv_perf_bills_half_cent WHERE b.balance_due = 0.005 AND COALESCE(b.status, '') NOT IN ('paid', "
    "'void', 'draft') AND lower(COALESCE(b.status, '')) NOT IN ('paid', 'void') AND b.due_date <> '' AND b.due_date < "
    "?1)";

bool overdue_alone(const models::BillFilter& filter) {
    return filter.overdue_only.value_or(false) && !filter.vendor_id && !filter.status && !filter.date_from &&
           !filter.date_to;
}

}  // namespace

Result<std::int64_t> count_bills(db::Connection& conn, const models::BillFilter& filter, std::string_view today) {
    // The notifications' count, where the file keeps the open bills grouped
    // by due date: a row per due date however many bills there are.
    // (A file without the half cents' index is counted the long way.)
    if (overdue_alone(filter) && db::open_due_totals_ready(conn)) {
        auto n = conn.query_row(
            kOverdueBillsFromGroupsSql, [](const db::Stmt& st) { return static_cast<std::int64_t>(st.get_double(0)); },
            std::string(today));
        if (n || !n.error().message.starts_with("no such index")) return rows::mapped(std::move(n));
    }
    rows::BuiltQuery q("SELECT COUNT(*) FROM bills b WHERE 1=1");
    add_bill_filter(q, filter, today);
    auto n = rows::mapped(q.query_all(conn, [](const db::Stmt& st) { return st.get_int64(0); }));
    if (!n) return fail(n.error());
    return n->empty() ? 0 : n->front();
}

namespace {

// A status's page (of every vendor), from qv_perf_bills_status_listed alone,
// which holds every column the list shows of a bill and every column the
// other filters read, in the list's order; the bills before the page are
// passed over before any column of theirs is read, so only the page's rows
// look up their vendors. The condition (true of every bill) lets the planner
// use that index; the totals of a filter never state it. (One vendor's bills
// of a status are few: they are found through that vendor's index and
// sorted, as any one vendor's.)
Result<std::vector<models::BillSummary>> list_status_bill_summaries(db::Connection& conn,
                                                                    const models::BillFilter& filter,
                                                                    std::string_view today) {
    rows::BuiltQuery q(
        "SELECT b.id, b.bill_number, b.vendor_id, (SELECT v.company_name FROM vendors v WHERE v.id = b.vendor_id), "
        "b.bill_date, b.due_date, b.status, b.total, b.balance_due, b.currency_code, " QV_BILL_HOME_OPEN_SQL("b")
        " FROM bills b WHERE 1=1");
    add_bill_filter(q, filter, today);
    q.append(" AND (b.bill_date IS NULL OR b.bill_date IS NOT NULL) ORDER BY b.bill_date DESC, b.id DESC");
    q.append(rows::pagination_clause(filter.page, filter.per_page));
    // A bill without its vendor (only where the key was not enforced) is
    // left out, as a join leaves it out of the page it cut.
    auto found = rows::mapped(q.query_all(conn, [](const db::Stmt& st) -> DbResult<std::optional<models::BillSummary>> {
        if (st.is_null(3)) return std::nullopt;
        return read_bill_list_row(st);
    }));
    if (!found) return fail(found.error());
    std::vector<models::BillSummary> out;
    out.reserve(found->size());
    for (auto& row : *found)
        if (row) out.push_back(std::move(*row));
    return out;
}

}  // namespace

namespace {

// One vendor's bills of a status are sorted whole when they number fewer
// than this, or than twice the rows up to the page's end; else the vendor's
// bills are walked by date with the status tested on each (a status that
// common fills its page after a short walk).
constexpr std::int64_t kVendorStatusSortedUpTo = 1000;

// Which index finds the page's bills: of one vendor (of a status that the
// vendor has many bills of), that vendor's bills by date; of one vendor and a
// status that vendor has few bills of, those bills by vendor and status; of
// every vendor, the planner's choice (the bills' date index). Empty: none
// named. The count stops at its bound, so it costs no more than the sort it
// decides on.
Result<std::string_view> vendor_page_index(db::Connection& conn, const models::BillFilter& filter) {
    if (!filter.vendor_id) return std::string_view();
    if (!filter.status) return std::string_view("qv_perf_bills_vendor_dated");
    std::int64_t bound = kVendorStatusSortedUpTo;
    if (filter.per_page) bound = std::max<std::int64_t>(bound, 2 * std::int64_t{*filter.per_page} *
                                                                   std::max<std::int64_t>(1, filter.page.value_or(1)));
    const auto count = [&](bool named) {
        return conn.query_row(std::string("SELECT COUNT(*) FROM (SELECT 1 FROM bills") +
                                  (named ? " INDEXED BY qv_perf_bills_vendor_open_rated" : "") +
                                  " WHERE vendor_id = ?1 AND status = ?2 LIMIT ?3)",
                              [](const db::Stmt& st) { return st.get_int64(0); }, *filter.vendor_id, *filter.status,
                              bound);
    };
    auto n = count(true);
    if (!n && n.error().message.starts_with("no such index")) n = count(false);
    if (!n) return fail(AppError::from_sqlite(n.error()));
    return std::string_view(*n < bound ? "qv_perf_bills_vendor_open_rated" : "qv_perf_bills_vendor_dated");
}

}  // namespace

Result<std::vector<models::BillSummary>> list_bill_summaries(db::Connection& conn, const models::BillFilter& filter,
                                                             std::string_view today) {
    if (filter.status && !filter.vendor_id) return list_status_bill_summaries(conn, filter, today);
    auto index = vendor_page_index(conn, filter);
    if (!index) return fail(index.error());
    // The page's bills are found first, from an index in the list's very
    // order (the bills' dates, or one vendor's bills by date), so that the
    // bills before the page cost an index entry each; only the page's rows
    // are then read with their vendors. Every bill has its vendor (the key is
    // enforced), so the page is the one the join would cut. A speed index
    // named here may be held back by a bulk write run (db/held_indexes.hpp)
    // or missing from a file: the same read then goes unnamed, slower.
    const auto read = [&](bool named) {
        rows::BuiltQuery q("WITH page AS MATERIALIZED (SELECT b.id, b.bill_date FROM bills b");
        if (named && !index->empty()) q.append(" INDEXED BY " + std::string(*index));
        q.append(" WHERE 1=1");
        add_bill_filter(q, filter, today);
        // (True of every bill: the condition of the vendor's date index.)
        if (*index == "qv_perf_bills_vendor_dated") q.append(" AND (b.bill_date IS NULL OR b.bill_date IS NOT NULL)");
        q.append(" ORDER BY b.bill_date DESC, b.id DESC");
        q.append(rows::pagination_clause(filter.page, filter.per_page));
        q.append(
            ") SELECT b.id, b.bill_number, b.vendor_id, v.company_name, b.bill_date, b.due_date, b.status, b.total, "
            "b.balance_due, b.currency_code, " QV_BILL_HOME_OPEN_SQL("b")
            " FROM page p CROSS JOIN bills b ON b.id = p.id JOIN vendors v ON v.id = b.vendor_id "
            "ORDER BY p.bill_date DESC, p.id DESC");
        return q.query_all(conn, read_bill_list_row);
    };
    auto rows = read(true);
    if (!rows && !index->empty() && rows.error().message.starts_with("no such index")) rows = read(false);
    return rows::mapped(std::move(rows));
}

Result<std::string> compute_next_bill_number(db::Connection& conn) {
    return next_series_number(conn, DocumentSeries::Bill);
}

Status insert_bill_lines(db::Connection& conn, std::int64_t bill_id, const std::vector<models::BillLineItem>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        if (auto w = rows::written(conn.execute(kBillLineInsertSql, bill_id, l.account_id, l.description, l.quantity,
                                                l.unit_price, l.line_total, static_cast<std::int64_t>(i), l.class_id,
                                                l.location_id, l.product_id));
            !w)
            return w;
    }
    return {};
}

namespace {

// A new bill's lines, in a bulk run's batch with the totals paused, wait for
// the batch's end (db/held_new_rows.hpp), their ids given now; else they go
// in at once. The same rows and ids either way.
Status insert_new_bill_lines(db::Connection& conn, std::int64_t bill_id,
                             const std::vector<models::BillLineItem>& lines) {
    db::HeldNewRows* held = db::held_new_rows(conn);
    if (!held || !db::ledger_totals_pause_mark(conn)) return insert_bill_lines(conn, bill_id, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        db::MultiRowInsert::Value row[] = {bill_id,
                                                 l.account_id,
                                                 l.description,
                                                 l.quantity,
                                                 l.unit_price,
                                                 l.line_total,
                                                 static_cast<std::int64_t>(i),
                                                 db::multi_row_value(l.class_id),
                                                 db::multi_row_value(l.location_id),
                                                 db::multi_row_value(l.product_id)};
        if (auto id = held->bill_lines.take(conn, row); !id) return fail(AppError::from_sqlite(id.error()));
    }
    return {};
}

}  // namespace

Result<std::int64_t> insert_bill(db::Connection& conn, const models::Bill& b,
                                 std::optional<std::string_view> import_key, const BillLink& link) {
    auto st = conn.prepare(kBillInsertSql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    // Each of the stamp and the link counts as the update it stands for.
    const std::int64_t row_version = (import_key ? 1 : 0) + (link.entry_id ? 1 : 0);
    auto bind = st->bind_all(link.id, b.bill_number, b.vendor_id, b.bill_date, b.due_date,
                             models::bill_status_word(b.status), b.subtotal, b.tax_amount, b.total, b.amount_paid,
                             b.balance_due, b.reference_number, b.notes, b.attachment_path, b.related_invoice_id,
                             b.project_id, b.currency_code, b.exchange_rate, b.purchase_order_id, import_key,
                             row_version, link.entry_id);
    if (!bind) return fail(AppError::from_sqlite(bind.error()));
    if (auto run = st->run(); !run) return fail(AppError::from_sqlite(run.error()));
    const std::int64_t id = conn.last_insert_rowid();
    if (auto lines = insert_new_bill_lines(conn, id, b.line_items); !lines) return fail(lines.error());
    return id;
}

Status rewrite_bill(db::Connection& conn, const models::Bill& b) {
    if (!b.id) return fail(AppError::validation("Bill ID required"));
    if (auto w = rows::written(conn.execute(kBillRewriteSql, b.vendor_id, b.bill_date, b.due_date,
                                            models::bill_status_word(b.status), b.subtotal, b.tax_amount, b.total,
                                            b.balance_due, b.reference_number, b.notes, b.attachment_path,
                                            b.currency_code, b.exchange_rate, b.project_id, *b.id));
        !w)
        return w;
    if (auto d = rows::written(conn.execute("DELETE FROM bill_line_items WHERE bill_id = ?1", *b.id)); !d) return d;
    return insert_bill_lines(conn, *b.id, b.line_items);
}

Status set_bill_journal_entry(db::Connection& conn, std::int64_t bill_id, std::int64_t entry_id) {
    return rows::written(conn.execute(
        "UPDATE bills SET journal_entry_id = ?1, updated_at = datetime('now') WHERE id = ?2", entry_id, bill_id));
}

Status clear_bill_journal_entry(db::Connection& conn, std::int64_t bill_id) {
    return rows::written(
        conn.execute("UPDATE bills SET journal_entry_id = NULL, updated_at = datetime('now') WHERE id = ?1", bill_id));
}

Status mark_bill_void(db::Connection& conn, std::int64_t bill_id) {
    return rows::written(conn.execute("UPDATE bills SET status = 'void', balance_due = 0, amount_paid = 0, "
                                      "updated_at = datetime('now') WHERE id = ?1",
                                      bill_id));
}

Status store_bill_balance(db::Connection& conn, std::int64_t bill_id, double amount_paid, double balance_due,
                          models::BillStatus status) {
    return rows::written(conn.execute("UPDATE bills SET amount_paid = ?1, balance_due = ?2, status = ?3, "
                                      "updated_at = datetime('now') WHERE id = ?4",
                                      amount_paid, balance_due, models::bill_status_word(status), bill_id));
}

Result<std::int64_t> count_bill_payments(db::Connection& conn, std::int64_t bill_id) {
    return rows::mapped(conn.query_row("SELECT COUNT(*) FROM bill_payments WHERE bill_id = ?1",
                                       [](const db::Stmt& st) { return rows::read_integer(st, 0); }, bill_id));
}

Status delete_bill_rows(db::Connection& conn, std::int64_t bill_id) {
    auto n = count_bill_payments(conn, bill_id);
    if (!n) return fail(n.error());
    if (*n > 0) return fail(AppError::validation("Cannot delete bill with existing payments. Mark as void instead."));
    if (auto d = rows::written(conn.execute("DELETE FROM bill_line_items WHERE bill_id = ?1", bill_id)); !d) return d;
    return rows::written(conn.execute("DELETE FROM bills WHERE id = ?1", bill_id));
}

Result<std::vector<models::BillPayment>> fetch_bill_payments(db::Connection& conn, std::int64_t bill_id) {
    rows::ColumnLookup cols(kBillPaymentColNames);
    return rows::mapped(conn.query_all(
        "SELECT bp.*, EXISTS (SELECT 1 FROM bill_payments v WHERE v.voids_payment_id = bp.id) AS voided, "
        "(SELECT ROUND(SUM(l.credit_amount - l.debit_amount), 2) FROM journal_entries je "
        "JOIN journal_entry_lines l ON l.journal_entry_id = je.id WHERE je.source_type = 'bill_payment' "
        "AND je.source_id = bp.id AND l.line_order = 2) AS bank_amount "
        "FROM bill_payments bp WHERE bp.bill_id = ?1 ORDER BY bp.payment_date DESC, bp.id DESC",
        [&](const db::Stmt& st) -> DbResult<models::BillPayment> {
            auto p = read_bill_payment_row(st, cols);
            // The payment's cash line (its second) is what left the bank.
            if (p) p->bank_amount = rows::read_opt_real(st, st.column_count() - 1).value_or(std::nullopt);
            return p;
        },
        bill_id));
}

Result<std::optional<std::pair<std::int64_t, std::string>>> bill_payment_vendor_label(db::Connection& conn,
                                                                                      std::int64_t payment_id) {
    return rows::mapped(conn.query_optional(
        "SELECT vp.id, CASE WHEN vp.check_number IS NOT NULL THEN 'check #' || vp.check_number "
        "ELSE vp.payment_number END FROM bill_payments p JOIN vendor_payments vp ON vp.id = p.vendor_payment_id "
        "WHERE p.id = ?1",
        [](const db::Stmt& st) -> DbResult<std::pair<std::int64_t, std::string>> {
            rows::RowReader r(st);
            std::pair<std::int64_t, std::string> out;
            out.first = r.integer(0);
            out.second = r.text(1);
            return r.finish(std::move(out));
        },
        payment_id));
}

Result<double> applied_credit_total(db::Connection& conn, std::int64_t bill_id) {
    return rows::mapped(
        conn.query_row("SELECT COALESCE(SUM(amount), 0) FROM vendor_credit_applications WHERE bill_id = ?1",
                       [](const db::Stmt& st) { return rows::read_real(st, 0); }, bill_id));
}

}  // namespace qv::repo
