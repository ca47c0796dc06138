// The one rate chain of taxable sales lines: the document's rate, else the
// customer's, else the first active default in name order; none for a
// tax-exempt customer; retired or missing rates passed over. And the lines it
// taxes: taxable items naming no rate and carrying no tax.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

class LineTaxRate : public ::testing::Test {
protected:
    LedgerCompany co;
    // Rates: 1 "Bakery" 5.5 % default, 2 "County" 2 %, 3 "Retired" 9 % (inactive),
    // 4 "Another default" 7 % default (after "Bakery" by name, so never chosen).
    void SetUp() override {
        co.exec("INSERT INTO tax_rates (name, rate, is_default) VALUES ('Bakery', 5.5, 1), ('County', 2, 0);"
                "INSERT INTO tax_rates (name, rate, is_default, is_active) VALUES ('Retired', 9, 1, 0);"
                "INSERT INTO tax_rates (name, rate, is_default) VALUES ('another default', 7, 1);"
                "INSERT INTO customers (company_name) VALUES ('Plain');"
                "INSERT INTO customers (company_name, tax_rate_id) VALUES ('Own rate', 2);"
                "INSERT INTO customers (company_name, tax_rate_id) VALUES ('Retired rate', 3);"
                "INSERT INTO customers (company_name, tax_rate_id, tax_exempt) VALUES ('Exempt', 2, 1);"
                "INSERT INTO products (name, is_taxable) VALUES ('Cake', 1), ('Gift card', 0)");
    }
    std::string chain(std::int64_t customer, std::optional<std::int64_t> document) {
        auto r = sales::sales_line_tax_rate(co.db(), customer, document);
        if (!r) return "error: " + r.error().message();
        return json::write(sales::sales_line_rate_value(*r));
    }
};

TEST_F(LineTaxRate, DocumentThenCustomerThenTheFirstDefaultByName) {
    struct ChainCase {
        std::int64_t customer;
        std::optional<std::int64_t> document;
        std::string answer;
    };
    const std::string bakery = R"({"id":1,"name":"Bakery","rate":5.5})";
    const std::string county = R"({"id":2,"name":"County","rate":2.0})";
    const std::vector<ChainCase> cases = {
        {1, std::nullopt, bakery},  // no rate of its own: the default
        {1, 2, county},             // the document's rate
        {2, std::nullopt, county},  // the customer's
        {2, 1, bakery},             // the document's over the customer's
        {3, std::nullopt, bakery},  // a retired customer rate is passed over
        {1, 3, bakery},             // so is a retired document rate
        {1, 99, bakery},            // and one that does not exist
        {4, std::nullopt, "null"},  // tax exempt: untaxed
        {4, 1, "null"},
        {0, std::nullopt, bakery},  // no customer picked yet
        {777, std::nullopt, bakery},
    };
    for (const auto& c : cases) EXPECT_EQ(chain(c.customer, c.document), c.answer) << c.customer;
    co.exec("UPDATE tax_rates SET is_default = 0");
    EXPECT_EQ(chain(1, std::nullopt), "null");
    EXPECT_EQ(chain(2, std::nullopt), county);
}

TEST_F(LineTaxRate, OnlyTaxableLinesWithoutTaxOfTheirOwnAreTaxed) {
    auto line = [](std::optional<std::int64_t> product, double price, std::optional<std::int64_t> rate = std::nullopt,
                   double tax = 0) {
        models::InvoiceLineItem l;
        l.description = "x";
        l.product_id = product;
        l.quantity = 2;
        l.unit_price = price;
        l.tax_rate_id = rate;
        l.tax_amount = tax;
        return l;
    };
    std::vector<models::InvoiceLineItem> lines = {line(1, 85), line(2, 50), line(std::nullopt, 10.01),
                                                  line(1, 10, 2, 0.4), line(1, 10, std::nullopt, 1.11)};
    EXPECT_FALSE(sales::lines_untaxed(lines));
    auto rate = sales::sales_line_tax_rate(co.db(), 1, std::nullopt);
    ASSERT_TRUE(rate && *rate);
    ASSERT_TRUE(sales::tax_unrated_lines(co.db(), *rate, lines,
                                         [](const models::InvoiceLineItem& l) { return l.quantity * l.unit_price; }, 0.0));
    EXPECT_EQ(lines[0].tax_rate_id, 1);
    EXPECT_DOUBLE_EQ(lines[0].tax_amount, 9.35);  // 170.00 at 5.5 %
    EXPECT_FALSE(lines[1].tax_rate_id);           // not a taxable product
    EXPECT_DOUBLE_EQ(lines[1].tax_amount, 0);
    EXPECT_DOUBLE_EQ(lines[2].tax_amount, 1.10);  // no item: taxable; 20.02 × 5.5 % = 1.1011
    EXPECT_EQ(lines[3].tax_rate_id, 2);           // its own rate and tax stay
    EXPECT_DOUBLE_EQ(lines[3].tax_amount, 0.4);
    EXPECT_FALSE(lines[4].tax_rate_id);           // a tax the caller set stays
    EXPECT_DOUBLE_EQ(lines[4].tax_amount, 1.11);
    std::vector<models::InvoiceLineItem> none = {line(1, 85)};
    EXPECT_TRUE(sales::lines_untaxed(none));
    ASSERT_TRUE(sales::tax_unrated_lines(co.db(), std::nullopt, none,
                                         [](const models::InvoiceLineItem& l) { return l.quantity * l.unit_price; }, 0.0));
    EXPECT_DOUBLE_EQ(none[0].tax_amount, 0);
}

}  // namespace
}  // namespace qv::test
