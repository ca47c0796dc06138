// The one rate rule of a document line against the table of cases the line
// editor's tests read too (tests/support/line_tax_cases.json): the rate and
// the tax the server gives each line, and the tax it charges a document's
// freight, so the two sides cannot drift apart.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "json/json.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "support/ledger_company.hpp"
#include "support/line_tax_case_table.hpp"
#include "support/support_dir.hpp"

namespace qv::test {
namespace {


TEST(LineTaxCases, TheServerRuleAnswersEveryCaseOfTheSharedTable) {
    const json::Value loaded = line_tax_table();
    ASSERT_FALSE(HasFailure());
    const json::Value* table = &loaded;

    LedgerCompany co;
    for (const auto& j : *table->find("jurisdictions")->array_if())
        co.exec("INSERT INTO tax_jurisdictions (id, name, freight_taxable) VALUES (" + case_sql_id(j.find("id")) + ", '" +
                *j.find("name")->string_if() + "', " + (*j.find("freight_taxable")->bool_if() ? "1" : "0") + ")");
    for (const auto& r : *table->find("rates")->array_if())
        co.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active, jurisdiction_id) VALUES (" +
                case_sql_id(r.find("id")) + ", '" + *r.find("name")->string_if() + "', " +
                std::to_string(case_number(*r.find("rate"))) + ", " + (*r.find("is_default")->bool_if() ? "1" : "0") + ", " +
                (*r.find("is_active")->bool_if() ? "1" : "0") + ", " + case_sql_id(r.find("jurisdiction_id")) + ")");
    for (const auto& c : *table->find("customers")->array_if())
        co.exec("INSERT INTO customers (id, company_name, tax_rate_id, tax_exempt) VALUES (" + case_sql_id(c.find("id")) +
                ", 'Customer " + case_sql_id(c.find("id")) + "', " + case_sql_id(c.find("tax_rate_id")) + ", " +
                (*c.find("tax_exempt")->bool_if() ? "1" : "0") + ")");

    const auto& cases = *table->find("cases")->array_if();
    ASSERT_GE(cases.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.find("name")->string_if());
        auto chain = sales::load_sales_tax_chain(co.db(), *case_id(c.find("customer")), case_id(c.find("document_rate_id")));
        ASSERT_TRUE(chain) << chain.error().message();
        const double net = case_number(*c.find("net"));
        // A case given as a line: its net is the one the invoice services price it on.
        if (const auto* q = c.find("quantity")) {
            models::InvoiceLineItem line;
            line.quantity = case_number(*q);
            line.unit_price = case_number(*c.find("unit_price"));
            if (const auto* d = c.find("discount_percent")) line.discount_percent = case_number(*d);
            EXPECT_EQ(llround(sales::invoice_line_net(line) * 100), llround(net * 100));
        }
        const auto charge = sales::line_tax_charge(*chain, case_id(c.find("line_rate_id")), case_number(*c.find("sent_tax")), net);
        const auto want_rate = case_id(c.find("rate_id"));
        EXPECT_EQ(charge.rate ? std::optional<std::int64_t>(charge.rate->id) : std::nullopt, want_rate);
        EXPECT_EQ(llround(charge.tax * 100), llround(case_number(*c.find("tax")) * 100));
        // A line sent with the rule's own tax passes the check; one a cent off does not.
        EXPECT_TRUE(sales::line_tax_agrees(charge.tax, charge));
        EXPECT_FALSE(sales::line_tax_agrees(charge.tax + 0.01, charge));
    }

    // A document's discount shared by its lines' nets, each line taxed on its
    // net less its share, and the document's figures; then the same lines
    // saved as an invoice with the rule's taxes, which the save accepts and
    // totals the same, and with the tax on the undiscounted nets, refused.
    const auto& discount_cases = *table->find("discount_cases")->array_if();
    ASSERT_GE(discount_cases.size(), 10u);
    for (const auto& c : discount_cases) {
        SCOPED_TRACE(*c.find("name")->string_if());
        const std::int64_t customer = *case_id(c.find("customer"));
        auto chain = sales::load_sales_tax_chain(co.db(), customer, std::nullopt);
        ASSERT_TRUE(chain) << chain.error().message();
        const double percent = case_number(*c.find("discount_percent"));
        const auto& lines = *c.find("lines")->array_if();
        std::vector<double> nets;
        for (const auto& l : lines) nets.push_back(case_number(*l.find("net")));
        const auto shares = sales::document_discount_shares(nets, percent);
        const auto bases = sales::document_taxable_bases(nets, percent);
        ASSERT_EQ(shares.size(), lines.size());
        models::Invoice inv;
        inv.customer_id = customer;
        inv.invoice_date = "2026-03-02";
        inv.due_date = "2026-04-01";
        inv.discount_percent = percent;
        double tax = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto& l = lines[i];
            EXPECT_EQ(llround(shares[i] * 100), llround(case_number(*l.find("share")) * 100)) << "line " << i + 1;
            EXPECT_EQ(llround(bases[i] * 100), llround((nets[i] - shares[i]) * 100)) << "line " << i + 1;
            const auto charge = sales::line_tax_charge(*chain, case_id(l.find("line_rate_id")), 0.0, bases[i]);
            EXPECT_EQ(charge.rate ? std::optional<std::int64_t>(charge.rate->id) : std::nullopt, case_id(l.find("rate_id")))
                << "line " << i + 1;
            EXPECT_EQ(llround(charge.tax * 100), llround(case_number(*l.find("tax")) * 100)) << "line " << i + 1;
            tax += charge.tax;
            models::InvoiceLineItem li;
            li.description = "Line " + std::to_string(i + 1);
            li.unit_price = nets[i];
            li.tax_rate_id = case_id(l.find("line_rate_id"));
            li.tax_amount = charge.tax;
            inv.line_items.push_back(li);
        }
        EXPECT_EQ(llround(tax * 100), llround(case_number(*c.find("tax")) * 100));
        auto saved = sales::save_new_invoice(co.db(), inv, sales::LineTaxes::Checked);
        ASSERT_TRUE(saved) << saved.error().message();
        EXPECT_EQ(llround(saved->subtotal * 100), llround(case_number(*c.find("subtotal")) * 100));
        EXPECT_EQ(llround(saved->discount_amount * 100), llround(case_number(*c.find("discount")) * 100));
        EXPECT_EQ(llround(saved->tax_amount * 100), llround(case_number(*c.find("tax")) * 100));
        EXPECT_EQ(llround(saved->total * 100), llround(case_number(*c.find("total")) * 100));
        // The tax of the undiscounted net, where it differs, is refused by line.
        models::Invoice undiscounted = inv;
        bool differs = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto full = sales::line_tax_charge(*chain, case_id(lines[i].find("line_rate_id")), 0.0, nets[i]);
            differs = differs || std::fabs(full.tax - case_number(*lines[i].find("tax"))) > 0.005;
            undiscounted.line_items[i].tax_amount = full.tax;
        }
        if (differs) {
            EXPECT_FALSE(sales::save_new_invoice(co.db(), undiscounted, sales::LineTaxes::Checked));
        }
    }

    // A document's freight, as the invoice save taxes it.
    const auto& freight_cases = *table->find("freight_cases")->array_if();
    ASSERT_GE(freight_cases.size(), 8u);
    for (const auto& c : freight_cases) {
        SCOPED_TRACE(*c.find("name")->string_if());
        models::Invoice inv;
        inv.customer_id = *case_id(c.find("customer"));
        inv.tax_rate_id = case_id(c.find("document_rate_id"));
        inv.freight_amount = case_number(*c.find("freight"));
        auto tax = sales::invoice_freight_tax(co.db(), inv);
        ASSERT_TRUE(tax) << tax.error().message();
        EXPECT_EQ(llround(*tax * 100), llround(case_number(*c.find("tax")) * 100));
    }
}

}  // namespace
}  // namespace qv::test
