// The management reports: custom transactions (descriptions, sources, the
// filters' parameters, group labels, order), the payroll summary (processed
// runs only, paid-by, plain totals), project profitability and margins.
#include <gtest/gtest.h>

#include <string>

#include "app_error.hpp"
#include "services/reports/management_reports.hpp"
#include "support/statement_books.hpp"

using namespace qv;

namespace {

// Runs the report for March and April 2025 with the given filters. A failure is recorded in the
// test and an empty report returned, so a caller has to know there are rows before it reads one by
// index.
models::CustomTransactionReport custom(test::StatementBooks& b, std::optional<std::int64_t> account,
                                       std::optional<std::string> source, std::optional<std::string> group) {
    auto r = reports::compute_custom_transaction_report(b.db(), "2025-03-01", "2025-04-30", account, source, group);
    EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
    return r ? *r : models::CustomTransactionReport{};
}

}  // namespace

TEST(CustomTransactionReport, DescriptionsSourcesFiltersAndLabels) {
    test::StatementBooks b;
    b.exec("INSERT INTO classes (id, name) VALUES (1, 'Retail')");
    // Posted first but dated last, so that sorting by entry id alone would put its lines in front.
    const auto late = b.post("2025-04-02", {{"1010", 5, 0}, {"6700", 0, 5}}, {.description = "fees"});
    // Class 1 is only on the first line of this entry, so the second shows what a line without a
    // class returns.
    const auto early = b.post("2025-03-15", {{"1000", 100, 0, std::nullopt, 1}, {"4000", 0, 100}},
                              {.source_type = "invoice", .description = "sale"});
    // The source here is an empty string, while the entry of April has none set; both must read as
    // "manual".
    b.post("2025-03-15", {{"6200", 40, 0}, {"1000", 0, 40}}, {.source_type = ""});
    b.post("2025-05-01", {{"6200", 1, 0}, {"1000", 0, 1}});  // after the period
    // Line order counts from 0, so this gives the entry's second line, the one on 4000, a
    // description of its own. It comes back as rows[1].
    b.exec("UPDATE journal_entry_lines SET description = 'own' WHERE journal_entry_id = " + std::to_string(early) +
           " AND line_order = 1");
    (void)late;

    auto all = custom(b, std::nullopt, std::nullopt, std::nullopt);
    // Three entries of two lines lie in the period. Later checks read rows by index, so a wrong
    // count must stop the test here.
    ASSERT_EQ(all.rows.size(), 6u);
    // Date, then entry, then line order.
    EXPECT_EQ(all.rows[0].description, "sale");  // no line description: the entry's
    EXPECT_EQ(all.rows[0].class_name, "Retail");
    EXPECT_EQ(all.rows[1].description, "own");
    EXPECT_FALSE(all.rows[1].class_name);
    EXPECT_EQ(all.rows[2].source_type, "manual");  // empty source
    EXPECT_EQ(all.rows[2].description, "");
    EXPECT_EQ(all.rows[4].entry_date, "2025-04-02");
    EXPECT_EQ(all.rows[4].source_type, "manual");  // NULL source
    // The debits are 100 + 40 + 5; the entry of May is in neither total.
    EXPECT_DOUBLE_EQ(all.total_debit, 145);
    EXPECT_DOUBLE_EQ(all.total_credit, 145);
    EXPECT_EQ(all.rows[0].group, "");

    // The "manual" filter finds the two lines of the entry with an empty source and the two of the
    // entry without one. On account 1000 there is one line from the invoice and one from a manual
    // entry, so both filters together leave one row.
    const struct {
        std::optional<std::int64_t> account;
        std::optional<std::string> source;
        std::size_t rows;
    } filters[] = {
        {std::nullopt, "", 6},            // an empty source is no filter
        {std::nullopt, "manual", 4},      // NULL and empty sources
        {std::nullopt, "Manual", 0},      // exact comparison
        {b.account("1000"), std::nullopt, 2},
        {b.account("1000"), "invoice", 1},  // the source bound as ?4
        {b.account("1000"), "manual", 1},
    };
    // The source is printed when a count is wrong, with "-" for a case that filters by account
    // alone.
    for (const auto& f : filters)
        EXPECT_EQ(custom(b, f.account, f.source, std::nullopt).rows.size(), f.rows) << f.source.value_or("-");

    // The label of rows[0] is the year and month of its date or its account's number and name.
    // Grouping names are matched exactly, and an unknown one such as "Month" gives an empty label,
    // not an error.
    const std::pair<const char*, const char*> labels[] = {
        {"month", "2025-03"}, {"account", "1000 Cash"}, {"Month", ""}, {"none", ""}};
    for (const auto& [group, label] : labels) EXPECT_EQ(custom(b, std::nullopt, std::nullopt, group).rows[0].group, label);
}

namespace {

class PayrollBooks : public test::StatementBooks {
public:
    PayrollBooks() {
        // Employees 2 and 3 share a name, which tells grouping by id from grouping by name.
        exec("INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Zoe', 'Adams', 20),"
             " (2, 'Al', 'Brown', 20), (3, 'Al', 'Brown', 25)");
        exec("INSERT INTO bank_accounts (id, name, ledger_account_id) VALUES (1, 'Payroll', " +
             std::to_string(account("1010")) + ")");
        // The pay dates test the edges of January: PR-1 falls on its first day and PR-2 on its
        // last, both counted, and PR-4 on the day after. PR-3 lies inside but is only approved.
        exec("INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status) VALUES"
             " (1, 'PR-1', '2026-01-01', '2026-01-14', '2026-01-01', 'processed'),"
             " (2, 'PR-2', '2026-01-15', '2026-01-28', '2026-01-31', 'processed'),"
             " (3, 'PR-3', '2026-01-15', '2026-01-28', '2026-01-20', 'approved'),"
             " (4, 'PR-4', '2026-02-01', '2026-02-14', '2026-02-01', 'processed')");
        // Items refer to this file by its id 7 to count as paid by direct deposit.
        exec("INSERT INTO direct_deposit_files (id, pay_run_id, kind, effective_date, entry_count, total_amount,"
             " created_at) VALUES (7, 2, 'nacha', '2026-01-31', 1, 200, '2026-01-30 10:00:00')");
    }
    // Adds one paycheck with fixed side amounts: employer taxes of 1 + 2 + 3 + 4 = 10, four
    // benefits of 1 each and a deduction of 0.1. The check number and the file are put into the
    // SQL as written, so text needs its own quotes, as in "'1001'", and the default is an SQL
    // NULL. A bank account is set only along with a check number.
    void item(int run, int employee, double gross, const std::string& check = "NULL",
              const std::string& dd_file = "NULL") {
        exec("INSERT INTO payroll_items (pay_run_id, employee_id, regular_hours, gross_pay, total_deductions, net_pay,"
             " employer_social_security, employer_medicare, employer_futa, employer_suta, health_insurance,"
             " dental_insurance, vision_insurance, hsa_contribution, check_number, check_bank_account_id,"
             " direct_deposit_file_id) VALUES (" + std::to_string(run) + ", " + std::to_string(employee) + ", 10, " +
             std::to_string(gross) + ", 0.1, " + std::to_string(gross - 0.1) + ", 1, 2, 3, 4, 1, 1, 1, 1, " + check +
             ", " + (check == "NULL" ? "NULL" : "1") + ", " + dd_file + ")");
    }
};

}  // namespace

TEST(PayrollSummaryReport, ProcessedRunsOfThePeriodWithPaidBy) {
    PayrollBooks b;
    b.item(1, 1, 100, "'1001'", "7");  // check number and file: a check
    b.item(2, 2, 200, "NULL", "7");
    b.item(2, 3, 300);
    b.item(3, 1, 999);  // approved only
    b.item(4, 1, 999);  // after the period
    auto r = reports::compute_payroll_summary(b.db(), "2026-01-01", "2026-01-31");
    ASSERT_TRUE(r) << format_app_error(r.error());
    // The three items of PR-1 and PR-2 count. Either item of 999 would show up in Zoe's gross pay,
    // which must stay at 100.
    ASSERT_EQ(r->employees.size(), 3u);
    // Two employees of the same name stay two lines, ordered by name.
    EXPECT_EQ(r->employees[0].employee_name, "Al Brown");
    EXPECT_EQ(r->employees[1].employee_name, "Al Brown");
    EXPECT_NE(r->employees[0].employee_id, r->employees[1].employee_id);
    EXPECT_EQ(r->employees[2].employee_name, "Zoe Adams");
    EXPECT_DOUBLE_EQ(r->employees[2].gross_pay, 100);
    EXPECT_DOUBLE_EQ(r->employees[2].employer_taxes, 10);
    EXPECT_DOUBLE_EQ(r->employees[2].benefits, 4);
    EXPECT_DOUBLE_EQ(r->totals.gross_pay, 600);
    // In doubles the sum is slightly more than 0.3, so this exact comparison fails if the total is
    // ever rounded to cents.
    EXPECT_EQ(r->totals.total_deductions, 0.1 + 0.1 + 0.1);  // a plain sum, not rounded
    ASSERT_EQ(r->paychecks.size(), 3u);
    EXPECT_EQ(r->paychecks[0].paid_by, "check");
    // The bank account comes from the check. An item without a check number has none to show, as
    // paychecks[2] confirms.
    EXPECT_EQ(r->paychecks[0].bank_account, "Payroll");
    EXPECT_EQ(r->paychecks[0].pay_run_number, "PR-1");
    EXPECT_EQ(r->paychecks[1].paid_by, "direct_deposit");
    EXPECT_EQ(r->paychecks[2].paid_by, "not_printed");
    EXPECT_FALSE(r->paychecks[2].bank_account);

    // These days lie within the pay period of PR-2, which is paid on the 31st, so the pay date
    // decides and not the days worked. PR-3 is paid on the 20th but isn't processed. The result is
    // an empty report with zero totals, not an error.
    auto none = reports::compute_payroll_summary(b.db(), "2026-01-19", "2026-01-21");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->employees.empty());
    EXPECT_TRUE(none->paychecks.empty());
    EXPECT_EQ(none->totals.net_pay, 0);
}

TEST(ProjectProfitability, IncomeCostsUnbilledTimeAndDrafts) {
    test::StatementBooks b;
    b.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    b.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co')");
    b.exec("INSERT INTO projects (id, customer_id, name, hourly_rate) VALUES (1, 1, 'Website', 500), (2, 1, 'Idle', 0)");
    // The three invoices differ in status, and only I-3 gets a journal entry below. I-1 has a
    // subtotal but no line items at first, which matters for the draft figure.
    b.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, discount_amount,"
           " total, project_id) VALUES ('I-1', 1, '2026-01-01', '2026-01-31', 'draft', 300, 20, 310, 1),"
           " ('I-2', 1, '2026-01-01', '2026-01-31', 'void', 900, 0, 900, 1),"
           " ('I-3', 1, '2026-01-01', '2026-01-31', 'sent', 100, 0, 108, 1)");
    b.exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, total, project_id) VALUES"
           " ('B-1', 1, '2026-01-01', '2026-01-31', 'unpaid', 150, 1), ('B-2', 1, '2026-01-01', '2026-01-31', 'void', 70, 1)");
    // What the ledger holds of I-3: 100 of income, 8 of sales tax, 108 receivable.
    b.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id, is_posted) "
           "SELECT 'JE-I3', '2026-01-01', 'invoice', id, 1 FROM invoices WHERE invoice_number = 'I-3'");
    // One statement writes the whole entry: the join gives a row for each of the three accounts,
    // and the CASEs place 108 in debit on 1100 and 100 and 8 in credit on 4000 and 2200, so it
    // balances.
    b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
           "SELECT je.id, a.id, CASE a.account_number WHEN '1100' THEN 108 ELSE 0 END, "
           "CASE a.account_number WHEN '4000' THEN 100 WHEN '2200' THEN 8 ELSE 0 END FROM journal_entries je, "
           "accounts a WHERE je.entry_number = 'JE-I3' AND a.account_number IN ('1100', '4000', '2200')");
    // Only the first two entries are billable and not yet billed. The third is already billed and
    // the fourth not billable.
    b.exec("INSERT INTO time_entries (project_id, entry_date, duration_minutes, is_billable, is_billed, hourly_rate) VALUES"
           " (1, '2026-01-02', 90, 1, 0, 40), (1, '2026-01-02', 60, 1, 0, NULL), (1, '2026-01-03', 60, 1, 1, 40),"
           " (1, '2026-01-04', 60, 0, 0, 40)");
    auto r = reports::compute_project_profitability(b.db(), 1);
    ASSERT_TRUE(r) << format_app_error(r.error());
    EXPECT_EQ(r->project_name, "Website");
    EXPECT_DOUBLE_EQ(r->income, 100);  // the ledger's income: neither the draft, the void nor the sales tax
    EXPECT_EQ(r->invoice_count, 1);
    // The void bill of 70 is left out of the costs and of the count.
    EXPECT_DOUBLE_EQ(r->costs, 150);
    EXPECT_EQ(r->bill_count, 1);
    EXPECT_DOUBLE_EQ(r->profit, -50);  // unbilled time is not profit
    // 90 minutes at 40 an hour are 60, and one hour at the project's rate is 500.
    EXPECT_DOUBLE_EQ(r->unbilled_time, 60 + 500);  // the entry without a rate at the project's 500
    EXPECT_EQ(r->draft_invoice_count, 1);  // the draft, on no other figure, is said apart
    // The draft counts as one invoice but is worth 0, although its subtotal is 300: the worth is
    // taken from line items and it has none yet.
    EXPECT_DOUBLE_EQ(r->draft_invoices, 0);
    // A draft made from the project's time keeps its worth on the page: its lines net of tax and discount.
    b.exec("INSERT INTO invoice_line_items (invoice_id, description, quantity, unit_price, line_total, tax_amount) "
           "SELECT id, 'Design hours', 6, 50, 300, 30 FROM invoices WHERE invoice_number = 'I-1'");
    auto drafted = reports::compute_project_profitability(b.db(), 1);
    ASSERT_TRUE(drafted);
    // The line's total of 300 includes its tax of 30, so the tax comes off before the discount is
    // applied.
    EXPECT_DOUBLE_EQ(drafted->draft_invoices, 252);  // (300 − 30) × (1 − 20 / 300)
    EXPECT_DOUBLE_EQ(drafted->income, 100);

    // A project without invoices, bills or time is a valid report of zeros, while an id that
    // doesn't exist is an error.
    auto idle = reports::compute_project_profitability(b.db(), 2);
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->profit, 0);
    EXPECT_EQ(idle->invoice_count, 0);
    auto unknown = reports::compute_project_profitability(b.db(), 99);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(format_app_error(unknown.error()), "Not found: Project 99 not found");
}

TEST(ProfitMarginReport, ProductsServicesAndTotals) {
    test::StatementBooks b;
    b.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    b.exec("INSERT INTO products (id, sku, name, cost_price) VALUES (1, 'W-1', 'Widget', 30), (2, NULL, 'Gift', NULL),"
           " (3, 'Z', 'Zero', 5)");
    b.exec("INSERT INTO services (id, code, name) VALUES (1, 'DES', 'Design')");
    // The totals on these invoices are 0, so the revenue expected below can only come from their
    // lines. I-2 is a draft and I-3 is dated after the period, and each carries a line of 900 that
    // would stand out.
    b.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total) VALUES"
           " (1, 'I-1', 1, '2026-03-01', '2026-03-31', 'sent', 0), (2, 'I-2', 1, '2026-03-02', '2026-03-31', 'draft', 0),"
           " (3, 'I-3', 1, '2026-04-01', '2026-04-30', 'sent', 0)");
    // The line "both" names a product and a service. Its revenue is 0, so being in both lists adds
    // nothing to the revenue, but its product cost of 5 counts.
    b.exec("INSERT INTO invoice_line_items (invoice_id, description, product_id, service_id, quantity, line_total) VALUES"
           " (1, 'w', 1, NULL, 2, 100), (1, 'g', 2, NULL, 1, 50), (1, 'both', 3, 1, 1, 0), (1, 'd', NULL, 1, 3, 90),"
           " (2, 'draft', 1, NULL, 9, 900), (3, 'later', 1, NULL, 9, 900)");
    auto r = reports::compute_profit_margins(b.db(), "2026-03-01", "2026-03-31");
    ASSERT_TRUE(r) << format_app_error(r.error());
    ASSERT_EQ(r->products.size(), 3u);
    // Gift (no cost price) is kept with cost 0: profit 50 sorts before Widget's 40.
    EXPECT_EQ(r->products[0].name, "Gift");
    EXPECT_EQ(r->products[0].unit_cost, 0);
    EXPECT_EQ(r->products[0].profit_margin_pct, 100);
    EXPECT_FALSE(r->products[0].sku_or_code);
    EXPECT_EQ(r->products[1].name, "Widget");
    // The cost is the units sold times the product's cost price, 2 x 30, which leaves 40 of the
    // 100.
    EXPECT_DOUBLE_EQ(r->products[1].total_cost, 60);
    EXPECT_DOUBLE_EQ(r->products[1].gross_profit, 40);
    EXPECT_DOUBLE_EQ(r->products[1].profit_margin_pct, 40);
    EXPECT_EQ(r->products[1].item_type, "product");
    // Zero sold one unit for nothing at a cost of 5. Its margin is given as 0 because there is no
    // revenue to divide by, and its loss of 5 puts it last.
    EXPECT_EQ(r->products[2].profit_margin_pct, 0);  // no revenue
    ASSERT_EQ(r->services.size(), 1u);  // the line naming both counts in both lists
    // 3 units from the design line and 1 from the line that names both.
    EXPECT_DOUBLE_EQ(r->services[0].units_sold, 4);
    // A service has no cost price, so its whole revenue is profit.
    EXPECT_EQ(r->services[0].profit_margin_pct, 100);
    EXPECT_EQ(r->services[0].sku_or_code, "DES");
    // Products bring 100 + 50 + 0 and services 90. The cost of 65 is 60 for Widget and 5 for Zero.
    EXPECT_DOUBLE_EQ(r->total_revenue, 240);
    EXPECT_DOUBLE_EQ(r->total_cost, 65);
    EXPECT_DOUBLE_EQ(r->total_profit, 175);
    EXPECT_DOUBLE_EQ(r->overall_margin_pct, 175.0 / 240.0 * 100.0);

    auto empty = reports::compute_profit_margins(b.db(), "2027-01-01", "2027-01-31");
    ASSERT_TRUE(empty);
    // With no sales the overall margin is 0 instead of a division by zero.
    EXPECT_EQ(empty->overall_margin_pct, 0);
}

// What goods sold for: the lines' nets without their sales tax, less their
// share of the invoice's discount, in the home currency.
TEST(ProfitMarginReport, RevenueIsTheNetAfterTheDiscountWithoutSalesTax) {
    test::StatementBooks b;
    b.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    b.exec("INSERT INTO products (id, sku, name, cost_price) VALUES (1, 'W-1', 'Widget', 30)");
    b.exec("INSERT INTO services (id, code, name) VALUES (1, 'DES', 'Design')");
    // 100 + 8.25 tax and 300 + 24.75 tax, 10 % off the 400 subtotal; then a
    // second invoice of 50 in a currency at 1.2 to the home one.
    b.exec("INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
           "discount_percent, discount_amount, tax_amount, total, exchange_rate) VALUES"
           " (1, 'I-1', 1, '2026-03-01', '2026-03-31', 'sent', 400, 10, 40, 33, 393, 1),"
           " (2, 'I-2', 1, '2026-03-05', '2026-03-31', 'paid', 50, 0, 0, 0, 50, 1.2)");
    // The line totals include their tax: 108.25 holds 8.25 and 324.75 holds 24.75, which leaves
    // 100 and 300, together the subtotal of 400.
    b.exec("INSERT INTO invoice_line_items (invoice_id, description, product_id, service_id, quantity, tax_amount, "
           "line_total) VALUES (1, 'w', 1, NULL, 2, 8.25, 108.25), (1, 'd', NULL, 1, 3, 24.75, 324.75),"
           " (2, 'w', 1, NULL, 1, 0, 50)");
    auto r = reports::compute_profit_margins(b.db(), "2026-03-01", "2026-03-31");
    ASSERT_TRUE(r) << format_app_error(r.error());
    ASSERT_EQ(r->products.size(), 1u);
    ASSERT_EQ(r->services.size(), 1u);
    // The first invoice gives 100 less 10 %, so 90, and the second 50 x 1.2 = 60. The discount
    // share and the rate are multiplied in doubles, hence a tolerance instead of an exact match.
    EXPECT_NEAR(r->products[0].total_revenue, 90 + 60, 1e-9);
    // Three widgets at 30 cost 90. The cost price is not multiplied by the invoice's rate, or the
    // third would cost 36.
    EXPECT_NEAR(r->products[0].gross_profit, 150 - 90, 1e-9);
    EXPECT_NEAR(r->products[0].profit_margin_pct, 40, 1e-9);
    // The service line takes its share of the same discount: 300 less 10 % is 270.
    EXPECT_NEAR(r->services[0].total_revenue, 270, 1e-9);
    // The invoices' revenue: subtotal less discount at each rate.
    EXPECT_NEAR(r->total_revenue, 360 + 60, 1e-9);
}
