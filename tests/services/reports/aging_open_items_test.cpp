// The receivables aging reads only the invoices that can be open as of its
// date; on random books written through the invoice, payment, credit, void
// and late-fee services every party's buckets and the totals equal those of
// the walk over every invoice it replaced, kept here as the reference, for
// as-of dates from months back to days ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/sales_notices.hpp"
#include "repositories/reports/aging_rows.hpp"
#include "services/reports/aging.hpp"
#include "services/sales/credit_refunds.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/late_fee_run.hpp"
#include "services/sales/late_fee_waiver.hpp"
#include "support/aging_statement_walk.hpp"
#include "support/receivables_aging_walk.hpp"
#include "support/receivables_company.hpp"
#include "util/dates.hpp"

using namespace qv;

namespace {

std::string aoi_day(std::int64_t offset) {
    const auto today = dates::parse_civil_date(dates::local_today());
    return dates::format_civil_date(*dates::add_days(*today, offset));
}

std::string aoi_row_text(const models::AgingRow& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%lld %s %.2f %.2f %.2f %.2f %.2f %.2f", static_cast<long long>(r.id),
                  r.name.c_str(), r.current, r.days_1_30, r.days_31_60, r.days_61_90, r.over_90, r.total);
    return buf;
}

// The report's rows by party and its totals, one line each.
std::vector<std::string> aoi_figures(const models::AgingReport& r) {
    std::vector<std::string> out;
    for (const auto& row : r.items) out.push_back(aoi_row_text(row));
    std::sort(out.begin(), out.end());
    models::AgingRow t;
    t.name = "totals";
    t.current = r.totals.current;
    t.days_1_30 = r.totals.days_1_30;
    t.days_31_60 = r.totals.days_31_60;
    t.days_61_90 = r.totals.days_61_90;
    t.over_90 = r.totals.over_90;
    t.total = r.totals.total;
    out.push_back(aoi_row_text(t));
    return out;
}

class AgingOpenItems : public ::testing::Test {
protected:
    test::ReceivablesCompany b;
    std::vector<std::int64_t> customers;
    int done = 0;  // service calls that went through

    void SetUp() override {
        customers = {b.customer_id, b.other_customer(), b.other_customer()};
        b.exec("UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = 'flat', late_fee_value = 7.5, "
               "late_fee_grace_days = 0, late_fee_repeat_days = 1");
    }
    bool ok(const Status& s) {
        if (s) ++done;
        return s.has_value();
    }
    template <class T>
    bool ok(const Result<T>& r) {
        if (r) ++done;
        return r.has_value();
    }

    // One random book: invoices dated up to 200 days back (some a few days
    // ahead), due around today, each left open, partly or wholly paid (some
    // payments dated ahead), credited, charged a late fee (some waived) or
    // voided.
    void build_book(unsigned seed) {
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        for (int n = 0; n < 24; ++n) {
            const int age = pick(8) == 0 ? -pick(5) : pick(200);
            const std::string date = aoi_day(-age);
            const std::string due = aoi_day(-age + pick(60));
            auto inv = b.record(models::InvoiceStatus::Sent,
                                {test::InvoiceCompany::item("Work", 1 + pick(3), 10 + pick(50000) / 100.0)}, date, due);
            inv.customer_id = customers[static_cast<std::size_t>(pick(3))];
            auto saved = sales::save_new_invoice(b.db(), inv);
            ASSERT_TRUE(saved) << format_app_error(saved.error());
            const std::int64_t id = *saved->id;
            const double total = saved->total;
            const int back = std::max(0, age);
            const int later = back - pick(back + 1);  // days back of a later event
            const std::string then = aoi_day(-later);
            switch (pick(7)) {
                case 0: break;  // open
                case 1:
                case 2: {       // paid in part or whole, perhaps ahead of today
                    const double part = pick(2) ? total : std::round(total * (20 + pick(60))) / 100.0;
                    auto p = b.payment(part, {{id, part}}, pick(5) == 0 ? aoi_day(pick(4) + 1) : then);
                    p.customer_id = inv.customer_id;
                    ok(sales::receive_customer_payment(b.db(), p));
                    break;
                }
                case 3: {  // a credit issued, applied (today) in part or whole
                    models::CustomerCredit c;
                    c.credit_number = "CR-" + std::to_string(seed) + "-" + std::to_string(n);
                    c.customer_id = inv.customer_id;
                    c.credit_date = then;
                    c.amount = pick(2) ? total + pick(1000) / 100.0 : 5 + pick(4000) / 100.0;  // some settle it
                    auto cid = sales::issue_customer_credit_tx(b.db(), c);
                    if (ok(cid) && pick(3)) ok(sales::apply_customer_credit(b.db(), *cid, id, std::min(c.amount, total)));
                    break;
                }
                case 4:
                case 5: {  // a late fee after the due date, some waived
                    if (ok(sales::charge_invoice_late_fee(b.db(), id, then)) && pick(3) == 0)
                        ok(sales::waive_late_fees(b.db(), id, aoi_day(-std::max(0, later - pick(later + 1)))));
                    break;
                }
                default: ok(sales::void_existing_invoice(b.db(), id)); break;
            }
        }
    }
};

TEST_F(AgingOpenItems, EveryFigureEqualsTheWalkOverEveryInvoice) {
    const auto side = repo::receivables_aging_side();
    const repo::AgingSide walk{test::kReceivablesAgingWalkSql, side.party_join, side.name};
    for (unsigned seed : {3u, 17u, 40u}) {
        build_book(seed);
        ASSERT_FALSE(HasFatalFailure());
        // Two invoices marked paid in their stored figures with no payment
        // rows behind them (as a file written elsewhere may hold): the walk
        // ages them by their rows, and so must the aging.
        b.exec("UPDATE invoices SET amount_paid = total, balance_due = 0, status = 'paid' WHERE id IN (SELECT id "
               "FROM invoices WHERE status IN ('sent', 'overdue') AND total > 1 AND id NOT IN (SELECT invoice_id "
               "FROM payments) ORDER BY id LIMIT 2)");
        ASSERT_GT(b.count("invoices", "status = 'paid' AND id NOT IN (SELECT invoice_id FROM payments)"), 0);
        for (std::int64_t offset : {5, 0, -1, -10, -30, -45, -61, -90, -120, -199, -230}) {
            const std::string as_of = aoi_day(offset);
            auto now = reports::compute_receivables_aging(b.db(), as_of);
            ASSERT_TRUE(now) << format_app_error(now.error());
            auto g = db::lock_connection(b.db());
            auto before = reports::compute_aging(g.conn(), walk, as_of);
            ASSERT_TRUE(before) << format_app_error(before.error());
            EXPECT_EQ(aoi_figures(*now), aoi_figures(*before)) << "seed " << seed << " as of " << as_of;
            // And the walk through the statement that joined every item to its
            // customer before grouping.
            auto earlier = test::earlier_aging_report(g.conn(), walk, as_of);
            ASSERT_TRUE(earlier) << format_app_error(earlier.error());
            EXPECT_EQ(aoi_figures(*now), aoi_figures(*earlier)) << "seed " << seed << " as of " << as_of;
            for (std::size_t k = 1; k < now->items.size(); ++k)
                EXPECT_GE(now->items[k - 1].total, now->items[k].total) << "seed " << seed << " as of " << as_of;
        }
    }
    // The books held what the reads are bounded by: payments, credits, fees
    // and voids went through, not only open invoices.
    EXPECT_GT(done, 30);
    EXPECT_GT(b.count("payments"), 5);
    EXPECT_GT(b.count("customer_credit_applications"), 2);
    EXPECT_GT(b.count("journal_entries", "source_type = 'late_fee'"), 3);
    EXPECT_GT(b.count("invoices", "status = 'void'"), 2);
}

}  // namespace
