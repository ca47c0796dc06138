// Estimates and sales orders are taxed by the one line rule, over the LAN as
// on the desktop: the table of cases the rule and the line editor share
// (tests/support/line_tax_cases.json) sent to both doors of both documents.
// A line within half a cent of the rule's tax is stored with the rule's rate
// and tax; one further off is refused by name and nothing is stored. Edits
// check changed lines only, and invoices made from either document carry the
// rule's figures on the day they are made.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"
#include "support/line_tax_case_table.hpp"
#include "support/support_dir.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;
using test::case_id;
using test::case_number;
using test::case_sql_id;
using test::line_tax_table;

std::string json_id(std::optional<std::int64_t> id) { return id ? std::to_string(*id) : "null"; }

std::int64_t count_on(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}
std::string text_on(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto t = g->query_row(sql, [](db::Stmt& st) { return st.is_null(0) ? std::string("NULL") : st.get_text(0); });
    return t ? *t : std::string("(failed)");
}

// The same company twice: the host answers through the remote frame, the
// other through the local commands.
struct TwinBooks {
    RemoteHarness host;
    test::CompanyDb local;
    lib::AppState state;
    boundary::SessionActor clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);

    TwinBooks() { state.database = local.shared(); }
    void exec(const std::string& sql) {
        host.exec(sql);
        local.exec(sql);
    }
};

// One document kind as both doors take it.
struct DocumentKind {
    const char* command;   // the same name on both doors
    const char* arg;       // the record's argument name
    const char* header;    // the record's keys before its lines
    const char* lines;     // its line table
    const char* parent;    // its lines' document column
    const char* table;     // its own table
};
const std::vector<DocumentKind>& document_kinds() {
    static const std::vector<DocumentKind> kinds = {
        {"create_estimate", "estimate", R"("estimate_number":"","estimate_date":"2026-03-02",)", "estimate_line_items",
         "estimate_id", "estimates"},
        {"create_sales_order", "order", R"("order_number":"","order_date":"2026-03-02",)", "sales_order_line_items",
         "sales_order_id", "sales_orders"},
    };
    return kinds;
}

// The case's line: its quantity, price and discount where the table gives
// them, else one at its net.
struct CaseLine {
    double quantity = 1;
    double unit_price = 0;
    double discount_percent = 0;
};
CaseLine case_line(const json::Value& c) {
    if (!c.find("quantity")) return {1, case_number(*c.find("net")), 0};
    const auto* d = c.find("discount_percent");
    return {case_number(*c.find("quantity")), case_number(*c.find("unit_price")), d ? case_number(*d) : 0.0};
}

// A plain untaxed line first, so the case's line is "Line item 2" and a
// credit line leaves the document above nothing.
std::string document_args(const DocumentKind& k, std::int64_t customer, std::optional<std::int64_t> line_rate,
                          double sent_tax, const CaseLine& line) {
    return fmt::format(R"({{"{}":{{{}"customer_id":{},"line_items":[)"
                       R"({{"description":"Plain","quantity":1,"unit_price":100}},)"
                       R"({{"description":"Case","quantity":{},"unit_price":{},"discount_percent":{},)"
                       R"("tax_rate_id":{},"tax_amount":{}}}]}}}})",
                       k.arg, k.header, customer, line.quantity, line.unit_price, line.discount_percent,
                       json_id(line_rate), sent_tax);
}

TEST(SalesDocumentLineTax, EveryCaseOfTheSharedTableIsStoredOrRefusedAlikeOnBothDoors) {
    const json::Value table = line_tax_table();
    TwinBooks t;
    for (const auto& r : *table.find("rates")->array_if())
        t.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (" + case_sql_id(r.find("id")) + ", '" +
               *r.find("name")->string_if() + "', " + std::to_string(case_number(*r.find("rate"))) + ", " +
               (*r.find("is_default")->bool_if() ? "1" : "0") + ", " + (*r.find("is_active")->bool_if() ? "1" : "0") +
               ")");
    for (const auto& c : *table.find("customers")->array_if())
        t.exec("INSERT INTO customers (id, company_name, tax_rate_id, tax_exempt) VALUES (" + case_sql_id(c.find("id")) +
               ", 'Customer " + case_sql_id(c.find("id")) + "', " + case_sql_id(c.find("tax_rate_id")) + ", " +
               (*c.find("tax_exempt")->bool_if() ? "1" : "0") + ")");

    std::size_t tried = 0;
    for (const auto& c : *table.find("cases")->array_if()) {
        // Estimates and orders name no rate of their own, a line naming a
        // rate the books never had is refused as not found before the rule,
        // and both need a customer.
        if (case_id(c.find("document_rate_id")) || case_id(c.find("line_rate_id")).value_or(1) > 50 ||
            case_id(c.find("customer")).value_or(0) == 0)
            continue;
        ++tried;
        const std::string name = *c.find("name")->string_if();
        const auto customer = *case_id(c.find("customer"));
        const auto line_rate = case_id(c.find("line_rate_id"));
        const CaseLine line = case_line(c);
        const double tax = case_number(*c.find("tax"));
        const auto want_rate = case_id(c.find("rate_id"));
        // The case's own sent figure when the rule does not give it, else a
        // cent off the rule's.
        const double sent = case_number(*c.find("sent_tax"));
        const double wrong = std::fabs(sent - tax) > 0.005 ? sent : tax + 0.01;
        for (const auto& k : document_kinds()) {
            SCOPED_TRACE(name + " / " + k.command);
            const std::string count_sql = std::string("SELECT COUNT(*) FROM ") + k.table;
            const std::string refused = document_args(k, customer, line_rate, wrong, line);
            const std::string words = fmt::format("Line item 2 carries {:.2f} of tax, but ", wrong);
            const auto before = count_on(t.host.db(), count_sql);
            const auto local = test::dispatch_and_wait(t.state, k.command, refused);
            EXPECT_FALSE(local.ok);
            EXPECT_NE(local.body.find(words), std::string::npos) << local.body;
            const auto remote = t.host.err(t.clerk, k.command, refused);
            EXPECT_EQ(remote.code, "validation");
            EXPECT_NE(remote.message.find(words), std::string::npos) << remote.message;
            EXPECT_EQ(count_on(t.host.db(), count_sql), before);
            EXPECT_EQ(count_on(t.local.db(), count_sql), before);

            // Within half a cent: stored with the rule's rate and tax, the
            // document's tax their sum.
            const std::string close = document_args(k, customer, line_rate, tax + (tax < 0 ? -0.004 : 0.004), line);
            const auto saved = test::dispatch_and_wait(t.state, k.command, close);
            EXPECT_TRUE(saved.ok) << saved.body;
            (void)t.host.ok(t.clerk, k.command, close);
            const std::string stored_sql = fmt::format(
                "SELECT COALESCE(tax_rate_id, 'none') || ' ' || printf('%.2f', tax_amount) || ' ' || "
                "printf('%.2f', (SELECT tax_amount FROM {} WHERE id = l.{})) FROM {} l WHERE description = 'Case' "
                "ORDER BY id DESC LIMIT 1",
                k.table, k.parent, k.lines);
            const std::string want =
                (want_rate ? std::to_string(*want_rate) : std::string("none")) + fmt::format(" {:.2f} {:.2f}", tax, tax);
            EXPECT_EQ(text_on(t.host.db(), stored_sql), want);
            EXPECT_EQ(text_on(t.local.db(), stored_sql), want);
            // The plain line, with neither rate nor tax, stays untaxed.
            const std::string plain_sql = fmt::format(
                "SELECT COALESCE(tax_rate_id, 'none') || ' ' || printf('%.2f', tax_amount) FROM {} WHERE description = "
                "'Plain' ORDER BY id DESC LIMIT 1",
                k.lines);
            EXPECT_EQ(text_on(t.host.db(), plain_sql), "none 0.00");
        }
    }
    EXPECT_GE(tried, 12u);
}

// A document discount lowers each line's tax on both doors alike: the
// table's discount cases stored with the rule's taxes, the tax of the
// undiscounted nets refused.
TEST(SalesDocumentLineTax, EveryDiscountCaseIsTaxedAlikeOnBothDoors) {
    const json::Value table = line_tax_table();
    TwinBooks t;
    for (const auto& r : *table.find("rates")->array_if())
        t.exec("INSERT INTO tax_rates (id, name, rate, is_default, is_active) VALUES (" + case_sql_id(r.find("id")) + ", '" +
               *r.find("name")->string_if() + "', " + std::to_string(case_number(*r.find("rate"))) + ", " +
               (*r.find("is_default")->bool_if() ? "1" : "0") + ", " + (*r.find("is_active")->bool_if() ? "1" : "0") +
               ")");
    for (const auto& c : *table.find("customers")->array_if())
        t.exec("INSERT INTO customers (id, company_name, tax_rate_id, tax_exempt) VALUES (" + case_sql_id(c.find("id")) +
               ", 'Customer " + case_sql_id(c.find("id")) + "', " + case_sql_id(c.find("tax_rate_id")) + ", " +
               (*c.find("tax_exempt")->bool_if() ? "1" : "0") + ")");
    for (const auto& c : *table.find("discount_cases")->array_if()) {
        const std::string name = *c.find("name")->string_if();
        const auto args = [&](const DocumentKind& k, bool discounted) {
            std::string lines;
            for (const auto& l : *c.find("lines")->array_if()) {
                const double net = case_number(*l.find("net"));
                const auto rate = case_id(l.find("line_rate_id"));
                // The undiscounted tax: the line's rate on its whole net.
                double full = 0;
                if (rate)
                    for (const auto& r : *table.find("rates")->array_if())
                        if (case_id(r.find("id")) == rate) full = std::round(net * case_number(*r.find("rate"))) / 100;
                const double tax = discounted ? case_number(*l.find("tax")) : full;
                lines += fmt::format(R"({}{{"description":"Case","quantity":1,"unit_price":{},"tax_rate_id":{},)"
                                     R"("tax_amount":{}}})",
                                     lines.empty() ? "" : ",", net, json_id(rate), tax);
            }
            return fmt::format(R"({{"{}":{{{}"customer_id":{},"discount_percent":{},"line_items":[{}]}}}})", k.arg,
                               k.header, *case_id(c.find("customer")), case_number(*c.find("discount_percent")), lines);
        };
        for (const auto& k : document_kinds()) {
            SCOPED_TRACE(name + " / " + k.command);
            const std::string total_sql =
                std::string("SELECT printf('%.2f', tax_amount) || ' ' || printf('%.2f', total) FROM ") + k.table +
                " ORDER BY id DESC LIMIT 1";
            const std::string want = fmt::format("{:.2f} {:.2f}", case_number(*c.find("tax")), case_number(*c.find("total")));
            const auto saved = test::dispatch_and_wait(t.state, k.command, args(k, true));
            EXPECT_TRUE(saved.ok) << saved.body;
            (void)t.host.ok(t.clerk, k.command, args(k, true));
            EXPECT_EQ(text_on(t.local.db(), total_sql), want);
            EXPECT_EQ(text_on(t.host.db(), total_sql), want);
            if (std::fabs(case_number(*c.find("discount_percent"))) < 1e-9 ||
                std::fabs(case_number(*c.find("tax"))) < 0.005)
                continue;
            EXPECT_FALSE(test::dispatch_and_wait(t.state, k.command, args(k, false)).ok);
            EXPECT_EQ(t.host.err(t.clerk, k.command, args(k, false)).code, "validation");
        }
    }
}

// An edit is checked line by line: a changed line is refused as a new one
// is, while a stored line sent back as it was keeps the tax it was given,
// even after its rate changed; the refused edit changes nothing.
TEST(SalesDocumentLineTax, AnEditChecksTheLinesItChanges) {
    for (const auto& k : document_kinds()) {
        SCOPED_TRACE(k.command);
        RemoteHarness h;
        const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
        h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        h.exec("INSERT INTO tax_rates (name, rate, is_active, is_default) VALUES ('State', 8.25, 1, 1)");
        const bool estimate = std::string(k.arg) == "estimate";
        const std::string get = estimate ? "get_estimate" : "get_sales_order";
        const std::string update = estimate ? "update_estimate" : "update_sales_order";
        const auto id = *case_id(h.ok(clerk, k.command, document_args(k, 1, 1, 8.25, {1, 100, 0})).find("id"));
        const std::string total_sql = std::string("SELECT printf('%.2f', total) FROM ") + k.table;
        const auto edit = [&](const json::Value& doc) {
            json::Value args = json::Value::object();
            args.set(k.arg, doc);
            return json::write(args);
        };
        h.exec("UPDATE tax_rates SET rate = 9");
        // The stored document sent back as read: its lines keep 8.25.
        auto doc = h.ok(clerk, get, R"({"id":)" + std::to_string(id) + "}");
        (void)h.ok(clerk, update, edit(doc));
        EXPECT_EQ(text_on(h.db(), total_sql), "208.25");

        // The taxed line's price changed: the rule as it stands now, 9 % of 120.
        doc = h.ok(clerk, get, R"({"id":)" + std::to_string(id) + "}");
        json::Value& line = (*doc.find("line_items")->array_if())[1];
        line.set("unit_price", json::Value(120.0));
        const auto refusal = h.err(clerk, update, edit(doc));
        EXPECT_EQ(refusal.code, "validation");
        EXPECT_NE(refusal.message.find("Line item 2 carries 8.25 of tax, but the rate that applies to it, State (9%), "
                                       "on 120.00 gives 10.80."),
                  std::string::npos)
            << refusal.message;
        EXPECT_EQ(text_on(h.db(), total_sql), "208.25");
        line.set("tax_amount", json::Value(10.8));
        (void)h.ok(clerk, update, edit(doc));
        EXPECT_EQ(text_on(h.db(), total_sql), "230.80");
    }
}

// Invoices made from either document are charged by the rule on the day
// they are made: a rate changed since the document was saved gives its new
// tax, a part of an order is taxed on its own net (not a share of the
// order line's tax), and the invoice's lines agree with their rates.
TEST(SalesDocumentLineTax, InvoicesMadeFromThemCarryTheRulesFigures) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    h.exec("INSERT INTO tax_rates (name, rate, is_active, is_default) VALUES ('State', 8.25, 1, 1), "
           "('Old', 5, 1, 0)");
    const auto& kinds = document_kinds();
    // Estimate: 3 x 33.33 at Old 5 % (5.00), then Old retired: the invoice
    // takes the default State 8.25 % on 99.99 = 8.25.
    auto est = h.ok(clerk, kinds[0].command,
                    R"({"estimate":{"estimate_number":"","estimate_date":"2026-03-02","customer_id":1,"line_items":[)"
                    R"({"description":"Box","quantity":3,"unit_price":33.33,"tax_rate_id":2,"tax_amount":5}]}})");
    h.exec("UPDATE tax_rates SET is_active = 0 WHERE id = 2");
    auto from_estimate = h.ok(clerk, "convert_estimate_to_invoice",
                              R"({"estimate_id":)" + std::to_string(*case_id(est.find("id"))) + "}");
    EXPECT_EQ(json::write(*from_estimate.find("tax_amount")), "8.25");
    EXPECT_EQ(json::write(*from_estimate.find("total")), "108.24");
    // The newest invoice's lines whose tax is not their rate's on their net.
    const auto off_its_rate = [&] {
        return count_on(h.db(), "SELECT COUNT(*) FROM invoice_line_items l JOIN tax_rates r ON r.id = l.tax_rate_id "
                                "WHERE ABS(l.tax_amount - ROUND(ROUND(l.line_total - l.tax_amount, 2) * r.rate / 100, "
                                "2)) > 0.005 AND l.invoice_id = (SELECT MAX(id) FROM invoices)");
    };
    EXPECT_EQ(off_its_rate(), 0);

    // Order: 3 x 10.01 at State 8.25 % (2.48), then State raised to 10 %:
    // invoicing 1 of them taxes its 10.01 at 10 % = 1.00 (not a third of
    // 2.48).
    auto order = h.ok(clerk, kinds[1].command,
                      R"({"order":{"order_number":"","order_date":"2026-03-02","customer_id":1,"line_items":[)"
                      R"({"description":"Jar","quantity":3,"unit_price":10.01,"tax_rate_id":1,"tax_amount":2.48}]}})");
    h.exec("UPDATE tax_rates SET rate = 10 WHERE id = 1");
    const auto order_id = std::to_string(*case_id(order.find("id")));
    const auto line_id = std::to_string(*case_id((*order.find("line_items")->array_if())[0].find("id")));
    auto part = h.ok(clerk, "create_invoice_from_sales_order",
                     R"({"request":{"sales_order_id":)" + order_id + R"(,"invoice_date":"2026-03-05","due_date":null,)"
                     R"("lines":[{"sales_order_line_item_id":)" + line_id + R"(,"quantity":1}]}})");
    EXPECT_EQ(json::write(*part.find("tax_amount")), "1.0");
    EXPECT_EQ(json::write(*part.find("total")), "11.01");
    EXPECT_EQ(off_its_rate(), 0);
    EXPECT_EQ(count_on(h.db(), "SELECT COUNT(*) FROM invoice_line_items WHERE tax_rate_id IS NULL"), 0);
}

}  // namespace
}  // namespace qv
