// The sales tax report against the books: over random invoices, sales
// receipts and credit memos on rates with and without a jurisdiction (and
// on an inactive one), some voided, the report's tax collected (its
// unreported tax included) is, to the cent, what the period's sales
// documents left credited on Sales Tax Payable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/sales_receipts.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "support/receivables_company.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

struct Rate {
    std::int64_t id = 0;
    double percent = 0;
};

// The tests address the rates by position, so the order of this vector is part of the fixture. The
// first two report to State, the last two to nobody, which splits every taxed sale into reported
// and unreported tax.
class UnreportedTax : public ::testing::Test {
protected:
    ReceivablesCompany co;
    std::vector<Rate> rates;  // Filed, Second (active jurisdiction), Loose (none), Lapsed (inactive one)

    void SetUp() override {
        // The rates point at jurisdictions by the literal ids 1 and 2, so State and Gone have to
        // be the first two rows of tax_jurisdictions.
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate) VALUES ('State', 6);"
                "INSERT INTO tax_jurisdictions (name, tax_rate, is_active) VALUES ('Gone', 3, 0);"
                "INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('Filed', 6, 1), ('Second', 2.5, 1), "
                "('Loose', 4.5, NULL), ('Lapsed', 3, 2)");
        // This order fixes the indexes used below: rates[0] is Filed and rates[2] is Loose. The
        // percent is read back from the table, so the tax worked out in the tests follows the
        // stored rate.
        for (const char* name : {"Filed", "Second", "Loose", "Lapsed"}) {
            const auto id = co.scalar_int(std::string("SELECT id FROM tax_rates WHERE name = '") + name + "'");
            rates.push_back({id, co.real("SELECT rate FROM tax_rates WHERE id = " + std::to_string(id))});
        }
    }
    // The net credit on 2200 of the entries dated in February.
    long long payable_cents() {
        // Credits less debits, so sales raise the figure while credit memos and voids lower it;
        // with no lines at all it is 0. The sum of doubles is rounded to whole cents, which lets
        // the comparison with the report be exact. Entries are chosen by date alone, and ISO dates
        // compare correctly as text.
        return llround(100 * co.real(
            "SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l "
            "JOIN journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id "
            "WHERE a.account_number = '2200' AND e.entry_date >= '2026-02-01' AND e.entry_date <= '2026-02-28'"));
    }
};

// Each seed plays 14 random steps, and the report is compared with the ledger after every one, so
// a failure names the first step that broke the balance. All seeds share one database, which is
// why each ends by clearing the period.
TEST_F(UnreportedTax, ReportedAndUnreportedTaxAddUpToThePayableOverRandomDocuments) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 gen(seed);
        auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
        // Month 1 to 3 and day 10 to 19, so the date is always valid: draws of 1 and 4 give
        // 2026-02-14. About a third of the documents fall in the reported month; the rest must be
        // left out by both sides.
        auto date = [&] { return "2026-0" + std::to_string(1 + pick(3)) + "-1" + std::to_string(pick(10)); };
        // From 1.00 to 999.99, in whole cents.
        auto price = [&] { return static_cast<double>(100 + pick(99900)) / 100.0; };
        std::vector<std::int64_t> invoices, receipts, credits;
        for (int step = 0; step < 14; ++step) {
            const int what = pick(6);
            // Used by receipts and credit memos only; an invoice draws a rate for each line, so
            // one invoice can mix reported, unreported and untaxed lines.
            const int r = pick(5);  // 4: no rate
            if (what <= 1) {
                std::vector<models::InvoiceLineItem> lines;
                // The line count is drawn once, in the initialiser; drawing it in the condition
                // would change the limit on every pass.
                for (int k = 0, n = 1 + pick(3); k < n; ++k) {
                    auto l = InvoiceCompany::item("Goods", 1 + pick(3), price());
                    const int lr = pick(5);
                    if (lr < 4) {
                        l.tax_rate_id = rates[lr].id;
                        // An invoice line brings its own tax, rounded line by line: 2 at 10.10 on
                        // Loose is 0.909, kept as 0.91. Receipts and credit memos below give only
                        // the rate and leave the tax to the service.
                        l.tax_amount = round_cents(l.quantity * l.unit_price * rates[lr].percent / 100.0);
                    }
                    lines.push_back(l);
                }
                auto saved = sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Sent, lines, date(),
                                                                        "2099-12-31"));
                ASSERT_TRUE(saved) << saved.error().message();
                invoices.push_back(*saved->id);
            } else if (what == 2) {
                models::SalesReceipt rc;
                rc.customer_id = co.customer_id;
                rc.receipt_date = date();
                rc.income_account_id = co.account("4000");
                models::SalesReceiptLine l;
                l.description = "Counter sale";
                l.quantity = 1;
                l.unit_price = price();
                if (r < 4) l.tax_rate_id = rates[r].id;
                rc.lines.push_back(l);
                auto saved = sales::create_receipt(co.db(), rc);
                ASSERT_TRUE(saved) << format_app_error(saved.error());
                receipts.push_back(*saved->id);
            } else if (what == 3) {
                models::CustomerCredit c;
                // Seed and step keep the number distinct, since memos of earlier seeds stay in the
                // table.
                c.credit_number = "CM-" + std::to_string(seed) + "-" + std::to_string(step);
                c.customer_id = co.customer_id;
                c.credit_date = date();
                models::CustomerCreditLine l;
                l.description = "Returned";
                l.quantity = 1;
                // A quarter of a price can hold fractions of a cent, as 100.01 / 4 = 25.0025, so
                // rounding of the line and its tax is exercised too.
                l.unit_price = price() / 4;
                if (r < 4) l.tax_rate_id = rates[r].id;
                c.lines.push_back(l);
                auto id = sales::issue_customer_credit_tx(co.db(), c);
                ASSERT_TRUE(id) << id.error().message();
                credits.push_back(*id);
            } else if (what == 4 && !invoices.empty()) {
                const auto id = invoices[static_cast<std::size_t>(pick(static_cast<int>(invoices.size())))];
                // The same invoice may be drawn again after it was voided. Unlike receipts and
                // memos it is not checked first, so the test also demands that a repeated void
                // succeeds.
                ASSERT_TRUE(sales::void_existing_invoice(co.db(), id));
            } else if (what == 5 && !receipts.empty()) {
                const auto id = receipts[static_cast<std::size_t>(pick(static_cast<int>(receipts.size())))];
                // SQLite gives the comparison as 1 or 0, read here as text; 1 means the receipt
                // still stands. A voided one is passed over and the step changes nothing.
                if (co.scalar_text("SELECT voided_at IS NULL FROM sales_receipts WHERE id = " + std::to_string(id)) ==
                    "1") {
                    ASSERT_TRUE(sales::void_receipt(co.db(), id));
                }
            } else if (!credits.empty()) {
                // Reached only when the draw was 4 with no invoice yet, or 5 with no receipt yet,
                // so voiding a memo is the rarest step.
                const auto id = credits[static_cast<std::size_t>(pick(static_cast<int>(credits.size())))];
                if (co.scalar_text("SELECT status FROM customer_credits WHERE id = " + std::to_string(id)) != "void") {
                    ASSERT_TRUE(sales::void_credit_memo(co.db(), id));
                }
            }
            auto report = sales_tax::build_sales_tax_report(co.db(), "2026-02-01", "2026-02-28");
            ASSERT_TRUE(report) << report.error().message();
            EXPECT_EQ(llround(100 * report->total_tax_collected), payable_cents()) << "seed " << seed << " step " << step;
            // State alone is active. Gone must not get a row even when Lapsed has tax, and State
            // keeps its row in a month without sales.
            ASSERT_EQ(report->jurisdictions.size(), 1u);
            if (report->unreported_tax) {
                // Filed and Second report to State, so neither may be named here. Which of the
                // other two appear depends on the documents drawn.
                for (const auto& name : report->unreported_tax->rates)
                    EXPECT_TRUE(name == "Lapsed" || name == "Loose") << name;
            }
        }
        // Empties February for the next seed. Documents and journal entries have to move together:
        // redating only one side would leave the report and the ledger apart from the first step
        // on. The id vectors are new for each seed, so the moved documents are not voided later.
        co.exec("DELETE FROM sales_tax_collected; DELETE FROM sales_receipt_tax; DELETE FROM customer_credit_tax;"
                "UPDATE invoices SET invoice_date = '2025-01-01'; UPDATE sales_receipts SET receipt_date = '2025-01-01';"
                "UPDATE customer_credits SET credit_date = '2025-01-01'; UPDATE journal_entries SET entry_date = "
                "'2025-01-01'");
    }
}

TEST_F(UnreportedTax, ARateWithoutJurisdictionIsNamedWithItsSalesAndTax) {
    // 55.00 at 4.5 % is 2.475, carried as 2.48.
    auto l = InvoiceCompany::item("Cake", 1, 55.0, 2.48);
    l.tax_rate_id = rates[2].id;
    auto filed = InvoiceCompany::item("Bread", 2, 50.0, 6.0);
    filed.tax_rate_id = rates[0].id;
    ASSERT_TRUE(sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Sent, {l, filed}, "2026-02-10")));
    // Drafts are never on the books, nor in the report.
    ASSERT_TRUE(sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Draft, {l}, "2026-02-11")));
    auto report = sales_tax::build_sales_tax_report(co.db(), "2026-02-01", "2026-02-28");
    ASSERT_TRUE(report);
    // The total is the books' (6.00 + 2.48); the unreported part is named.
    EXPECT_DOUBLE_EQ(report->total_tax_collected, 8.48);
    EXPECT_DOUBLE_EQ(report->jurisdictions[0].total_tax_collected, 6.0);
    ASSERT_TRUE(report->unreported_tax);
    EXPECT_DOUBLE_EQ(report->unreported_tax->tax_collected, 2.48);
    EXPECT_DOUBLE_EQ(report->unreported_tax->taxable_sales, 55.0);
    EXPECT_EQ(report->unreported_tax->rates, std::vector<std::string>{"Loose"});
    const std::string reply = models::sales_tax_report_text(*report);
    // Its row holds the unreported sales and tax, so the totals are the sums of the rows.
    ASSERT_TRUE(report->other_sales);
    EXPECT_DOUBLE_EQ(report->other_sales->total_tax_collected, 2.48);
    EXPECT_DOUBLE_EQ(report->other_sales->total_taxable_sales, 55.0);
    EXPECT_DOUBLE_EQ(report->jurisdictions[0].total_tax_collected + report->other_sales->total_tax_collected,
                     report->total_tax_collected);
    // The x delimiter is needed because the name ends in a parenthesis followed by a quote, which
    // would close a plain raw string early. The row belongs to no jurisdiction and carries id 0.
    EXPECT_NE(reply.find(R"("total_zero_rate_sales":0.0,"other_sales":{"jurisdiction_id":0,)"
                         R"x("jurisdiction_name":"Sales in no active jurisdiction (untaxed, or taxed at a rate none reports)",)x"),
              std::string::npos)
        << reply;
    // The two closing braces pin unreported_tax as the last key of the report.
    EXPECT_NE(reply.find(R"(,"unreported_tax":{"taxable_sales":55.0,"tax_collected":2.48,"rates":["Loose"]}})"),
              std::string::npos)
        << reply;
    // A period whose tax is all reported has no such key.
    auto march = sales_tax::build_sales_tax_report(co.db(), "2026-03-01", "2026-03-31");
    ASSERT_TRUE(march);
    EXPECT_FALSE(march->unreported_tax);
    EXPECT_EQ(models::sales_tax_report_text(*march).find("unreported_tax"), std::string::npos);
    EXPECT_EQ(json::write(models::sales_tax_report_value(*march)).find("unreported_tax"), std::string::npos);
    // The value form writes rates first inside this object, where the text form starts with
    // taxable_sales, so the two outputs need different search strings.
    EXPECT_NE(json::write(models::sales_tax_report_value(*report)).find(R"("unreported_tax":{"rates":["Loose"],)"),
              std::string::npos);
}


// The Tax Rates tab's figure for a rate that reports nowhere is the tax the
// report counts on it, over all time: posted invoices, unvoided receipts and
// credit memos that stand (negative); drafts and voids hold nothing. A
// retired rate is listed while it holds tax; given a jurisdiction, a rate
// leaves the list and its tax the report's unreported line.
TEST_F(UnreportedTax, TheTabShowsTheTaxEachUnreportedRateHolds) {
    // Both have no jurisdiction and are still active while the invoices are saved. Retired empty
    // never gets a sale and must stay off the list.
    co.exec("INSERT INTO tax_rates (name, rate) VALUES ('Retired loose', 5), ('Retired empty', 7)");
    const auto retired = co.scalar_int("SELECT id FROM tax_rates WHERE name = 'Retired loose'");
    const auto loose = rates[2].id;
    auto line = [](const char* what, double price, double tax, std::int64_t rate) {
        auto l = InvoiceCompany::item(what, 1, price, tax);
        l.tax_rate_id = rate;
        return l;
    };
    // 1,234,560.00 at 4.5 %, and a Filed line the report's State line holds.
    ASSERT_TRUE(sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Sent,
                                                           {line("Fit-out", 1234560.0, 55555.20, loose),
                                                            line("Bread", 100.0, 6.0, rates[0].id)},
                                                           "2025-03-10")));
    ASSERT_TRUE(sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Draft,
                                                           {line("Draft", 1000.0, 45.0, loose)}, "2025-03-11")));
    auto voided = sales::save_new_invoice(
        co.db(), co.record(models::InvoiceStatus::Sent, {line("Voided", 200.0, 9.0, loose)}, "2026-01-05"));
    ASSERT_TRUE(voided);
    ASSERT_TRUE(sales::void_existing_invoice(co.db(), *voided->id));
    ASSERT_TRUE(sales::save_new_invoice(co.db(), co.record(models::InvoiceStatus::Sent,
                                                           {line("Old stock", 40.0, 2.0, retired)}, "2024-06-01")));
    // Retired only after the sale, so Retired loose still holds its 2.00.
    co.exec("UPDATE tax_rates SET is_active = 0 WHERE name IN ('Retired loose', 'Retired empty')");
    models::SalesReceipt rc;
    rc.customer_id = co.customer_id;
    rc.receipt_date = "2026-02-02";
    rc.income_account_id = co.account("4000");
    models::SalesReceiptLine rl;
    rl.description = "Counter sale";
    rl.quantity = 1;
    rl.unit_price = 150.0;  // 6.75
    rl.tax_rate_id = loose;
    rc.lines.push_back(rl);
    ASSERT_TRUE(sales::create_receipt(co.db(), rc));
    models::CustomerCredit cm;
    cm.credit_number = "CM-9";
    cm.customer_id = co.customer_id;
    cm.credit_date = "2026-02-20";
    models::CustomerCreditLine cl;
    cl.description = "Returned";
    cl.quantity = 1;
    cl.unit_price = 15.0;  // -0.68
    cl.tax_rate_id = loose;
    cm.lines.push_back(cl);
    ASSERT_TRUE(sales::issue_customer_credit_tx(co.db(), cm));

    auto listed = sales::list_unreported_tax_rates(co.db());
    ASSERT_TRUE(listed) << listed.error().message();
    std::string shown;
    // Flattened into one string, so that names, order, retired marks and cents are checked
    // together and a surplus rate would show.
    for (const auto& r : *listed)
        shown += r.name + (r.is_active ? "" : " (retired)") + " " + std::to_string(llround(100 * r.tax_held)) + ";";
    // Loose holds 55555.20 + 6.75 - 0.68 = 55561.27. The draft's 45.00 and the voided 9.00 are
    // absent, and Bread's 6.00 belongs to State.
    EXPECT_EQ(shown, "Loose 5556127;Retired loose (retired) 200;");
    // The widest range of four-digit years, to match the list, which has no period.
    auto all_time = sales_tax::build_sales_tax_report(co.db(), "0001-01-01", "9999-12-31");
    ASSERT_TRUE(all_time && all_time->unreported_tax);
    EXPECT_EQ(llround(100 * all_time->unreported_tax->tax_collected), 5556127 + 200);
    EXPECT_EQ(json::write(listed->front()),
              R"({"id":)" + std::to_string(loose) + R"(,"name":"Loose","rate":4.5,"description":null,"is_default":false,"is_active":true,)"
                                                 R"("tax_held":55561.27})");

    // The id makes this a change to the existing Loose row, which now reports to State.
    auto r = models::TaxRate{};
    r.id = loose;
    r.name = "Loose";
    r.rate = 4.5;
    r.jurisdiction_id = 1;
    ASSERT_TRUE(sales::save_tax_rate(co.db(), r));
    listed = sales::list_unreported_tax_rates(co.db());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().name, "Retired loose");
    all_time = sales_tax::build_sales_tax_report(co.db(), "0001-01-01", "9999-12-31");
    ASSERT_TRUE(all_time && all_time->unreported_tax);
    // The tax of past sales follows the rate's present jurisdiction: all 55561.27 leaves the
    // unreported line at once, and only the retired rate's 2.00 remains.
    EXPECT_EQ(llround(100 * all_time->unreported_tax->tax_collected), 200);
}

}  // namespace
}  // namespace qv::test
