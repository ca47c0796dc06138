#include "repositories/purchases/bill_list_totals.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "db/open_due_totals.hpp"
#include "db/vendor_balance_totals.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/reports/aging_passes.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

// Each payment row of the bills given (voiding rows carry negated amounts),
// with its discount; the vendor credits applied to each of them.
constexpr std::string_view kPaymentsOfBillsSql =
    "SELECT bill_id, amount + COALESCE(discount_amount, 0) FROM bill_payments"
    " WHERE bill_id IN (SELECT value FROM json_each(?1)) AND amount IS NOT NULL";
constexpr std::string_view kCreditsOfBillsSql =
    "SELECT bill_id, TOTAL(amount) FROM vendor_credit_applications"
    " WHERE bill_id IN (SELECT value FROM json_each(?1)) GROUP BY bill_id";

// An open bill in another currency, until its payments and credits are read.
struct ForeignOpen {
    double total = 0.0;
    double rate = 1.0;
    std::optional<std::string> due_date;
    aging_pass::Payments paid;
    double credited = 0.0;
};

struct Cents {
    std::int64_t unpaid = 0, week = 0, overdue = 0, paid_month = 0;
};

// The day's bounds the figures compare due dates with.
struct Days {
    std::string_view today;
    std::string week_end;
};

void add_open(Cents& c, std::int64_t cents, const std::optional<std::string>& due, const Days& d) {
    c.unpaid += cents;
    if (!due) return;
    if (*due < d.today) c.overdue += cents;
    else if (*due <= d.week_end) c.week += cents;
}

std::optional<std::string> due_of(const db::Stmt& st, int col) {
    if (st.is_null(col)) return std::nullopt;
    return st.get_text(col);
}

// The bills read so far and what each adds; a bill in another currency waits
// for its payments and credits (finish).
class BillFigures {
public:
    explicit BillFigures(const Days& days) : days_(days) {}

    // One bill: columns id, lowered status, due date, total, balance due,
    // rate. A paid one adds its total at its rate to this month's (the
    // caller reads only those dated this month); any other, its open amount.
    void take(const db::Stmt& st) {
        const std::int64_t id = st.get_int64(0);
        const std::string status = st.get_text(1);
        const double total = st.is_null(3) ? 0.0 : st.get_double(3);
        const double rate = aging_pass::home_rate(st, 5);
        if (status == "paid") {
            c.paid_month += to_cents(total * rate);
        } else if (rate == 1.0) {
            add_open(c, to_cents(st.is_null(4) ? 0.0 : st.get_double(4)), due_of(st, 2), days_);
        } else {
            foreign_[id] = ForeignOpen{total, rate, due_of(st, 2), {}, 0.0};
            foreign_ids_.push_back(id);
        }
    }

    // Reads every row of `st` into the figures.
    DbResult<void> take_all(db::Stmt& st) {
        for (;;) {
            auto has = st.step();
            if (!has) return std::unexpected(has.error());
            if (!*has) return {};
            take(st);
        }
    }

    // The bills in another currency: their payments (with discounts) and
    // the vendor credits applied, each at the bill's rate.
    DbResult<void> finish(db::Connection& conn) {
        if (foreign_ids_.empty()) return {};
        const std::string ids = rows::id_list(foreign_ids_);
        auto paid = rows::query_fold(
            conn, kPaymentsOfBillsSql, 0,
            [&](int& n, const db::Stmt& row) -> DbResult<void> {
                auto& f = foreign_[row.get_int64(0)];
                const double amount = row.get_double(1);
                f.paid.by_date = f.paid.by_date.value_or(0) + amount;
                f.paid.home_cents_by_date += to_cents(amount * f.rate);
                ++n;
                return {};
            },
            ids);
        if (!paid) return std::unexpected(paid.error());
        auto credited = rows::query_fold(
            conn, kCreditsOfBillsSql, 0,
            [&](int& n, const db::Stmt& row) -> DbResult<void> {
                foreign_[row.get_int64(0)].credited = row.get_double(1);
                ++n;
                return {};
            },
            ids);
        if (!credited) return std::unexpected(credited.error());
        for (const auto id : foreign_ids_) {
            const auto& f = foreign_[id];
            add_open(c, to_cents(aging_pass::home_open(f.total, f.credited, &f.paid, f.rate)), f.due_date, days_);
        }
        foreign_.clear();
        foreign_ids_.clear();
        return {};
    }

    Cents c;
    const Days& days() const { return days_; }

private:
    const Days& days_;
    std::unordered_map<std::int64_t, ForeignOpen> foreign_;
    std::vector<std::int64_t> foreign_ids_;
};

// The bills a figure can count (SQL on `b`): the open ones, and the paid
// ones dated from the first of the month on, that date being parameter
// number `param`.
std::string counted_sql(const std::string& param) {
    return "(lower(COALESCE(b.status, '')) NOT IN ('paid', 'void') OR (lower(b.status) = 'paid' AND b.bill_date >= ?" +
           param + "))";
}

constexpr std::string_view kBillColumnsSql =
    "SELECT b.id, lower(COALESCE(b.status, '')), b.due_date, b.total, b.balance_due, b.exchange_rate FROM bills b "
    "WHERE 1=1";

// The statuses the program gives an open bill: their figures come from the
// dashboard's kept groups (db/open_due_totals.hpp), which hold each open
// bill's due date and amount at home by its status as stored.
constexpr std::string_view kKeptStatuses[] = {"unpaid", "partial"};

bool kept_status(std::string_view status) {
    for (auto k : kKeptStatuses)
        if (status == k) return true;
    return false;
}

// The bills of a period (the list's dates, either or both), or of every
// date.
struct Period {
    std::optional<std::string> from, to;
    bool any() const { return from || to; }
};

// `col`'s conditions of `period`, each with its own parameter; `tested`,
// tested on each row the statement's own index finds (a period's range of
// the dates' index would read each of its bills).
void add_period(rows::BuiltQuery& q, std::string_view col, const Period& period, bool tested = false) {
    const std::string c = (tested ? " AND +" : " AND ") + std::string(col);
    if (period.from) q.add(c + " >= ?", *period.from);
    if (period.to) q.add(c + " <= ?", *period.to);
}

// A kept status's sums read by SQLite: without a period, its total from the
// status totals' row and the rest each from one range of the groups' status
// index (so a status's figures read its due dates from today on twice, and
// none before today); with one, from the dated groups' range of its days:
// all their cents; those with no due date; those due from
// ?2 on, of the due dates stored as text; and those due from ?2 through ?3,
// ?1 being the status. (SQLite orders every number before the texts, '' the
// least of these, and every blob after them.) Then the groups of any due
// date stored otherwise (none the program writes), each with its cents, to
// be compared as its text, as the long way compares them.
constexpr std::string_view kKeptStatusSums =
    "SELECT (SELECT TOTAL(all_cents) FROM qv_perf_opendue_status_totals WHERE side = 1 AND status_key = ?1), (SELECT "
    "TOTAL(all_cents) FROM qv_perf_opendue_groups WHERE side = 1 AND status_key = ?1 AND has_due = 0), (SELECT "
    "TOTAL(all_cents) FROM qv_perf_opendue_groups WHERE side = 1 AND status_key = ?1 AND has_due = 1 AND due_key >= "
    "?2 AND due_key < x''), (SELECT TOTAL(all_cents) FROM qv_perf_opendue_groups WHERE side = 1 AND status_key = ?1 "
    "AND has_due = 1 AND due_key >= ?2 AND due_key <= ?3)";
constexpr std::string_view kKeptGroupsOf =
    "SELECT TOTAL(all_cents), TOTAL(CASE WHEN has_due = 0 THEN all_cents END), TOTAL(CASE WHEN has_due = 1 AND "
    "due_key >= ?2 AND due_key < x'' THEN all_cents END), TOTAL(CASE WHEN has_due = 1 AND due_key >= ?2 AND due_key "
    "<= ?3 THEN all_cents END) FROM ";
constexpr std::string_view kKeptOddDueOf = "SELECT due_key, all_cents FROM ";
constexpr std::string_view kKeptGroups = "qv_perf_opendue_groups WHERE side = 1 AND status_key = ?1";
constexpr std::string_view kKeptDatedGroups = "qv_perf_opendue_dated WHERE side = 1 AND status_key = ?1";
// The bills of a kept status in another currency (few: the index holds no
// home bill), with the cents their groups hold for them. Those cents are the
// file's own reckoning of the amount at home, which rounds at other steps
// than the list does (and reads the credits from the balance), so each is
// taken out again and the bill is read as the long way reads it.
constexpr std::string_view kKeptForeignSql =
    "SELECT b.id, lower(COALESCE(b.status, '')), b.due_date, b.total, b.balance_due, b.exchange_rate, k.cents, "
    "k.due_date FROM bills b LEFT JOIN "
    "qv_perf_opendue_docs k ON k.side = 1 AND k.doc_id = b.id WHERE b.exchange_rate > 0 AND b.exchange_rate <> 1 "
    "AND +b.status = ?1";
// The paid bills dated this month: the status's own, by its index's range of
// dates.
constexpr std::string_view kPaidThisMonthSql =
    "SELECT b.id, 'paid', b.due_date, b.total, b.balance_due, b.exchange_rate FROM bills b WHERE b.status = 'paid' "
    "AND b.bill_date >= ?1 AND (b.bill_date IS NULL OR b.bill_date IS NOT NULL)";
// Every bill of a status the program does not give (none, or one written by
// another program) that a figure can count, of the period, from the status
// index's ranges around its own four; ?1 the first of the month.
rows::BuiltQuery other_statuses_query(const std::string& month_start, const Period& period) {
    constexpr std::string_view ranges[] = {"b.status IS NULL",
                                           "b.status < 'paid'",
                                           "b.status > 'paid' AND b.status < 'partial'",
                                           "b.status > 'partial' AND b.status < 'unpaid'",
                                           "b.status > 'unpaid' AND b.status < 'void'",
                                           "b.status > 'void'"};
    rows::BuiltQuery q("");
    q.bind_next(month_start);
    for (auto r : ranges) {
        if (!q.sql().empty()) q.append(" UNION ALL ");
        q.append(std::string(kBillColumnsSql) + " AND " + std::string(r) + " AND " + counted_sql("1"));
        add_period(q, "b.bill_date", period, true);
    }
    return q;
}

// Adds a kept status's open bills from its groups; false (nothing added)
// when a sum is too large for a real to hold to the cent (only a rate past
// any real one makes it so), for the caller to read every bill.
DbResult<bool> add_kept_status(db::Connection& conn, BillFigures& f, std::string_view status, const Period& period) {
    // The sums are of whole cents each well inside 2^53, so TOTAL's real is exact.
    struct Sums {
        std::int64_t all, no_due, from_today, week;
    };
    bool exact = true;
    const auto whole = [&](const db::Stmt& row, int col) {
        const double v = row.get_double(col);
        exact = exact && std::fabs(v) < 9007199254740992.0;  // 2^53
        return exact ? static_cast<std::int64_t>(v) : 0;
    };
    // The status is ?1 of each statement, today and the week's end ?2 and ?3
    // of the sums.
    const std::string_view groups = period.any() ? kKeptDatedGroups : kKeptGroups;
    const auto head = [&](std::string_view text, bool days_too = false) {
        rows::BuiltQuery q(text);
        q.bind_next(std::string(status));
        if (days_too) {
            q.bind_next(std::string(f.days().today));
            q.bind_next(f.days().week_end);
        }
        return q;
    };
    rows::BuiltQuery sums_q =
        head(period.any() ? std::string(kKeptGroupsOf) + std::string(groups) : std::string(kKeptStatusSums), true);
    add_period(sums_q, "date_key", period);
    auto found = sums_q.query_all(
        conn, [&](db::Stmt& row) { return Sums{whole(row, 0), whole(row, 1), whole(row, 2), whole(row, 3)}; });
    if (!found) return std::unexpected(found.error());
    if (!exact || found->size() != 1) return false;
    const Sums* sums = &found->front();
    // Overdue: every due date but those from today on, and but the odd ones
    // (their part below).
    Cents kept{sums->all, sums->week, sums->all - sums->no_due - sums->from_today, 0};
    // The odd due dates' two ranges.
    rows::BuiltQuery odd_q = head("");
    for (std::string_view range : {" AND due_key < ''", " AND due_key >= x''"}) {
        if (!odd_q.sql().empty()) odd_q.append(" UNION ALL ");
        odd_q.append(std::string(kKeptOddDueOf) + std::string(groups) + " AND has_due = 1" + std::string(range));
        add_period(odd_q, "date_key", period);
    }
    auto odd = odd_q.query_all(conn, [](const db::Stmt& row) {
        return std::pair<std::optional<std::string>, std::int64_t>{due_of(row, 0), row.get_int64(1)};
    });
    if (!odd) return std::unexpected(odd.error());
    for (const auto& [due, cents] : *odd) {
        Cents part;
        add_open(part, cents, due, f.days());
        kept.overdue += part.overdue - cents;
        kept.week += part.week;
    }
    f.c.unpaid += kept.unpaid;
    f.c.week += kept.week;
    f.c.overdue += kept.overdue;
    rows::BuiltQuery foreign_q = head(kKeptForeignSql);
    add_period(foreign_q, "b.bill_date", period, true);
    auto foreign_st = foreign_q.prepare(conn);
    if (!foreign_st) return std::unexpected(foreign_st.error());
    for (;;) {
        auto has = foreign_st->step();
        if (!has) return std::unexpected(has.error());
        if (!*has) break;
        const db::Stmt& row = *foreign_st;
        // The groups hold it by its docs row's due date, as stored.
        if (!row.is_null(6)) add_open(f.c, -row.get_int64(6), due_of(row, 7), f.days());
        f.take(row);
    }
    return true;
}

// The figures of every bill (`status` none) or of one status, with no other
// filter, from the kept groups; none when they are not to be read (a batch
// has them paused, or the file lacks them, or a sum is past exact).
Result<std::optional<Cents>> kept_bill_figures(db::Connection& conn, const std::optional<std::string>& status,
                                               const Days& days, const std::string& month_start,
                                               const Period& period) {
    if (status && !kept_status(*status)) return std::optional<Cents>{};
    if (!db::open_due_totals_ready(conn)) return std::optional<Cents>{};
    BillFigures f(days);
    if (status) {
        auto kept = add_kept_status(conn, f, *status, period);
        if (!kept) return fail(AppError::from_sqlite(kept.error()));
        if (!*kept) return std::optional<Cents>{};
    } else {
        for (auto k : kKeptStatuses) {
            auto kept = add_kept_status(conn, f, k, period);
            if (!kept) return fail(AppError::from_sqlite(kept.error()));
            if (!*kept) return std::optional<Cents>{};
        }
        rows::BuiltQuery paid(kPaidThisMonthSql);
        paid.bind_next(month_start);
        add_period(paid, "b.bill_date", period);
        auto paid_st = paid.prepare(conn);
        if (!paid_st) return fail(AppError::from_sqlite(paid_st.error()));
        if (auto r = f.take_all(*paid_st); !r) return fail(AppError::from_sqlite(r.error()));
        auto other = other_statuses_query(month_start, period).prepare(conn);
        if (!other) return fail(AppError::from_sqlite(other.error()));
        if (auto r = f.take_all(*other); !r) return fail(AppError::from_sqlite(r.error()));
    }
    if (auto r = f.finish(conn); !r) return fail(AppError::from_sqlite(r.error()));
    return std::optional<Cents>{f.c};
}

// One vendor's figures (no other filter) from its kept sums
// (db/vendor_balance_totals.hpp): read in one statement, its home bills
// the figures cannot read from the sums (any: the bills are then read), all its open cents (of every
// status its bills' figures count as open), and those of its open ones with
// no due date, due from ?2 on, and due from ?2 through ?3 (every due date
// kept is text when none is odd).
constexpr std::string_view kVendorKeptSql =
    "SELECT (SELECT TOTAL(odd_due_count) FROM qv_perf_vendbal_totals WHERE vendor_key = ?1), (SELECT TOTAL(cents) FROM "
    "qv_perf_vendbal_totals WHERE vendor_key = ?1 AND lower(status_key) <> 'paid' AND lower(status_key) <> 'void'), "
    "(SELECT TOTAL(cents) FROM qv_perf_vendbal_dues WHERE vendor_key = ?1 AND has_due = 0), (SELECT TOTAL(cents) FROM "
    "qv_perf_vendbal_dues WHERE vendor_key = ?1 AND has_due = 1 AND due_key >= ?2 AND due_key < x''), (SELECT "
    "TOTAL(cents) FROM qv_perf_vendbal_dues WHERE vendor_key = ?1 AND has_due = 1 AND due_key >= ?2 AND due_key <= "
    "?3)";
// The vendor's open bills in another currency (few: the vendor's foreign
// index, named since the kept sums are read only with it, holds no home
// bill), and its paid bills of every currency dated
// from the first of the month on (?2), by its index of dates.
constexpr std::string_view kVendorForeignOpenSql =
    " AND b.vendor_id = ?1 AND b.exchange_rate > 0 AND b.exchange_rate <> 1 AND lower(COALESCE(b.status, '')) <> "
    "'paid' AND lower(COALESCE(b.status, '')) <> 'void'";
constexpr std::string_view kVendorBillColumnsSql =
    "SELECT b.id, lower(COALESCE(b.status, '')), b.due_date, b.total, b.balance_due, b.exchange_rate FROM bills b "
    "INDEXED BY qv_perf_bills_vendor_foreign WHERE 1=1";
constexpr std::string_view kVendorPaidThisMonthSql =
    " AND b.vendor_id = ?1 AND b.bill_date >= ?2 AND (b.bill_date IS NULL OR b.bill_date IS NOT NULL) AND "
    "lower(b.status) = 'paid'";

// Reads every row of `head` (the bill columns) and `where` with `args` into `f`.
template <class... Args>
DbResult<void> take_bills(db::Connection& conn, BillFigures& f, std::string_view head, std::string_view where,
                          const Args&... args) {
    auto st = conn.prepare(std::string(head) + std::string(where));
    if (!st) return std::unexpected(st.error());
    if (auto b = st->bind_all(args...); !b) return std::unexpected(b.error());
    return f.take_all(*st);
}

// The figures of one vendor's bills, with no other filter, from its kept
// sums; none when they are not to be read (a batch has them paused, the
// file lacks them, a bill of the vendor is odd, or a sum is past exact).
Result<std::optional<Cents>> kept_vendor_figures(db::Connection& conn, std::int64_t vendor_id, const Days& days,
                                                 const std::string& month_start) {
    if (!db::vendor_balance_totals_ready(conn)) return std::optional<Cents>{};
    struct Sums {
        bool usable;
        std::int64_t open, no_due, from_today, week;
    };
    auto sums = conn.query_row(
        kVendorKeptSql,
        [](db::Stmt& row) {
            // Sums of whole cents: TOTAL's real is exact while inside 2^53.
            bool exact = row.get_double(0) == 0.0;
            const auto whole = [&](int col) {
                const double v = row.get_double(col);
                exact = exact && std::fabs(v) < 9007199254740992.0;  // 2^53
                return exact ? static_cast<std::int64_t>(v) : 0;
            };
            Sums s{true, whole(1), whole(2), whole(3), whole(4)};
            s.usable = exact;
            return s;
        },
        vendor_id, std::string(days.today), days.week_end);
    if (!sums) return fail(AppError::from_sqlite(sums.error()));
    if (!sums->usable) return std::optional<Cents>{};
    BillFigures f(days);
    if (auto r = take_bills(conn, f, kVendorBillColumnsSql, kVendorForeignOpenSql, vendor_id); !r) return fail(AppError::from_sqlite(r.error()));
    if (auto r = take_bills(conn, f, kBillColumnsSql, kVendorPaidThisMonthSql, vendor_id, month_start); !r)
        return fail(AppError::from_sqlite(r.error()));
    if (auto r = f.finish(conn); !r) return fail(AppError::from_sqlite(r.error()));
    // Overdue: every open one's cents but those without a due date and
    // those due from today on.
    f.c.unpaid += sums->open;
    f.c.week += sums->week;
    f.c.overdue += sums->open - sums->no_due - sums->from_today;
    return std::optional<Cents>{f.c};
}

models::BillListTotals totals_of(const Cents& c) {
    models::BillListTotals out;
    out.total_unpaid = from_cents(c.unpaid);
    out.due_this_week = from_cents(c.week);
    out.overdue = from_cents(c.overdue);
    out.paid_this_month = from_cents(c.paid_month);
    return out;
}

}  // namespace

Result<models::BillListTotals> bill_list_totals(db::Connection& conn, const models::BillFilter& filter,
                                                std::string_view today, BillTotalsWay way) {
    const auto day = dates::parse_civil_date(today);
    if (!day) return fail(AppError::validation("Today's date could not be read: " + std::string(today)));
    const auto week = dates::add_days(*day, 7);
    const Days days{today, week ? dates::format_civil_date(*week) : std::string(today)};
    const std::string month_start = std::string(today.substr(0, 8)) + "01";

    const Period period{filter.date_from, filter.date_to};
    const bool overdue = filter.overdue_only.value_or(false);
    if (way == BillTotalsWay::Kept && !overdue && !filter.vendor_id) {
        auto kept = kept_bill_figures(conn, filter.status, days, month_start, period);
        if (!kept) return fail(kept.error());
        if (*kept) return totals_of(**kept);
    }
    if (way == BillTotalsWay::Kept && !overdue && !period.any() && !filter.status && filter.vendor_id) {
        auto kept = kept_vendor_figures(conn, *filter.vendor_id, days, month_start);
        if (!kept) return fail(kept.error());
        if (*kept) return totals_of(**kept);
    }
    // A status whose bills no figure counts, or only this month's paid ones.
    const auto status_is = [&](std::string_view word) {
        return way == BillTotalsWay::Kept && filter.status && util::ascii_iequal(*filter.status, word);
    };
    if (status_is("void")) return totals_of(Cents{});
    const bool paid_only = status_is("paid");

    // Only the bills a figure can count: the open ones, and the paid ones of this month.
    rows::BuiltQuery q(kBillColumnsSql);
    add_bill_filter(q, filter, today);
    if (paid_only) {
        // Every bill of the status is paid: this month's, by the status
        // index's range of dates.
        q.add(" AND b.bill_date >= ?", month_start);
        q.append(" AND (b.bill_date IS NULL OR b.bill_date IS NOT NULL)");
    } else {
        q.append(" AND ");
        q.append(counted_sql(std::to_string(q.bind_next(month_start))));
        // A status of every vendor: its bills (of the dates asked) from the
        // status's listed index alone, which holds every column read here;
        // the condition, true of every bill, is that index's own.
        if (way == BillTotalsWay::Kept && filter.status && !filter.vendor_id)
            q.append(" AND (b.bill_date IS NULL OR b.bill_date IS NOT NULL)");
    }
    auto st = q.prepare(conn);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    BillFigures f(days);
    if (auto r = f.take_all(*st); !r) return fail(AppError::from_sqlite(r.error()));
    if (auto r = f.finish(conn); !r) return fail(AppError::from_sqlite(r.error()));
    return totals_of(f.c);
}

}  // namespace qv::repo
