// Voiding checks: the guard's refusals in order, the reversal with its
// description, parties and audit row, and the single transaction that leaves
// nothing posted when a step after the reversal fails.
#include <gtest/gtest.h>

#include <string>

#include "models/banking/bank_register.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_entries.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::refusal_text;

namespace {

models::VoidCheck void_request(std::string kind, std::int64_t id, std::string date,
                               std::optional<std::string> memo = {}) {
    models::VoidCheck v;
    v.kind = std::move(kind);
    v.id = id;
    v.void_date = std::move(date);
    v.memo = std::move(memo);
    return v;
}

// The members are initialized in the order they are declared, after the base class has set up the
// books. vendor_id must therefore stay above check_id, whose initializer reads it.
struct VoidBooks : RegisterBooks {
    std::int64_t vendor_id = vendor("Acme");
    std::int64_t check_id = [this] {
        auto e = entry("check", 100.0, rent, "2024-03-10");
        e.reference = "1042";
        e.payee = "Acme";
        e.vendor_id = vendor_id;
        return create(e);
    }();
    // The text that refusals and the reversal's description are expected to use for this check,
    // built from its reference and payee. It has to change together with those two values.
    const std::string label = "Check #1042 \u2014 Acme";
};

}  // namespace

TEST(CheckVoid, RegisterCheckIsReversedOnceWithItsParties) {
    VoidBooks b;
    // One day before the check is refused, while the next call uses the check's own date and
    // succeeds, so the earliest allowed void date is the day it was written.
    EXPECT_EQ(refusal_text(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-03-09"))),
              "Validation error: A check can't be voided before it was written (2024-03-10).");
    auto rev = banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-03-10", "  lost  "));
    ASSERT_TRUE(rev) << refusal_text(rev);
    EXPECT_NE(*rev, b.check_id);
    const auto r = std::to_string(*rev);
    // The memo is trimmed before it goes into the parentheses: "  lost  " becomes "(lost)".
    EXPECT_EQ(b.scalar_text("SELECT description FROM journal_entries WHERE id = " + r), "VOID: " + b.label + " (lost)");
    EXPECT_EQ(b.scalar_int("SELECT vendor_id FROM journal_entries WHERE id = " + r), b.vendor_id);
    EXPECT_EQ(b.scalar_int("SELECT reverses_entry_id FROM journal_entries WHERE id = " + r), b.check_id);
    EXPECT_EQ(b.scalar_text("SELECT entry_date FROM journal_entries WHERE id = " + r), "2024-03-10");
    // The check took 100 out of checking and put it on rent, and the reversal does the opposite,
    // so both accounts return to zero.
    EXPECT_DOUBLE_EQ(b.balance(b.checking), 0.0);
    EXPECT_DOUBLE_EQ(b.balance(b.rent), 0.0);
    // The audit row is filed under the voided check, not under the reversal. Its old values are an
    // empty object, and its new values hold the id of the reversal and the void date.
    EXPECT_EQ(b.scalar_text("SELECT action || ' ' || old_values || ' ' || new_values FROM audit_log WHERE table_name "
                            "= 'journal_entries' AND record_id = " + std::to_string(b.check_id) +
                            " AND action = 'UPDATE' ORDER BY id DESC LIMIT 1"),
              "UPDATE {} {\"by\":" + r + ",\"voided\":\"2024-03-10\"}");
    // The check stays on record beside its reversal, and only once.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM bank_register_details"), 1);
    // The date would be acceptable on its own, so the refusal can only come from the earlier void.
    EXPECT_EQ(refusal_text(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-03-11"))),
              "Validation error: " + b.label + " has already been voided or reversed.");
    auto back = banking::load_register_entry(b.db(), b.check_id);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->voided);
}

TEST(CheckVoid, RefusalsChangeNothing) {
    VoidBooks b;
    // An entry posted straight to the journal touches the same checking account but was not
    // written in the register, so it is refused by kind and not by account.
    const auto plain = b.post(b.checking, b.sales, "2024-03-01", 5.0, "P-1");
    struct VoidRefusalCase {
        models::VoidCheck request;
        std::string expected;
    };
    const std::string kOnlyRegister =
        "Validation error: Only an entry written in the register is voided here. A bill payment is voided from the "
        "bill, a paycheck from its pay run.";
    // The kind is compared with its case, so "Register" is unknown. Slashes fail the format check,
    // while "2024-3-10" and "2024-02-30" fail as dates, the first for its one-digit month and the
    // second because February 2024 ends on the 29th. Where the date is at fault the check itself
    // could be voided, so each row has a single cause.
    const std::vector<VoidRefusalCase> cases = {
        {void_request("Register", b.check_id, "2024-03-10"), "Validation error: Unknown kind of check: Register"},
        {void_request("register", b.check_id, ""), "Validation error: Void date cannot be empty"},
        {void_request("register", b.check_id, "2024/03/10"),
         "Validation error: Void date must be in YYYY-MM-DD format"},
        {void_request("register", b.check_id, "2024-3-10"),
         "Validation error: Void date must be a valid date in YYYY-MM-DD format"},
        {void_request("register", b.check_id, "2024-02-30"),
         "Validation error: Void date must be a valid date in YYYY-MM-DD format"},
        {void_request("register", plain, "2024-03-10"), kOnlyRegister},
        {void_request("register", 9999, "2024-03-10"), "Not found: Journal entry 9999 not found"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal_text(banking::apply_check_void(b.db(), c.request)), c.expected) << c.request.void_date;
    // Both kinds lead to the same lookup, so a missing id gives the same message for either.
    for (const char* kind : {"bill_payment", "vendor_payment"})
        EXPECT_EQ(refusal_text(banking::apply_check_void(b.db(), void_request(kind, 9999, "2024-03-10"))),
                  "Not found: Bill payment 9999 not found")
            << kind;

    // A closed period, then a finalized reconciliation (a draft one does not block).
    b.close_through("2024-03-31");
    // The void date is what the message names: March 15 lies in the closed period. Only part of
    // the sentence is compared.
    EXPECT_NE(refusal_text(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-03-15")))
                  .find("voiding a check dated Mar 15, 2024"),
              std::string::npos);
    // Moving the closing date back to January takes the closed period out of the way, so that the
    // next refusal comes from the reconciliation.
    b.close_through("2024-01-01");
    b.exec("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance) VALUES (" +
           std::to_string(b.bank_a) + ", '2024-03-31', -100)");
    // What links the check to the statement is its line on the bank's ledger account, not the
    // entry as a whole, so the id of that line is looked up.
    b.exec("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) VALUES ((SELECT MAX(id) "
           "FROM bank_reconciliations), " + std::to_string(b.bank_line(b.check_id, b.checking)) + ")");
    b.exec("UPDATE bank_reconciliations SET status = 'finalized'");
    EXPECT_EQ(refusal_text(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-04-01"))),
              "Validation error: " + b.label +
                  " cleared the bank in a finalized reconciliation, so it can't be voided. If the money came back, "
                  "record it as a deposit.");
    // Covers all the refusals above at once: none of them left a reversal behind.
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), 0);
    b.exec("UPDATE bank_reconciliations SET status = 'draft'");
    // The same request that was refused while finalized now goes through, so the status alone was
    // holding it back.
    EXPECT_TRUE(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-04-01")));
}

TEST(CheckVoid, AFailureAfterTheReversalLeavesNothingPosted) {
    VoidBooks b;
    // Copying the parties onto the reversal is the step after posting it.
    b.exec("CREATE TRIGGER fail_parties BEFORE UPDATE OF vendor_id ON journal_entries WHEN OLD.source_type = "
           "'reversal' BEGIN SELECT RAISE(ABORT, 'parties refused'); END");
    // The trigger reacts to an update of vendor_id on a reversal and not to the insert, so the
    // reversal is already posted when the error is raised. The trigger's message reaches the
    // caller as a database error.
    EXPECT_EQ(refusal_text(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-03-12"))),
              "Database error: parties refused");
    EXPECT_EQ(b.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), 0);
    // Only the original check of 100 is left in the balance, so the rollback undid the balance
    // change along with the entry.
    EXPECT_DOUBLE_EQ(b.balance(b.checking), -100.0);
    b.exec("DROP TRIGGER fail_parties");
    // The retry is not told the check was already voided.
    EXPECT_TRUE(banking::apply_check_void(b.db(), void_request("register", b.check_id, "2024-03-12")));
}

TEST(CheckVoid, BillPaymentLabelsAndPostings) {
    struct LabelCase {
        std::optional<std::string> method, reference;
        std::string expected;
    };
    // "Check #" needs both the exact lowercase method "check" and a reference that is not blank;
    // the reference is trimmed, so " 204 " gives 204. Any other method falls back to "Payment
    // 204", and a blank or missing reference to the payment date.
    const std::vector<LabelCase> cases = {
        {"check", " 204 ", "Check #204 for Bill B-7"},
        {"Check", "204", "Payment 204 for Bill B-7"},
        {std::nullopt, "204", "Payment 204 for Bill B-7"},
        {"check", "   ", "Payment of 2024-02-01 for Bill B-7"},
        {"check", std::nullopt, "Payment of 2024-02-01 for Bill B-7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(banking::bill_payment_void_label(c.method, c.reference, "2024-02-01", "B-7"), c.expected);
    // A memo of spaces counts as no memo, so no empty parentheses are added.
    EXPECT_EQ(banking::void_description("L", std::string(" ")), "VOID: L");

    RegisterBooks b;
    // A payment without a posting is a successful lookup with an empty optional inside, hence the
    // two separate checks.
    auto none = banking::find_bill_payment_posting(b.db(), 5);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    auto e = qv::test::entry("JE-BP", "2024-02-01",
                             {qv::test::line(b.checking, 0, 9, 1), qv::test::line(b.rent, 9, 0, 2)});
    // The lookup goes by source type and source id, so these must be set before posting; 5 is the
    // id that was not found above.
    e.source_type = "bill_payment";
    e.source_id = 5;
    auto id = ledger::post_journal_entry(b.db(), e);
    ASSERT_TRUE(id);
    // value_or turns a missing posting into 0, so the test fails on the comparison instead of
    // reading an empty optional.
    EXPECT_EQ(banking::find_bill_payment_posting(b.db(), 5)->value_or(0), *id);
}
