// Expense by vendor and its drill-down: the expense share of bill payments,
// unrecorded settlements and refunds on the cash basis, bills on the accrual
// basis, expense entries tied to a vendor with their kinds, numbers and
// memos, the thresholds, and that the drill-down holds exactly what the
// summary line adds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "services/purchases/bill_posting.hpp"
#include "services/purchases/bills.hpp"
#include "services/reports/vendor_expenses.hpp"
#include "util/money.hpp"
#include "support/statement_books.hpp"

using namespace qv;

namespace {

class VendorBooks : public test::StatementBooks {
public:
    VendorBooks() {
        exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Supply Co'), (2, 'Paper Ltd'), (3, 'Rent LLC')");
        exec("INSERT INTO bank_accounts (id, name, ledger_account_id) VALUES (1, 'Operating', " +
             std::to_string(account("1010")) + ")");
    }
    // A bill with its lines ({account number, line total}); total = their sum.
    void bill(int id, int vendor, const std::string& date, const std::vector<std::pair<std::string, double>>& lines,
              const std::string& status = "unpaid", double amount_paid = 0) {
        double total = 0;
        for (const auto& l : lines) total += l.second;
        exec("INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, amount_paid,"
             " balance_due, notes) VALUES (" + std::to_string(id) + ", 'B-" + std::to_string(id) + "', " +
             std::to_string(vendor) + ", '" + date + "', '" + date + "', '" + status + "', " + std::to_string(total) +
             ", " + std::to_string(amount_paid) + ", " + std::to_string(total - amount_paid) + ", 'note " +
             std::to_string(id) + "')");
        for (const auto& [number, amount] : lines)
            exec("INSERT INTO bill_line_items (bill_id, account_id, description, quantity, unit_price, line_total)"
                 " VALUES (" + std::to_string(id) + ", " + std::to_string(account(number)) + ", 'x', 1, " +
                 std::to_string(amount) + ", " + std::to_string(amount) + ")");
    }
    void bill_payment(int bill, const std::string& date, double amount) {
        exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(bill) + ", '" +
             date + "', " + std::to_string(amount) + ")");
    }
    // A posted entry tied to `vendor` (0: none), with a register detail when `entry_type` is given.
    std::int64_t entry(const std::string& date, const std::vector<test::BookLine>& lines, int vendor,
                       std::optional<std::string> source = std::nullopt, std::optional<std::string> entry_type = {},
                       const std::string& check = "NULL", std::optional<std::int64_t> reverses = {}) {
        const auto id = post(date, lines, {.source_type = source, .reverses = reverses, .description = "desc"});
        if (vendor) exec("UPDATE journal_entries SET vendor_id = " + std::to_string(vendor) + " WHERE id = " + std::to_string(id));
        if (entry_type)
            exec("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, check_number, memo)"
                 " VALUES (" + std::to_string(id) + ", 1, '" + *entry_type + "', " + check + ", ' ')");
        return id;
    }
    models::ExpenseByVendorReport summary(bool cash, const std::string& from = "2026-03-01",
                                          const std::string& to = "2026-03-31") {
        auto r = reports::expense_by_vendor_report(db(), from, to, cash);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::ExpenseByVendorReport{};
    }
    std::vector<models::VendorExpenseTransaction> drill(int vendor, bool cash) {
        auto r = reports::list_vendor_expense_transactions(db(), vendor, "2026-03-01", "2026-03-31", cash);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : std::vector<models::VendorExpenseTransaction>{};
    }
};

const models::VendorExpenseSummary* vendor_line(const models::ExpenseByVendorReport& r, std::int64_t id) {
    for (const auto& v : r.vendors)
        if (v.vendor_id == id) return &v;
    return nullptr;
}

}  // namespace

TEST(VendorExpensesCash, PaymentsCountTheirExpenseShare) {
    VendorBooks b;
    b.bill(1, 1, "2026-02-01", {{"6200", 80}, {"1300", 20}}, "partial", 50);
    b.bill_payment(1, "2026-03-10", 50);
    b.bill(2, 2, "2026-02-01", {{"1200", 30}}, "partial", 30);  // stock only: no expense
    b.bill_payment(2, "2026-03-11", 30);
    // Paid 100 with 60 recorded: 40 unrecorded, counted on the bill's date.
    b.bill(3, 3, "2026-03-05", {{"6200", 100}}, "paid", 100);
    b.bill_payment(3, "2026-01-20", 60);

    auto r = b.summary(true);
    EXPECT_EQ(r.basis, "cash");
    const auto* supply = vendor_line(r, 1);
    ASSERT_NE(supply, nullptr);
    EXPECT_DOUBLE_EQ(supply->total_amount, 40);
    EXPECT_EQ(supply->bill_count, 1);
    EXPECT_EQ(vendor_line(r, 2), nullptr);  // its 0 is within half a cent of zero
    const auto* rent = vendor_line(r, 3);
    ASSERT_NE(rent, nullptr);
    EXPECT_DOUBLE_EQ(rent->total_amount, 40);
    EXPECT_EQ(rent->bill_count, 0);  // a "Paid bill" counts in neither count
    EXPECT_EQ(rent->other_count, 0);

    auto paper = b.drill(2, true);  // the drill-down keeps the zero row
    ASSERT_EQ(paper.size(), 1u);
    EXPECT_EQ(paper[0].kind, "Bill payment");
    EXPECT_EQ(paper[0].amount, 0);
    auto rent_rows = b.drill(3, true);
    ASSERT_EQ(rent_rows.size(), 1u);
    EXPECT_EQ(rent_rows[0].kind, "Paid bill");
    EXPECT_EQ(rent_rows[0].date, "2026-03-05");
    EXPECT_EQ(rent_rows[0].number, "B-3");
    EXPECT_EQ(rent_rows[0].bill_id, 3);

    // A refund of 25 credited to payables on Rent's bill: negative.
    b.post("2026-03-20", {{"1010", 25, 0}, {"2000", 0, 25}}, {.source_type = "refund", .source_id = 3});
    b.post("2026-03-21", {{"1010", 200, 0}, {"2000", 0, 200}}, {.source_type = "refund", .source_id = 3});
    auto refunded = b.drill(3, true);
    ASSERT_EQ(refunded.size(), 3u);
    EXPECT_EQ(refunded[1].kind, "Refund");
    EXPECT_DOUBLE_EQ(refunded[1].amount, -25);
    EXPECT_DOUBLE_EQ(refunded[1].paid, -25);
    // Rent is now negative overall and sorts after Supply Co.
    auto after = b.summary(true);
    ASSERT_EQ(after.vendors.size(), 2u);
    EXPECT_EQ(after.vendors[0].vendor_id, 1);
    EXPECT_DOUBLE_EQ(after.vendors[1].total_amount, 40 - 25 - 200);
}

TEST(VendorExpensesAccrual, BillsCountWholeAndVendorCreditsAreOther) {
    VendorBooks b;
    b.bill(1, 1, "2026-03-02", {{"6200", 80}, {"1300", 20}}, "partial", 30);
    b.bill(2, 2, "2026-03-03", {}, "unpaid");  // total 0: listed on the accrual basis
    b.bill(3, 1, "2026-03-04", {{"6200", 500}}, "void");
    const auto credit = b.entry("2026-03-05", {{"2000", 15, 0}, {"6200", 0, 15}}, 0, "vendor_credit");
    b.exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, journal_entry_id) VALUES"
           " ('VC-1', 1, '2026-03-05', 15, " + std::to_string(credit) + ")");

    auto r = b.summary(false);
    EXPECT_EQ(r.basis, "accrual");
    const auto* supply = vendor_line(r, 1);
    ASSERT_NE(supply, nullptr);
    EXPECT_EQ(supply->bill_count, 1);
    EXPECT_DOUBLE_EQ(supply->total_amount, 85);
    // The open credit is no negative payment: it lowers what is owed.
    EXPECT_DOUBLE_EQ(supply->paid_amount, 30);
    EXPECT_DOUBLE_EQ(supply->outstanding, 55);
    EXPECT_EQ(supply->other_count, 1);
    EXPECT_DOUBLE_EQ(supply->other_amount, -15);
    const auto* paper = vendor_line(r, 2);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->bill_count, 1);
    EXPECT_EQ(paper->total_amount, 0);
    EXPECT_DOUBLE_EQ(r.total_expenses, 85);
    auto rows = b.drill(1, false);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, "Bill");
    EXPECT_EQ(rows[0].memo, "note 1");
    EXPECT_EQ(rows[1].kind, "Vendor credit");
    // The cash basis has no vendor credit; the 30 marked paid without a
    // payment row counts its expense share (80 of 100) as a "Paid bill".
    auto cash = b.summary(true);
    ASSERT_EQ(cash.vendors.size(), 1u);
    EXPECT_DOUBLE_EQ(cash.vendors[0].total_amount, 24);
    EXPECT_EQ(cash.vendors[0].other_count, 0);
}

// Paid and outstanding add up to the total, a credit used on a bill settles
// nothing twice, and a bill in another currency counts at its posted amount.
TEST(VendorExpensesAccrual, CreditsAreOwedLessAndForeignBillsAreAtHome) {
    VendorBooks b;
    b.bill(1, 1, "2026-03-02", {{"6200", 100}}, "partial", 40);  // 10 of its 40 by the credit below
    const auto used = b.entry("2026-03-03", {{"2000", 25, 0}, {"6200", 0, 25}}, 0, "vendor_credit");
    b.exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, "
           "journal_entry_id) VALUES ('VC-1', 1, '2026-03-03', 25, 10, " + std::to_string(used) + ")");
    b.exec("INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) "
           "SELECT id, 1, 10, '2026-03-03' FROM vendor_credits WHERE credit_number = 'VC-1'");
    const auto voided = b.entry("2026-03-04", {{"2000", 5, 0}, {"6200", 0, 5}}, 0, "vendor_credit");
    b.exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, status, journal_entry_id) "
           "VALUES ('VC-2', 1, '2026-03-04', 5, 'void', " + std::to_string(voided) + ")");
    b.entry("2026-03-04", {{"6200", 5, 0}, {"2000", 0, 5}}, 0, "reversal", {}, "NULL", voided);
    b.bill(2, 3, "2026-03-05", {{"6200", 100}}, "partial", 20);
    b.exec("UPDATE bills SET exchange_rate = 1.5 WHERE id = 2");

    auto r = b.summary(false);
    const auto* supply = vendor_line(r, 1);
    ASSERT_NE(supply, nullptr);
    EXPECT_DOUBLE_EQ(supply->total_amount, 75);
    EXPECT_DOUBLE_EQ(supply->paid_amount, 30);   // the bill's 40 settled less the 10 the credit gave: no payment
    EXPECT_DOUBLE_EQ(supply->outstanding, 45);   // 70 not paid on the bill less the credit's 25
    EXPECT_DOUBLE_EQ(supply->credit_amount, -30);  // the credits written; the void of one is a row of its own
    const auto* rent = vendor_line(r, 3);
    ASSERT_NE(rent, nullptr);
    EXPECT_DOUBLE_EQ(rent->total_amount, 150);
    EXPECT_DOUBLE_EQ(rent->paid_amount, 30);
    EXPECT_DOUBLE_EQ(rent->outstanding, 120);
    for (const auto& v : r.vendors) {
        EXPECT_NEAR(v.paid_amount + v.outstanding, v.total_amount, 1e-9) << v.vendor_name;
        EXPECT_GE(v.paid_amount, 0) << v.vendor_name;
        EXPECT_LE(v.outstanding, v.total_amount) << v.vendor_name;
    }
}

TEST(VendorExpensesEntries, KindsNumbersMemosAndThresholds) {
    VendorBooks b;
    const struct {
        const char* source;      // nullptr: none
        const char* entry_type;  // nullptr: no register detail
        const char* check;
        const char* kind;
        bool number_is_check;
    } cases[] = {
        {"bank_register", "check", "'1042'", "Check", true},
        {"bank_register", "check", "'   '", "Check", false},  // blank check number: the entry number
        {"bank_register", "withdrawal", "NULL", "Withdrawal", false},
        {"deposit", "deposit", "NULL", "Register", false},
        {"bank_transaction", "check", "'77'", "Bank feed", true},  // the source wins over the detail
        {nullptr, nullptr, "NULL", "Journal entry", false},
    };
    for (const auto& c : cases) {
        const auto id = b.entry("2026-03-10", {{"6400", 12.5, 0}, {"1010", 0, 12.5}}, 1,
                                c.source ? std::optional<std::string>(c.source) : std::nullopt,
                                c.entry_type ? std::optional<std::string>(c.entry_type) : std::nullopt, c.check);
        auto rows = b.drill(1, true);
        ASSERT_EQ(rows.size(), 1u) << c.kind;
        EXPECT_EQ(rows[0].kind, c.kind);
        EXPECT_EQ(rows[0].journal_entry_id, id);
        EXPECT_DOUBLE_EQ(rows[0].amount, 12.5);
        EXPECT_EQ(rows[0].memo, "desc") << c.kind;  // a blank register memo gives the description
        EXPECT_EQ(rows[0].number.value_or("") == std::string(c.check).substr(1, std::string(c.check).size() - 2),
                  c.number_is_check) << c.kind;
        EXPECT_EQ(rows[0].register_entry_type.has_value(), c.entry_type != nullptr);
        b.exec("DELETE FROM bank_register_details; DELETE FROM journal_entry_lines; DELETE FROM journal_entries");
    }
    // No vendor: not listed. A vendor but no cash line: accrual only.
    b.entry("2026-03-11", {{"6400", 5, 0}, {"1010", 0, 5}}, 0);
    b.entry("2026-03-12", {{"6400", 9, 0}, {"2300", 0, 9}}, 2);
    EXPECT_TRUE(b.summary(true).vendors.empty());
    ASSERT_EQ(b.summary(false).vendors.size(), 1u);
    // 0.004 of expense is skipped; -0.005 counts.
    b.entry("2026-03-13", {{"6400", 0.004, 0}, {"1010", 0, 0.004}}, 3);
    EXPECT_TRUE(b.drill(3, true).empty());
    b.entry("2026-03-14", {{"1010", 0.005, 0}, {"6400", 0, 0.005}}, 3);
    EXPECT_EQ(b.drill(3, true).size(), 1u);
}

TEST(VendorExpensesEntries, ReversalsAreVoidUnderTheReversedEntrysVendor) {
    VendorBooks b;
    const auto check = b.entry("2026-03-10", {{"6400", 30, 0}, {"1010", 0, 30}}, 2, "bank_register", "check");
    b.entry("2026-03-12", {{"1010", 30, 0}, {"6400", 0, 30}}, 0, "reversal", std::nullopt, "NULL", check);
    auto rows = b.drill(2, true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].kind, "Void");
    EXPECT_DOUBLE_EQ(rows[1].amount, -30);
    auto r = b.summary(true);
    EXPECT_TRUE(r.vendors.empty());  // nets to zero on the cash basis
    EXPECT_TRUE(b.drill(99, true).empty());
}

TEST(VendorExpensesDrillDown, RowsOfADateInKindOrderAndEqualToTheSummary) {
    VendorBooks b;
    std::mt19937 rng(20260316);
    std::uniform_int_distribution<int> vendor(1, 3), day(1, 28), cents(-5000, 90000), pick(0, 3);
    for (int i = 1; i <= 40; ++i) {
        char date[11];
        std::snprintf(date, sizeof date, "2026-03-%02d", day(rng));
        const double amount = cents(rng) / 100.0;
        switch (pick(rng)) {
        case 0:
            b.bill(i, vendor(rng), date, {{"6200", std::abs(amount)}, {"1300", 10}}, "partial");
            b.bill_payment(i, date, std::abs(amount) / 2);
            break;
        case 1:
            b.entry(date, {{"6400", amount, 0}, {"1010", 0, amount}}, vendor(rng), "bank_register", "check");
            break;
        case 2:
            b.entry(date, {{"6300", amount, 0}, {"2100", 0, amount}}, vendor(rng), "bank_transaction");
            break;
        default:
            b.entry(date, {{"6500", amount, 0}, {"1000", 0, amount}}, vendor(rng));
        }
    }
    for (bool cash : {true, false}) {
        auto all = reports::collect_vendor_expense_rows(b.db(), "2026-03-01", "2026-03-31", cash, std::nullopt);
        ASSERT_TRUE(all);
        auto summary = reports::summarize_vendor_expenses(*all, "2026-03-01", "2026-03-31", false);
        for (int v = 1; v <= 3; ++v) {
            auto rows = b.drill(v, cash);
            double total = 0, paid = 0;
            std::size_t count = 0;
            for (std::size_t k = 0; k < rows.size(); ++k) {
                total += rows[k].amount;
                paid += rows[k].paid;
                if (k == 0) continue;
                EXPECT_LE(rows[k - 1].date, rows[k].date);
                if (rows[k].date == rows[k - 1].date) {
                    EXPECT_LE(rows[k - 1].kind, rows[k].kind);
                }
            }
            for (const auto& row : *all) count += row.vendor_id == v;
            EXPECT_EQ(rows.size(), count);
            const auto* line = vendor_line(summary, v);
            if (rows.empty()) {
                EXPECT_EQ(line, nullptr);
                continue;
            }
            ASSERT_NE(line, nullptr);
            EXPECT_NEAR(line->total_amount, total, 1e-6);
            EXPECT_NEAR(line->paid_amount, paid, 1e-6);
            EXPECT_EQ(line->bill_count + line->other_count, static_cast<std::int64_t>(rows.size()));
        }
    }
}

TEST(VendorExpensesDrillDown, KindsOfOneDateSortByteWise) {
    VendorBooks b;
    b.entry("2026-03-10", {{"6400", 1, 0}, {"1010", 0, 1}}, 1, "bank_register", "withdrawal");
    b.entry("2026-03-10", {{"6400", 1, 0}, {"1010", 0, 1}}, 1);
    b.entry("2026-03-10", {{"6400", 1, 0}, {"1010", 0, 1}}, 1, "bank_transaction");
    b.bill(1, 1, "2026-03-10", {{"6200", 5}}, "unpaid");
    b.bill_payment(1, "2026-03-10", 5);
    b.entry("2026-03-10", {{"6400", 1, 0}, {"1010", 0, 1}}, 1, "bank_register", "check");
    auto rows = b.drill(1, true);
    std::vector<std::string> kinds;
    for (const auto& r : rows) kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"Bank feed", "Bill payment", "Check", "Journal entry", "Withdrawal"}));
}

TEST(VendorExpenses, DatabaseFailureIsTheServiceError) {
    VendorBooks b;
    b.exec("DROP TABLE bank_register_details");
    for (bool cash : {true, false}) {
        auto r = reports::expense_by_vendor_report(b.db(), "2026-03-01", "2026-03-31", cash);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind(), AppError::Kind::Database);
    }
}

// Every vendor's line adds up: paid + outstanding + refunded = total, in home
// cents. A vendor credit partly refunded in cash is no payment (paid stays at
// what was paid, never negative); its open part lowers what is owed and its
// refunded part is neither. A pound vendor's total is the sum of what each
// bill posted to payables (rounded once per bill), not a converted sum.
TEST(VendorExpensesAccrual, RowsAddUpWithARefundedCreditAndAPoundVendor) {
    VendorBooks b;
    b.bill(1, 1, "2026-03-02", {{"6200", 2000.00}, {"1300", 730.66}});
    const auto credit = b.entry("2026-03-06", {{"2000", 300, 0}, {"6200", 0, 300}}, 0, "vendor_credit");
    b.exec("INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, refunded_amount, status, "
           "journal_entry_id) VALUES ('VC-9', 1, '2026-03-06', 300, 100, 'open', " + std::to_string(credit) + ")");
    b.entry("2026-03-09", {{"1010", 100, 0}, {"2000", 0, 100}}, 0, "vendor_credit_refund");
    // The pound vendor: amounts whose conversions each round up a part of a cent.
    const double pounds[] = {100.01, 250.03, 77.77, 1000.01, 33.33};
    for (int i = 0; i < 5; ++i) {
        b.bill(10 + i, 2, "2026-03-1" + std::to_string(i), {{"6200", pounds[i]}});
        b.exec("UPDATE bills SET currency_code = 'GBP', exchange_rate = 1.26505 WHERE id = " + std::to_string(10 + i));
        auto loaded = purchases::load_bill(b.db(), 10 + i);
        ASSERT_TRUE(loaded) << format_app_error(loaded.error());
        auto posted = purchases::post_built_entry(b.db(), *loaded);
        ASSERT_TRUE(posted) << format_app_error(posted.error());
    }
    double payables_posted = 0;
    {
        auto g = db::lock_connection(b.db());
        auto sum = g->query_row(
            "SELECT SUM(l.credit_amount) FROM journal_entry_lines l JOIN journal_entries je ON je.id = "
            "l.journal_entry_id JOIN accounts a ON a.id = l.account_id WHERE je.source_type = 'bill' AND "
            "a.account_number = '2000'",
            [](db::Stmt& s) { return s.get_double(0); });
        ASSERT_TRUE(sum);
        payables_posted = *sum;
    }

    const auto r = b.summary(false);
    struct Expected {
        std::int64_t vendor;
        double total, paid, outstanding, refunded, credits;
    } cases[] = {
        {1, 2430.66, 0.00, 2530.66, -100.00, -300.00},
        {2, payables_posted, 0.00, payables_posted, 0.00, 0.00},
    };
    // The case is one where a converted sum (1,848.43) differs from what was posted.
    double converted = 0;
    for (double p : pounds) converted += p * 1.26505;
    EXPECT_NE(to_cents(payables_posted), to_cents(converted));
    for (const auto& c : cases) {
        const auto* v = vendor_line(r, c.vendor);
        ASSERT_NE(v, nullptr) << c.vendor;
        EXPECT_EQ(to_cents(v->total_amount), to_cents(c.total)) << v->vendor_name;
        EXPECT_EQ(to_cents(v->paid_amount), to_cents(c.paid)) << v->vendor_name;
        EXPECT_EQ(to_cents(v->outstanding), to_cents(c.outstanding)) << v->vendor_name;
        EXPECT_EQ(to_cents(v->refunded_amount), to_cents(c.refunded)) << v->vendor_name;
        EXPECT_EQ(to_cents(v->credit_amount), to_cents(c.credits)) << v->vendor_name;
    }
    for (const auto& v : r.vendors) {
        EXPECT_EQ(to_cents(v.paid_amount) + to_cents(v.outstanding) + to_cents(v.refunded_amount),
                  to_cents(v.total_amount))
            << v.vendor_name;
        EXPECT_GE(v.paid_amount, 0) << v.vendor_name;
        std::int64_t amount = 0;
        for (const auto& t : b.drill(static_cast<int>(v.vendor_id), false)) {
            EXPECT_EQ(to_cents(t.paid) + to_cents(t.outstanding) + to_cents(t.refunded), to_cents(t.amount))
                << v.vendor_name << " " << t.kind;
            amount += to_cents(t.amount);
        }
        EXPECT_EQ(amount, to_cents(v.total_amount)) << v.vendor_name;
    }
}
