#include "repositories/purchases/bill_list_totals.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/reports/aging_passes.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/id_list.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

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

void add_open(Cents& c, std::int64_t cents, const std::optional<std::string>& due, std::string_view today,
              std::string_view week_end) {
    c.unpaid += cents;
    if (!due) return;
    if (*due < today) c.overdue += cents;
    else if (*due <= week_end) c.week += cents;
}

}  // namespace

Result<models::BillListTotals> bill_list_totals(db::Connection& conn, const models::BillFilter& filter,
                                                std::string_view today) {
    const auto day = dates::parse_civil_date(today);
    if (!day) return fail(AppError::validation("Today's date could not be read: " + std::string(today)));
    const auto week = dates::add_days(*day, 7);
    const std::string week_end = week ? dates::format_civil_date(*week) : std::string(today);
    const std::string month_start = std::string(today.substr(0, 8)) + "01";

    // Only the bills a figure can count: the open ones, and the paid ones of this month.
    rows::BuiltQuery q(
        "SELECT b.id, lower(COALESCE(b.status, '')), b.due_date, b.total, b.balance_due, b.exchange_rate"
        " FROM bills b WHERE 1=1");
    add_bill_filter(q, filter, today);
    q.add(" AND (lower(COALESCE(b.status, '')) NOT IN ('paid', 'void') OR (lower(b.status) = 'paid' AND b.bill_date >= ?",
          month_start);
    q.append("))");
    auto st = q.prepare(conn);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    Cents c;
    std::unordered_map<std::int64_t, ForeignOpen> foreign;
    std::vector<std::int64_t> foreign_ids;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        const std::int64_t id = st->get_int64(0);
        const std::string status = st->get_text(1);
        std::optional<std::string> due;
        if (!st->is_null(2)) due = st->get_text(2);
        const double total = st->is_null(3) ? 0.0 : st->get_double(3);
        const double rate = aging_pass::home_rate(*st, 5);
        if (status == "paid") {
            c.paid_month += to_cents(total * rate);
        } else if (rate == 1.0) {
            add_open(c, to_cents(st->is_null(4) ? 0.0 : st->get_double(4)), due, today, week_end);
        } else {
            foreign[id] = ForeignOpen{total, rate, std::move(due), {}, 0.0};
            foreign_ids.push_back(id);
        }
    }
    if (!foreign_ids.empty()) {
        const std::string ids = rows::id_list(foreign_ids);
        auto paid = rows::query_fold(
            conn, kPaymentsOfBillsSql, 0,
            [&](int& n, const db::Stmt& row) -> DbResult<void> {
                auto& f = foreign[row.get_int64(0)];
                const double amount = row.get_double(1);
                f.paid.by_date = f.paid.by_date.value_or(0) + amount;
                f.paid.home_cents_by_date += to_cents(amount * f.rate);
                ++n;
                return {};
            },
            ids);
        if (!paid) return fail(AppError::from_sqlite(paid.error()));
        auto credited = rows::query_fold(
            conn, kCreditsOfBillsSql, 0,
            [&](int& n, const db::Stmt& row) -> DbResult<void> {
                foreign[row.get_int64(0)].credited = row.get_double(1);
                ++n;
                return {};
            },
            ids);
        if (!credited) return fail(AppError::from_sqlite(credited.error()));
        for (const auto id : foreign_ids) {
            const auto& f = foreign[id];
            add_open(c, to_cents(aging_pass::home_open(f.total, f.credited, &f.paid, f.rate)), f.due_date, today,
                     week_end);
        }
    }
    models::BillListTotals out;
    out.total_unpaid = from_cents(c.unpaid);
    out.due_this_week = from_cents(c.week);
    out.overdue = from_cents(c.overdue);
    out.paid_this_month = from_cents(c.paid_month);
    return out;
}

}  // namespace qv::repo
