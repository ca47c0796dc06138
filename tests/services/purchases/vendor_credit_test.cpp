// Vendor credits, refunds and prepayments: the postings, the checks of an
// application and a refund, the prepayment's number and void, the expense
// apportionment of bill payments, and a walk through many changes after which
// every bill and Accounts Payable agree to the cent.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "services/purchases/bill_payment_expenses.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/purchases/vendor_payments.hpp"
#include "support/payables_company.hpp"

namespace qv::test {
namespace {

// Builds a credit that has not been issued. The status and applied amount are wrong on purpose, so
// a test that reads back "open" and 0.0 shows that issuing sets them itself. With lines, the
// amount can be 0, because the total is then taken from the lines.
models::VendorCredit credit_memo(std::int64_t vendor, const std::string& number, double amount,
                                 std::vector<models::VendorCreditLine> lines = {},
                                 const std::string& date = "2026-03-02") {
    models::VendorCredit c;
    c.credit_number = number;
    c.vendor_id = vendor;
    c.credit_date = date;
    c.amount = amount;
    c.status = "void";        // ignored on issue
    c.applied_amount = 50.0;  // ignored on issue
    c.lines = std::move(lines);
    return c;
}

// One returned item. Without an account, issuing has to pick one, which is what the returned stock
// test is about.
models::VendorCreditLine returned(const std::string& what, double quantity, double cost,
                                  std::optional<std::int64_t> account = std::nullopt) {
    models::VendorCreditLine l;
    l.description = what;
    l.quantity = quantity;
    l.unit_cost = cost;
    l.account_id = account;
    return l;
}

// The bank argument is the id of a bank account, not of its ledger account; the postings then
// appear on co.checking. The method is fixed to a check, so a reference number turns up as "Check
// #..." in the entry's description.
models::VendorPrepayment prepay(std::int64_t vendor, std::int64_t bank, double amount, const std::string& date,
                                std::optional<std::string> ref = std::nullopt,
                                std::optional<std::string> memo = std::nullopt) {
    models::VendorPrepayment p;
    p.vendor_id = vendor;
    p.date = date;
    p.amount = amount;
    p.bank_account_id = bank;
    p.payment_method = "check";
    p.reference_number = std::move(ref);
    p.memo = std::move(memo);
    return p;
}

// Covers a credit without lines, one with lines, and the refusals. A credit without lines needs a
// positive amount of its own.
TEST(VendorCredits, IssuingPostsTheCreditOnTheRightAccounts) {
    PayablesCompany co;
    EXPECT_EQ(refusal_of(purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-1", 0))),
              "Validation error: Credit amount must be positive");
    EXPECT_EQ(refusal_of(purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-1", 5, {}, "2026-02-31"))),
              "Validation error: Credit date must be a valid date in YYYY-MM-DD format");
    // 40.004 is rounded to 40.00 before it is stored. No expense account was sent, so the account
    // stored with the credit is the fallback.
    auto plain = purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-1", 40.004));
    ASSERT_TRUE(plain) << plain.error().message();
    const auto plain_entry = co.scalar_int("SELECT journal_entry_id FROM vendor_credits WHERE id = " +
                                           std::to_string(*plain));
    EXPECT_EQ(co.scalar_text("SELECT amount || '/' || applied_amount || '/' || status || '/' || expense_account_id "
                             "FROM vendor_credits WHERE id = " + std::to_string(*plain)),
              "40.0/0.0/open/" + std::to_string(co.expense));
    EXPECT_EQ(co.scalar_text("SELECT source_type || ' ' || description FROM journal_entries WHERE id = " +
                             std::to_string(plain_entry)),
              "vendor_credit Vendor credit VC-1 - Acme Supply");

    // Itemized: lines in cents, the total, the entry AP first then by account id.
    const auto low = co.account("1300"), high = co.account("6400");
    // 2 × 12.345 is 24.69, 2 × 12.5 is 25.00, and 0.333 becomes 0.33, so the credit is 50.02.
    // Rounding happens on each line before the sum, which keeps the total equal to the stored
    // lines.
    auto items = purchases::issue_vendor_credit_tx(
        co.db(), credit_memo(co.acme, "VC-2", 0, {returned("Bolts", 2, 12.345, high), returned("Nuts", 2, 12.5, low),
                                                  returned("Washer", 1, 0.333, high)}));
    ASSERT_TRUE(items) << items.error().message();
    EXPECT_EQ(co.scalar_text("SELECT amount FROM vendor_credits WHERE id = " + std::to_string(*items)), "50.02");
    EXPECT_EQ(co.scalar_text("SELECT group_concat(amount, ',') FROM vendor_credit_lines WHERE credit_id = " +
                             std::to_string(*items)),
              "24.69,25.0,0.33");
    const auto entry = co.scalar_int("SELECT journal_entry_id FROM vendor_credits WHERE id = " + std::to_string(*items));
    std::vector<PostedLine> lines;
    {
        // The braces end the lock on the connection before the service is called again below.
        auto g = db::lock_connection(co.db());
        (void)g->query_all("SELECT account_id, debit_amount, credit_amount FROM journal_entry_lines WHERE "
                           "journal_entry_id = ?1 ORDER BY line_order",
                           [&](db::Stmt& s) {
                               lines.emplace_back(s.get_int64(0), s.get_double(1), s.get_double(2));
                               return true;
                           },
                           entry);
    }
    // The expected order of the entry rests on account 1300 having the lower id. If the chart of
    // accounts ever changes that, the test stops here instead of failing on a puzzling list.
    ASSERT_LT(low, high);
    // Lines on the same account are merged: Bolts 24.69 and Washer 0.33 give one credit of 25.02.
    // The debit to Accounts Payable equals the sum of the credits.
    EXPECT_EQ(lines, (std::vector<PostedLine>{{co.ap, 50.02, 0}, {low, 0, 25.0}, {high, 0, 25.02}}));
    EXPECT_EQ(refusal_of(purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-3", 0,
                                                                                {returned("Bolts", 0, 1)}))),
              "Validation error: \"Bolts\": enter how many were sent back");

    // A number already used leaves no entry behind.
    const auto entries = co.count("journal_entries");
    // VC-1 was issued above. The count of entries is compared because an entry written before the
    // number is refused must not survive on its own.
    EXPECT_FALSE(purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-1", 10)));
    EXPECT_EQ(co.count("journal_entries"), entries);

    // No 6400 and no vendor default: the expense-account text.
    co.exec("UPDATE accounts SET account_number = 'X6400' WHERE account_number = '6400'");
    // The account still exists, just under another number, so the refusal shows that the fallback
    // is looked up by the number 6400.
    EXPECT_EQ(refusal_of(purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-4", 10))),
              "Validation error: Choose the expense account this credit reduces.");
}

// A returned stocked product credits the account its bill lines debited (the
// inventory asset), so cost of goods sold is untouched until the valuation;
// other lines keep their rules.
// A credit sent without a number takes the next of the latest "VC-" series.
TEST(VendorCredits, ABlankNumberGoesOnInTheLatestSeries) {
    PayablesCompany co;
    const auto number_of = [&](std::int64_t id) {
        return co.scalar_text("SELECT credit_number FROM vendor_credits WHERE id = " + std::to_string(id));
    };
    // A number of spaces counts as blank, and the very first series starts at VC-1001.
    auto first = purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, " ", 10));
    ASSERT_TRUE(first);
    EXPECT_EQ(number_of(*first), "VC-1001");
    // This one opens a new series by hand. The next blank number becomes VC-2026-0010: the prefix
    // and the four digits are kept, and the latest series is continued although 1001 is greater
    // than 9.
    ASSERT_TRUE(purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-2026-0009", 10)));
    auto next = purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "", 10));
    ASSERT_TRUE(next);
    EXPECT_EQ(number_of(*next), "VC-2026-0010");
}

// The bills set up three distractions around the right answer, B-2: an older bill on another
// account, a later bill from another vendor and a later but void one. The credit must pass over
// all three.
TEST(VendorCredits, ReturnedStockCreditsTheAccountItsBillDebited) {
    PayablesCompany co;
    const auto inventory = co.account("1200"), cogs = co.account("5000"), other_asset = co.account("1300");
    const auto beta = co.vendor("Beta Parts");
    // Both ids go into the SQL and the expected values below, so a missing account stops the test
    // before it can mislead.
    ASSERT_NE(inventory, 0);
    ASSERT_NE(cogs, 0);
    // The four products differ only in what decides the account: whether stock is tracked, and
    // which of the two accounts is filled in.
    co.exec("INSERT INTO products (id, name, quantity_on_hand, track_inventory, expense_account_id, asset_account_id) "
            "VALUES (7, 'Widget', 0, 1, " + std::to_string(cogs) + ", NULL), "
            "(8, 'Gadget', 0, 1, " + std::to_string(cogs) + ", " + std::to_string(other_asset) + "), "
            "(9, 'Gizmo', 0, 1, NULL, NULL), "
            "(10, 'Service kit', 0, 0, " + std::to_string(co.expense) + ", NULL)");
    // Each bill buys 10 pieces at 40 on the given account. The date and the status decide whether
    // it can serve as the vendor's latest live bill for the product.
    auto bought = [&](std::int64_t vendor, const std::string& number, std::int64_t account, std::int64_t product,
                      const std::string& date, models::BillStatus status = models::BillStatus::Unpaid) {
        auto line = PurchasesCompany::bill_line(account, 400.0);
        line.product_id = product;
        line.quantity = 10;
        line.unit_price = 40;
        auto record = co.bill_record(vendor, number, 400.0, {line}, date);
        record.status = status;
        return co.bill(record);
    };
    // Widget: Acme's latest bill went to inventory; a later bill of Beta and a void one of Acme elsewhere.
    bought(co.acme, "B-1", co.expense, 7, "2026-01-05");
    bought(co.acme, "B-2", inventory, 7, "2026-02-01");
    bought(beta, "B-3", other_asset, 7, "2026-02-20");
    bought(co.acme, "B-4", other_asset, 7, "2026-02-25", models::BillStatus::Void);
    // Both sums are taken after the bills, so any later difference comes from the credits alone.
    const double cogs_before = co.line_sum(cogs);
    const double inventory_before = co.line_sum(inventory);

    struct Case {
        const char* what;
        std::int64_t product;
        std::optional<std::int64_t> line_account;
        std::int64_t credited;
    };
    const Case cases[] = {
        {"Widget", 7, std::nullopt, inventory},        // this vendor's latest live bill line
        {"Gadget", 8, std::nullopt, other_asset},      // never billed: its asset account
        {"Gizmo", 9, std::nullopt, inventory},         // never billed, no asset account: 1200
        {"Service kit", 10, std::nullopt, co.expense}, // not stocked: its expense account
        {"Widget", 7, co.expense, co.expense},         // a line's own account stays
    };
    int n = 0;
    for (const auto& c : cases) {
        auto line = returned(c.what, 1, 40);
        line.product_id = c.product;
        line.account_id = c.line_account;
        // A used credit number is refused, so the counter gives each case its own, VC-R1 to VC-R5.
        auto memo = credit_memo(co.acme, "VC-R" + std::to_string(++n), 0, {line});
        memo.expense_account_id = cogs;  // the credit's default account does not override a stocked line
        // The service kit is not stocked, so the rule in the comment above does not cover it. Its
        // credit carries no default account, which leaves the product's own account to be found.
        if (c.product == 10) memo.expense_account_id.reset();
        auto id = purchases::issue_vendor_credit_tx(co.db(), memo);
        ASSERT_TRUE(id) << c.what << ": " << id.error().message();
        const auto entry = co.scalar_int("SELECT journal_entry_id FROM vendor_credits WHERE id = " + std::to_string(*id));
        // The chosen account has to agree in two places, the posted entry and the credit's stored
        // line, so both are read.
        EXPECT_EQ(co.scalar_int("SELECT account_id FROM journal_entry_lines WHERE journal_entry_id = " +
                                std::to_string(entry) + " AND credit_amount > 0"),
                  c.credited)
            << c.what << " " << n;
        EXPECT_EQ(co.scalar_int("SELECT account_id FROM vendor_credit_lines WHERE credit_id = " + std::to_string(*id)),
                  c.credited)
            << c.what << " " << n;
    }
    // Nothing may reach cost of goods sold, even though four of the five credits named it as their
    // default account.
    EXPECT_EQ(co.line_sum(cogs), cogs_before);
    // The two 40.00 credits come from the first and the third case; the last Widget names its own
    // account and stays out of inventory.
    EXPECT_NEAR(co.line_sum(inventory), inventory_before - 80.0, 1e-9);  // Widget and Gizmo
    // B-1, B-2 and B-3 bring in 10 each, the void B-4 none. Both Widget credits take one piece
    // off, also the one posted to an expense account: the count does not depend on the account.
    EXPECT_EQ(co.scalar_text("SELECT quantity_on_hand FROM products WHERE id = 7"), "28.0");  // 30 bought, 2 back
}

// An application has two limits, what the bill still owes and what the credit still has, and each
// must hold by itself. The refusals come first and must leave the credit whole for the
// applications after them.
TEST(VendorCredits, ApplyAndRefundCheckWhatIsLeft) {
    PayablesCompany co;
    const auto other = co.vendor("Baker Foods");
    const auto bill = co.open_bill(co.acme, "A-1", 30.0);
    const auto baker_bill = co.open_bill(other, "B-1", 30.0);
    auto credit = purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-1", 100));
    ASSERT_TRUE(credit);
    // The credit has 100 left, but the bill owes just 30, so the bill's balance is what stops it.
    EXPECT_EQ(refusal_of(purchases::apply_vendor_credit_to_bill(co.db(), *credit, bill, 50)),
              "Validation error: Amount exceeds the bill's balance");
    EXPECT_EQ(refusal_of(purchases::apply_vendor_credit_to_bill(co.db(), *credit, baker_bill, 10)),
              "Validation error: That bill is from another vendor; a credit can only be applied to its own "
              "vendor's bills.");
    EXPECT_EQ(refusal_of(purchases::apply_vendor_credit_to_bill(co.db(), 9999, bill, 10)),
              "Not found: Vendor credit 9999 not found");
    // The credit (in dollars) is never taken off a bill in another currency.
    const auto euro_bill = co.open_bill(co.acme, "A-EUR", 30.0);
    // Sets the currency directly in the table, so the bill differs from the others in its currency
    // and rate only.
    co.exec("UPDATE bills SET currency_code = 'EUR', exchange_rate = 1.1 WHERE id = " + std::to_string(euro_bill));
    EXPECT_EQ(refusal_of(purchases::apply_vendor_credit_to_bill(co.db(), *credit, euro_bill, 10)),
              "Validation error: Bill A-EUR is in EUR and the credit in USD: a credit can only be applied to a bill "
              "in USD. Pay the bill in its own currency instead.");
    EXPECT_DOUBLE_EQ(co.stored(euro_bill).balance_due, 30.0);
    // Paying off the bill leaves 70 of the credit, which is why the bill turns Paid while the
    // credit stays open.
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(co.db(), *credit, bill, 30));
    const auto b = co.stored(bill);
    EXPECT_EQ(b.status, models::BillStatus::Paid);
    EXPECT_DOUBLE_EQ(b.balance_due, 0.0);
    EXPECT_EQ(co.scalar_text("SELECT applied_amount || '/' || status FROM vendor_credits WHERE id = " +
                             std::to_string(*credit)),
              "30.0/open");
    // There is one application so far, so the query needs no filter. No date is passed when
    // applying, and the stored one equals the credit's own date.
    EXPECT_EQ(co.scalar_text("SELECT applied_date FROM vendor_credit_applications"), "2026-03-02");

    // 100 with 30 applied: apply 20 more elsewhere (50), refund 30, then 25 is too much.
    const auto second = co.open_bill(co.acme, "A-2", 40.0);
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(co.db(), *credit, second, 20));
    // After this refund 100 - 50 - 30 leaves 20. The next attempt at 25 is refused with all three
    // figures in the message, so the user can see where the credit went.
    ASSERT_TRUE(purchases::record_vendor_credit_refund(co.db(), *credit, "2026-03-20", co.bank, 30));
    EXPECT_EQ(refusal_of(purchases::record_vendor_credit_refund(co.db(), *credit, "2026-03-21", std::nullopt, 25)),
              "Validation error: Only 20.00 of this credit is still outstanding — 50.00 has been applied to bills "
              "and 30.00 already refunded.");
    // The amount of 5 would fit; the month without its leading zero is the sole reason for the
    // refusal.
    EXPECT_EQ(refusal_of(purchases::record_vendor_credit_refund(co.db(), *credit, "2026-3-21", std::nullopt, 5)),
              "Validation error: Refund date must be a valid date in YYYY-MM-DD format");
    // Money comes back into checking, and the credit to Accounts Payable takes away what the
    // vendor owed.
    EXPECT_EQ(co.posted("vendor_credit_refund", *credit), (std::vector<PostedLine>{{co.checking, 30, 0}, {co.ap, 0, 30}}));
    // Exactly the remaining 20 is allowed and turns the status to refunded. Refunds add up to 50,
    // but the account column holds just the latest refund's bank account, so this one without a
    // bank replaces the earlier value with null.
    ASSERT_TRUE(purchases::record_vendor_credit_refund(co.db(), *credit, "2026-03-22", std::nullopt, 20));
    EXPECT_EQ(co.scalar_text("SELECT status || '/' || refunded_amount || '/' || COALESCE(refund_account_id, 'none') "
                             "FROM vendor_credits WHERE id = " + std::to_string(*credit)),
              "refunded/50.0/none");
}

// A prepayment is kept as a row of vendor_credits, with a PRE- number of its own and a posting
// against the bank. Voiding reverses the posting, and that is allowed only while nothing has been
// applied or refunded.
TEST(VendorPrepayments, NumberedPostedAndVoidedOnlyWhileUnused) {
    PayablesCompany co;
    // 0.004 is above zero as sent but becomes 0.00 in cents, so the check has to look at the
    // rounded amount.
    EXPECT_EQ(refusal_of(purchases::record_prepayment(co.db(), prepay(co.acme, co.bank, 0.004, "2026-03-01"))),
              "Validation error: A prepayment needs an amount above zero.");
    // 250.456 is stored and posted as 250.46, and the reference is trimmed from " 1042 " to "1042"
    // before it goes into the description.
    auto first = purchases::record_prepayment(co.db(), prepay(co.acme, co.bank, 250.456, "2026-03-01", " 1042 ",
                                                              std::string("deposit")));
    ASSERT_TRUE(first) << first.error().message();
    EXPECT_EQ(co.scalar_text("SELECT credit_number || '/' || amount || '/' || reference_number || '/' || notes FROM "
                             "vendor_credits WHERE id = " + std::to_string(*first)),
              "PRE-1001/250.46/1042/deposit");
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE source_type = 'vendor_prepayment' AND "
                             "source_id = " + std::to_string(*first)),
              "Check #1042 — Prepayment PRE-1001 — Acme Supply (deposit)");
    // Paying in advance debits Accounts Payable and credits checking: the vendor owes the company
    // until the amount is applied to bills.
    EXPECT_EQ(co.posted("vendor_prepayment", *first),
              (std::vector<PostedLine>{{co.ap, 250.46, 0}, {co.checking, 0, 250.46}}));

    // Void twice; the second changes nothing.
    const double bank_before = co.balance(co.checking);
    ASSERT_TRUE(purchases::void_prepayment(co.db(), *first));
    // Voiding again reports success, so a repeated request does no harm. The bank balance rises by
    // 250.46 once, and a single reversing entry exists.
    ASSERT_TRUE(purchases::void_prepayment(co.db(), *first));
    EXPECT_DOUBLE_EQ(co.balance(co.checking), bank_before + 250.46);
    EXPECT_EQ(co.count("journal_entries WHERE description LIKE 'Void prepayment PRE-1001%'"), 1);

    // One with 10 applied is refused; one in a closed period is reversed today.
    auto used = purchases::record_prepayment(co.db(), prepay(co.acme, co.bank, 100, "2026-03-01"));
    ASSERT_TRUE(used);
    // Sets the amount on the credit itself without any application row, so the refusal below shows
    // that the void looks at this column.
    co.exec("UPDATE vendor_credits SET applied_amount = 10 WHERE id = " + std::to_string(*used));
    EXPECT_EQ(refusal_of(purchases::void_prepayment(co.db(), *used)),
              "Validation error: Prepayment PRE-1002 has been applied to bills or refunded (10.00 applied, 0.00 "
              "refunded). Remove those first.");
    // Dated inside the period that is closed next, so it is recorded before the closing.
    auto closed = purchases::record_prepayment(co.db(), prepay(co.acme, co.bank, 20, "2026-01-10"));
    ASSERT_TRUE(closed);
    co.close_through("2026-01-31");
    ASSERT_TRUE(purchases::void_prepayment(co.db(), *closed));
    // The reversal can't carry the closed date, so its description names 2026-01-10 to lead the
    // reader back to the original.
    EXPECT_NE(co.scalar_text("SELECT description FROM journal_entries WHERE description LIKE 'Void prepayment "
                             "PRE-1003%'")
                  .find("2026-01-10"),
              std::string::npos);
    auto plain = purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-1", 5));
    ASSERT_TRUE(plain);
    // Plain credits share the table with prepayments, so a valid id is not enough; the void must
    // also check the kind.
    EXPECT_EQ(refusal_of(purchases::void_prepayment(co.db(), *plain)),
              "Validation error: Only a prepayment can be voided here.");
    auto listed = purchases::load_vendor_credits(co.db(), co.acme);
    ASSERT_TRUE(listed);
    // Three prepayments and one plain credit: the list keeps voided ones too.
    EXPECT_EQ(listed->size(), 4u);
}

// A payment is spread over the bill's lines by their share of the bill, and only expense lines
// count. The amounts are gathered per account and location in one map that the calls add to, so
// several payments can be summed.
TEST(BillPaymentExpenses, SharesFollowTheBillsExpenseLines) {
    PayablesCompany co;
    // The bill lines below refer to this location, so it has to exist first.
    co.exec("INSERT INTO locations (id, name) VALUES (3, 'East')");
    auto line_at = [&](std::int64_t account, double amount, std::optional<std::int64_t> location) {
        auto l = PurchasesCompany::bill_line(account, amount);
        l.location_id = location;
        return l;
    };
    const auto inventory = co.account("1200");
    const auto one = co.bill(co.bill_record(co.acme, "E-1", 100, {line_at(co.expense, 100, 3)}));
    const auto mixed = co.bill(co.bill_record(co.acme, "E-2", 100, {line_at(inventory, 60, std::nullopt),
                                                                   line_at(co.expense, 25, std::nullopt),
                                                                   line_at(co.expense, 15, 3)}));
    // The bills are stored before this lock is taken. It is held to the end of the test, because
    // the function works on the raw connection and leaves the locking to its caller.
    auto g = db::lock_connection(co.db());
    purchases::AccountLocationTotals totals;
    // Half of the first bill puts 50 on the East location. The second bill, paid in full, adds 25
    // without a location and 15 to East, while its 60 of inventory is left out. So East holds 65.
    ASSERT_TRUE(purchases::apportion_bill_payment_expenses(g.conn(), one, 50, 100, totals));
    ASSERT_TRUE(purchases::apportion_bill_payment_expenses(g.conn(), mixed, 100, 100, totals));
    // A bill total that is 0.00 in cents gives no shares to work with. The call still succeeds and
    // adds nothing; dividing 10 by 0.004 would have swollen every amount 2500 times.
    ASSERT_TRUE(purchases::apportion_bill_payment_expenses(g.conn(), mixed, 10, 0.004, totals));
    // Two keys, although three expense lines were read: the account is the same, so only the
    // location tells them apart.
    ASSERT_EQ(totals.size(), 2u);
    auto it = totals.begin();
    EXPECT_FALSE(it->first.location_id.has_value());  // no location sorts first
    EXPECT_DOUBLE_EQ(it->second.amount, 25.0);
    ++it;
    EXPECT_EQ(it->first.location_id.value_or(0), 3);
    EXPECT_DOUBLE_EQ(it->second.amount, 65.0);
    EXPECT_EQ(it->second.account_name, "Office Supplies");

    // Without a posting the bill's own lines are spread.
    ASSERT_TRUE(g->exec_batch("UPDATE bills SET journal_entry_id = NULL WHERE id = " + std::to_string(one)));
    purchases::AccountLocationTotals fresh;
    // A negative amount keeps its sign, so -20 of 100 on a bill with one expense line gives -20.
    // The fresh map keeps the earlier totals out of the result.
    ASSERT_TRUE(purchases::apportion_bill_payment_expenses(g.conn(), one, -20, 100, fresh));
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_DOUBLE_EQ(fresh.begin()->second.amount, -20.0);
}

// Runs payments, discounts, deletions, a payment run, a credit, a refund and a prepayment over the
// same three bills. Several amounts have a fraction of a cent, so a step that rounds differently
// in the bill and in the ledger shows up in the final comparison.
TEST(PayablesBalance, EveryBillAndAccountsPayableAgreeAfterAWalkOfChanges) {
    PayablesCompany co;
    const auto other = co.vendor("Baker Foods");
    const auto a1 = co.open_bill(co.acme, "A-1", 120.0), a2 = co.open_bill(co.acme, "A-2", 75.5);
    const auto b1 = co.open_bill(other, "B-1", 310.25);
    // The payment always leaves from the same bank account on the same day; only the bill, the
    // amount and the discount vary. A refused payment marks the test as failed and returns 0.
    auto pay = [&](std::int64_t bill, double amount, double discount) {
        models::BillPayment p;
        p.bill_id = bill;
        p.payment_date = "2026-03-05";
        p.amount = amount;
        p.discount_amount = discount;
        p.bank_account_id = co.bank;
        auto id = purchases::record_bill_payment_tx(co.db(), p);
        EXPECT_TRUE(id) << id.error().message();
        return id ? *id : 0;
    };
    const auto p1 = pay(a1, 20.004, 1.006);
    pay(b1, 10, 0);
    // Takes back the very first payment, discount included, so A-1 must owe its full 120 again
    // before the run below pays it.
    ASSERT_TRUE(purchases::delete_bill_payment_tx(co.db(), p1));
    models::PayBills run;
    run.payment_date = "2026-03-06";
    run.bank_account_id = co.bank;
    run.first_check_number = "500";
    run.bills = {{a1, 50.005, 1.0}, {b1, 100.0, 0.0}};
    auto paid = purchases::run_pay_bills(co.db(), run);
    ASSERT_TRUE(paid) << paid.error().message();
    // The run covers two vendors, and the second of its payments is deleted. The other one has to
    // stay in force.
    ASSERT_TRUE(purchases::delete_vendor_payment_tx(co.db(), (*paid)[1].id));
    auto credit = purchases::issue_vendor_credit_tx(co.db(), credit_memo(co.acme, "VC-9", 60.333));
    ASSERT_TRUE(credit);
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(co.db(), *credit, a2, 25.255));
    ASSERT_TRUE(purchases::record_vendor_credit_refund(co.db(), *credit, "2026-03-08", std::nullopt, 5.004));
    auto pre = purchases::record_prepayment(co.db(), prepay(other, co.bank, 40.0, "2026-03-09"));
    ASSERT_TRUE(pre);
    // A prepayment is applied through the same call as a credit. 15 of the 40 is used, which
    // leaves 25 in the open credits below.
    ASSERT_TRUE(purchases::apply_vendor_credit_to_bill(co.db(), *pre, b1, 15));
    pay(a2, 30, 0);

    // Refreshing a bill must not change it. A difference would mean that one of the steps above
    // left a stale balance or paid amount behind.
    for (auto id : {a1, a2, b1}) {
        const auto before = co.stored(id);
        co.refresh(id);
        const auto after = co.stored(id);
        EXPECT_DOUBLE_EQ(before.balance_due, after.balance_due) << before.bill_number;
        EXPECT_DOUBLE_EQ(before.amount_paid, after.amount_paid) << before.bill_number;
    }
    const double open_bills = co.stored(a1).balance_due + co.stored(a2).balance_due + co.stored(b1).balance_due;
    // What is left of a credit is its amount less what was applied and refunded. The prepayment
    // counts here as well, being a row of the same table.
    const double open_credits = std::stod(co.scalar_text(
        "SELECT SUM(amount - applied_amount - refunded_amount) FROM vendor_credits WHERE status <> 'void'"));
    // Open credits lower what is owed, so they come off the open bills. The sign is turned because
    // Accounts Payable holds a credit balance, and the tolerance is far below one cent.
    EXPECT_NEAR(-co.balance(co.ap), open_bills - open_credits, 0.0001);
    // The sum of the posted lines has to match the account's balance too, so the agreement above
    // can't rest on a balance that the entries don't support.
    EXPECT_NEAR(co.line_sum(co.ap), co.balance(co.ap), 0.0001);
}

}  // namespace
}  // namespace qv::test
