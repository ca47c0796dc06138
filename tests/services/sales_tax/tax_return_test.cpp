// From one sale to the return: over random books (invoices with and without
// freight, receipts, credit memos, voids, exempt customers, a rate without a
// jurisdiction that is given one later, a rate retired mid-way, returns filed
// along the way) the report's tax collected is, after every step and to the
// cent, what the period's documents left on Sales Tax Payable, each
// jurisdiction's share is what its rates' lines (and its freight) charged,
// and a new return's tax due is that share less what was filed before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_receipts.hpp"
#include "services/sales_tax/filing_payment.hpp"
#include "services/sales_tax/filings.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "support/receivables_company.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

constexpr const char* kStart = "2026-02-01";
constexpr const char* kEnd = "2026-02-28";

// Jurisdictions 1 "State" (taxes freight) and 2 "County". Rates: Filed 6 %
// (State, the default), County 2.5 % (County), Loose 4.5 % (none yet), Old 3 %
// (State; retired by a step). Customers: the plain one, an exempt one whose
// own rate is Filed, and one whose own rate is County.
class TaxReturn : public ::testing::Test {
protected:
    ReceivablesCompany co;
    std::int64_t filed = 0, county = 0, loose = 0, old = 0;
    std::int64_t exempt_customer = 0, county_customer = 0;

    void SetUp() override {
        co.exec("INSERT INTO tax_jurisdictions (name, tax_rate, freight_taxable) VALUES ('State', 6, 1), "
                "('County', 2.5, 0);"
                "INSERT INTO tax_rates (name, rate, is_default, jurisdiction_id) VALUES ('Filed', 6, 1, 1), "
                "('County', 2.5, 0, 2), ('Loose', 4.5, 0, NULL), ('Old', 3, 0, 1)");
        filed = rate_id("Filed");
        county = rate_id("County");
        loose = rate_id("Loose");
        old = rate_id("Old");
        co.exec("INSERT INTO customers (company_name, tax_exempt, tax_rate_id) VALUES ('Church', 1, " +
                std::to_string(filed) + "), ('Countyside', 0, " + std::to_string(county) + ")");
        exempt_customer = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Church'");
        county_customer = co.scalar_int("SELECT id FROM customers WHERE company_name = 'Countyside'");
    }
    std::int64_t rate_id(const std::string& name) {
        return co.scalar_int("SELECT id FROM tax_rates WHERE name = '" + name + "'");
    }
    models::TaxRate stored_rate(std::int64_t id) {
        models::TaxRate r;
        r.id = id;
        r.name = co.scalar_text("SELECT name FROM tax_rates WHERE id = " + std::to_string(id));
        r.rate = co.real("SELECT rate FROM tax_rates WHERE id = " + std::to_string(id));
        r.is_default = co.scalar_int("SELECT COALESCE(is_default, 0) FROM tax_rates WHERE id = " + std::to_string(id));
        r.is_active = co.scalar_int("SELECT COALESCE(is_active, 1) FROM tax_rates WHERE id = " + std::to_string(id));
        const std::string j = co.scalar_text("SELECT COALESCE(jurisdiction_id, '') FROM tax_rates WHERE id = " +
                                             std::to_string(id));
        if (!j.empty()) r.jurisdiction_id = std::stoll(j);
        return r;
    }
    long long cents(const std::string& sql) { return llround(100 * co.real(sql)); }
    // Saves the invoice as the invoice form sends it: each line's tax worked
    // out by the rate rule, checked by the save.
    Result<models::Invoice> save_as_the_form_does(models::Invoice inv) {
        auto chain = sales::load_sales_tax_chain(co.db(), inv.customer_id, inv.tax_rate_id);
        if (!chain) return fail(chain.error());
        for (auto& l : inv.line_items)
            l.tax_amount = sales::line_tax_charge(*chain, l.tax_rate_id, 0.0, sales::invoice_line_net(l)).tax;
        return sales::save_new_invoice(co.db(), inv, sales::LineTaxes::Checked);
    }
    // The net credit on 2200 of the entries dated in the period, sales tax
    // payments left out.
    long long payable_cents() {
        return cents(
            "SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l "
            "JOIN journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id "
            "WHERE a.account_number = '2200' AND COALESCE(e.source_type, '') <> 'sales_tax_payment' "
            "AND e.entry_date >= '2026-02-01' AND e.entry_date <= '2026-02-28'");
    }
    // What the counted documents' lines on rates of jurisdiction `j` charged
    // (NULL: rates with none), plus, for State, the invoices' freight tax
    // (their tax beyond their lines': freight is taxed only in State here).
    long long share_cents(const std::string& j) {
        const std::string where = j == "NULL" ? "tr.jurisdiction_id IS NULL" : "tr.jurisdiction_id = " + j;
        long long out = cents(
            "SELECT COALESCE(SUM(t), 0) FROM ("
            "SELECT l.tax_rate_id AS r, l.tax_amount AS t FROM invoice_line_items l JOIN invoices i ON i.id = "
            "l.invoice_id WHERE i.status NOT IN ('void', 'draft') AND i.journal_entry_id IS NOT NULL AND "
            "i.invoice_date BETWEEN '2026-02-01' AND '2026-02-28' "
            "UNION ALL SELECT l.tax_rate_id, l.tax_amount FROM sales_receipt_lines l JOIN sales_receipts s ON s.id = "
            "l.receipt_id WHERE s.voided_at IS NULL AND s.receipt_date BETWEEN '2026-02-01' AND '2026-02-28' "
            "UNION ALL SELECT l.tax_rate_id, -l.tax_amount FROM customer_credit_lines l JOIN customer_credits c ON "
            "c.id = l.credit_id WHERE c.status <> 'void' AND c.credit_date BETWEEN '2026-02-01' AND '2026-02-28'"
            ") x JOIN tax_rates tr ON tr.id = x.r WHERE " + where);
        if (j == "1")
            out += cents(
                "SELECT COALESCE(SUM(i.tax_amount - (SELECT COALESCE(SUM(l.tax_amount), 0) FROM invoice_line_items "
                "l WHERE l.invoice_id = i.id)), 0) FROM invoices i WHERE i.status NOT IN ('void', 'draft') AND "
                "i.journal_entry_id IS NOT NULL AND i.invoice_date BETWEEN '2026-02-01' AND '2026-02-28'");
        return out;
    }
};

TEST_F(TaxReturn, ReportAndReturnsAgreeWithTheBooksAfterEveryStep) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 gen(seed);
        auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
        auto date = [&] { return "2026-0" + std::to_string(1 + pick(3)) + "-1" + std::to_string(pick(10)); };
        auto price = [&] { return static_cast<double>(100 + pick(99900)) / 100.0; };
        auto customer = [&] {
            const int c = pick(4);
            return c == 0 ? exempt_customer : c == 1 ? county_customer : co.customer_id;
        };
        auto line_rate = [&]() -> std::optional<std::int64_t> {
            const std::int64_t choice[] = {filed, county, loose, old};
            const int r = pick(5);
            if (r == 4) return std::nullopt;
            return choice[r];
        };
        std::vector<std::int64_t> invoices, receipts, credits;
        std::map<std::int64_t, long long> filed_cents;  // jurisdiction -> tax filed for February
        for (int step = 0; step < 24; ++step) {
            const int what = pick(10);
            if (what <= 2) {
                std::vector<models::InvoiceLineItem> lines;
                for (int k = 0, n = 1 + pick(3); k < n; ++k) {
                    auto l = InvoiceCompany::item("Goods", 1 + pick(3), price());
                    l.tax_rate_id = line_rate();
                    lines.push_back(l);
                }
                auto inv = co.record(models::InvoiceStatus::Sent, lines, date(), "2099-12-31");
                inv.customer_id = customer();
                if (pick(2) == 0) inv.freight_amount = 20.0;
                if (pick(3) == 0) inv.tax_rate_id = pick(2) ? old : county;
                auto saved = save_as_the_form_does(inv);
                ASSERT_TRUE(saved) << saved.error().message();
                invoices.push_back(*saved->id);
            } else if (what == 3) {
                models::SalesReceipt rc;
                rc.customer_id = customer();
                rc.receipt_date = date();
                rc.income_account_id = co.account("4000");
                models::SalesReceiptLine l;
                l.description = "Counter sale";
                l.quantity = 1;
                l.unit_price = price();
                l.tax_rate_id = line_rate();
                rc.lines.push_back(l);
                auto saved = sales::create_receipt(co.db(), rc);
                ASSERT_TRUE(saved) << format_app_error(saved.error());
                receipts.push_back(*saved->id);
            } else if (what == 4) {
                models::CustomerCredit c;
                c.credit_number = "CM-" + std::to_string(seed) + "-" + std::to_string(step);
                c.customer_id = customer();
                c.credit_date = date();
                models::CustomerCreditLine l;
                l.description = "Returned";
                l.quantity = 1;
                l.unit_price = price() / 4;
                l.tax_rate_id = line_rate();
                c.lines.push_back(l);
                auto id = sales::issue_customer_credit_tx(co.db(), c);
                ASSERT_TRUE(id) << id.error().message();
                credits.push_back(*id);
            } else if (what == 5 && !invoices.empty()) {
                const auto id = invoices[static_cast<std::size_t>(pick(static_cast<int>(invoices.size())))];
                ASSERT_TRUE(sales::void_existing_invoice(co.db(), id));
            } else if (what == 6 && !receipts.empty()) {
                const auto id = receipts[static_cast<std::size_t>(pick(static_cast<int>(receipts.size())))];
                if (co.scalar_text("SELECT voided_at IS NULL FROM sales_receipts WHERE id = " + std::to_string(id)) ==
                    "1") {
                    ASSERT_TRUE(sales::void_receipt(co.db(), id));
                }
            } else if (what == 7 && !credits.empty()) {
                const auto id = credits[static_cast<std::size_t>(pick(static_cast<int>(credits.size())))];
                if (co.scalar_text("SELECT status FROM customer_credits WHERE id = " + std::to_string(id)) != "void") {
                    ASSERT_TRUE(sales::void_credit_memo(co.db(), id));
                }
            } else if (what == 8) {
                // The loose rate is given a jurisdiction (after its sales), or
                // the old one is retired.
                auto r = stored_rate(pick(2) ? loose : old);
                if (r.id == loose) r.jurisdiction_id = 2;
                else r.is_active = false;
                ASSERT_TRUE(sales::save_tax_rate(co.db(), r));
            } else {
                // File a February return for one jurisdiction as proposed.
                const std::int64_t j = 1 + pick(2);
                auto draft = sales_tax::draft_sales_tax_filing(co.db(), j, kStart, kEnd);
                ASSERT_TRUE(draft);
                draft->status = models::SalesTaxFilingStatus::Filed;
                ASSERT_TRUE(sales_tax::insert_sales_tax_filing(co.db(), *draft));
                filed_cents[j] += llround(100 * draft->tax_due);
            }
            const std::string at = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            auto report = sales_tax::build_sales_tax_report(co.db(), kStart, kEnd);
            ASSERT_TRUE(report) << report.error().message();
            EXPECT_EQ(llround(100 * report->total_tax_collected), payable_cents()) << at;
            const long long loose_share = share_cents("NULL");
            EXPECT_EQ(report->unreported_tax ? llround(100 * report->unreported_tax->tax_collected) : 0, loose_share)
                << at;
            ASSERT_EQ(report->jurisdictions.size(), 2u);
            for (const auto& line : report->jurisdictions) {
                const long long share = share_cents(std::to_string(line.jurisdiction_id));
                EXPECT_EQ(llround(100 * line.total_tax_collected), share) << at << " " << line.jurisdiction_name;
                auto draft = sales_tax::draft_sales_tax_filing(co.db(), line.jurisdiction_id, kStart, kEnd);
                ASSERT_TRUE(draft);
                EXPECT_EQ(llround(100 * draft->tax_collected), share) << at;
                EXPECT_EQ(llround(100 * draft->tax_due), share - filed_cents[line.jurisdiction_id])
                    << at << " " << line.jurisdiction_name;
            }
        }
        // Each seed starts from clean books: the rates as they began.
        co.exec("DELETE FROM sales_tax_filings; DELETE FROM sales_tax_collected; DELETE FROM sales_receipt_tax; "
                "DELETE FROM customer_credit_tax; UPDATE invoices SET invoice_date = '2025-01-01'; "
                "UPDATE sales_receipts SET receipt_date = '2025-01-01'; UPDATE customer_credits SET credit_date = "
                "'2025-01-01'; UPDATE journal_entries SET entry_date = '2025-01-01'; "
                "UPDATE tax_rates SET is_active = 1; UPDATE tax_rates SET jurisdiction_id = NULL WHERE name = 'Loose'");
    }
}

// A bakery's December on a rate kept without a jurisdiction: the report
// shows all of it at once; the rate given one brings the month into that
// jurisdiction's return, and paying the return empties Sales Tax Payable.
TEST_F(TaxReturn, ALateJurisdictionBringsTheMonthIntoTheReturnAndPayingItClearsThePayable) {
    auto cake = InvoiceCompany::item("Cakes", 4, 35.0);
    cake.tax_rate_id = loose;
    auto inv = co.record(models::InvoiceStatus::Sent, {cake}, "2026-12-05", "2027-01-05");
    ASSERT_TRUE(save_as_the_form_does(inv));  // 140.00 at 4.5 % = 6.30
    models::SalesReceipt rc;
    rc.customer_id = co.customer_id;
    rc.receipt_date = "2026-12-12";
    rc.income_account_id = co.account("4000");
    models::SalesReceiptLine l;
    l.description = "Bread";
    l.quantity = 3;
    l.unit_price = 50.0;
    l.tax_rate_id = loose;
    rc.lines.push_back(l);
    ASSERT_TRUE(sales::create_receipt(co.db(), rc));  // 150.00 at 4.5 % = 6.75
    models::CustomerCredit c;
    c.credit_number = "CM-1";
    c.customer_id = co.customer_id;
    c.credit_date = "2026-12-20";
    models::CustomerCreditLine cl;
    cl.description = "Stale loaf";
    cl.quantity = 1;
    cl.unit_price = 15.0;
    cl.tax_rate_id = loose;
    c.lines.push_back(cl);
    ASSERT_TRUE(sales::issue_customer_credit_tx(co.db(), c));  // -15.00 at 4.5 % = -0.68 (0.675 away from 0)

    auto before = sales_tax::build_sales_tax_report(co.db(), "2026-12-01", "2026-12-31");
    ASSERT_TRUE(before);
    EXPECT_DOUBLE_EQ(before->total_tax_collected, 12.37);
    ASSERT_TRUE(before->unreported_tax);
    EXPECT_DOUBLE_EQ(before->unreported_tax->tax_collected, 12.37);

    auto r = stored_rate(loose);
    r.jurisdiction_id = 1;
    ASSERT_TRUE(sales::save_tax_rate(co.db(), r));
    auto after = sales_tax::build_sales_tax_report(co.db(), "2026-12-01", "2026-12-31");
    ASSERT_TRUE(after);
    EXPECT_DOUBLE_EQ(after->total_tax_collected, 12.37);
    EXPECT_FALSE(after->unreported_tax);
    auto draft = sales_tax::draft_sales_tax_filing(co.db(), 1, "2026-12-01", "2026-12-31");
    ASSERT_TRUE(draft);
    EXPECT_DOUBLE_EQ(draft->tax_due, 12.37);
    // Given the same jurisdiction again, nothing is counted twice.
    ASSERT_TRUE(sales::save_tax_rate(co.db(), r));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM sales_tax_activity"), 3);

    auto id = sales_tax::insert_sales_tax_filing(co.db(), *draft);
    ASSERT_TRUE(id);
    const auto bank = co.bank_account("Checking", co.account("1010"));
    ASSERT_TRUE(sales_tax::record_filing_payment(co.db(), *id, bank, "2027-01-15", draft->tax_due));
    EXPECT_EQ(cents("SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l "
                    "JOIN accounts a ON a.id = l.account_id WHERE a.account_number = '2200'"),
              0);
    auto again = sales_tax::draft_sales_tax_filing(co.db(), 1, "2026-12-01", "2026-12-31");
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->tax_due, 0.0);
}


// A taxable credit line is a negative taxable sale: 100.00 and -20.00 at
// 8.25 % are taxable sales of 80.00 and tax of 6.60 on the invoice's rows, the
// report and the return, as a receipt's and a credit memo's lines count.
TEST_F(TaxReturn, ATaxableCreditLineLowersTheTaxableSalesOfTheReportAndTheReturn) {
    co.exec("INSERT INTO tax_rates (name, rate, is_default, jurisdiction_id) VALUES ('Metro', 8.25, 0, 2)");
    const auto metro = rate_id("Metro");
    auto goods = InvoiceCompany::item("Goods", 1, 100.0);
    goods.tax_rate_id = metro;
    auto credit = InvoiceCompany::item("Trade-in credit", 1, -20.0);
    credit.tax_rate_id = metro;
    auto inv = co.record(models::InvoiceStatus::Sent, {goods, credit}, "2026-02-10", "2026-03-10");
    auto saved = save_as_the_form_does(inv);
    ASSERT_TRUE(saved) << format_app_error(saved.error());
    EXPECT_DOUBLE_EQ(co.real("SELECT taxable_amount FROM sales_tax_collected"), 80.0);
    EXPECT_DOUBLE_EQ(co.real("SELECT tax_amount FROM sales_tax_collected"), 6.60);

    auto report = sales_tax::build_sales_tax_report(co.db(), kStart, kEnd);
    ASSERT_TRUE(report);
    const auto line = std::find_if(report->jurisdictions.begin(), report->jurisdictions.end(),
                                   [](const auto& l) { return l.jurisdiction_name == "County"; });
    ASSERT_NE(line, report->jurisdictions.end());
    EXPECT_DOUBLE_EQ(line->total_taxable_sales, 80.0);
    EXPECT_DOUBLE_EQ(line->total_tax_collected, 6.60);
    EXPECT_DOUBLE_EQ(line->exempt_sales, 0.0);
    auto draft = sales_tax::draft_sales_tax_filing(co.db(), 2, kStart, kEnd);
    ASSERT_TRUE(draft);
    EXPECT_DOUBLE_EQ(draft->taxable_sales, 80.0);
    EXPECT_DOUBLE_EQ(draft->exempt_sales, 0.0);
    EXPECT_DOUBLE_EQ(draft->tax_due, 6.60);
}

// An invoice in euros is on the return in dollars, as its entry posted it:
// 200.00 at 6 % is 12.00 EUR of tax, 13.20 USD at 1.10, and the gross 220.00.
TEST_F(TaxReturn, AForeignCurrencyInvoiceIsReportedInTheHomeCurrency) {
    co.exec("INSERT INTO exchange_rates (from_currency_code, to_currency_code, rate, effective_date) VALUES "
            "('EUR', 'USD', 1.10, '2026-01-01')");
    auto goods = InvoiceCompany::item("Goods", 1, 200.0);
    goods.tax_rate_id = filed;
    auto inv = co.record(models::InvoiceStatus::Sent, {goods}, "2026-02-10", "2026-03-10");
    inv.currency_code = "EUR";
    auto saved = save_as_the_form_does(inv);
    ASSERT_TRUE(saved) << format_app_error(saved.error());
    auto report = sales_tax::build_sales_tax_report(co.db(), kStart, kEnd);
    ASSERT_TRUE(report);
    EXPECT_EQ(llround(100 * report->total_tax_collected), payable_cents());
    EXPECT_DOUBLE_EQ(report->total_tax_collected, 13.20);
    EXPECT_DOUBLE_EQ(report->total_gross_sales, 220.0);
    EXPECT_DOUBLE_EQ(report->total_taxable_sales, 220.0);
    EXPECT_DOUBLE_EQ(report->total_exempt_sales, 0.0);
    EXPECT_FALSE(report->unreported_tax);
}

// Freight is taxed, and its tax recorded, by the one rule: none for an exempt
// customer; a retired document rate passed over for the next in the chain,
// whose jurisdiction then holds the tax; none where the rate's jurisdiction
// does not tax delivery. Recorded as charged, it stays put when rates change.
TEST_F(TaxReturn, FreightTaxIsRecordedAsChargedByTheRateThatChargedIt) {
    co.exec("UPDATE tax_rates SET is_active = 0 WHERE name = 'Old'");
    struct FreightCase {
        const char* name;
        std::int64_t customer;
        std::optional<std::int64_t> document_rate;
        double invoice_tax;     // the freight's tax: 20.00 at the rate that taxes it
        const char* rows;       // sales_tax_collected: jurisdiction/taxable/tax
        std::optional<std::int64_t> rate_after;  // the invoice's rate as saved
    };
    const FreightCase cases[] = {
        {"an exempt customer's freight is untaxed and unrecorded", exempt_customer, std::nullopt, 0, "", std::nullopt},
        {"a retired document rate gives way to the default", co.customer_id, old, 1.2, "1/20.00/1.20", filed},
        {"the default rate taxes the freight in its jurisdiction", co.customer_id, std::nullopt, 1.2, "1/20.00/1.20",
         filed},
        {"the county taxes no delivery", county_customer, std::nullopt, 0, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto inv = co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Delivery only", 1, 0)}, "2026-04-02",
                             "2026-05-02");
        inv.customer_id = c.customer;
        inv.tax_rate_id = c.document_rate;
        inv.freight_amount = 20;
        auto saved = sales::save_new_invoice(co.db(), inv, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << saved.error().message();
        EXPECT_DOUBLE_EQ(saved->tax_amount, c.invoice_tax);
        EXPECT_EQ(saved->tax_rate_id, c.rate_after.has_value() ? c.rate_after : c.document_rate);
        const std::string id = std::to_string(*saved->id);
        EXPECT_EQ(co.scalar_text("SELECT COALESCE(GROUP_CONCAT(jurisdiction_id || '/' || printf('%.2f', taxable_amount) "
                                 "|| '/' || printf('%.2f', tax_amount)), '') FROM sales_tax_collected WHERE invoice_id = " +
                                 id),
                  c.rows);
    }
    // The default retired and another rate's jurisdiction changed: the rows
    // are rewritten, and the freight's tax stays with the rate that charged it.
    auto f = stored_rate(filed);
    f.is_active = false;
    f.is_default = false;
    ASSERT_TRUE(sales::save_tax_rate(co.db(), f));
    auto l = stored_rate(loose);
    l.jurisdiction_id = 2;
    ASSERT_TRUE(sales::save_tax_rate(co.db(), l));
    EXPECT_EQ(co.scalar_text("SELECT GROUP_CONCAT(jurisdiction_id || '/' || printf('%.2f', tax_amount)) FROM "
                             "sales_tax_collected"),
              "1/1.20,1/1.20");
    auto report = sales_tax::build_sales_tax_report(co.db(), "2026-04-01", "2026-04-30");
    ASSERT_TRUE(report);
    EXPECT_EQ(llround(100 * report->total_tax_collected), 240);
    EXPECT_FALSE(report->unreported_tax);
}

}  // namespace
}  // namespace qv::test
