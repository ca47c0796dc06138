#include "repositories/ledger/dashboard_open_rows.hpp"

#include <map>
#include <utility>

#include "db/connection.hpp"
#include "db/late_fee_keep_sql.hpp"
#include "db/standing_as_of_sql.hpp"
#include "db/open_credit_totals.hpp"
#include "db/open_due_totals.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/reports/aging_items.hpp"
#include "repositories/reports/aging_passes.hpp"

namespace qv::repo {

namespace {

// Each document's open amount at home in whole cents, as the kept set rounds it.
#define QV_DASH_CENTS_SQL(home) QV_MONEY_CENTS_SQL(home)
#define QV_DASH_INVOICE_CENTS QV_DASH_CENTS_SQL(QV_INVOICE_HOME_OPEN_SQL("invoices"))
#define QV_DASH_BILL_CENTS QV_DASH_CENTS_SQL(QV_BILL_HOME_OPEN_SQL("bills"))
// The open invoices by their standing (the status with the overdue mark read
// away: the index of the open ones holds it, so the marks never write there).
// It selects the invoices open by their status but those marked overdue and
// settled that the refresh has not yet taken back (standing paid), which are
// read apart.
#define QV_DASH_OPEN_INVOICES "FROM invoices WHERE standing NOT IN ('paid', 'void', 'draft')"
#define QV_DASH_OPEN_BILLS "FROM bills WHERE COALESCE(status, '') NOT IN ('paid', 'void', 'draft')"

// The overdue test of one invoice as of ?1, the list's
// (invoice_overdue_count_sql): open, due before today, something owed (a
// marked one whose balance is unknown keeps its mark); or marked, not
// settled, and kept overdue by a late fee. As its two ranges of due days:
// before ?1, and ?1 or later. Said of the standing it tests the same
// invoices: a mark's standing is overdue while its balance is unknown or a
// late fee keeps it owing, else the status it goes back to, one of the open
// three while it owes (tested alike before ?1) or paid, which owes nothing.
#define QV_DASH_INVOICE_OVERDUE_BEFORE                                                                        \
    "standing IN ('sent', 'viewed', 'partial', 'overdue') AND (balance_due > 0.005 OR (standing = 'overdue' " \
    "AND balance_due IS NULL))"
// (With the condition of the standing's as-of index, whose standing and due
// day lead it.)
#define QV_DASH_INVOICE_OVERDUE_FROM                                                                      \
    "standing = 'overdue' AND (balance_due <= 0.005) IS NOT TRUE AND " QV_INVOICE_FEE_KEEPS_MARK_SQL("") \
    " AND " QV_STANDING_AS_OF_HELD_SQL("")
// The row's own status in the test of an invoice dated later, read from the
// row itself (the date index holds neither).
#define QV_DASH_INVOICE_LATER_OVERDUE_BEFORE                                                               \
    "status IN ('sent', 'viewed', 'partial', 'overdue') AND (balance_due > 0.005 OR (status = 'overdue' AND " \
    "balance_due IS NULL))"
#define QV_DASH_INVOICE_LATER_OVERDUE_FROM \
    "status = 'overdue' AND (balance_due <= 0.005) IS NOT TRUE AND " QV_INVOICE_FEE_KEEPS_MARK_SQL("")
#define QV_DASH_INVOICE_OVERDUE                                                                        \
    "COALESCE((due_date < ?1 AND " QV_DASH_INVOICE_LATER_OVERDUE_BEFORE ") OR (due_date >= ?1 AND " \
    QV_DASH_INVOICE_LATER_OVERDUE_FROM "), 0)"

// Each side's open documents are read in parts, each a walk of an index in
// due-date order that evaluates no more than its own test per document:
// - every open document by due date (qv_perf_invoices_standing_home /
//   qv_perf_bills_open_home, which hold only the open ones with every
//   column read here), and the invoices marked overdue and settled whose
//   mark the refresh has not yet taken back (open by their status, never
//   overdue: a few or none, found among the marked ones of the status
//   index);
// - the overdue ones by due date: those due before today from the same
//   index's range (the standing tested on the index, not searched in the
//   standing index), and the invoices marked overdue due today or later that
//   a late fee keeps overdue (a few, from the standing/due index);
// - the few dated after today (from the date index's range), each with its
//   overdue test and amount.
// The four standings of a due date are then the differences of these sums.
constexpr std::string_view kInvoicesOpenSql =
    "SELECT due_date, SUM(" QV_DASH_INVOICE_CENTS "), COUNT(*) " QV_DASH_OPEN_INVOICES
    " AND ?1 IS NOT NULL GROUP BY due_date ORDER BY due_date";
constexpr std::string_view kInvoicesMarkedSettledSql =
    "SELECT due_date, " QV_DASH_INVOICE_CENTS ", 1 FROM invoices WHERE status = 'overdue' AND +standing = 'paid' "
    "AND ?1 IS NOT NULL";
constexpr std::string_view kInvoicesOverdueBeforeSql =
    "SELECT due_date, SUM(" QV_DASH_INVOICE_CENTS "), COUNT(*) " QV_DASH_OPEN_INVOICES
    " AND due_date < ?1 AND +standing IN ('sent', 'viewed', 'partial', 'overdue') AND (balance_due > 0.005 OR "
    "(+standing = 'overdue' AND balance_due IS NULL)) GROUP BY due_date ORDER BY due_date";
constexpr std::string_view kInvoicesOverdueFromSql =
    "SELECT due_date, SUM(" QV_DASH_INVOICE_CENTS "), COUNT(*) " QV_DASH_OPEN_INVOICES
    " AND due_date >= ?1 AND " QV_DASH_INVOICE_OVERDUE_FROM " GROUP BY due_date ORDER BY due_date";
// (Open by the row's own status, read from the row; behind a plus, as no
// index of the status starts with the date, the way to the few dated later.)
constexpr std::string_view kInvoicesLaterSql =
    "SELECT due_date, " QV_DASH_INVOICE_CENTS ", " QV_DASH_INVOICE_OVERDUE
    " FROM invoices WHERE +status NOT IN ('paid', 'void', 'draft') AND invoice_date > ?1";
constexpr std::string_view kBillsOpenSql =
    "SELECT due_date, SUM(" QV_DASH_BILL_CENTS "), COUNT(*) " QV_DASH_OPEN_BILLS
    " AND ?1 IS NOT NULL GROUP BY due_date ORDER BY due_date";
constexpr std::string_view kBillsOverdueSql =
    "SELECT due_date, SUM(" QV_DASH_BILL_CENTS "), COUNT(*) " QV_DASH_OPEN_BILLS
    " AND due_date < ?1 AND balance_due > 0.005 GROUP BY due_date ORDER BY due_date";
constexpr std::string_view kBillsLaterSql =
    "SELECT due_date, " QV_DASH_BILL_CENTS ", COALESCE(due_date < ?1 AND balance_due > 0.005, 0) " QV_DASH_OPEN_BILLS
    " AND bill_date > ?1";
// The kept groups of one side (db/open_due_totals.hpp), each due date's all
// and overdue parts as of ?1: a group due before today counts its documents
// overdue then, one due today or later those a late fee keeps overdue. A
// due date's groups (one a status) come one after another, in the key's order.
#define QV_DASH_KEPT_GROUPS(side)                                                                              \
    "SELECT CASE WHEN has_due THEN due_key END, all_cents, all_count, CASE WHEN has_due = 0 THEN 0 WHEN "        \
    "due_key < ?1 THEN before_cents WHEN due_key >= ?1 THEN from_cents ELSE 0 END, CASE WHEN has_due = 0 THEN 0 " \
    "WHEN due_key < ?1 THEN before_count WHEN due_key >= ?1 THEN from_count ELSE 0 END FROM "                    \
    "qv_perf_opendue_groups WHERE side = " side " AND ?1 IS NOT NULL"
constexpr std::string_view kInvoicesKeptSql = QV_DASH_KEPT_GROUPS("0");
constexpr std::string_view kBillsKeptSql = QV_DASH_KEPT_GROUPS("1");
#undef QV_DASH_KEPT_GROUPS
// The kept open credits of one side (db/open_credit_totals.hpp) as of ?1:
// its total of sure cents, then each row whose cents do not hold that day
// (dated after it, by the index from the day on; or not sure, a few by
// their own index) with its sure flag and cents, and its credit as the aging
// reads it that day: whether it counts (not void, dated by then), its party
// (NULL: none), its amount, its refund dated by then, and its applications
// dated by then summed in the order of their rows (NULL: none).
#define QV_DASH_KEPT_CREDITS(side, credits, party, applied)                                                       \
    "SELECT k.sure, k.cents, COALESCE(c.status, '') <> 'void' AND c.credit_date <= ?1, c." party ", c.amount, "  \
    "CASE WHEN c.refund_date <= ?1 THEN COALESCE(c.refunded_amount, 0) ELSE 0 END, (SELECT SUM(CASE WHEN "       \
    "a.applied_date <= ?1 THEN a.amount END) FROM " applied " a WHERE a.credit_id = c.id) FROM (SELECT "          \
    "credit_id, cents, sure FROM qv_perf_opencredit_rows WHERE side = " side " AND last_date > ?1 UNION ALL "    \
    "SELECT credit_id, cents, sure FROM qv_perf_opencredit_rows WHERE side = " side " AND sure = 0 AND "         \
    "last_date <= ?1) k LEFT JOIN " credits " c ON c.id = k.credit_id"
constexpr std::string_view kCustomerCreditsKeptSql =
    QV_DASH_KEPT_CREDITS("0", "customer_credits", "customer_id", "customer_credit_applications");
constexpr std::string_view kVendorCreditsKeptSql =
    QV_DASH_KEPT_CREDITS("1", "vendor_credits", "vendor_id", "vendor_credit_applications");
#undef QV_DASH_KEPT_CREDITS
constexpr std::string_view kCreditTotalSql =
    "SELECT sure_cents FROM qv_perf_opencredit_totals WHERE side = ?1";
#undef QV_DASH_INVOICE_OVERDUE
#undef QV_DASH_INVOICE_OVERDUE_FROM
#undef QV_DASH_INVOICE_OVERDUE_BEFORE
#undef QV_DASH_INVOICE_LATER_OVERDUE_FROM
#undef QV_DASH_INVOICE_LATER_OVERDUE_BEFORE
#undef QV_DASH_OPEN_BILLS
#undef QV_DASH_OPEN_INVOICES
#undef QV_DASH_BILL_CENTS
#undef QV_DASH_INVOICE_CENTS
#undef QV_DASH_CENTS_SQL

// A due date as a key: NULL before every text, texts in byte order (the
// order of the statements' GROUP BY).
using DueKey = std::pair<bool, std::string>;

DueKey due_key(const db::Stmt& st) {
    if (st.is_null(0)) return {false, std::string()};
    return {true, std::string(st.get_text(0))};
}

// Cents and documents of one part of one due date.
struct PartSums {
    std::int64_t cents = 0;
    std::int64_t count = 0;
};
struct DueParts {
    PartSums all, overdue, later_overdue, later_other;
};

// Adds each row's sums (column 1 the cents, NULL as none; column 2 the
// count) of statement `sql` (grouped by due date, or a row per document)
// into `part` of its due date.
DbResult<void> add_grouped(db::Connection& c, std::string_view sql, std::string_view today,
                           std::map<DueKey, DueParts>& by_due, PartSums DueParts::*part) {
    return aging_pass::each_row(c, sql, today, [&](const db::Stmt& st) -> DbResult<void> {
        PartSums& p = by_due[due_key(st)].*part;
        p.cents += st.is_null(1) ? 0 : st.get_int64(1);
        p.count += st.get_int64(2);
        return {};
    });
}

// Adds each kept group (columns 1-2 all its documents' cents and count, 3-4
// its overdue ones') into its due date's all and overdue parts; a group of
// the due date the one before it had adds to the same parts.
DbResult<void> add_kept(db::Connection& c, std::string_view sql, std::string_view today,
                        std::map<DueKey, DueParts>& by_due) {
    DueParts* last = nullptr;
    const DueKey* last_key = nullptr;
    return aging_pass::each_row(c, sql, today, [&](const db::Stmt& st) -> DbResult<void> {
        const bool same = last && last_key->first == !st.is_null(0) &&
                          (!last_key->first || last_key->second == st.optional_text_view(0).value_or(""));
        if (!same) {
            auto at = by_due.try_emplace(due_key(st)).first;
            last = &at->second;
            last_key = &at->first;
        }
        DueParts& d = *last;
        d.all.cents += st.get_int64(1);
        d.all.count += st.get_int64(2);
        d.overdue.cents += st.get_int64(3);
        d.overdue.count += st.get_int64(4);
        return {};
    });
}

// Adds each document dated later (column 1 its cents, column 2 whether it
// is overdue) into its due date's later parts.
DbResult<void> add_later(db::Connection& c, std::string_view sql, std::string_view today,
                         std::map<DueKey, DueParts>& by_due) {
    return aging_pass::each_row(c, sql, today, [&](const db::Stmt& st) -> DbResult<void> {
        DueParts& d = by_due[due_key(st)];
        PartSums& p = st.get_int64(2) != 0 ? d.later_overdue : d.later_other;
        p.cents += st.is_null(1) ? 0 : st.get_int64(1);
        p.count += 1;
        return {};
    });
}

// The groups of each due date in due order, each due date's standings in
// the order overdue and dated later, overdue, dated later, neither; a
// standing without documents is left out.
std::vector<OpenDueGroup> due_groups(const std::map<DueKey, DueParts>& by_due) {
    std::vector<OpenDueGroup> out;
    for (const auto& [key, d] : by_due) {
        const PartSums parts[4] = {
            d.later_overdue,
            {d.overdue.cents - d.later_overdue.cents, d.overdue.count - d.later_overdue.count},
            d.later_other,
            {d.all.cents - d.overdue.cents - d.later_other.cents, d.all.count - d.overdue.count - d.later_other.count},
        };
        for (int part = 0; part < 4; ++part) {
            if (parts[part].count <= 0) continue;
            OpenDueGroup g;
            g.due_date = key.second;
            g.overdue = part < 2;
            g.dated_later = part % 2 == 0;
            g.home_cents = parts[part].cents;
            g.count = parts[part].count;
            out.push_back(std::move(g));
        }
    }
    return out;
}

// The open credits of one side (0 customers, 1 vendors) from the kept set:
// its sure total, each row that does not hold today taken out, and those
// rows' credits added as add_credits reads them (aging_passes.hpp).
DbResult<std::int64_t> kept_credit_cents(db::Connection& c, int side, std::string_view today) {
    auto total = c.query_optional(kCreditTotalSql, [](db::Stmt& st) { return st.get_int64(0); }, side);
    if (!total) return std::unexpected(total.error());
    std::int64_t cents = total->value_or(0);
    if (auto r = aging_pass::each_row(c, side == 0 ? kCustomerCreditsKeptSql : kVendorCreditsKeptSql, today,
                                      [&](const db::Stmt& st) -> DbResult<void> {
                                          if (st.get_int64(0) != 0) cents -= st.get_int64(1);
                                          if (st.is_null(2) || st.get_int64(2) == 0 || st.is_null(3) || st.is_null(4))
                                              return {};
                                          const double used = st.is_null(6) ? 0 : st.get_double(6);
                                          const double left = st.get_double(4) - used - st.get_double(5);
                                          if (const auto open = aging_open_cents(-left)) cents -= to_cents(*open);
                                          return {};
                                      });
        !r)
        return std::unexpected(r.error());
    return cents;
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
    std::map<DueKey, DueParts> by_due;
    if (db::open_due_totals_ready(c)) {
        if (auto r = add_kept(c, kInvoicesKeptSql, today, by_due); !r) return std::unexpected(r.error());
    } else {
        for (std::string_view sql : {kInvoicesOpenSql, kInvoicesMarkedSettledSql})
            if (auto r = add_grouped(c, sql, today, by_due, &DueParts::all); !r) return std::unexpected(r.error());
        for (std::string_view sql : {kInvoicesOverdueBeforeSql, kInvoicesOverdueFromSql})
            if (auto r = add_grouped(c, sql, today, by_due, &DueParts::overdue); !r) return std::unexpected(r.error());
    }
    if (auto r = add_later(c, kInvoicesLaterSql, today, by_due); !r) return std::unexpected(r.error());
    return due_groups(by_due);
}

DbResult<std::vector<OpenDueGroup>> read_open_bill_due_groups(db::Connection& c, std::string_view today) {
    std::map<DueKey, DueParts> by_due;
    if (db::open_due_totals_ready(c)) {
        if (auto r = add_kept(c, kBillsKeptSql, today, by_due); !r) return std::unexpected(r.error());
    } else {
        if (auto r = add_grouped(c, kBillsOpenSql, today, by_due, &DueParts::all); !r)
            return std::unexpected(r.error());
        if (auto r = add_grouped(c, kBillsOverdueSql, today, by_due, &DueParts::overdue); !r)
            return std::unexpected(r.error());
    }
    if (auto r = add_later(c, kBillsLaterSql, today, by_due); !r) return std::unexpected(r.error());
    return due_groups(by_due);
}

DbResult<std::int64_t> read_open_customer_credit_cents(db::Connection& c, std::string_view today) {
    if (db::open_credit_totals_ready(c)) return kept_credit_cents(c, 0, today);
    // The receivables aging's statements: 6 the credits, 7 their applications.
    return open_credit_cents(c, receivable_aging_document_statements(), 6, 7, today);
}

DbResult<std::int64_t> read_open_vendor_credit_cents(db::Connection& c, std::string_view today) {
    if (db::open_credit_totals_ready(c)) return kept_credit_cents(c, 1, today);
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
