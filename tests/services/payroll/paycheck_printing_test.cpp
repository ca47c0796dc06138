// Numbering and printing paychecks: the numbers given, the refusals that
// leave nothing numbered, the check lines split off the run's net pay, and
// the stored copies.
#include <gtest/gtest.h>

#include "services/banking/check_numbers.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace qv::payroll;

class PaycheckPrinting : public qv::test::PaycheckCompanyTest {
protected:
    std::string run_number(std::int64_t run) {
        return text("SELECT pay_run_number FROM pay_runs WHERE id = " + std::to_string(run)).value_or("");
    }
};

// Follows one bank through two runs: numbers are handed out, then kept on reprint, then swapped by
// renumbering. A repeated employee prints once, at the first place they were named, which is why
// carl, ann, carl gives 1000,0998.
TEST_F(PaycheckPrinting, NumbersFollowTheFirstNumberAndItsWidth) {
    const auto carl = hire("Carl", "Moss");
    const auto run = run_on("2026-03-06");
    // The first number's four digits set the width, so 0998 is followed by 0999 and then 1000.
    EXPECT_EQ(print(run, {ann, bob, carl}, "0998"), "0998,0999,1000");
    // Reprinting without renumbering keeps the numbers and needs no first number.
    EXPECT_EQ(print(run, {carl, ann, carl}, ""), "1000,0998");
    EXPECT_EQ(item_text(run, ann, "check_bank_account_id"), std::to_string(bank));

    const auto run2 = run_on("2026-03-13");
    EXPECT_EQ(print(run2, {ann}, "1001"), "1001");
    // Ann already has 1001 and keeps it, so 1002 goes to Bob, the first one without a number, and
    // Carl gets 1003.
    EXPECT_EQ(print(run2, {ann, bob, carl}, "1002"), "1001,1002,1003");
    // Renumbered onto each other's numbers: both are in the renumber set.
    EXPECT_EQ(print(run2, {bob, ann}, "1001", true), "1001,1002");
    // Bob was named first and took 1001, so Ann's number went from 1001 to 1002.
    EXPECT_EQ(item_text(run2, ann, "check_number"), "1002");
    EXPECT_EQ(text("SELECT description FROM journal_entry_lines WHERE id = " + item_text(run2, ann, "check_line_id")),
              "Paycheck #1002 \u2014 Ann Lee");
}

TEST_F(PaycheckPrinting, RefusalsLeaveNothingNumbered) {
    const auto run = run_on("2026-03-06");
    const auto run2 = run_on("2026-03-13");
    ASSERT_EQ(print(run, {ann}, "1001"), "1001");
    const auto other_bank = add_bank("Second Checking", account_id("1010"));
    // The rows below point at bill 99 and journal entry 999, which this test doesn't create. With
    // SQLite's foreign keys on, those inserts could be refused.
    company.exec("PRAGMA foreign_keys = OFF");
    // The spaces around 2001 are deliberate: the clash must be found on the trimmed number.
    company.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, reference_number, "
                 "bank_account_id) VALUES (99, '2026-03-01', 10, 'check', ' 2001 ', " + std::to_string(bank) + ")");
    company.exec("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, check_number) "
                 "VALUES (999, " + std::to_string(bank) + ", 'check', '3001')");
    // Not zero, but it rounds to zero cents, so Bob has nothing to be paid by check.
    company.exec("UPDATE payroll_items SET net_pay = 0.004 WHERE pay_run_id = " + std::to_string(run2) +
                 " AND employee_id = " + std::to_string(bob));
    const std::string used_by_register =
        "Validation error: Check #2001 on Payroll Checking is already used by a check written from the register or "
        "a bill payment. Start from a different number.";
    // Each case is one print call and its full refusal. In the 5001 case Ann could be printed, yet
    // Bob's empty pay refuses both. A number with a hyphen and one of thirteen digits get the same
    // message.
    const struct {
        std::vector<std::int64_t> ids;
        std::string first;
        std::string out;
    } cases[] = {
        {{ann}, "1001",
         "Validation error: Check #1001 on Payroll Checking was already used for Ann Lee's paycheck on the pay run of "
         "Mar 6, 2026. Start from a different number."},
        {{ann}, "2001", used_by_register},
        {{ann}, "3001",
         "Validation error: Check #3001 on Payroll Checking is already used by a check written from the register or "
         "a bill payment. Start from a different number."},
        {{ann, bob}, "5001", "Validation error: Bob Stone has no net pay on this run, so there's no check to print."},
        {{ann}, "10-01", "Validation error: Enter the number printed on the first check (digits only)."},
        {{ann}, "1234567890123", "Validation error: Enter the number printed on the first check (digits only)."},
        {{}, "1", "Validation error: Choose at least one paycheck to print."},
        {{777}, "1", "Not found: One of the chosen employees isn't paid on this pay run."},
    };
    for (const auto& c : cases) EXPECT_EQ(print(run2, c.ids, c.first), c.out) << c.first;
    // The one number left is Ann's 1001 from the first run, so no case numbered part of its list.
    EXPECT_EQ(count("payroll_items WHERE check_number IS NOT NULL"), 1);
    // The same number on another account is free.
    EXPECT_EQ(print(run2, {ann}, "1001", false, other_bank), "1001");

    // Marks the whole first run as deposited; Bob has no check number there yet, so the refusal
    // comes from the deposit alone.
    company.exec("UPDATE payroll_items SET direct_deposit_file_id = 5 WHERE pay_run_id = " + std::to_string(run));
    EXPECT_EQ(print(run, {bob}, "7001"),
              "Validation error: Bob Stone was paid by direct deposit on this run, so there's no check to print. "
              "Print their deposit advice instead.");
    const auto savings = add_bank("Savings", account_id("1010"), "investment");
    EXPECT_EQ(print(run2, {ann}, "1", false, savings),
              "Validation error: Savings isn't an account checks are written on. Choose a checking account.");
    EXPECT_EQ(print(run2, {ann}, "1", false, 999), "Not found: That bank account no longer exists.");
    const auto draft = create_run(run_args("2026-03-20"));
    EXPECT_EQ(print(draft, {ann}, "1"),
              "Business rule violation: Paychecks can be printed once the pay run has been processed.");
}

TEST_F(PaycheckPrinting, CheckLinesMoveNetPayToTheBankAndTakeTheWholeCredit) {
    const auto run = run_on("2026-03-06");
    const auto before = balances();
    const auto entry = scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
    const double net_total = real("SELECT SUM(net_pay) FROM payroll_items WHERE pay_run_id = " + std::to_string(run));
    ASSERT_EQ(print(run, {ann}, "0998"), "0998");
    // After Ann's check the line stays, holding Bob's share; after his check nothing is left of it
    // and the line is removed.
    EXPECT_EQ(count("journal_entry_lines WHERE description LIKE 'Net Pay - %'"), 1);
    ASSERT_EQ(print(run, {bob}, "0999"), "0999");
    EXPECT_EQ(count("journal_entry_lines WHERE description LIKE 'Net Pay - %'"), 0);
    const auto after = balances();
    // Processing had credited net pay to account 1010. Printing moves that credit to the bank's
    // ledger: for a net total of 1,500.00 the bank changes by -150000 cents and 1010 by +150000.
    EXPECT_EQ(after.at(bank_ledger) - before.at(bank_ledger), -qv::to_cents(net_total));
    EXPECT_EQ(after.at(account_id("1010")) - before.at(account_id("1010")), qv::to_cents(net_total));
    std::int64_t moved_elsewhere = 0;
    for (const auto& [id, cents] : after)
        if (id != bank_ledger && id != account_id("1010")) moved_elsewhere += cents - before.at(id);
    EXPECT_EQ(moved_elsewhere, 0);
    EXPECT_EQ(qv::to_cents(real("SELECT SUM(debit_amount) - SUM(credit_amount) FROM journal_entry_lines WHERE "
                                "journal_entry_id = " + std::to_string(entry))),
              0);
    EXPECT_EQ(text("SELECT new_values FROM audit_log WHERE table_name = 'payroll_items' ORDER BY id DESC"),
              "{\"check_number\":\"0999\",\"pay_run\":\"" + run_number(run) + "\"}");
    EXPECT_EQ(text("SELECT old_values FROM audit_log WHERE table_name = 'payroll_items' ORDER BY id DESC"),
              "{\"check_number\":null}");

    // A reconciled check keeps its number; reprinting it as it was still works.
    reconcile(scalar("SELECT check_line_id FROM payroll_items WHERE id = " + std::to_string(item_id(ann, run))),
              "draft");
    // A reconciliation that is still a draft is enough to lock the number.
    EXPECT_EQ(print(run, {ann}, "5000", true),
              "Validation error: Check #0998 to Ann Lee is already in a bank reconciliation, so it keeps its number "
              "and account. Untick \"Renumber\" to reprint it as it was.");
    EXPECT_EQ(print(run, {ann}, ""), "0998");
}

TEST_F(PaycheckPrinting, RenumberingOntoAnotherBankMovesTheLineBetweenLedgers) {
    const auto run = run_on("2026-03-06");
    ASSERT_EQ(print(run, {ann}, "100"), "100");
    // Read before account 1093 exists, so the map has no entry for it and the last check compares
    // its whole balance with -net instead of a difference.
    const auto before = balances();
    company.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1093', 'Second', 1)");
    const auto second = add_bank("Second", account_id("1093"));
    ASSERT_EQ(print(run, {ann}, "200", true, second), "200");
    const auto net = qv::to_cents(real("SELECT net_pay FROM payroll_items WHERE id = " + std::to_string(item_id(ann, run))));
    const auto after = balances();
    // Moving a check of 700.00 gives 70000 cents back to the first ledger and takes them from the
    // second.
    EXPECT_EQ(after.at(bank_ledger) - before.at(bank_ledger), net);
    EXPECT_EQ(after.at(account_id("1093")), -net);
}

// The numbers, check lines and copies have to go back together with the failed file, or the books
// would show a check that was never printed.
TEST_F(PaycheckPrinting, FailedFileWriteKeepsNothing) {
    const auto run = run_on("2026-03-06");
    qv::test::TempDir dir;
    // The folder "missing" is never created, so opening the file fails.
    auto r = print_paychecks_to_file(db(), print_request(run, bank, {ann}, "1"),
                                     (dir.path() / "missing" / "checks.pdf").string());
    ASSERT_FALSE(r);
    // rfind from position 0 tests for a prefix, since the reason after it can vary by system.
    EXPECT_EQ(format_app_error(r.error()).rfind("Validation error: Failed to save PDF: ", 0), 0u);
    EXPECT_EQ(count("payroll_items WHERE check_number IS NOT NULL"), 0);
    EXPECT_EQ(count("paycheck_copies"), 0);
    EXPECT_EQ(count("journal_entry_lines WHERE description LIKE 'Paycheck #%'"), 0);
    auto ok = print_paychecks_to_file(db(), print_request(run, bank, {ann}, "1"), (dir.path() / "checks.pdf").string());
    ASSERT_TRUE(ok) << format_app_error(ok.error());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "checks.pdf"));
    EXPECT_EQ(count("paycheck_copies"), 1);
}

TEST_F(PaycheckPrinting, StoredCopiesAnswerTheNewestPrint) {
    const auto run = run_on("2026-03-06");
    EXPECT_EQ(format_app_error(paycheck_pdf_bytes(db(), run, ann).error()),
              "Business rule violation: This paycheck hasn't been printed, so there's no check to show.");
    EXPECT_EQ(format_app_error(paycheck_pdf_bytes(db(), run, 777).error()),
              "Not found: That employee isn't paid on this run.");
    ASSERT_EQ(print(run, {ann}, "1001"), "1001");
    ASSERT_EQ(print(run, {ann}, "2001", true), "2001");
    EXPECT_EQ(count("paycheck_copies"), 2);
    EXPECT_EQ(text("SELECT group_concat(check_number) FROM paycheck_copies ORDER BY id"), "1001,2001");
    // The newest copy comes back byte for byte, even after the stored row is marked.
    company.exec("UPDATE paycheck_copies SET pdf = X'25504446AA' WHERE id = (SELECT MAX(id) FROM paycheck_copies)");
    auto shown = paycheck_pdf_bytes(db(), run, ann);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->check_number, "2001");
    // Getting the altered bytes back proves that the stored copy is served, not a new rendering.
    EXPECT_EQ(shown->pdf, (std::vector<std::uint8_t>{0x25, 0x50, 0x44, 0x46, 0xAA}));
    // SQLite can store text where a blob is expected; the read then fails as a database error and
    // doesn't fall back to rendering.
    company.exec("UPDATE paycheck_copies SET pdf = 'text' WHERE id = (SELECT MAX(id) FROM paycheck_copies)");
    EXPECT_EQ(paycheck_pdf_bytes(db(), run, ann).error().kind(), qv::AppError::Kind::Database);

    // Numbered without a copy: rendered on demand, still not stored.
    auto numbered = assign_paycheck_numbers(db(), print_request(run, bank, {bob}, "3001"));
    ASSERT_TRUE(numbered);
    auto fresh = paycheck_pdf_bytes(db(), run, bob);
    ASSERT_TRUE(fresh) << format_app_error(fresh.error());
    EXPECT_EQ(std::string(fresh->pdf.begin(), fresh->pdf.begin() + 4), "%PDF");
    // Viewing must not create a copy, as copies record what was printed.
    EXPECT_EQ(count("paycheck_copies WHERE payroll_item_id = " + std::to_string(item_id(bob, run))), 0);

    // Both of Ann's copies must go with her pay item; nothing here deletes them directly.
    company.exec("DELETE FROM payroll_items WHERE id = " + std::to_string(item_id(ann, run)));
    EXPECT_EQ(count("paycheck_copies"), 0);
}

}  // namespace

namespace {

TEST_F(PaycheckPrinting, NextCheckNumberReadsPaychecksAndReissues) {
    const auto run = run_on("2026-03-06");
    // Turns the optional number into text. EXPECT_TRUE is used because ASSERT_TRUE returns without
    // a value, which a lambda returning a string can't do.
    const auto next = [&] {
        auto r = qv::banking::next_check_number(db(), bank);
        EXPECT_TRUE(r);
        return r && *r ? **r : std::string("(none)");
    };
    // The highest value wins and the width of its text is kept, so 00099 gives 00100 and 999 grows
    // to 1000. On a tie the wider text counts: 7 and 007 give 008. Entries with a letter, inner
    // hyphen, leading space or minus are ignored, while +12 counts as 12 with a width of three,
    // giving 013.
    const struct {
        const char* ann_number;
        const char* bob_number;
        const char* next;
    } cases[] = {
        {"00099", "12", "00100"}, {"999", "12", "1000"}, {"7", "007", "008"},
        {" 101", "A100", "(none)"}, {"100-2", "-5", "(none)"}, {"+12", "9", "013"},
    };
    for (const auto& c : cases) {
        company.exec("UPDATE payroll_items SET check_bank_account_id = " + std::to_string(bank) + ", check_number = '" +
                     c.ann_number + "' WHERE employee_id = " + std::to_string(ann));
        company.exec("UPDATE payroll_items SET check_bank_account_id = " + std::to_string(bank) + ", check_number = '" +
                     c.bob_number + "' WHERE employee_id = " + std::to_string(bob));
        EXPECT_EQ(next(), c.next) << c.ann_number << " " << c.bob_number;
    }
    company.exec("UPDATE payroll_items SET check_number = NULL, check_bank_account_id = NULL");
    ASSERT_EQ(print(run, {ann}, "2001"), "2001");
    // The reissue's 2005 outranks the printed 2001, so the next number is 2006.
    ASSERT_TRUE(qv::payroll::record_paycheck_reissue(db(), {run, ann, "2005", "2026-03-06", std::nullopt}));
    EXPECT_EQ(next(), "2006");
    const auto other = add_bank("Other", account_id("1010"));
    auto r = qv::banking::next_check_number(db(), other);
    ASSERT_TRUE(r);
    // An account without checks is a success holding no number, not an error.
    EXPECT_EQ(*r, std::nullopt);
}

}  // namespace
