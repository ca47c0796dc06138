// The statement texts and the address block, and the payment link rows.
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "models/sales/sales_receipt.hpp"
#include "repositories/sales/giving_rows.hpp"
#include "services/sales/statement_texts.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {
namespace {

// Checks the small texts printed on statements, the customer address block and the reading of
// payment link rows. The text functions are pure and run from a table of cases, while the address
// and link checks plant rows in a new company and read them back. Optional values matter
// throughout, since a missing text and a text with nothing to show are told apart.
TEST(StatementTexts, MethodAndPaidBackTexts) {
    using O = std::optional<std::string>;
    struct MethodCase {
        O method, reference, expected;
    };
    // A known method gives its word, with the trimmed reference after it. "other" and a missing
    // method give "Ref" plus the reference, or no text at all if the reference is blank or
    // missing.
    const MethodCase cases[] = {
        {"cash", O{}, "Cash"},           {"check", " 1234 ", "Check 1234"}, {"credit_card", "", "Card"},
        {"bank_transfer", "X9", "Transfer X9"}, {"other", "77", "Ref 77"}, {O{}, "5", "Ref 5"},
        {"other", "  ", O{}},            {O{}, O{}, O{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sales::payment_method_text(c.method, c.reference), c.expected)
            << c.method.value_or("-") << "/" << c.reference.value_or("-");
    EXPECT_EQ(sales::paid_back_text(std::string("Check 889")), "Paid back: Check 889");
    EXPECT_FALSE(sales::paid_back_text(std::nullopt));
}

TEST(StatementTexts, AddressLinesAndPaymentLinks) {
    LedgerCompany co;
    // The stray spaces are deliberate. Name and address lines come back trimmed and the blank
    // second line is dropped, but the email keeps its leading space.
    co.exec("INSERT INTO customers (first_name, last_name, email, billing_address_line1, billing_address_line2, "
            "billing_city, billing_state, billing_postal_code) VALUES (' Ann', 'Lee ', ' ann@example.org', "
            "' 1 Main St ', '  ', 'Springfield', ' IL', '62701');"
            "INSERT INTO customers (company_name, billing_state, billing_postal_code) VALUES ('Co', 'IL', '62701')");
    auto a = sales::customer_address_lines(co.db(), 1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "Ann Lee");
    EXPECT_EQ(a->email, " ann@example.org");
    EXPECT_EQ(a->lines, (std::vector<std::string>{"1 Main St", "Springfield, IL 62701"}));
    auto b = sales::customer_address_lines(co.db(), 2);
    ASSERT_TRUE(b);
    // Without a city there is no comma before the state.
    EXPECT_EQ(b->lines, (std::vector<std::string>{"IL 62701"}));
    auto missing = sales::customer_address_lines(co.db(), 9);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Customer 9 not found");

    // The newest active link wins: b is later than a, and c is later still but expired.
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('I', 1, "
            "'2026-01-01', '2026-01-31');"
            "INSERT INTO invoice_payment_links (invoice_id, link_url, amount, currency, status, created_at) VALUES "
            "(1, 'https://pay.example/a', 10, NULL, 'active', '2026-01-02'),"
            "(1, 'https://pay.example/b', 10, '', 'active', '2026-01-03'),"
            "(1, 'https://pay.example/c', 10, 'usd', 'expired', '2026-01-04')");
    auto g = db::lock_connection(co.db());
    auto link = repo::load_active_payment_link(g.conn(), 1);
    ASSERT_TRUE(link);
    ASSERT_TRUE(*link);
    EXPECT_EQ((*link)->link_url, "https://pay.example/b");
    EXPECT_EQ((*link)->currency, "");  // an empty text stays
    // Feeds the row reader ten literal columns by position, without a table. NULL currency and
    // status fall back to "usd" and "active".
    auto nulls = g.conn().query_row(
        "SELECT 1, 1, NULL, NULL, 'u', 2.5, NULL, NULL, NULL, NULL",
        [](const db::Stmt& st) { return repo::read_payment_link_row(st); });
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->currency, "usd");
    EXPECT_EQ(nulls->status, "active");
    // The same row with its fifth column, the link address, set to NULL: that one has no fallback,
    // so the read fails.
    auto bad = g.conn().query_row("SELECT 1, 1, NULL, NULL, NULL, 2.5, NULL, NULL, NULL, NULL",
                                  [](const db::Stmt& st) { return repo::read_payment_link_row(st); });
    EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace qv::test
