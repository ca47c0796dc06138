// A document discount lowers the price the customer pays, and so the tax: one
// taxable line of 1,000.00 at 8.25 % with 10 % off the document is taxed
// 74.25 on 900.00, total 974.25, whichever way the invoice is made, and the
// return counts it at 900.00 taxable with 74.25 collected, as the liability
// account holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "models/sales/estimate.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "models/sales/sales_order_args.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/recurring_invoice_rows.hpp"
#include "services/sales/estimates.hpp"
#include "services/sales/invoice_changes.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/recurring_invoices.hpp"
#include "services/sales/sales_order_invoicing.hpp"
#include "services/sales/sales_orders.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "support/qbxml_books.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

// Money is compared as whole cents, so binary noise in a double cannot fail a test: 74.25 becomes
// 7425.
std::int64_t cents(double v) { return std::llround(v * 100); }

// Books with one jurisdiction, one default rate of 8.25 % that reports to it, and one service to
// sell. The qbXML base supplies the database, the SQL helpers and the Web Connector requests.
class DiscountedSale : public ::testing::Test, public QbxmlBooks {
public:
    std::int64_t work = 0;
    DiscountedSale() {
        // The jurisdiction goes in before the rate that refers to it. Through that reference the
        // tax reaches a jurisdiction's return instead of the unreported tax.
        exec("INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'TX', 8.25)");
        exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active, jurisdiction_id) VALUES "
             "(1, 'TX 8.25', 8.25, 1, 1, 1)");
        work = service("WORK", account("4000"));
    }
    // The invoice `id` as stored, posted if it was a draft (an edit that
    // changes only its status keeps what its lines were charged).
    models::Invoice posted(std::int64_t id) {
        // If loading or posting fails, the failure is recorded and the caller gets an empty or
        // unposted invoice, so the comparisons that follow go on without a crash.
        auto inv = repo::load_invoice(db(), id);
        EXPECT_TRUE(inv) << inv.error().message();
        if (!inv) return {};
        if (inv->status == models::InvoiceStatus::Draft) {
            inv->status = models::InvoiceStatus::Sent;
            auto up = sales::update_existing_invoice(db(), *inv);
            EXPECT_TRUE(up) << format_app_error(up.error());
            if (up) return *up;
        }
        return *inv;
    }
};

TEST_F(DiscountedSale, EveryWayOfMakingTheInvoiceTaxesWhatTheCustomerPays) {
    // Keeps a label and an invoice id for each way, so that one loop can hold all five to the same
    // figures.
    std::vector<std::pair<std::string, std::int64_t>> made;

    // Typed: the tax on the whole 1,000.00 is refused, naming the 900.00.
    {
        // The 82.50 is 8.25 % of the undiscounted 1,000.00. With LineTaxes::Checked the service
        // compares it with the tax on the discounted 900.00, which is 74.25, and refuses.
        models::InvoiceLineItem l = InvoiceCompany::item("Work", 1, 1000, 82.50);
        l.service_id = work;
        l.tax_rate_id = 1;
        auto inv = record(models::InvoiceStatus::Sent, {l});
        inv.discount_percent = 10;
        auto refused = sales::save_new_invoice(db(), inv, sales::LineTaxes::Checked);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message().find("on 900.00 gives 74.25"), std::string::npos)
            << refused.error().message();
        // Nothing but the tax changes before the second attempt, so the refusal was about that
        // amount alone.
        inv.line_items[0].tax_amount = 74.25;
        auto saved = sales::save_new_invoice(db(), inv, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << format_app_error(saved.error());
        made.emplace_back("typed", *saved->id);
    }
    // From an estimate.
    {
        models::Estimate e;
        e.customer_id = customer_id;
        e.estimate_date = "2026-03-01";
        e.discount_percent = 10;
        models::EstimateLineItem l;
        l.description = "Work";
        l.service_id = work;
        l.unit_price = 1000;
        l.tax_rate_id = 1;
        l.tax_amount = 74.25;
        e.line_items.push_back(l);
        auto est = sales::insert_estimate(db(), e, sales::LineTaxes::Checked);
        ASSERT_TRUE(est) << format_app_error(est.error());
        // The estimate must already show the discounted tax and total, so that its conversion has
        // the right figures to carry over.
        EXPECT_EQ(cents(est->tax_amount), 7425);
        EXPECT_EQ(cents(est->total), 97425);
        auto inv = sales::convert_existing_estimate(db(), *est->id);
        ASSERT_TRUE(inv) << format_app_error(inv.error());
        made.emplace_back("estimate", *inv->id);
    }
    // From a sales order.
    {
        models::SalesOrder o;
        o.customer_id = customer_id;
        o.order_date = "2026-03-01";
        o.discount_percent = 10;
        models::SalesOrderLineItem l;
        l.description = "Work";
        l.service_id = work;
        l.quantity = 1;
        l.unit_price = 1000;
        l.tax_rate_id = 1;
        l.tax_amount = 74.25;
        o.line_items.push_back(l);
        auto order = sales::insert_sales_order(db(), o, sales::LineTaxes::Checked);
        ASSERT_TRUE(order) << format_app_error(order.error());
        EXPECT_EQ(cents(order->total), 97425);
        // The request names the order and a date but no tax or discount. Both have to come from
        // the order.
        models::InvoiceFromOrderRequest req;
        req.sales_order_id = *order->id;
        req.invoice_date = "2026-03-02";
        auto inv = sales::invoice_from_sales_order(db(), req);
        ASSERT_TRUE(inv) << format_app_error(inv.error());
        made.emplace_back("sales order", *inv->id);
    }
    // From a recurring template.
    {
        // The template gives the discount and the rate for the document and no tax amount at all,
        // so the generator has to work out the 74.25 itself.
        exec("INSERT INTO recurring_invoices (customer_id, frequency, start_date, next_run_date, template_data, "
             "is_active) VALUES (" + std::to_string(customer_id) + ", 'monthly', '2026-03-01', '2026-03-01', "
             "'{\"line_items\":[{\"service_id\":" + std::to_string(work) +
             ",\"description\":\"Work\",\"quantity\":1,\"unit_price\":1000}],\"discount_percent\":10,"
             "\"tax_rate_id\":1}', 1)");
        const std::int64_t schedule_id = scalar_int("SELECT MAX(id) FROM recurring_invoices");
        // The connection lock lives only inside this lambda. It is released before the generator
        // is handed the same database.
        Result<models::RecurringInvoice> schedule = [&] {
            auto g = db::lock_connection(db());
            return repo::load_recurring_invoice(g.conn(), schedule_id);
        }();
        ASSERT_TRUE(schedule) << schedule.error().message();
        auto inv = sales::generate_invoice_from_recurring(db(), *schedule, "2026-03-03");
        ASSERT_TRUE(inv) << format_app_error(inv.error());
        made.emplace_back("recurring", inv->invoice_id);
    }
    // A Web Connector add whose discount is a line of its own: taxable, it
    // takes its 8.25 % back.
    {
        // The request names no rate, so the lines are taxed at the default one: 82.50 on the work
        // less 8.25 on the discount line gives 74.25.
        const auto rs = run_one(
            "<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>QV-C-" + std::to_string(customer_id) +
            "</ListID></CustomerRef><TxnDate>2026-03-04</TxnDate><RefNumber>WC-1</RefNumber>"
            "<InvoiceLineAdd><Desc>Work</Desc><Quantity>1</Quantity><Rate>1000</Rate></InvoiceLineAdd>"
            "<InvoiceLineAdd><Desc>10 % off</Desc><Amount>-100</Amount></InvoiceLineAdd>"
            "</InvoiceAdd></InvoiceAddRq>");
        ASSERT_EQ(code(rs), "0") << message(rs);
        made.emplace_back("Web Connector", scalar_int("SELECT id FROM invoices WHERE invoice_number = 'WC-1'"));
    }

    // posted() comes first, so an invoice that was made as a draft is compared in the same state
    // as the others.
    for (const auto& [how, id] : made) {
        SCOPED_TRACE(how);
        const auto inv = posted(id);
        EXPECT_EQ(cents(inv.tax_amount), 7425);
        EXPECT_EQ(cents(inv.total), 97425);
        // Summed because one invoice can have several taxed lines: for the Web Connector sale
        // 1,000.00 and -100.00 come to 900.00.
        EXPECT_EQ(cents(real("SELECT SUM(taxable_amount) FROM sales_tax_collected WHERE invoice_id = " +
                             std::to_string(id))),
                  90000);
        EXPECT_EQ(cents(real("SELECT SUM(tax_amount) FROM sales_tax_collected WHERE invoice_id = " +
                             std::to_string(id))),
                  7425);
    }

    // The return and the books: five sales of 900.00 taxable, 74.25 each. The
    // estimate's invoice is dated the day it was converted, so the period runs
    // to the end of this year.
    const std::string through = dates::local_today().substr(0, 4) + "-12-31";
    auto report = sales_tax::build_sales_tax_report(db(), "2026-01-01", through);
    ASSERT_TRUE(report) << report.error().message();
    ASSERT_EQ(report->jurisdictions.size(), 1u);
    // Five times 900.00 is 4,500.00, and five times 74.25 is 371.25. Gross sales match the taxable
    // figure because nothing untaxed was sold.
    EXPECT_EQ(cents(report->jurisdictions[0].total_taxable_sales), 450000);
    EXPECT_EQ(cents(report->jurisdictions[0].total_tax_collected), 37125);
    EXPECT_EQ(cents(report->jurisdictions[0].gross_sales), 450000);
    // The one rate in use belongs to a jurisdiction, so no tax is left over without a return.
    EXPECT_FALSE(report->unreported_tax);
    // The filing is drafted separately from the report, for the same jurisdiction and period, and
    // must reach the same totals.
    auto filing = sales_tax::draft_sales_tax_filing(db(), 1, "2026-01-01", through);
    ASSERT_TRUE(filing) << filing.error().message();
    EXPECT_EQ(cents(filing->taxable_sales), 450000);
    EXPECT_EQ(cents(filing->tax_collected), 37125);
    // Tax owed builds up on the credit side, so credits less debits give the liability as a
    // positive amount.
    EXPECT_EQ(cents(real("SELECT SUM(l.credit_amount - l.debit_amount) FROM journal_entry_lines l JOIN accounts a "
                         "ON a.id = l.account_id WHERE a.account_number = '2200'")),
              37125);
}

// A discounted sale on a rate no jurisdiction reports is told at its
// discounted amount too, beside an undiscounted one.
TEST_F(DiscountedSale, UnreportedTaxIsToldOnTheDiscountedSale) {
    // This rate has no jurisdiction_id, so no jurisdiction's return can count its sales.
    exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (2, 'Unfiled 5', 5, 0, 1)");
    for (const double percent : {10.0, 0.0}) {
        // The tax given has to match the discounted price to pass the check: 5 % of 900.00 is 45,
        // and 5 % of 1,000.00 is 50.
        models::InvoiceLineItem taxed = InvoiceCompany::item("Work", 1, 1000, percent > 0 ? 45 : 50);
        taxed.service_id = work;
        taxed.tax_rate_id = 2;
        // An untaxed line beside the taxed one. It shares in the document discount but must stay
        // out of the taxable sales.
        models::InvoiceLineItem other = InvoiceCompany::item("More", 1, 250);
        auto inv = record(models::InvoiceStatus::Sent, {taxed, other});
        inv.discount_percent = percent;
        auto saved = sales::save_new_invoice(db(), inv, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << format_app_error(saved.error());
    }
    auto report = sales_tax::build_sales_tax_report(db(), "2026-01-01", "2026-12-31");
    ASSERT_TRUE(report) << report.error().message();
    ASSERT_TRUE(report->unreported_tax);
    // 45.00 + 50.00 = 95.00.
    EXPECT_EQ(cents(report->unreported_tax->tax_collected), 9500);
    EXPECT_EQ(cents(report->unreported_tax->taxable_sales), 190000);  // 900.00 + 1,000.00
    // Both invoices use the rate, yet its name is listed once.
    EXPECT_EQ(report->unreported_tax->rates, std::vector<std::string>{"Unfiled 5"});
}

// Random documents of taxable and untaxed lines under random discounts: the
// return's taxable sales are the lines' nets less their shares, its tax the
// documents' tax, and the liability account holds that tax.
TEST_F(DiscountedSale, TheReturnFollowsRandomDiscountedDocuments) {
    // A service that is not taxable. Its lines get no tax rate below, which is how the loop tells
    // them apart.
    exec("INSERT INTO services (name, code, default_price, is_taxable, is_active) VALUES ('Gift', 'GIFT', 0, 0, 1)");
    const std::int64_t gift = scalar_int("SELECT id FROM services WHERE code = 'GIFT'");
    // The fixed seed repeats the same documents from run to run with one toolchain. The standard
    // does not fix how the distributions draw, so another library may produce different ones.
    std::mt19937 rng(20261228);
    // Gives 0 to n - 1, so the result can serve as an index and pick(n) == 0 has a chance of one
    // in n.
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // The expected totals are kept in whole cents, so adding up many large lines cannot drift.
    std::int64_t taxable = 0;
    std::int64_t tax = 0;
    for (int n = 0; n < 40; ++n) {
        auto inv = record(models::InvoiceStatus::Sent, {});
        // The list covers no discount, a complete one that leaves nothing to tax, and 33.3, whose
        // shares seldom come out in even cents.
        inv.discount_percent = std::vector<double>{0, 2.5, 10, 12.5, 33.3, 100}[pick(6)];
        std::vector<double> nets;
        for (int k = 1 + pick(4); k > 0; --k) {
            // Quantity 1 to 3 and a unit price from 0.01 to 999,999.99, negative about one time in
            // seven. Negative lines bring returns and discount lines into the mix.
            auto l = InvoiceCompany::item("Line", 1 + pick(3), (pick(7) == 0 ? -1 : 1) *
                                                                   std::uniform_int_distribution<int>(1, 99999999)(rng) /
                                                                   100.0);
            if (pick(3) == 0) {
                l.service_id = gift;
            } else {
                l.service_id = work;
                l.tax_rate_id = 1;
            }
            // The nets are stored in the order of the lines, because bases[i] below is matched to
            // line_items[i].
            nets.push_back(sales::invoice_line_net(l));
            inv.line_items.push_back(l);
        }
        double sum = 0;
        for (double v : nets) sum += v;
        // Leaves before the expected totals are touched, so a document that is not saved is not
        // counted either.
        if (sum < 0) continue;  // a document may not come to less than nothing
        // The untaxed lines go in as well, since the discount is spread over the whole document
        // and their share must not fall on the taxed ones.
        const auto bases = sales::document_taxable_bases(nets, inv.discount_percent);
        for (std::size_t i = 0; i < nets.size(); ++i) {
            auto& l = inv.line_items[i];
            if (!l.tax_rate_id) continue;
            // Tax is rounded line by line and the rounded amounts are added. Taxing the document's
            // sum once could differ by a cent, and the test compares to the cent.
            l.tax_amount = sales::sales_line_tax(bases[i], 8.25);
            taxable += to_cents(bases[i]);
            tax += to_cents(l.tax_amount);
        }
        auto saved = sales::save_new_invoice(db(), inv, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << format_app_error(saved.error());
    }
    auto report = sales_tax::build_sales_tax_report(db(), "2026-01-01", "2026-12-31");
    ASSERT_TRUE(report) << report.error().message();
    ASSERT_EQ(report->jurisdictions.size(), 1u);
    EXPECT_EQ(cents(report->jurisdictions[0].total_taxable_sales), taxable);
    EXPECT_EQ(cents(report->jurisdictions[0].total_tax_collected), tax);
    // The same tax is asked of the invoices, the return and the ledger, so a difference shows
    // which of them departs.
    EXPECT_EQ(cents(real("SELECT SUM(tax_amount) FROM invoices WHERE status <> 'void'")), tax);
    EXPECT_EQ(cents(real("SELECT SUM(l.credit_amount - l.debit_amount) FROM journal_entry_lines l JOIN accounts a "
                         "ON a.id = l.account_id WHERE a.account_number = '2200'")),
              tax);
}

}  // namespace
}  // namespace qv::test
