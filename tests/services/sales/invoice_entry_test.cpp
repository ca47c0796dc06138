// The sales entry of an invoice: the worked postings (receivable, revenue split
// over accounts, classes and locations with the discount spread, freight,
// tax, foreign currency), credit lines booked as debits, and the cents that
// per-line conversion leaves absorbed so the entry balances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/ledger/journal_entry.hpp"
#include "services/sales/invoice_posting.hpp"
#include "services/ledger/posting.hpp"
#include "support/invoice_company.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

// Hands hand-made invoices to ledger::build_invoice_entry and compares the resulting lines, in
// order, with expected text. The header figures are passed in rather than worked out from the
// lines, so a test can give the two different sums and see which one the posting follows. Two
// further tests post an entry with a rounding gap and call the allocation function directly.
class InvoiceEntry : public ::testing::Test {
protected:
    InvoiceCompany co;

    // "number:debit:credit[:cN]" per built line.
    std::vector<std::string> built(const models::Invoice& inv) {
        auto e = ledger::build_invoice_entry(co.db(), inv);
        EXPECT_TRUE(e) << (e ? "" : e.error().message());
        std::vector<std::string> out;
        if (!e) return out;
        for (const auto& l : e->lines) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%s:%.2f:%.2f",
                          co.scalar_text("SELECT account_number FROM accounts WHERE id = " +
                                         std::to_string(l.account_id))
                              .c_str(),
                          l.debit_amount, l.credit_amount);
            std::string s = buf;
            if (l.class_id) s += ":c" + std::to_string(*l.class_id);
            out.push_back(s);
        }
        return out;
    }
    // The total passed in includes the tax: 108.25 with tax 8.25 stands for 100.00 of revenue.
    // Without a service the line falls to account 4000 in the cases below.
    static models::InvoiceLineItem net_line(double total, double tax = 0, std::optional<std::int64_t> service = {},
                                            std::optional<std::int64_t> class_id = {}) {
        models::InvoiceLineItem l;
        l.description = "x";
        l.line_total = total;
        l.tax_amount = tax;
        l.service_id = service;
        l.class_id = class_id;
        return l;
    }
    models::Invoice header(double subtotal, double discount, double tax, double total, double freight = 0,
                           double rate = 1.0) {
        models::Invoice inv;
        inv.id = 1;
        inv.invoice_number = "INV-1";
        inv.invoice_date = "2026-03-01";
        inv.subtotal = subtotal;
        inv.discount_amount = discount;
        inv.tax_amount = tax;
        inv.total = total;
        inv.freight_amount = freight;
        inv.exchange_rate = rate;
        return inv;
    }
};

TEST_F(InvoiceEntry, WorkedPostings) {
    const auto s = co.service("S", co.account("4100"));
    const auto a = co.service("A", co.account("4100"));
    const auto b = co.service("B", co.account("4200"));
    const auto c = co.service("C", co.account("4900"));
    struct EntryCase {
        const char* name;
        models::Invoice inv;
        std::vector<std::string> lines;
    };
    std::vector<EntryCase> cases;
    {
        // Revenue is 108.25 - 8.25 - 10 = 90.00, and with 8.25 of tax it matches the receivable of
        // 98.25.
        auto inv = header(100, 10, 8.25, 98.25);
        inv.line_items = {net_line(108.25, 8.25, s)};
        cases.push_back({"tax and discount", inv, {"1100:98.25:0.00", "4100:0.00:90.00", "2200:0.00:8.25"}});
    }
    {
        // The discount is shared in proportion: 60% of 90 is 54.00 and 40% is 36.00.
        auto inv = header(100, 10, 0, 90);
        inv.line_items = {net_line(60, 0, a), net_line(40, 0, b)};
        cases.push_back({"60/40 with discount", inv, {"1100:90.00:0.00", "4100:0.00:54.00", "4200:0.00:36.00"}});
    }
    {
        // The lines add up to 3 but the header says 100, so they serve as weights: two shares of
        // 33.33, and the last takes the remaining 33.34.
        auto inv = header(100, 0, 0, 100);
        inv.line_items = {net_line(1, 0, a), net_line(1, 0, b), net_line(1, 0, c)};
        cases.push_back({"thirds", inv, {"1100:100.00:0.00", "4100:0.00:33.33", "4200:0.00:33.33", "4900:0.00:33.34"}});
    }
    {
        // Both lines use account 4100 but stay apart by class. The class piece is 30% of 90 =
        // 27.00, and the piece without a class takes the rest, 63.00.
        auto inv = header(100, 10, 0, 90);
        inv.line_items = {net_line(70, 0, a), net_line(30, 0, a, 7)};
        cases.push_back({"class piece first", inv, {"1100:90.00:0.00", "4100:0.00:27.00:c7", "4100:0.00:63.00"}});
    }
    {
        auto inv = header(100, 0, 0, 100);
        inv.line_items = {net_line(100)};
        inv.currency_code = "EUR";
        inv.exchange_rate = 1.1;
        // The figures of 100 set above are replaced here, so 10 euros at 1.1 give 11.00.
        inv.total = 10;
        inv.subtotal = 10;
        inv.line_items = {net_line(10)};
        cases.push_back({"euro", inv, {"1100:11.00:0.00", "4000:0.00:11.00"}});
    }
    {
        // The negative line isn't netted into 4100: it becomes a debit of 20 on 4000, and 100 - 20
        // leaves the 80 receivable.
        auto inv = header(80, 0, 0, 80);
        inv.line_items = {net_line(100, 0, a), net_line(-20)};
        cases.push_back({"credit line", inv, {"1100:80.00:0.00", "4100:0.00:100.00", "4000:20.00:0.00"}});
    }
    {
        auto inv = header(100, 0, 0, 115, 15);
        inv.line_items = {net_line(100)};
        cases.push_back({"freight", inv, {"1100:115.00:0.00", "4000:0.00:100.00", "4300:0.00:15.00"}});
    }
    {
        auto inv = header(0, 0, 0, 0);
        inv.line_items = {net_line(0)};
        cases.push_back({"nothing", inv, {"4000:0.00:0.00"}});
        // Empties the expected list, since an invoice of zeros yields no lines.
        cases.back().lines.clear();
    }
    for (const auto& k : cases) EXPECT_EQ(built(k.inv), k.lines) << k.name;
}

TEST_F(InvoiceEntry, FreightWithoutFreightAccountGoesToSales) {
    // Both the role and the number are changed, so the freight account can be found by neither.
    // The 15.00 then stays a line of its own on 4000 instead of joining the 100.00.
    co.exec("UPDATE accounts SET system_role = NULL, account_number = '4399' WHERE account_number = '4300'");
    auto inv = header(100, 0, 0, 115, 15);
    inv.line_items = {net_line(100)};
    EXPECT_EQ(built(inv), (std::vector<std::string>{"1100:115.00:0.00", "4000:0.00:100.00", "4000:0.00:15.00"}));
}

TEST_F(InvoiceEntry, ForeignLinesThatDoNotAddUpStillBalance) {
    const std::int64_t accounts[] = {co.account("4000"), co.account("4100"), co.account("4200"), co.account("4900")};
    // Each 1.11 converts to 1.23765, or 1.24, and four of them make 4.96, while the total of 4.44
    // converts to 4.95. One cent has to be absorbed for the entry to balance at 495 cents.
    auto inv = header(4.44, 0, 0, 4.44, 0, 1.115);
    for (const auto acc : accounts) inv.line_items.push_back(net_line(1.11, 0, co.service("X" + std::to_string(acc), acc)));
    auto e = ledger::build_invoice_entry(co.db(), inv);
    ASSERT_TRUE(e) << e.error().message();
    std::int64_t debit = 0, credit = 0;
    for (const auto& l : e->lines) {
        debit += to_cents(l.debit_amount);
        credit += to_cents(l.credit_amount);
    }
    EXPECT_EQ(debit, 495);
    EXPECT_EQ(credit, 495);
    EXPECT_TRUE(ledger::post_journal_entry(co.db(), *e, {.generated_number_prefix = "JE-"}));
}

TEST_F(InvoiceEntry, AllocationKeepsAccountsFirstAndGivesTheRemainderLast) {
    using W = std::vector<ledger::AccountWeight>;
    EXPECT_EQ(ledger::allocate_rounded_total({}, 10.004), (W{{std::nullopt, 10.0}}));
    // The weight without an account comes first in the input but is moved last, where it takes the
    // remainder: 1.00 - 0.33 - 0.33 = 0.34.
    EXPECT_EQ(ledger::allocate_rounded_total(W{{std::nullopt, 1}, {5, 1}, {6, 1}}, 1.0),
              (W{{5, 0.33}, {6, 0.33}, {std::nullopt, 0.34}}));
    // These weights add up to zero, so no share can be worked out and the whole amount goes to the
    // entry without an account.
    EXPECT_EQ(ledger::allocate_rounded_total(W{{5, 0.001}, {6, -0.001}}, 7.0), (W{{std::nullopt, 7.0}}));
}

}  // namespace
}  // namespace qv::test
