#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "models/sales_tax/sales_tax_filing.hpp"
#include "services/sales_tax/liability.hpp"
#include "services/sales_tax/sales_tax_books.hpp"

using namespace qv;
using qv::test::SalesTaxBooks;

namespace {

double gross(SalesTaxBooks& co, std::int64_t j) {
    auto g = db::lock_connection(co.db());
    auto r = sales_tax::gross_sales_by_jurisdiction(g.conn(), "2024-01-01", "2024-03-31");
    EXPECT_TRUE(r);
    auto it = r->by_jurisdiction.find(j);
    return it == r->by_jurisdiction.end() ? 0.0 : it->second;
}

const models::SalesTaxReportLine& line_of(const models::SalesTaxReport& r, const std::string& name) {
    for (const auto& l : r.jurisdictions)
        if (l.jurisdiction_name == name) return l;
    static models::SalesTaxReportLine none;
    ADD_FAILURE() << "no line " << name;
    return none;
}

}  // namespace

TEST(SalesTaxGross, HomeChainAndAwayParts) {
    SalesTaxBooks co;
    // 1,000 net at home (default rate: Home State) with 300 taxable in the County.
    const auto split = co.invoice("2024-01-10", 1000, 66);
    co.invoice_tax(split, 1, 700, 42, "2024-01-10");
    co.invoice_tax(split, 2, 300, 6, "2024-01-10");
    EXPECT_DOUBLE_EQ(gross(co, 1), 700);
    EXPECT_DOUBLE_EQ(gross(co, 2), 300);

    co.invoice("2024-01-11", 50, 0, 2);            // the customer's rate: County
    EXPECT_DOUBLE_EQ(gross(co, 2), 350);
    co.invoice("2024-01-12", 20, 0, 2, "3");       // the invoice's own rate wins: Zero Town
    EXPECT_DOUBLE_EQ(gross(co, 3), 20);
    co.invoice("2024-01-13", 40, 0, 2, "5");       // a rate without jurisdiction: no home at all
    EXPECT_DOUBLE_EQ(gross(co, 2), 350);

    // Nothing from draft, void or unposted invoices, voided receipts, write-offs or void credits.
    co.invoice("2024-01-14", 900, 0, 1, "NULL", "draft");
    co.invoice("2024-01-14", 900, 0, 1, "NULL", "void");
    co.invoice("2024-01-14", 900, 0, 1, "NULL", "sent", false);
    co.exec("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id, voided_at) "
            "VALUES ('SR-1', 1, '2024-02-01', 500, 1, '2024-02-02');"
            "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, is_write_off) "
            "VALUES ('CR-1', 1, '2024-02-01', 80, 1);"
            "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, status) "
            "VALUES ('CR-2', 1, '2024-02-01', 80, 'void');");
    EXPECT_DOUBLE_EQ(gross(co, 1), 700);
    // A credit lowers its home's gross.
    co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount) "
            "VALUES ('CR-3', 1, '2024-02-03', 100)");
    EXPECT_DOUBLE_EQ(gross(co, 1), 600);

    auto g = db::lock_connection(co.db());
    EXPECT_DOUBLE_EQ(sales_tax::gross_sales_by_jurisdiction(g.conn(), "2024-01-01", "2024-03-31")->total, 1010);
}

// One row per active jurisdiction, sales or none (a quarter without sales
// in one of them is a zero return filed from its row), and the untaxed sales
// in a row named for what they are.
TEST(SalesTaxReport, LinesTotalsZeroRateAndInactive) {
    SalesTaxBooks co;
    co.exec("INSERT INTO tax_jurisdictions (name, jurisdiction_type, state_code, tax_rate) VALUES "
            "('Quiet County', 'county', 'TX', 0)");  // active, no rate yet, nothing sold
    const auto home = co.invoice("2024-01-10", 1000, 60);
    co.invoice_tax(home, 1, 1000, 60, "2024-01-10");
    const auto zero = co.invoice("2024-01-11", 200, 0, 1, "3");
    co.invoice_tax(zero, 3, 200, 0, "2024-01-11");
    const auto small = co.invoice("2024-01-12", 10, 0.2, 1, "2");  // gross 10 under a taxable 50
    co.invoice_tax(small, 2, 50, 1, "2024-01-12");
    co.invoice("2024-01-13", 30, 0, 1, "4");  // the retired jurisdiction's sale

    auto r = sales_tax::build_sales_tax_report(co.db(), "2024-01-01", "2024-03-31");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->jurisdictions.size(), 4u);  // active only, by name
    EXPECT_EQ(r->jurisdictions[0].jurisdiction_name, "County");
    const auto& quiet = line_of(*r, "Quiet County");
    EXPECT_EQ(quiet.invoice_count + quiet.receipt_count, 0);
    EXPECT_DOUBLE_EQ(quiet.gross_sales + quiet.total_taxable_sales + quiet.total_tax_collected, 0);
    const auto& h = line_of(*r, "Home State");
    EXPECT_DOUBLE_EQ(h.total_taxable_sales, 1000);
    EXPECT_DOUBLE_EQ(h.total_tax_collected, 60);
    EXPECT_EQ(h.invoice_count, 1);
    EXPECT_DOUBLE_EQ(h.gross_sales, 1000);
    EXPECT_DOUBLE_EQ(h.exempt_sales, 0);
    const auto& z = line_of(*r, "Zero Town");
    EXPECT_TRUE(z.zero_rate);
    EXPECT_DOUBLE_EQ(z.total_taxable_sales, 0);
    EXPECT_DOUBLE_EQ(z.total_untaxed_sales, 200);
    EXPECT_DOUBLE_EQ(z.exempt_sales, 200);
    const auto& c = line_of(*r, "County");
    EXPECT_FALSE(c.zero_rate);
    EXPECT_DOUBLE_EQ(c.exempt_sales, 0);  // gross below taxable: never negative

    EXPECT_DOUBLE_EQ(r->total_gross_sales, 1240);  // the retired jurisdiction's 30 included
    EXPECT_DOUBLE_EQ(r->total_taxable_sales, 1050);
    EXPECT_DOUBLE_EQ(r->total_zero_rate_sales, 200);
    // Every total is the sum of the rows: the retired jurisdiction's 30 has a row of its own,
    // and the County's exempt is 0, not the -40 of a gross below its taxable sales.
    ASSERT_TRUE(r->other_sales);
    EXPECT_DOUBLE_EQ(r->other_sales->gross_sales, 30);
    // It also carries the invoices' tax no row reports, and is named for both.
    EXPECT_EQ(r->other_sales->jurisdiction_name,
              "Sales in no active jurisdiction (untaxed, or taxed at a rate none reports)");
    EXPECT_DOUBLE_EQ(r->other_sales->exempt_sales, 30);
    EXPECT_DOUBLE_EQ(r->total_exempt_sales, 230);

    auto empty = sales_tax::build_sales_tax_report(co.db(), "2025-01-01", "2025-03-31");
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->jurisdictions.size(), 4u);
    for (const auto& l : empty->jurisdictions) {
        EXPECT_EQ(l.invoice_count, 0);
        EXPECT_DOUBLE_EQ(l.total_tax_collected, 0);
        EXPECT_DOUBLE_EQ(l.gross_sales, 0);
    }
}

// Sales of no jurisdiction that carry no tax are a row named for what they
// are, beside every active jurisdiction's row of zeros.
TEST(SalesTaxReport, UntaxedSalesOfNoJurisdictionAreNamedSo) {
    SalesTaxBooks co;
    co.invoice("2024-01-13", 40, 0, 2, "5");  // a rate without jurisdiction: no home at all
    auto r = sales_tax::build_sales_tax_report(co.db(), "2024-01-01", "2024-03-31");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->jurisdictions.size(), 3u);
    for (const auto& l : r->jurisdictions) EXPECT_DOUBLE_EQ(l.gross_sales, 0) << l.jurisdiction_name;
    ASSERT_TRUE(r->other_sales);
    EXPECT_EQ(r->other_sales->jurisdiction_name, "Untaxed sales (in no jurisdiction)");
    EXPECT_DOUBLE_EQ(r->other_sales->gross_sales, 40);
    EXPECT_DOUBLE_EQ(r->other_sales->total_tax_collected, 0);
    EXPECT_FALSE(r->unreported_tax);
    EXPECT_DOUBLE_EQ(r->total_gross_sales, 40);
}

TEST(SalesTaxDraft, FiguresOfANewReturn) {
    SalesTaxBooks co;
    const auto home = co.invoice("2024-01-10", 1000, 60);
    co.invoice_tax(home, 1, 800, 48, "2024-01-10");
    const auto zero = co.invoice("2024-01-11", 200, 0, 1, "3");
    co.invoice_tax(zero, 3, 150, 0, "2024-01-11");

    auto d = sales_tax::draft_sales_tax_filing(co.db(), 1, "2024-01-01", "2024-03-31");
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->id.has_value());
    EXPECT_EQ(d->jurisdiction_name.value_or(""), "Home State");
    EXPECT_DOUBLE_EQ(d->gross_sales, 1000);
    EXPECT_DOUBLE_EQ(d->taxable_sales, 800);
    EXPECT_DOUBLE_EQ(d->exempt_sales, 200);
    EXPECT_DOUBLE_EQ(d->tax_collected, 48);
    EXPECT_DOUBLE_EQ(d->tax_due, 48);
    EXPECT_EQ(d->status, models::SalesTaxFilingStatus::Draft);

    auto z = sales_tax::draft_sales_tax_filing(co.db(), 3, "2024-01-01", "2024-03-31");
    EXPECT_DOUBLE_EQ(z->taxable_sales, 0);
    EXPECT_DOUBLE_EQ(z->exempt_sales, 200);
    EXPECT_EQ(format_app_error(sales_tax::draft_sales_tax_filing(co.db(), 77, "2024-01-01", "2024-03-31").error()),
              "Not found: Tax jurisdiction 77 not found");

    // A return drafted on a failed read is an error, never a return of $0.00.
    co.exec("ALTER TABLE customer_credit_tax RENAME COLUMN tax_amount TO tax_charged");
    auto broken = sales_tax::draft_sales_tax_filing(co.db(), 1, "2024-01-01", "2024-03-31");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), AppError::Kind::Database);
}

TEST(SalesTaxReport, CountsHomesAndForeignCurrencyGross) {
    SalesTaxBooks co;
    // Two invoices and one sales receipt in the home state: each counted as what it is.
    for (const char* day : {"2024-01-10", "2024-01-11"}) co.invoice_tax(co.invoice(day, 100, 6), 1, 100, 6, day);
    co.exec("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, tax_amount, "
            "income_account_id) VALUES ('SR-1', 1, '2024-01-12', 53, 3, 1);"
            "INSERT INTO sales_receipt_tax (receipt_id, jurisdiction_id, taxable_amount, tax_amount, receipt_date) "
            "VALUES ((SELECT MAX(id) FROM sales_receipts), 1, 50, 3, '2024-01-12')");
    auto r = sales_tax::build_sales_tax_report(co.db(), "2024-01-01", "2024-03-31");
    ASSERT_TRUE(r);
    EXPECT_EQ(line_of(*r, "Home State").invoice_count, 2);
    EXPECT_EQ(line_of(*r, "Home State").receipt_count, 1);

    // An invoice in a foreign currency counts at what its entry posted: 110 at 1.5 less 10 at 1.5.
    co.exec("UPDATE invoices SET exchange_rate = 1.5, currency_code = 'CAD' WHERE id = " +
            std::to_string(co.invoice("2024-02-01", 100, 10, 2)));
    EXPECT_DOUBLE_EQ(gross(co, 2), 150);

    // The home of a sale without a rate is the active default the line-tax rule takes, not a retired one.
    co.exec("UPDATE tax_rates SET is_active = 0 WHERE name = 'State';"
            "INSERT INTO tax_rates (name, rate, is_default, jurisdiction_id) VALUES ('County Default', 2, 1, 2)");
    co.invoice("2024-02-02", 40, 0);
    EXPECT_DOUBLE_EQ(gross(co, 2), 190);
}

// Over random books (invoices on the customer's, the document's or the
// default rate, some on rates without or with a retired jurisdiction, credits,
// receipts), every total of the report is the sum of its rows, the row of
// sales under no active jurisdiction included, to the cent.
TEST(SalesTaxReport, EveryTotalIsTheSumOfItsRows) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SalesTaxBooks co;
        std::mt19937 gen(seed);
        auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
        auto money = [&] { return static_cast<double>(pick(100000)) / 100.0; };
        const char* rates[] = {"NULL", "1", "2", "3", "4", "5"};
        for (int k = 0; k < 25; ++k) {
            const std::string day = "2024-0" + std::to_string(1 + pick(3)) + "-1" + std::to_string(pick(10));
            const int kind = pick(3);
            const int j = 1 + pick(4);
            const double net = money(), taxable = pick(2) ? net : money();
            const double tax = static_cast<double>(llround(taxable * (pick(3) + 1))) / 100.0;
            if (kind == 0) {
                const auto id = co.invoice(day, net, tax, 1 + pick(2), rates[pick(6)]);
                if (pick(4)) co.invoice_tax(id, j, taxable, tax, day);
            } else if (kind == 1) {
                co.exec("INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, tax_amount, "
                        "income_account_id) VALUES ('SR-" + std::to_string(k) + "', " + std::to_string(1 + pick(2)) +
                        ", '" + day + "', " + std::to_string(net + tax) + ", " + std::to_string(tax) + ", 1);"
                        "INSERT INTO sales_receipt_tax (receipt_id, jurisdiction_id, taxable_amount, tax_amount, "
                        "receipt_date) VALUES ((SELECT MAX(id) FROM sales_receipts), " + std::to_string(j) + ", " +
                        std::to_string(taxable) + ", " + std::to_string(tax) + ", '" + day + "')");
            } else {
                co.exec("INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, tax_amount) "
                        "VALUES ('CR-" + std::to_string(k) + "', 1, '" + day + "', " + std::to_string(net / 4 + tax) +
                        ", " + std::to_string(tax) + ");"
                        "INSERT INTO customer_credit_tax (credit_id, jurisdiction_id, taxable_amount, tax_amount, "
                        "credit_date) VALUES ((SELECT MAX(id) FROM customer_credits), " + std::to_string(j) + ", " +
                        std::to_string(net / 4) + ", " + std::to_string(tax) + ", '" + day + "')");
            }
        }
        auto r = sales_tax::build_sales_tax_report(co.db(), "2024-01-01", "2024-03-31");
        ASSERT_TRUE(r) << format_app_error(r.error());
        std::vector<models::SalesTaxReportLine> rows = r->jurisdictions;
        if (r->other_sales) rows.push_back(*r->other_sales);
        long long gross_c = 0, taxable_c = 0, exempt_c = 0, tax_c = 0, zero_c = 0;
        for (const auto& l : rows) {
            gross_c += llround(100 * l.gross_sales);
            taxable_c += llround(100 * l.total_taxable_sales);
            exempt_c += llround(100 * l.exempt_sales);
            tax_c += llround(100 * l.total_tax_collected);
            zero_c += llround(100 * l.total_untaxed_sales);
        }
        const std::string at = "seed " + std::to_string(seed);
        EXPECT_EQ(llround(100 * r->total_gross_sales), gross_c) << at;
        EXPECT_EQ(llround(100 * r->total_taxable_sales), taxable_c) << at;
        EXPECT_EQ(llround(100 * r->total_exempt_sales), exempt_c) << at;
        EXPECT_EQ(llround(100 * r->total_tax_collected), tax_c) << at;
        EXPECT_EQ(llround(100 * r->total_zero_rate_sales), zero_c) << at;
        // And the gross is every counted sale's, as before.
        auto g = db::lock_connection(co.db());
        EXPECT_EQ(llround(100 * r->total_gross_sales),
                  llround(100 * sales_tax::gross_sales_by_jurisdiction(g.conn(), "2024-01-01", "2024-03-31")->total))
            << at;
    }
}

// Two rates filed under one jurisdiction: its row lists both rates, never one
// of them beside the sales of both. A jurisdiction a rate once made for
// itself (named after it, no state) that no rate reports to any more has no
// row unless something was sold in it; a jurisdiction with rates keeps its
// row in an empty period.
// A jurisdiction whose rate was moved to another is still active: it keeps
// its row, zero when nothing was sold there, until it is turned off.
TEST(SalesTaxReport, MixedRatesAreListedAndALeftJurisdictionKeepsItsRow) {
    struct RowCase {
        const char* name;
        bool stray_sale;            // a sale recorded in the left jurisdiction
        double stray_tax;
    } cases[] = {
        {"nothing sold in the left jurisdiction", false, 0},
        {"a sale still recorded there", true, 8.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesTaxBooks co;
        co.exec("INSERT INTO tax_jurisdictions (id, name, jurisdiction_type, state_code, tax_rate) VALUES "
                "(5, 'Illinois', 'state', 'IL', 5.5), (6, 'Springfield Sales Tax', 'state', NULL, 8.25);"
                "INSERT INTO tax_rates (id, name, rate, is_default, jurisdiction_id) VALUES "
                "(10, 'IL State', 5.5, 0, 5), (11, 'Springfield Sales Tax', 8.25, 0, 5)");
        const auto a = co.invoice("2024-02-01", 400, 22, 1, "10");
        co.invoice_tax(a, 5, 400, 22, "2024-02-01");
        const auto b = co.invoice("2024-02-02", 288.5, 23.8, 1, "11");
        co.invoice_tax(b, 5, 288.5, 23.8, "2024-02-02");
        if (c.stray_sale) {
            const auto s = co.invoice("2024-02-03", 100, 8.25, 1, "11");
            co.invoice_tax(s, 6, 100, 8.25, "2024-02-03");
        }
        auto r = sales_tax::build_sales_tax_report(co.db(), "2024-01-01", "2024-03-31");
        ASSERT_TRUE(r) << r.error().message();
        const auto& il = line_of(*r, "Illinois");
        EXPECT_EQ(il.rates, (std::vector<double>{5.5, 8.25}));
        EXPECT_DOUBLE_EQ(il.total_taxable_sales, 688.5);
        EXPECT_DOUBLE_EQ(il.total_tax_collected, 45.8);
        const auto& home = line_of(*r, "Home State");
        EXPECT_EQ(home.rates, (std::vector<double>{6}));
        EXPECT_DOUBLE_EQ(home.tax_rate, 6);
        EXPECT_DOUBLE_EQ(line_of(*r, "Springfield Sales Tax").total_tax_collected, c.stray_tax);
        // Every total is still the sum of the rows.
        double tax = r->other_sales ? r->other_sales->total_tax_collected : 0.0;
        for (const auto& l : r->jurisdictions) tax += l.total_tax_collected;
        EXPECT_EQ(std::llround(tax * 100), std::llround(r->total_tax_collected * 100));
        auto empty = sales_tax::build_sales_tax_report(co.db(), "2025-01-01", "2025-03-31");
        ASSERT_TRUE(empty);
        EXPECT_EQ(empty->jurisdictions.size(), 5u);  // County, Home State, Illinois, Springfield, Zero Town
    }
}
