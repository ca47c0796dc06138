// Random books, made through the posting services (invoices with discounts
// and taxes, drafts, part payments, voids, orders invoiced in parts) with
// entries written beside them (unapplied customer money and vendor
// prepayments on the control accounts, unposted entries), and time at
// project rates. After each seed every derived figure follows from the
// ledger or from its own rows: the dashboard's receivables and payables are
// the control accounts' balances and its projection adds up to them, each
// order's left to invoice is its total less what was billed of it, the
// margin report's revenue is the invoices' nets after discount, and a
// project's time is worth one amount wherever it is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "models/ledger/dashboard.hpp"
#include "models/projects/project.hpp"
#include "models/projects/project_records.hpp"
#include "models/projects/time_entry.hpp"
#include "models/reports/management_reports.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/sales_order_args.hpp"
#include "services/ledger/dashboard.hpp"
#include "services/projects/projects.hpp"
#include "services/projects/time_entries.hpp"
#include "services/reports/management_reports.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_order_invoicing.hpp"
#include "services/sales/sales_orders.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "support/invoice_company.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {


std::int64_t cents(double v) { return std::llround(v * 100.0); }

struct RandomBooks {
    InvoiceCompany co;
    std::mt19937 rng;
    std::int64_t service_id = 0;
    std::vector<std::int64_t> open_invoices;
    int entries = 0;

    explicit RandomBooks(unsigned seed) : rng(seed) {
        co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (1, 'State', 8.25, 0, 1)");
        service_id = co.service("WORK", co.account("4000"));
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    double money(int max_cents) { return std::uniform_int_distribution<int>(1, max_cents)(rng) / 100.0; }
    std::string day(int from, int to) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "2026-03-%02d", from + pick(to - from + 1));
        return buf;
    }

    models::InvoiceLineItem line() {
        auto l = InvoiceCompany::item("Work", 1 + pick(5), money(250000));
        l.service_id = service_id;
        if (pick(2) == 0) {
            l.tax_rate_id = 1;
            l.tax_amount = round_cents(sales::invoice_line_net(l) * 0.0825);
        }
        return l;
    }
    void invoice() {
        std::vector<models::InvoiceLineItem> lines;
        for (int n = 1 + pick(3); n > 0; --n) lines.push_back(line());
        const auto status = pick(5) == 0 ? models::InvoiceStatus::Draft : models::InvoiceStatus::Sent;
        auto inv = co.record(status, std::move(lines), day(1, 14), day(1, 28));
        inv.discount_percent = 2.5 * pick(5);
        auto saved = sales::save_new_invoice(co.db(), inv);
        ASSERT_TRUE(saved) << format_app_error(saved.error());
        if (status == models::InvoiceStatus::Sent) open_invoices.push_back(*saved->id);
    }
    void payment() {
        if (open_invoices.empty()) return;
        const auto id = open_invoices[pick(int(open_invoices.size()))];
        const double due = co.real("SELECT balance_due FROM invoices WHERE id = " + std::to_string(id));
        if (due < 0.02) return;
        models::Payment p;
        p.invoice_id = id;
        p.amount = pick(2) == 0 ? due : std::round(due * (1 + pick(9)) * 10.0) / 100.0;
        p.payment_date = day(1, 14);
        ASSERT_TRUE(sales::record_invoice_payment(co.db(), p));
    }
    void void_one() {
        if (open_invoices.empty()) return;
        const auto at = open_invoices.begin() + pick(int(open_invoices.size()));
        if (co.real("SELECT amount_paid FROM invoices WHERE id = " + std::to_string(*at)) > 0) return;
        ASSERT_TRUE(sales::void_existing_invoice(co.db(), *at));
        open_invoices.erase(at);
    }
    // Money on a control account with no document of its own, against cash:
    // a customer's unapplied payment, a vendor prepayment; posted or not.
    void control(const std::string& number, double debit, bool posted) {
        const std::string n = std::to_string(++entries);
        co.exec("INSERT INTO journal_entries (entry_number, entry_date, is_posted) VALUES ('R" + n + "', '" +
                day(1, 14) + "', " + (posted ? "1" : "0") + ");"
                "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES "
                "(last_insert_rowid(), " + std::to_string(co.account(number)) + ", " +
                std::to_string(std::max(debit, 0.0)) + ", " + std::to_string(std::max(-debit, 0.0)) + ");"
                "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) SELECT id, " +
                std::to_string(co.account("1000")) + ", " + std::to_string(std::max(-debit, 0.0)) + ", " +
                std::to_string(std::max(debit, 0.0)) + " FROM journal_entries WHERE entry_number = 'R" + n + "'");
    }
    // An order with a discount and freight, invoiced in parts (or not at all).
    void order() {
        models::SalesOrder o;
        o.customer_id = co.customer_id;
        o.order_date = day(1, 10);
        o.discount_percent = 5.0 * pick(4);
        o.freight_amount = pick(2) == 0 ? 25 : 0;
        for (int n = 2 + pick(2); n > 0; --n) {
            models::SalesOrderLineItem l;
            l.description = "Goods";
            l.quantity = 2 + pick(6);
            l.unit_price = money(90000);
            if (pick(2) == 0) l.tax_rate_id = 1;
            o.line_items.push_back(l);
        }
        // Each taxed line's tax as the rule charges it: on its net less its
        // share of the order's discount.
        std::vector<double> nets;
        for (const auto& l : o.line_items) nets.push_back(round_cents(l.quantity * l.unit_price));
        const auto bases = sales::document_taxable_bases(nets, o.discount_percent);
        for (std::size_t i = 0; i < o.line_items.size(); ++i)
            if (o.line_items[i].tax_rate_id) o.line_items[i].tax_amount = round_cents(bases[i] * 0.0825);
        auto saved = sales::insert_sales_order(co.db(), o, sales::LineTaxes::AsCharged);
        ASSERT_TRUE(saved) << format_app_error(saved.error());
        for (int part = pick(3); part > 0; --part) {
            models::InvoiceFromOrderRequest req;
            req.sales_order_id = *saved->id;
            req.invoice_date = day(10, 14);
            req.due_date = day(14, 28);
            for (const auto& l : saved->line_items)
                if (pick(2) == 0) req.lines.push_back({*l.id, 1});
            if (req.lines.empty()) continue;
            if (!sales::invoice_from_sales_order(co.db(), req)) break;  // nothing left of a line
        }
    }
};

TEST(DerivedFiguresProperty, EveryFigureFollowsFromTheLedgerOrItsRows) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomBooks b(seed);
        for (int step = 0; step < 30; ++step) {
            switch (b.pick(8)) {
                case 0: case 1: case 2: b.invoice(); break;
                case 3: b.payment(); break;
                case 4: b.void_one(); break;
                case 5:
                    b.control(b.pick(2) ? "1100" : "2000", (b.pick(2) ? 1 : -1) * b.money(500000), b.pick(3) != 0);
                    break;
                default: b.order(); break;
            }
            if (testing::Test::HasFatalFailure()) return;
        }
        auto& co = b.co;

        // The dashboard: the control accounts, and a projection that adds up to them.
        // Today as the invoices' statuses were brought up to date (the machine's day).
        const std::string today = dates::local_today();
        auto stats = ledger::compute_dashboard_stats(co.db(), 2026, false, today);
        ASSERT_TRUE(stats) << format_app_error(stats.error());
        EXPECT_EQ(cents(stats->accounts_receivable), cents(co.line_sum(co.account("1100"))));
        EXPECT_EQ(cents(stats->accounts_payable), -cents(co.line_sum(co.account("2000"))));
        const auto projection = ledger::compute_cash_flow_projection(co.db(), today);
        ASSERT_EQ(projection.size(), 3u);
        // The windows hold the open documents overdue today and those falling
        // due in them: every open invoice is due within 90 days of today or is
        // overdue, so the last window is the open invoices, of which the
        // overdue part is the card's (the control account's entries by hand
        // and the open credits are in neither).
        EXPECT_EQ(cents(projection[0].overdue_inflows), cents(stats->overdue_receivables));
        EXPECT_EQ(cents(projection[0].overdue_outflows), cents(stats->overdue_payables));
        if (today > "2026-03-28") {  // every due date of these books has passed
            EXPECT_EQ(cents(projection[2].expected_inflows), cents(stats->open_invoices));
            EXPECT_EQ(cents(projection[2].expected_outflows), cents(stats->open_bills));
            EXPECT_EQ(projection[2].invoice_count, stats->active_invoices);
            EXPECT_EQ(projection[2].bill_count, stats->unpaid_bills);
        }
        EXPECT_EQ(cents(stats->receivables_outstanding),
                  cents(stats->open_invoices) - cents(stats->open_customer_credits));

        // Each order's left to invoice: untouched, its total; else its total
        // less what its invoices billed of it (their freight's tax aside),
        // within a cent a line per invoice; never more than the order.
        auto listed = sales::query_sales_orders(co.db(), {});
        ASSERT_TRUE(listed);
        for (const auto& row : *listed) {
            SCOPED_TRACE(row.order_number);
            const std::string of =
                " FROM invoices WHERE sales_order_id = " + std::to_string(row.id) + " AND status <> 'void'";
            const auto count = co.scalar_int("SELECT COUNT(*)" + of);
            const double billed = co.real("SELECT COALESCE(SUM(total), 0)" + of);
            if (count == 0) {
                EXPECT_EQ(cents(row.uninvoiced_total), cents(row.total));
            }
            EXPECT_LE(std::llabs(cents(row.uninvoiced_total) - cents(row.total - billed)), 4 * count);
            EXPECT_LE(cents(row.uninvoiced_total), cents(row.total));
        }

        // The margin report's revenue: the nets after their discounts, without
        // tax, of the invoices of service lines (those not made from orders).
        auto margins = reports::compute_profit_margins(co.db(), "2026-03-01", "2026-03-31");
        ASSERT_TRUE(margins);
        const double sold = co.real(
            "SELECT COALESCE(SUM(subtotal - discount_amount), 0) FROM invoices WHERE status NOT IN ('draft', 'void') "
            "AND sales_order_id IS NULL");
        EXPECT_NEAR(margins->total_revenue, sold, 0.005 * double(1 + co.scalar_int("SELECT COUNT(*) FROM invoices")));
    }
}

// Time on a project at the project's rate, an employee's rate on it, or its
// own: the project's total, the time totals and the unbilled figure agree
// with the list's billing rates.
TEST(DerivedFiguresProperty, ProjectTimeIsWorthOneAmountEverywhere) {
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    InvoiceCompany co;
    co.exec("INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Ada', 'L', 1), (2, 'Bo', 'K', 1)");
    co.exec("INSERT INTO projects (id, customer_id, name, hourly_rate, is_billable) VALUES (1, " +
            std::to_string(co.customer_id) + ", 'Roof', 100, 1)");
    co.exec("INSERT INTO project_employees (project_id, employee_id, hourly_rate, is_active) VALUES (1, 2, 65, 1)");
    for (int k = 0; k < 40; ++k) {
        const int minutes = 15 * (1 + pick(16));
        const std::string rate = pick(3) == 0 ? std::to_string(40 + pick(60)) : "NULL";
        const std::string employee = pick(3) == 0 ? "NULL" : std::to_string(1 + pick(2));
        co.exec("INSERT INTO time_entries (project_id, employee_id, entry_date, duration_minutes, is_billable, "
                "is_billed, hourly_rate) VALUES (1, " + employee + ", '2026-03-02', " + std::to_string(minutes) +
                ", " + std::to_string(pick(4) != 0 ? 1 : 0) + ", " + std::to_string(pick(3) == 0 ? 1 : 0) + ", " +
                rate + ")");
    }
    models::TimeEntryFilter all;
    all.project_id = 1;
    auto listed = projects::list_time_entries(co.db(), all);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 40u);
    double worth = 0, unbilled = 0;
    for (const auto& e : *listed) {
        const double rate = e.hourly_rate ? *e.hourly_rate : (e.employee_id == 2 ? 65.0 : 100.0);
        EXPECT_DOUBLE_EQ(e.billing_rate.value_or(-1), rate) << *e.id;
        worth += e.duration_minutes / 60.0 * rate;
        if (e.is_billable && !e.is_billed) unbilled += e.duration_minutes / 60.0 * rate;
    }
    auto project = projects::load_project(co.db(), 1);
    ASSERT_TRUE(project);
    EXPECT_NEAR(project->total_amount.value_or(0), worth, 1e-6);
    auto totals = projects::time_entry_totals(co.db(), all);
    ASSERT_TRUE(totals);
    EXPECT_NEAR(totals->total_amount, worth, 1e-6);
    auto profit = reports::compute_project_profitability(co.db(), 1);
    ASSERT_TRUE(profit);
    EXPECT_NEAR(profit->unbilled_time, unbilled, 1e-6);
}

}  // namespace
}  // namespace qv::test
