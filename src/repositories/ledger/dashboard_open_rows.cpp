#include "repositories/ledger/dashboard_open_rows.hpp"

#include "db/connection.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/reports/aging_items.hpp"
#include "repositories/reports/aging_passes.hpp"

namespace qv::repo {

namespace {

// Each document's open amount at home in whole cents.
#define QV_DASH_CENTS_SQL(home) "CAST(ROUND((" home ") * 100) AS INTEGER)"

// One row per due date, in due-date order straight from
// qv_perf_invoices_open_home (which holds only the open invoices, with every
// column read here): the overdue and the other invoices' cents and counts,
// each split by whether the invoice is dated after ?1 (today). The overdue
// test is the list's (invoice_overdue_count_sql): open, due before today,
// something owed (a marked one whose balance is unknown keeps its mark); or
// marked, not settled, and kept overdue by a late fee.
#define QV_DASH_INVOICE_OVERDUE                                                                                  \
    "((status IN ('sent', 'viewed', 'partial', 'overdue') AND due_date < ?1 AND (balance_due > 0.005 OR "        \
    "(status = 'overdue' AND balance_due IS NULL))) OR (status = 'overdue' AND due_date >= ?1 AND "              \
    "(balance_due <= 0.005) IS NOT TRUE AND NOT (COALESCE(late_fee_amount, 0) = 0 AND late_fee_applied_at IS " \
    "NULL)))"
#define QV_DASH_INVOICE_CENTS QV_DASH_CENTS_SQL(QV_INVOICE_HOME_OPEN_SQL("invoices"))

#define QV_DASH_SPLIT(overdue, later, cents)                                                                      \
    "SUM(CASE WHEN " overdue " AND " later " THEN " cents " END), SUM(CASE WHEN " overdue " AND " later          \
    " THEN 1 END), SUM(CASE WHEN " overdue " AND NOT " later " THEN " cents " END), SUM(CASE WHEN " overdue     \
    " AND NOT " later " THEN 1 END), SUM(CASE WHEN NOT " overdue " AND " later " THEN " cents " END), "          \
    "SUM(CASE WHEN NOT " overdue " AND " later " THEN 1 END), SUM(CASE WHEN NOT " overdue " AND NOT " later     \
    " THEN " cents " END), SUM(CASE WHEN NOT " overdue " AND NOT " later " THEN 1 END)"

constexpr std::string_view kOpenInvoiceGroupsSql =
    "SELECT due_date, " QV_DASH_SPLIT("COALESCE(" QV_DASH_INVOICE_OVERDUE ", 0)",
                                      "COALESCE(invoice_date > ?1, 0)", QV_DASH_INVOICE_CENTS)
    " FROM invoices WHERE status NOT IN ('paid', 'void', 'draft') GROUP BY due_date ORDER BY due_date";

// The same of bills from qv_perf_bills_open_home: overdue when due before
// today with something owed.
constexpr std::string_view kOpenBillGroupsSql =
    "SELECT due_date, " QV_DASH_SPLIT("COALESCE(due_date < ?1 AND balance_due > 0.005, 0)",
                                      "COALESCE(bill_date > ?1, 0)", QV_DASH_CENTS_SQL(QV_BILL_HOME_OPEN_SQL("bills")))
    " FROM bills WHERE COALESCE(status, '') NOT IN ('paid', 'void', 'draft') GROUP BY due_date ORDER BY due_date";
#undef QV_DASH_SPLIT
#undef QV_DASH_INVOICE_CENTS
#undef QV_DASH_INVOICE_OVERDUE
#undef QV_DASH_CENTS_SQL

DbResult<std::vector<OpenDueGroup>> read_due_groups(db::Connection& c, std::string_view sql, std::string_view today) {
    std::vector<OpenDueGroup> out;
    auto r = aging_pass::each_row(c, sql, today, [&](const db::Stmt& st) -> DbResult<void> {
        const std::string due = st.is_null(0) ? std::string() : std::string(st.get_text(0));
        for (int part = 0; part < 4; ++part) {
            const int col = 1 + 2 * part;
            if (st.is_null(col + 1)) continue;
            OpenDueGroup g;
            g.due_date = due;
            g.overdue = part < 2;
            g.dated_later = part % 2 == 0;
            g.home_cents = st.is_null(col) ? 0 : st.get_int64(col);
            g.count = st.get_int64(col + 1);
            out.push_back(std::move(g));
        }
        return {};
    });
    if (!r) return std::unexpected(r.error());
    return out;
}

// The open credits of one side: the aging's own statements (credits, then
// their applications), each credit's open amount in cents, summed positive.
DbResult<std::int64_t> open_credit_cents(db::Connection& c, std::span<const std::string_view> statements,
                                         std::size_t credits, std::size_t applied, std::string_view today) {
    AgingBuckets buckets(c, today);
    std::vector<AgingItem> items;
    if (auto r = aging_pass::add_credits(c, statements[credits], statements[applied], today, buckets, items); !r)
        return std::unexpected(r.error());
    std::int64_t cents = 0;
    for (const auto& i : items) cents -= to_cents(i.open);
    return cents;
}

}  // namespace

DbResult<std::vector<OpenDueGroup>> read_open_invoice_due_groups(db::Connection& c, std::string_view today) {
    return read_due_groups(c, kOpenInvoiceGroupsSql, today);
}

DbResult<std::vector<OpenDueGroup>> read_open_bill_due_groups(db::Connection& c, std::string_view today) {
    return read_due_groups(c, kOpenBillGroupsSql, today);
}

DbResult<std::int64_t> read_open_customer_credit_cents(db::Connection& c, std::string_view today) {
    // The receivables aging's statements: 6 the credits, 7 their applications.
    return open_credit_cents(c, receivable_aging_document_statements(), 6, 7, today);
}

DbResult<std::int64_t> read_open_vendor_credit_cents(db::Connection& c, std::string_view today) {
    // The payables aging's statements: 3 the credits, 4 their applications.
    return open_credit_cents(c, payable_aging_document_statements(), 3, 4, today);
}

models::AgingTotals open_aging_totals(const std::vector<OpenDueGroup>& groups, std::int64_t credit_cents,
                                      std::string_view today) {
    // The first due day of each bucket past current: today less 30, 60, 90
    // days (a due day before today less 90 is over 90).
    std::string from[3];
    const auto day = dates::parse_civil_date(today);
    for (int k = 0; k < 3; ++k) {
        const auto d = day ? dates::add_days(*day, -30 * (k + 1)) : std::nullopt;
        from[k] = d ? dates::format_civil_date(*d) : std::string();
    }
    std::int64_t cents[5] = {-credit_cents, 0, 0, 0, 0};
    std::int64_t unbucketed = 0;  // a due date that names no day: in the total only, as the agings have it
    for (const auto& g : groups) {
        if (g.dated_later) continue;
        const std::string_view due = g.due_date;
        if (!dates::parse_civil_date(due)) {
            unbucketed += g.home_cents;
            continue;
        }
        int bucket = 4;
        if (due >= today) bucket = 0;
        else if (due >= from[0]) bucket = 1;
        else if (due >= from[1]) bucket = 2;
        else if (due >= from[2]) bucket = 3;
        cents[bucket] += g.home_cents;
    }
    models::AgingTotals t;
    t.current = from_cents(cents[0]);
    t.days_1_30 = from_cents(cents[1]);
    t.days_31_60 = from_cents(cents[2]);
    t.days_61_90 = from_cents(cents[3]);
    t.over_90 = from_cents(cents[4]);
    t.total = from_cents(cents[0] + cents[1] + cents[2] + cents[3] + cents[4] + unbucketed);
    return t;
}

}  // namespace qv::repo
