#include "repositories/sales/invoice_rows.hpp"
#include "util/dates.hpp"
#include "util/text.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "db/connection.hpp"
#include "db/late_fee_keep_sql.hpp"
#include "db/standing_as_of_sql.hpp"
#include "db/open_due_totals.hpp"
#include "repositories/ledger/dashboard_open_rows.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/natural_number_key.hpp"
#include "repositories/rows/number_order_merge.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/invoice_status_pages.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "util/unicode_space.hpp"

namespace qv::repo {

namespace {

// One invoice moved to its status as of ?2, when the overdue rule moves it.
std::string overdue_one_sql() {
    return "UPDATE invoices SET " + invoice_status_refresh_set_sql(invoice_one_status_as_of_sql("", "?2")) +
           " WHERE id = ?1 AND (" + invoice_falls_overdue_sql("", "?2") + " OR " + invoice_mark_settled_sql("") + ")";
}
// The 31 columns of the late-fee and reminder queries.
std::string invoice_row_select() {
    std::string s =
        "SELECT i.id, i.invoice_number, i.customer_id, i.estimate_id, i.invoice_date, i.due_date, i.status, "
        "i.subtotal, i.tax_amount, i.discount_amount, i.discount_percent, i.total, i.amount_paid, i.balance_due, "
        "i.notes, i.terms, i.footer, i.sent_at, i.viewed_at, i.paid_at, i.journal_entry_id, i.created_at, "
        "i.updated_at, ";
    s += kCustomerDisplayNameSql;
    s += " as customer_name, i.last_reminder_sent_at, COALESCE(i.reminder_count, 0) as reminder_count, "
         "i.next_reminder_date, COALESCE(i.late_fee_amount, 0) as late_fee_amount, i.late_fee_applied_at, "
         "i.ship_via, COALESCE(i.freight_amount, 0) as freight_amount "
         "FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
         "WHERE i.balance_due > 0 AND i.status NOT IN ('draft', 'paid', 'void') ";
    return s;
}

// Reading order of the by-name columns of read_invoice_row.
enum InvoiceRowName : std::size_t {
    kInvRowSalesOrder, kInvRowTaxRate, kInvRowCurrency, kInvRowRate, kInvRowShipVia, kInvRowPo,
    kInvRowExpected, kInvRowBillTo, kInvRowShipTo, kInvRowFreight,
};
constexpr std::string_view kInvoiceRowNames[] = {
    "sales_order_id", "tax_rate_id", "currency_code", "exchange_rate", "ship_via", "customer_po_number",
    "expected_date", "bill_to", "ship_to", "freight_amount",
};

// A by-name value that falls back on any failure (missing column, NULL, a
// value of another class).
template <class T>
T invoice_row_or_fallback(DbResult<T> r, T fallback) {
    return r ? std::move(*r) : std::move(fallback);
}
template <class T>
std::optional<T> invoice_row_or_absent(DbResult<std::optional<T>> r) {
    return r ? std::move(*r) : std::nullopt;
}

// The ORDER BY of the invoice list for a `sort_by` name; empty for a name
// that is not one of the seven.
std::string_view invoice_sort_column(const std::optional<std::string>& sort_by) {
    if (!sort_by) return {};
    const std::string_view s = *sort_by;
    if (s == "number") return "i.invoice_number COLLATE NATURALSORT";
    if (s == "date") return "i.invoice_date";
    if (s == "due") return "i.due_date";
    if (s == "customer") return "customer_name COLLATE NOCASE";
    if (s == "status") return "status";
    if (s == "total") return "i.total";
    if (s == "balance") return "i.balance_due";
    return {};
}

}  // namespace

models::InvoiceStatus parse_invoice_status(std::string_view stored) {
    using S = models::InvoiceStatus;
    if (stored == "draft") return S::Draft;
    if (stored == "sent") return S::Sent;
    if (stored == "viewed") return S::Viewed;
    if (stored == "partial") return S::Partial;
    if (stored == "paid") return S::Paid;
    if (stored == "overdue") return S::Overdue;
    if (stored == "void") return S::Void;
    return S::Draft;
}

Result<std::int64_t> mark_invoice_overdue(db::Connection& conn, std::int64_t invoice_id, std::string_view today) {
    return rows::mapped(conn.execute(overdue_one_sql(), invoice_id, today));
}
bool invoice_falls_overdue(models::InvoiceStatus status, std::string_view due_date, double balance_due,
                           std::string_view today) {
    using S = models::InvoiceStatus;
    const bool open = status == S::Sent || status == S::Viewed || status == S::Partial;
    return open && balance_due > 0.005 && due_date < today;
}

DbResult<models::InvoiceListRow> read_invoice_list_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::InvoiceListRow row;
    row.status = parse_invoice_status(r.text(6));
    row.id = r.integer(0);
    row.invoice_number = r.text(1);
    row.customer_id = r.integer(2);
    row.customer_name = r.opt_text(3).value_or(std::string());
    row.invoice_date = r.text(4);
    row.due_date = r.text(5);
    row.total = r.real(7);
    row.balance_due = r.real(8);
    row.currency_code = r.opt_text(9).value_or(std::string());
    row.home_balance_due = r.real(10);
    row.home_total = r.real(11);
    return r.finish(std::move(row));
}

namespace {

// The conditions of the list's filter (its order and paging aside) on
// invoices `i` and their customers `c`; `status` is the status SQL the rows
// read as (as of a day when `as_of`, else the stored one).
// `by_date` is set for a list in date order: its overdue condition is then
// said in the words a walk of the owing invoices (qv_perf_invoices_owing_lag,
// list_overdue_invoices_by_lag) reads it in.
// `stored_col` is the column the conditions test the status on: the
// standing (the status indexes hold it), or the status itself for a walk of
// an index that holds neither (see listed_status_as_of).
void add_invoice_conditions(rows::BuiltQuery& q, const models::InvoiceFilter& filter, const std::string& status,
                            bool as_of, bool by_date = false, std::string_view stored_col = "standing") {
    // A status as of today is one the standing can turn into, which keeps
    // the standing's indexes in use.
    const auto status_is = [&](const std::string& word, bool walk_owing = false) {
        const int n = q.bind_next(word);
        const std::string p = "?" + std::to_string(n);
        if (!as_of) return q.append(" AND i.status = " + p);
        std::string stored = p;
        if (word == "overdue") stored += ", 'sent', 'viewed', 'partial'";
        else if (word == "sent" || word == "viewed" || word == "partial" || word == "paid") stored += ", 'overdue'";
        // Walking the owing invoices by date, the standings are tested on
        // each row rather than searched in the standing's indexes (the plus
        // keeps them out of the plan).
        q.append(std::string(walk_owing ? " AND +i." : " AND i.") + std::string(stored_col) + " IN (" + stored +
                 ") AND " + status + " = " + p);
    };
    if (filter.status) status_is(*filter.status);
    if (filter.customer_id) q.add(" AND i.customer_id = ?", *filter.customer_id);
    if (filter.date_from) q.add(" AND i.invoice_date >= ?", *filter.date_from);
    if (filter.date_to) q.add(" AND i.invoice_date <= ?", *filter.date_to);
    if (filter.overdue_only.value_or(false)) {
        const bool walk_owing = as_of && by_date;
        // Walking the owing invoices by date, the invoices not yet due are
        // passed over on the index's columns alone, before any of the row's
        // own is read: overdue as of the day implies this (see
        // invoice_mark_out_of_date_sql), so it never drops a row. Most
        // owing invoices pass it (said so, lest the planner take it for a
        // narrow filter and sort the few rows it would expect).
        if (walk_owing) q.append(" AND likely(" + invoice_mark_out_of_date_sql("i.", "?1", false) + " IS NOT TRUE)");
        status_is("overdue", walk_owing);
        // Overdue as of a day owes something (a lapsed mark is taken back),
        // said in the words of qv_perf_invoices_owing_lag's condition.
        if (walk_owing) q.append(" AND i.balance_due > 0.005");
    }
    if (filter.search) {
        const int n = q.bind_next("%" + *filter.search + "%");
        q.append(" AND (i.invoice_number LIKE ?" + std::to_string(n) + " OR c.company_name LIKE ?" +
                 std::to_string(n) + ")");
    }
}

// The index that holds the invoices in the order of `column` alone (by
// number, on each number's natural-order key, or by total), or "" for an
// order without one.
std::string_view ordered_walk_index(std::string_view column) {
    if (column.starts_with("i.invoice_number")) return "qv_perf_invoices_number_key";
    if (column == "i.total") return "qv_perf_invoices_total_standing";
    return {};
}

// Whether the page of `filter` in such an order walks that index, each row
// tested on the filter, and stops at the page's last row: a share of the
// invoices (a status, the overdue ones, a period, none) passes the test in
// the same proportion at any size of the books, so the walk is as long as
// the page. A customer narrows the rows to a few that are sorted instead,
// as is a date range holding fewer invoices than 64 times the page's end
// (counted in the date index up to that many), and a list of every row; so
// is a search, unless `searched` (a walk in number order, nearly the
// table's own order, costs no more than the scan a search takes when few
// rows match, and stops early when many do).
bool walks_in_order(db::Connection& conn, const models::InvoiceFilter& filter, bool searched = false) {
    const std::int64_t end = rows::page_end(filter.page, filter.per_page);
    if (filter.customer_id || (filter.search && !searched) || end == 0) return false;
    if (!filter.date_from && !filter.date_to) return true;
    const std::int64_t most = end > std::numeric_limits<std::int64_t>::max() / 64 ? end : 64 * end;
    auto n = conn.query_row(
        "SELECT COUNT(*) FROM (SELECT 1 FROM invoices WHERE invoice_date >= COALESCE(?1, '') AND invoice_date <= "
        "COALESCE(?2, '9999-12-31') LIMIT ?3)",
        [](const db::Stmt& st) { return st.get_int64(0); }, filter.date_from, filter.date_to, most);
    return n && *n >= most;
}

// The overdue invoices as of `today` and no other filter: the
// notifications' page and count.
bool overdue_alone(const models::InvoiceFilter& filter, std::string_view today) {
    return !today.empty() && filter.overdue_only.value_or(false) && !filter.status && !filter.customer_id &&
           !filter.date_from && !filter.date_to && !filter.search;
}

}  // namespace

namespace {

// The status an invoice `i` of the list shows as of `today` (bound next in
// `q`): the overdue rule read from the standing, which gives the status's
// own on every row and day, so that the list's walks and tests read the
// standing's indexes, which the overdue marks never write. A walk of an
// index holding neither (by number) tests each row it passes on the row
// itself, and reads the rule from the status (`stored_col`): a row holds the
// status near its start and the standing last, which costs a read of the
// row's whole header.
std::string listed_status_as_of(rows::BuiltQuery& q, std::string_view today,
                                std::string_view stored_col = "standing") {
    return invoice_status_as_of_sql("i.", "?" + std::to_string(q.bind_next(std::string(today))), stored_col);
}

// The list's columns (read_invoice_list_row's), each row showing `status`
// (SQL over `i`), from invoices `i` and their customers `c`.
std::string invoice_list_columns_sql(const std::string& status) {
    return "SELECT i.id, i.invoice_number, i.customer_id, " + std::string(kCustomerListedNameSql) +
           " as customer_name, i.invoice_date, i.due_date, " + status +
           " as status, i.total, i.balance_due, i.currency_code, " QV_INVOICE_HOME_OPEN_SQL("i")
           ", " QV_HOME_AMOUNT_SQL("i.total", "i");
}

// The list by number where some invoice numbers (no more than
// rows::kMostUnkeyedNumbers) have another shape than the key's: the keyed
// invoices walked in qv_perf_invoices_number_key up to the page's last row
// and the others found in qv_perf_invoices_number_unkeyed and sorted in the
// collation, each tested on the filter and read as far as its number and
// id; the two merged (rows/number_order_merge.hpp), and the page's rows then
// read by id, in one state of the books. The rows and order of the general
// read. A file without either index (a bulk write holding one back) is read
// the same way unnamed, slower.
Result<std::vector<models::InvoiceListRow>> list_invoices_merging_unkeyed_numbers(
    db::Connection& conn, const models::InvoiceFilter& filter, std::string_view today) {
    const bool asc = filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc");
    const std::string dir = asc ? " ASC" : " DESC";
    struct Place {
        std::int64_t id = 0;
        std::string number;
    };
    // The places of the keyed invoices up to the page's end, or of every
    // unkeyed one, in their order.
    const auto places = [&](bool keyed, bool named) {
        rows::BuiltQuery q("SELECT i.id, i.invoice_number FROM invoices i");
        // The day is bound only where a status condition reads it.
        std::string status = "i.status";
        if (!today.empty() && (filter.status || filter.overdue_only.value_or(false)))
            status = listed_status_as_of(q, today, "status");
        if (named)
            q.append(keyed ? " INDEXED BY qv_perf_invoices_number_key" : " INDEXED BY qv_perf_invoices_number_unkeyed");
        // Only a search reads the customer.
        if (filter.search) q.append(" LEFT JOIN customers c ON c.id = i.customer_id");
        q.append(std::string(keyed ? " WHERE " : " WHERE NOT ") + natural_number_keyed_sql("i.invoice_number"));
        add_invoice_conditions(q, filter, status, !today.empty(), false, "status");
        q.append(" ORDER BY " +
                 (keyed ? natural_number_key_sql("i.invoice_number") : "i.invoice_number COLLATE NATURALSORT") + dir +
                 ", i.id" + dir);
        if (keyed) q.append(" LIMIT " + std::to_string(rows::page_end(filter.page, filter.per_page)));
        return q.query_all(conn, [](const db::Stmt& st) { return Place{st.get_int64(0), st.get_text(1)}; });
    };
    const auto either = [&](bool keyed) {
        auto found = places(keyed, true);
        if (!found && found.error().message.starts_with("no such index")) found = places(keyed, false);
        return rows::mapped(std::move(found));
    };
    return db::with_transaction(conn, [&]() -> Result<std::vector<models::InvoiceListRow>> {
        auto keyed = either(true);
        if (!keyed) return fail(keyed.error());
        auto unkeyed = either(false);
        if (!unkeyed) return fail(unkeyed.error());
        const std::vector<Place> page =
            rows::merge_in_number_order(std::move(*keyed), std::move(*unkeyed), asc,
                                        rows::page_window(filter.page, filter.per_page),
                                        [](const Place& p) { return rows::NumberPlace{p.number, p.id}; });
        if (page.empty()) return std::vector<models::InvoiceListRow>{};
        // The page's invoices by id, in its order (ids the list read, never
        // input).
        rows::BuiltQuery q("WITH page(n, id) AS (VALUES ");
        const std::string status = today.empty()
                                       ? std::string("i.status")
                                       : listed_status_as_of(q, today);
        for (std::size_t n = 0; n < page.size(); ++n)
            q.append((n ? ", (" : "(") + std::to_string(n) + ", " + std::to_string(page[n].id) + ")");
        q.append(") " + invoice_list_columns_sql(status) +
                 " FROM page p CROSS JOIN invoices i ON i.id = p.id LEFT JOIN customers c ON c.id = i.customer_id "
                 "ORDER BY p.n");
        return rows::mapped(q.query_all(conn, &read_invoice_list_row));
    });
}

// The days from an invoice's date to its due date where both are
// "%Y-%m-%d" dates, else NULL: the first key of qv_perf_invoices_owing_lag
// in its very words (over `i`), which a read must repeat to use the index.
constexpr const char* kInvoiceLagSql =
    "(CASE WHEN date(i.due_date) IS i.due_date AND date(i.invoice_date) IS i.invoice_date THEN "
    "julianday(i.due_date) - julianday(i.invoice_date) END)";

// The most lags the overdue page reads one by one; a book of more (due dates
// set by hand) is read the general way.
constexpr std::int64_t kMostOverdueLags = 64;

// Every overdue invoice in the list's order (the notifications' first ones),
// or a page of them, as of `today`, read by lag: the owing invoices' lags
// found by leaping from one to the next in qv_perf_invoices_owing_lag; for
// each, the invoices dated before today less the lag (those due before
// today) walked back from there in that index; beside them the owing
// invoices whose dates give no lag (not "%Y-%m-%d") walked the same way, and
// the overdue marks due today or later that a late fee keeps (few; their
// lag's walk starts before them). Each invoice is in one of these alone,
// each row tested on the whole overdue rule; the walks are merged in the
// list's order and stop at the page's last row, which SQLite does without
// sorting them. A later page is cut as far as date and id and then read by
// id (the rows passed over read no further); the first page and the whole
// list (no page) are read in the walks themselves. In one state of the
// books: the rows and order of the general read. None when this does not
// apply (either index named missing or held back, `today` not a "%Y-%m-%d"
// date, more than kMostOverdueLags lags): the caller reads the rows the
// general way.
Result<std::optional<std::vector<models::InvoiceListRow>>> list_overdue_invoices_by_lag(
    db::Connection& conn, const models::InvoiceFilter& filter, std::string_view today) {
    using Page = std::optional<std::vector<models::InvoiceListRow>>;
    if (!dates::parse_civil_date(today)) return Page{};
    return db::with_transaction(conn, [&]() -> Result<Page> {
        struct Lag {
            double days = 0;
            std::string bound;  // today less the lag, or "" where that is no "%Y-%m-%d" date
        };
        const std::string lag(kInvoiceLagSql);
        const std::string next = "(SELECT min(" + lag +
                                 ") FROM invoices i INDEXED BY qv_perf_invoices_owing_lag WHERE i.balance_due > 0.005";
        auto lags = conn.query_all(
            "WITH RECURSIVE lags(l) AS (SELECT " + next + ") UNION ALL SELECT " + next + " AND " + lag +
                " > lags.l) FROM lags WHERE lags.l IS NOT NULL LIMIT " + std::to_string(kMostOverdueLags + 2) +
                ") SELECT l, date(?1, printf('%d days', -l)) FROM lags WHERE l IS NOT NULL",
            [](const db::Stmt& st) {
                std::string bound = st.get_text(1);
                if (!dates::parse_civil_date(bound)) bound.clear();
                return Lag{st.get_double(0), std::move(bound)};
            },
            today);
        if (!lags && lags.error().message.starts_with("no such index")) return Page{};
        if (!lags) return fail(AppError::from_sqlite(lags.error()));
        if (static_cast<std::int64_t>(lags->size()) > kMostOverdueLags) return Page{};
        // A later page is cut as far as date and id first; the first page
        // (or the whole list) is read in the walks themselves: each row a
        // walk passes is read for its test anyway.
        const bool later_page = rows::page_end(filter.page, filter.per_page) > 0 && filter.page && *filter.page > 1;
        // The day is ?1, as the overdue conditions have it.
        rows::BuiltQuery q(later_page ? "WITH page(invoice_date, id) AS MATERIALIZED (" : "");
        // The lag index holds no standing: each row a walk passes is tested
        // on the row, so on its status (see listed_status_as_of).
        const std::string status = listed_status_as_of(q, today, "status");
        const std::string shown =
            later_page ? std::string("SELECT i.invoice_date, i.id") : invoice_list_columns_sql(status);
        const std::string joined = later_page ? "" : " LEFT JOIN customers c ON c.id = i.customer_id";
        const auto walk = [&](std::string_view index) {
            q.append(shown + " FROM invoices i INDEXED BY " + std::string(index) + joined + " WHERE ");
        };
        std::string bounded;  // the lags walked from their bound, for the late fees' marks
        for (const Lag& l : *lags) {
            walk("qv_perf_invoices_owing_lag");
            q.add(lag + " = ?", l.days);
            if (!l.bound.empty()) {
                q.add(" AND i.invoice_date < ?", l.bound);
                bounded += (bounded.empty() ? "?" : ", ?") + std::to_string(q.bind_next(l.days));
            }
            add_invoice_conditions(q, filter, status, true, true, "status");
            q.append(" UNION ALL ");
        }
        walk("qv_perf_invoices_owing_lag");
        q.append(lag + " IS NULL");
        add_invoice_conditions(q, filter, status, true, true, "status");
        // The marks due today or later that a late fee keeps, of the lags
        // walked from their bound (those of a lag walked whole, or of none,
        // are in that walk); the index is named, as another standing index
        // would walk every such mark in date order.
        if (!bounded.empty()) {
            q.append(" UNION ALL ");
            walk("qv_perf_invoices_standing_as_of");
            q.append("i.standing = 'overdue' AND i.due_date >= ?1 AND " QV_STANDING_AS_OF_HELD_SQL(
                "i.") " AND " QV_INVOICE_FEE_KEEPS_MARK_SQL("i.") " AND " + lag + " IN (" + bounded + ")");
            add_invoice_conditions(q, filter, status, true, true, "status");
        }
        q.append(" ORDER BY i.invoice_date DESC, i.id DESC" + rows::pagination_clause(filter.page, filter.per_page));
        if (later_page)
            q.append(") " + invoice_list_columns_sql(status) +
                     " FROM page p CROSS JOIN invoices i ON i.id = p.id LEFT JOIN customers c ON c.id = i.customer_id "
                     "ORDER BY p.invoice_date DESC, p.id DESC");
        auto rows = q.query_all(conn, &read_invoice_list_row);
        if (!rows && rows.error().message.starts_with("no such index")) return Page{};
        if (!rows) return fail(AppError::from_sqlite(rows.error()));
        return Page{std::move(*rows)};
    });
}

// The list's general read: every filter in one statement, sorted by its
// order (an index walked where one gives it) and cut to its page.
Result<std::vector<models::InvoiceListRow>> list_invoice_rows_read(db::Connection& conn,
                                                                   const models::InvoiceFilter& filter,
                                                                   std::string_view today) {
    const std::string_view column = invoice_sort_column(filter.sort_by);
    const bool by_customer = column.starts_with("customer_name");
    // The overdue page of every invoice (the notifications' first ones) is
    // read lag by lag where it can be: it reads no more than its page from
    // each lag's walk, and never the invoices not yet due, where statistics
    // of a small book can make a sort of every owing invoice look cheaper.
    // Else it is read below, unnamed.
    const bool every_overdue = column.empty() && overdue_alone(filter, today);
    if (every_overdue) {
        auto by_lag = list_overdue_invoices_by_lag(conn, filter, today);
        if (!by_lag) return fail(by_lag.error());
        if (*by_lag) return std::move(**by_lag);
    }
    // By number, the walk orders by each number's key (the same order, the
    // same ties) where every number has one.
    const bool by_number = column.starts_with("i.invoice_number");
    const std::string_view ordered = ordered_walk_index(column);
    const bool walked = !ordered.empty() && walks_in_order(conn, filter, by_number);
    // By number, a few numbers of another shape are merged into the walk;
    // past them, every invoice is sorted.
    const std::optional<std::int64_t> unkeyed =
        walked && by_number ? rows::count_unkeyed_numbers(conn, "invoices", "invoice_number",
                                                          "qv_perf_invoices_number_unkeyed")
                            : std::nullopt;
    if (unkeyed && *unkeyed > 0) return list_invoices_merging_unkeyed_numbers(conn, filter, today);
    const bool in_order = walked && (!by_number || unkeyed.has_value());
    const std::string number_key = natural_number_key_sql("i.invoice_number");
    // By customer within a period holding many invoices, or of every
    // status, the customers are walked in name order and each one's invoices
    // found by its key, each read by its id (joined on the key itself, the
    // planner sifts every invoice of the period into a filter of customers
    // first, or sorts the period; of every status, a small book's statistics
    // make it sort every invoice). A status without a period is walked so by
    // the planner's own plan.
    const bool customers_walked =
        by_customer &&
        (filter.date_from || filter.date_to || (!filter.status && !filter.overdue_only.value_or(false))) &&
        walks_in_order(conn, filter);
    const bool named_walk = in_order || customers_walked;
    // The walk names its speed index, which a bulk write run holds back
    // while it lasts (db/held_indexes.hpp) and a file may lack: the same read
    // then goes unnamed, slower.
    // A later page of such a walk is found on the index first (the rows it
    // passes over are tested on their own columns and read no further: no
    // customer, no amounts) and then read; a search reads the customer's
    // name, so its page is read in one statement.
    const bool later_walk = in_order && !filter.search && filter.page && *filter.page > 1;
    const auto read = [&](bool named) {
        rows::BuiltQuery q(later_walk ? "WITH page AS MATERIALIZED (SELECT i.id FROM invoices i" : "");
        // The status as of today, its day bound first so that it is ?1.
        std::string status = "i.status";
        const std::string_view stored_col = by_number ? "status" : "standing";
        if (!today.empty())
            status = listed_status_as_of(q, today, stored_col);
        const std::string shown = invoice_list_columns_sql(status);
        // By customer, the customers in name order lead and each one's invoices
        // follow (every invoice has its customer: the key is enforced).
        if (later_walk)
            q.append(named ? " INDEXED BY " + std::string(ordered) + " WHERE 1=1" : std::string(" WHERE 1=1"));
        else  // the page read whole in one statement
            q.append(shown + (customers_walked && named
                                  ? " FROM customers c INDEXED BY qv_perf_customers_listed_name CROSS JOIN invoices i "
                                    "NOT INDEXED ON i.id IN (SELECT j.id FROM invoices j WHERE j.customer_id = c.id) "
                                    "WHERE 1=1"
                              : by_customer ? " FROM customers c CROSS JOIN invoices i ON i.customer_id = c.id WHERE 1=1"
                              : in_order && named ? " FROM invoices i INDEXED BY " + std::string(ordered) +
                                                        " LEFT JOIN customers c ON c.id = i.customer_id WHERE 1=1"
                                                  : " FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
                                                    "WHERE 1=1"));
        add_invoice_conditions(q, filter, status, !today.empty(), column.empty(), stored_col);
        // The key index's condition (true of every number here).
        if (in_order && by_number) q.append(" AND " + natural_number_keyed_sql("i.invoice_number"));
        std::string order;
        if (column.empty()) {
            order = " ORDER BY i.invoice_date DESC, i.id DESC";
        } else {
            const bool asc = filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc");
            const std::string dir = asc ? " ASC" : " DESC";
            order = " ORDER BY " + (in_order && by_number ? number_key : std::string(column)) + dir + ", i.id" + dir;
        }
        q.append(order);
        q.append(rows::pagination_clause(filter.page, filter.per_page));
        if (later_walk)
            q.append(") " + shown +
                     " FROM page p CROSS JOIN invoices i ON i.id = p.id LEFT JOIN customers c ON c.id = i.customer_id" +
                     order);
        return q.query_all(conn, &read_invoice_list_row);
    };
    auto rows = read(named_walk);
    if (!rows && named_walk && rows.error().message.starts_with("no such index")) rows = read(false);
    return rows::mapped(std::move(rows));
}

}  // namespace

Result<std::vector<models::InvoiceListRow>> list_invoice_rows(db::Connection& conn,
                                                              const models::InvoiceFilter& filter,
                                                              std::string_view today) {
    // The overdue ones in an order of the list's are the overdue status's
    // page (the same test on each row); in the default order, the
    // notifications' first page, they are read by lag (list_invoice_rows_read).
    if (filter.overdue_only.value_or(false) && filter.sort_by &&
        (!filter.status || *filter.status == "overdue")) {
        models::InvoiceFilter overdue = filter;
        overdue.status = "overdue";
        overdue.overdue_only.reset();
        return list_invoice_rows(conn, overdue, today);
    }
    // A status's page in date order walks that status's invoices by date.
    if (is_invoice_status_page(filter, today)) return list_invoice_status_page(conn, filter, today);
    // Every status in status order: each status's page in turn, unless a
    // stored status is none of the seven words (its rows then sort among
    // them by the whole rule), in one state of the books.
    if (is_every_status_by_status_page(filter, today))
        return db::with_transaction(conn, [&]() -> Result<std::vector<models::InvoiceListRow>> {
            auto words_alone = invoices_hold_status_words_alone(conn);
            if (!words_alone) return fail(words_alone.error());
            if (*words_alone) return list_every_status_by_status(conn, filter, today);
            return list_invoice_rows_read(conn, filter, today);
        });
    return list_invoice_rows_read(conn, filter, today);
}

Result<std::int64_t> count_invoice_rows(db::Connection& conn, const models::InvoiceFilter& filter,
                                        std::string_view today) {
    if (overdue_alone(filter, today)) {
        // Where the file keeps the open invoices grouped by due date, their
        // overdue ones are counted from those groups (a row per due date
        // however many invoices there are): the dashboard's own count, by
        // the same rule as the statement below.
        if (db::open_due_totals_ready(conn)) {
            auto groups = rows::mapped(read_open_invoice_due_groups(conn, today));
            if (!groups) return fail(groups.error());
            std::int64_t overdue = 0;
            for (const auto& g : *groups)
                if (g.overdue) overdue += g.count;
            return overdue;
        }
        // The same count read from the standing (as the statement reads it
        // from the status), in qv_perf_invoices_standing_as_of, which the
        // overdue marks never write.
        std::string counted = invoice_overdue_count_sql();
        for (std::size_t at = counted.find("i.status"); at != std::string::npos; at = counted.find("i.status", at))
            counted.replace(at, 8, "i.standing");
        return rows::mapped(conn.query_row(
            counted, [](const db::Stmt& st) { return st.get_int64(0); }, today));
    }
    // Only a search reads the customer (a left join on the customer's key
    // never changes the count); without it the count is planned on the
    // invoice indexes alone, reading no invoice row.
    rows::BuiltQuery q(filter.search ? "SELECT COUNT(*) FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id WHERE 1=1"
                                     : "SELECT COUNT(*) FROM invoices i WHERE 1=1");
    // The day is bound only where a status condition reads it.
    const bool by_status = filter.status || filter.overdue_only.value_or(false);
    std::string status = "i.status";
    if (!today.empty() && by_status)
        status = listed_status_as_of(q, today);
    add_invoice_conditions(q, filter, status, !today.empty());
    // A status count reads the overdue rule's columns from
    // qv_perf_invoices_standing_as_of alone (only this condition lets it).
    if (by_status) q.append(" AND " QV_STANDING_AS_OF_HELD_SQL("i."));
    auto n = rows::mapped(q.query_all(conn, [](const db::Stmt& st) { return st.get_int64(0); }));
    if (!n) return fail(n.error());
    return n->empty() ? 0 : n->front();
}

InvoiceRowColumns::InvoiceRowColumns() : rows::ColumnLookup(kInvoiceRowNames) {}

void fill_invoice_header(rows::RowReader& r, const db::Stmt& st, InvoiceRowColumns& cols, models::Invoice& inv) {
    cols.resolve(st);
    inv.status = parse_invoice_status(r.text(6));
    inv.id = r.integer(0);
    inv.invoice_number = r.text(1);
    inv.customer_id = r.integer(2);
    inv.estimate_id = r.opt_integer(3);
    inv.sales_order_id = invoice_row_or_absent(rows::read_opt_integer(st, cols[kInvRowSalesOrder]));
    inv.tax_rate_id = invoice_row_or_absent(rows::read_opt_integer(st, cols[kInvRowTaxRate]));
    inv.currency_code = invoice_row_or_fallback(rows::read_text(st, cols[kInvRowCurrency]), std::string("USD"));
    inv.exchange_rate = invoice_row_or_fallback(rows::read_real(st, cols[kInvRowRate]), 1.0);
    inv.invoice_date = r.text(4);
    inv.due_date = r.text(5);
    inv.subtotal = r.real(7);
    inv.tax_amount = r.real(8);
    inv.discount_amount = r.real(9);
    inv.discount_percent = r.real(10);
    inv.total = r.real(11);
    inv.amount_paid = r.real(12);
    inv.balance_due = r.real(13);
    inv.notes = r.opt_text(14);
    inv.terms = r.opt_text(15);
    inv.footer = r.opt_text(16);
    inv.sent_at = r.opt_text(17);
    inv.viewed_at = r.opt_text(18);
    inv.paid_at = r.opt_text(19);
    inv.journal_entry_id = r.opt_integer(20);
    inv.created_at = r.opt_text(21);
    inv.updated_at = r.opt_text(22);
    inv.customer_name = r.opt_text(23);
    inv.last_reminder_sent_at = r.opt_text(24);
    inv.reminder_count = r.int32(25);
    inv.next_reminder_date = r.opt_text(26);
    inv.late_fee_amount = r.real(27);
    inv.late_fee_applied_at = r.opt_text(28);
    inv.ship_via = r.opt_text(cols[kInvRowShipVia]);
    inv.customer_po_number = invoice_row_or_absent(rows::read_opt_text(st, cols[kInvRowPo]));
    inv.expected_date = invoice_row_or_absent(rows::read_opt_text(st, cols[kInvRowExpected]));
    inv.bill_to = invoice_row_or_absent(rows::read_opt_text(st, cols[kInvRowBillTo]));
    inv.ship_to = invoice_row_or_absent(rows::read_opt_text(st, cols[kInvRowShipTo]));
    inv.freight_amount = r.real(cols[kInvRowFreight]);
}

DbResult<models::Invoice> read_invoice_row(const db::Stmt& st, InvoiceRowColumns& cols) {
    rows::RowReader r(st);
    models::Invoice inv;
    fill_invoice_header(r, st, cols, inv);
    return r.finish(std::move(inv));
}

Result<std::vector<models::Invoice>> fetch_late_fee_candidates(db::Connection& conn, std::string_view run_date,
                                                               std::int64_t grace_days, std::int64_t repeat_days) {
    const std::string sql = invoice_row_select() +
                            "AND i.invoice_date <= ?1 AND date(i.due_date, '+' || ?2 || ' days') < ?1 "
                            "AND (i.late_fee_applied_at IS NULL "
                            "OR date(i.late_fee_applied_at, '+' || ?3 || ' days') <= ?1) "
                            "ORDER BY i.due_date ASC";
    InvoiceRowColumns cols;
    return rows::mapped(conn.query_all(
        sql, [&](db::Stmt& st) { return read_invoice_row(st, cols); }, run_date, grace_days, repeat_days));
}

Result<std::vector<models::Invoice>> fetch_reminder_candidates(db::Connection& conn, std::string_view date) {
    const std::string sql = invoice_row_select() +
                            "AND (i.next_reminder_date IS NULL OR i.next_reminder_date <= ?1) "
                            "ORDER BY i.due_date ASC";
    InvoiceRowColumns cols;
    return rows::mapped(conn.query_all(sql, [&](db::Stmt& st) { return read_invoice_row(st, cols); }, date));
}

DbResult<models::OpenInvoiceForPayment> read_open_invoice_row(const db::Stmt& st, std::string_view home_currency) {
    rows::RowReader r(st);
    models::OpenInvoiceForPayment row;
    std::string code = r.text(6);
    row.id = r.integer(0);
    row.invoice_number = r.text(1);
    row.invoice_date = r.text(2);
    row.due_date = r.text(3);
    row.total = r.real(4);
    row.balance_due = r.real(5);
    if (!util::trim_unicode_space(code).empty() && !util::ascii_iequal(code, home_currency))
        row.foreign_currency = std::move(code);
    return r.finish(std::move(row));
}

Result<std::vector<models::OpenInvoiceForPayment>> fetch_open_invoices_for_payment(db::Connection& conn,
                                                                                   std::int64_t customer_id,
                                                                                   std::string_view home_currency) {
    return rows::mapped(conn.query_all(
        "SELECT id, invoice_number, invoice_date, due_date, total, balance_due, COALESCE(currency_code, '') "
        "FROM invoices i WHERE customer_id = ?1 AND " QV_INVOICE_OPEN_FOR_PAYMENT_SQL("i")
        " ORDER BY due_date, invoice_date, id",
        [&](db::Stmt& st) { return read_open_invoice_row(st, home_currency); }, customer_id));
}

}  // namespace qv::repo
