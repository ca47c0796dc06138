// Pay-run direct-deposit files: the checks before anything is written, the
// file and its posting together, no paycheck paid twice (two files at once,
// a file and a check print), the preview statuses, and taking files back.
#include <gtest/gtest.h>

#include <thread>

#include "services/payroll_tax/direct_deposit_company.hpp"
#include "util/dates.hpp"
#include "util/sha256.hpp"

namespace {

using namespace qv;
using models::DirectDepositStatus;

// Runs direct deposit files against a processed pay run and checks three things together: the
// file's text, the run's journal entry and the status of its paychecks. Making a file moves net
// pay from the entry's net-pay line to lines on the bank account, and removing the file moves it
// back, so many tests compare balances or that line before and after. Some tests call planning and
// recording separately, to let something else happen between the two steps. Others change rows by
// SQL to reach a state the normal calls would not leave.
class DirectDepositPayroll : public test::DirectDepositCompanyTest {
protected:
    // Joins the amounts of the run's remaining net-pay lines with commas, so a single amount in
    // the result also proves there is a single line. With no such line group_concat yields NULL,
    // which becomes "none".
    std::string net_line_credit(std::int64_t run) {
        return text("SELECT group_concat(printf('%.2f', credit_amount), ',') FROM journal_entry_lines WHERE "
                    "journal_entry_id = (SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run) +
                    ") AND description LIKE 'Net Pay - Pay Run %'")
            .value_or("none");
    }
    std::int64_t entry_of(std::int64_t run) {
        return scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
    }
    // Debits and credits of the run's entry, in cents.
    std::pair<std::int64_t, std::int64_t> entry_sides(std::int64_t run) {
        // ROUND has to come before CAST, which truncates: 0.29 * 100 is slightly under 29 in
        // floating point and would become 28 cents.
        return {scalar("SELECT CAST(ROUND(SUM(debit_amount) * 100) AS INTEGER) FROM journal_entry_lines WHERE "
                       "journal_entry_id = " + std::to_string(entry_of(run))),
                scalar("SELECT CAST(ROUND(SUM(credit_amount) * 100) AS INTEGER) FROM journal_entry_lines WHERE "
                       "journal_entry_id = " + std::to_string(entry_of(run)))};
    }
    // Returns a fixed word on success, so a test can compare either outcome with one string.
    std::string remove(std::int64_t file_id) {
        auto r = payroll_tax::remove_direct_deposit_file(db(), file_id);
        return r ? "removed" : format_app_error(r.error());
    }
    std::vector<DirectDepositStatus> statuses(std::int64_t run) {
        auto p = payroll_tax::build_direct_deposit_preview(db(), run);
        // ASSERT_TRUE can't be used in a function that returns a value. A failed preview is
        // reported here and gives an empty list, which then also fails the caller's comparison.
        EXPECT_TRUE(p);
        std::vector<DirectDepositStatus> out;
        if (p)
            for (const auto& l : p->lines) out.push_back(l.status);
        return out;
    }
};

TEST_F(DirectDepositPayroll, FileAndPostingTogether) {
    const auto run = run_on("2026-03-06");
    // Taken after the run is processed, so a later difference comes from the file's posting alone.
    auto before = balances();
    bank_details(bob, "021000021", "555000111", "savings");
    test::TempDir dir;
    const auto path = dir / "ACH.txt";
    // Bob is asked for twice and must be paid once. The file keeps the order of the request, Bob
    // before Ann, not the order of the pay run.
    const std::string file = deposit(run, {bob, ann, bob}, path.string());
    const auto c = test::check_nacha(file);
    ASSERT_TRUE(c.problems.empty()) << file;
    ASSERT_EQ(c.entries.size(), 2u);
    // Bob's account was changed to savings, so his credit has code 32; Ann's checking credit has
    // 22.
    EXPECT_EQ(c.entries[0].code, "32");
    EXPECT_EQ(c.entries[1].code, "22");
    const auto ann_cents = to_cents(net_pay_of(run, ann)), bob_cents = to_cents(net_pay_of(run, bob));
    EXPECT_EQ(c.entries[0].amount, bob_cents);
    EXPECT_EQ(c.credit_total, ann_cents + bob_cents);
    // The text on disk must be the same bytes as the text returned.
    EXPECT_EQ(read_file(path), file);
    EXPECT_EQ(last_file.kind, "payroll");
    EXPECT_EQ(last_file.entry_count, 2);
    EXPECT_EQ(to_cents(last_file.total_amount), ann_cents + bob_cents);
    EXPECT_EQ(last_file.file_name, path.string());

    // Net pay moved onto two bank lines inside the run's entry, still balanced.
    EXPECT_EQ(net_line_credit(run), "none");
    const auto sides = entry_sides(run);
    EXPECT_EQ(sides.first, sides.second);
    EXPECT_EQ(text("SELECT group_concat(description, '|') FROM journal_entry_lines WHERE account_id = " +
                   std::to_string(bank_ledger)),
              "Direct deposit \u2014 Bob Stone|Direct deposit \u2014 Ann Lee");
    auto after = balances();
    // The bank account falls by exactly the sum of the file's two credits, compared in cents.
    EXPECT_EQ(after[bank_ledger] - before[bank_ledger], -(ann_cents + bob_cents));
    EXPECT_EQ(statuses(run), (std::vector{DirectDepositStatus::InFile, DirectDepositStatus::InFile}));
    EXPECT_EQ(item_text(run, ann, "check_bank_account_id"), std::to_string(bank));
    // The stored trace numbers are those written in the file, in the same order, so a row can be
    // matched to its entry.
    EXPECT_EQ(text("SELECT group_concat(trace_number, ',') FROM direct_deposit_entries"),
              c.entries[0].trace + "," + c.entries[1].trace);

    // Taken back: every touched balance as it was, the paychecks ready again.
    EXPECT_EQ(remove(last_file.id), "removed");
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(statuses(run), (std::vector{DirectDepositStatus::Ready, DirectDepositStatus::Ready}));
    EXPECT_EQ(count("direct_deposit_entries"), 0);
    // The record went with the file, so a second removal finds nothing and must not reverse the
    // posting again.
    EXPECT_EQ(remove(last_file.id), "Not found: That direct deposit file no longer exists.");
}

TEST_F(DirectDepositPayroll, ChecksBeforeAnythingIsWritten) {
    // This run is created but not processed, so it has no posted net pay to move.
    const auto draft = create_run(run_args("2026-03-06"));
    EXPECT_EQ(deposit(draft, {ann}),
              "Business rule violation: Direct deposits are made once the pay run has been processed.");
    const auto run = run_on("2026-03-13");
    EXPECT_EQ(deposit(run, {ann}, std::nullopt, "2026-03-15"),
              "Validation error: 2026-03-15 is a Sunday; ACH settles on banking days. Choose the Friday before.");
    EXPECT_EQ(deposit(run, {}), "Validation error: Choose at least one employee to pay by direct deposit.");
    // Hired after the run was made, so Carl has no paycheck on it.
    const auto carl = hire("Carl", "Moss");
    EXPECT_EQ(deposit(run, {carl}), "Not found: One of the chosen employees isn't paid on this pay run.");
    company.exec("UPDATE employees SET bank_account_number = NULL WHERE id = " + std::to_string(bob));
    // One employee without an account refuses the whole request; Ann is not paid on her own.
    EXPECT_EQ(deposit(run, {ann, bob}), "Validation error: Bob Stone has no bank account on file. Add their routing "
                                        "and account numbers on the employee's page.");
    // In cents this is 12345678950, eleven digits, while the amount field of an entry holds ten.
    // The largest amount that fits is 99999999.99.
    company.exec("UPDATE payroll_items SET net_pay = 123456789.5 WHERE employee_id = " + std::to_string(ann));
    EXPECT_EQ(deposit(run, {ann}),
              "Validation error: Ann Lee's net pay (123456789.50) is too large for one ACH entry.");
    // Only the last four digits of the offset account are set here, with no stored number behind
    // them, so a balanced file has no account to debit.
    company.exec("UPDATE direct_deposit_settings SET balanced = 1, offset_routing = '011000015', "
                 "offset_account_last_four = '1111'");
    // Brings the amount back into range. Otherwise the refusal above would come again and hide the
    // one about the offset account.
    company.exec("UPDATE payroll_items SET net_pay = 100 WHERE employee_id = " + std::to_string(ann));
    EXPECT_EQ(deposit(run, {ann}), "Validation error: The offset account number can't be read. Unlock the app, or "
                                   "enter it again in direct deposit settings.");
    // None of the refusals above may leave a file record behind.
    EXPECT_EQ(count("direct_deposit_files"), 0);
}

TEST_F(DirectDepositPayroll, BalancedFileOffsetsTheCredits) {
    const auto run = run_on("2026-03-06");
    // Starts from the fixture's complete settings, so the offset fields are the only difference
    // from an ordinary file.
    auto s = settings;
    s.balanced = true;
    s.offset_routing = "011000015";
    s.offset_account = "99887766";
    s.offset_account_type = "savings";
    ASSERT_TRUE(payroll_tax::store_direct_deposit_settings(db(), key, s));
    const auto c = test::check_nacha(deposit(run, {ann, bob}));
    ASSERT_TRUE(c.problems.empty());
    ASSERT_EQ(c.entries.size(), 3u);
    EXPECT_EQ(c.service_class, "200");
    // The third entry is the offset: code 37 debits the savings account for the sum of the two
    // credits, which makes the service class 200 and the two totals equal.
    EXPECT_EQ(c.entries[2].code, "37");
    EXPECT_EQ(c.entries[2].receiver_id, "OFFSET         ");
    EXPECT_EQ(c.debit_total, c.credit_total);
    // The offset counts as an entry in the file but not in the records, which hold the employees'
    // paychecks only.
    EXPECT_EQ(last_file.entry_count, 2);
    EXPECT_EQ(count("direct_deposit_entries"), 2);
}

TEST_F(DirectDepositPayroll, HalfACentAndAUsedUpLine) {
    const auto carl = hire("Carl", "Moss");
    // Four digits are the shortest account number bank_details accepts.
    bank_details(carl, "021000021", "7777");
    const auto run = run_on("2026-03-06");
    // Carl's check is printed first, then (as if voided by hand) unnumbered:
    // his net pay is no longer on the run's net-pay line.
    ASSERT_NE(print(run, {carl}, "100").find("100"), std::string::npos);
    company.exec("UPDATE payroll_items SET check_number = NULL WHERE employee_id = " + std::to_string(carl));
    // Less than half a cent, so the amount in cents stays the same: 500.00 would become 500.004
    // and still be paid as 500.00. The net-pay line keeps the unshifted sum, and the difference
    // must not leave a remnant or count as a shortage.
    company.exec("UPDATE payroll_items SET net_pay = net_pay + 0.004 WHERE employee_id = " + std::to_string(bob));
    const auto before = balances();
    // Ann and Bob could be posted, but Carl's pay is no longer on the line. The request fails as a
    // whole, with no file and no changed balance.
    EXPECT_EQ(deposit(run, {ann, bob, carl}), "Business rule violation: The net pay of the pay run of " +
                                                  qv::dates::display_date(*text("SELECT pay_date FROM pay_runs WHERE id = " +
                                                                                std::to_string(run))) +
                                                  " isn't on the line checks are split from, so this check "
                                                  "can't be posted on its own.");
    EXPECT_EQ(count("direct_deposit_files"), 0);
    EXPECT_EQ(balances(), before);
    // The same request without Carl goes through, which shows that the refused one used up
    // nothing.
    ASSERT_EQ(deposit(run, {ann, bob}).substr(0, 3), "101");
    EXPECT_EQ(net_line_credit(run), "none");  // the second took the whole rest
    const auto sides = entry_sides(run);
    EXPECT_EQ(sides.first, sides.second);
}

TEST_F(DirectDepositPayroll, NoPaycheckIsPaidTwice) {
    (void)hire("Carl", "Moss");  // keeps part of the net-pay line
    const auto run = run_on("2026-03-06");
    // Two files planned at once for the same paycheck: the second is refused.
    auto first = payroll_tax::plan_direct_deposit_file(db(), key, request(run, bank, {ann}));
    auto second = payroll_tax::plan_direct_deposit_file(db(), key, request(run, bank, {ann}));
    ASSERT_TRUE(first && second);
    // Recording takes the plan by move, so a plan can't be used a second time.
    ASSERT_TRUE(payroll_tax::record_direct_deposit_file(db(), std::move(*first), std::nullopt));
    auto again = payroll_tax::record_direct_deposit_file(db(), std::move(*second), std::nullopt);
    ASSERT_FALSE(again);
    EXPECT_EQ(format_app_error(again.error()),
              "Validation error: Ann Lee's pay is already in a direct deposit file for this run.");
    // A file planned while the check is printed.
    auto planned = payroll_tax::plan_direct_deposit_file(db(), key, request(run, bank, {bob}));
    ASSERT_TRUE(planned);
    ASSERT_EQ(print(run, {bob}, "500"), "500");
    auto paid = payroll_tax::record_direct_deposit_file(db(), std::move(*planned), std::nullopt);
    ASSERT_FALSE(paid);
    EXPECT_EQ(format_app_error(paid.error()), "Validation error: Bob Stone was paid by printed check on this run. "
                                              "Void the check first to pay them by direct deposit.");
    // Of three plans only Ann's first was recorded, and the two refusals left no rows.
    EXPECT_EQ(count("direct_deposit_files"), 1);
    EXPECT_EQ(count("direct_deposit_entries"), 1);

    // Two real calls at the same moment on a new run: exactly one pays.
    const auto run2 = run_on("2026-03-13");
    std::string a, b;
    std::thread t1([&] { a = deposit(run2, {ann}, std::nullopt, "2026-03-13"); });
    // Calls the writer directly instead of deposit, which would have both threads assign
    // last_file. Each thread writes its own string, and the strings are read only after the joins.
    std::thread t2([&] {
        auto r = payroll_tax::write_direct_deposit_file(db(), key, request(run2, bank, {ann}, "2026-03-13"),
                                                        std::nullopt);
        b = r ? r->second : format_app_error(r.error());
    });
    t1.join();
    t2.join();
    // Either thread may win, so the test adds up the two outcomes: one text begins with 101, the
    // other is a refusal.
    EXPECT_EQ((a.substr(0, 3) == "101") + (b.substr(0, 3) == "101"), 1) << a << "\n" << b;
    // Counts stored entries as well, in case a losing call reported an error after writing its
    // row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM direct_deposit_entries e JOIN direct_deposit_files f ON f.id = e.file_id "
                     "WHERE f.pay_run_id = " + std::to_string(run2)),
              1);
    // A print of a paycheck that entered a file is refused.
    EXPECT_EQ(print(run2, {ann}, "600"), "Validation error: Ann Lee was paid by direct deposit on this run, so "
                                         "there's no check to print. Print their deposit advice instead.");
}

TEST_F(DirectDepositPayroll, ModifierDrawnAgainWhenAnotherFileTookIt) {
    const auto run = run_on("2026-03-06");
    // The plan takes the first letter of the day, A, but does not hold it.
    auto plan = payroll_tax::plan_direct_deposit_file(db(), key, request(run, bank, {ann}));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->file.file_id_modifier, 'A');
    // Index 33 of the file header is the modifier, after the three opening characters, two
    // ten-character numbers, the date and the time.
    ASSERT_EQ(prenote({bob}).substr(33, 1), "A");  // made meanwhile, same UTC day
    auto made = payroll_tax::record_direct_deposit_file(db(), std::move(*plan), std::nullopt);
    ASSERT_TRUE(made);
    // The letter is chosen again while recording, so the text returned differs from what was
    // planned.
    EXPECT_EQ(made->second.substr(33, 1), "B");
    EXPECT_TRUE(test::check_nacha(made->second).problems.empty());
    // The stored hash must belong to the text with B. A hash taken at planning time would not
    // match the file handed over.
    EXPECT_EQ(text("SELECT file_sha256 FROM direct_deposit_files WHERE id = " + std::to_string(made->first.id)),
              util::sha256_hex(made->second));
}

TEST_F(DirectDepositPayroll, PreviewStatuses) {
    const auto carl = hire("Carl", "Moss");
    const auto dora = hire("Dora", "Nash");
    const auto run = run_on("2026-03-06");
    // A routing number alone is not enough: without an account number the bank details count as
    // missing.
    company.exec("UPDATE employees SET bank_routing_number = '021000021', bank_account_number = NULL WHERE id = " +
                 std::to_string(carl));
    bank_details(dora, "021000021", "4444", "Savings");
    // These two amounts lie on either side of the rounding point. 0.005 becomes one cent and can
    // be paid; 0.004 becomes zero and there is nothing to pay.
    company.exec("UPDATE payroll_items SET net_pay = 0.005 WHERE employee_id = " + std::to_string(dora));
    company.exec("UPDATE payroll_items SET net_pay = 0.004 WHERE employee_id = " + std::to_string(carl));
    // Paychecks in the run's order: Lee, Moss, Nash, Stone.
    EXPECT_EQ(statuses(run), (std::vector{DirectDepositStatus::Ready, DirectDepositStatus::NoNetPay,
                                          DirectDepositStatus::Ready, DirectDepositStatus::Ready}));
    // With 10.00 to pay, the missing account number shows as Carl's status.
    company.exec("UPDATE payroll_items SET net_pay = 10 WHERE employee_id = " + std::to_string(carl));
    auto p = payroll_tax::build_direct_deposit_preview(db(), run);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lines[1].status, DirectDepositStatus::NoBankDetails);
    EXPECT_EQ(p->lines[2].account_type, "savings");
    EXPECT_TRUE(p->settings_complete);

    ASSERT_EQ(deposit(run, {ann}).substr(0, 3), "101");
    ASSERT_EQ(print(run, {bob}, "100"), "100");
    // Gives Ann a check number although she is in a file. The preview must still show InFile, so
    // the file is looked at before the check number.
    company.exec("UPDATE payroll_items SET check_number = '7' WHERE employee_id = " + std::to_string(ann));
    // A single paycheck counts as voided when a journal entry of type paycheck_void points to its
    // item; the run itself stays processed.
    company.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id) VALUES ('V-1', "
                 "'2026-03-06', 'paycheck_void', " + std::to_string(item_id(dora, run)) + ")");
    EXPECT_EQ(statuses(run), (std::vector{DirectDepositStatus::InFile, DirectDepositStatus::NoBankDetails,
                                          DirectDepositStatus::Voided, DirectDepositStatus::PaidByCheck}));
    // Voiding the run overrides the other statuses, including InFile and PaidByCheck.
    company.exec("UPDATE pay_runs SET status = 'void' WHERE id = " + std::to_string(run));
    EXPECT_EQ(statuses(run), std::vector<DirectDepositStatus>(4, DirectDepositStatus::Voided));
    // Refused because taking the posting back now would change an entry that the void has already
    // dealt with.
    EXPECT_EQ(remove(last_file.id),
              "Business rule violation: The pay run was voided after this file was made, so the file stays on record.");
}

TEST_F(DirectDepositPayroll, ASavingsAccountIsPaidAsSavingsInPreviewPrenoteAndFile) {
    const auto run = run_on("2026-03-06");
    // Case and leading blanks in the stored type must not matter. Anything that paid these
    // accounts as checking would send the money with the wrong code.
    for (const std::string typed : {"Savings", " SAVINGS", "savings"}) {
        bank_details(bob, "021000021", "555006789", typed);
        auto p = payroll_tax::build_direct_deposit_preview(db(), run);
        ASSERT_TRUE(p) << typed;
        EXPECT_EQ(p->lines[1].account_type, "savings") << typed;
        EXPECT_EQ(p->lines[1].status, DirectDepositStatus::Ready) << typed;
        // Prenotes use their own codes, 23 for checking and 33 for savings, where the pay-run file
        // has 22 and 32. The prenote comes before the deposit, so that last_file is the deposit
        // when it is removed below.
        const auto prenoted = test::check_nacha(prenote({ann, bob}));
        ASSERT_EQ(prenoted.entries.size(), 2u) << typed;
        EXPECT_EQ(prenoted.entries[0].code + prenoted.entries[1].code, "2333") << typed;
        const auto paid = test::check_nacha(deposit(run, {ann, bob}));
        ASSERT_TRUE(paid.problems.empty()) << typed;
        ASSERT_EQ(paid.entries.size(), 2u) << typed;
        EXPECT_EQ(paid.entries[0].code + paid.entries[1].code, "2232") << typed;
        // Makes both paychecks ready for the next spelling. The prenote stays, and doesn't stop
        // the next round's deposit.
        ASSERT_EQ(remove(last_file.id), "removed");
    }
    // A type that is neither is no account to pay into: not ready, and the file says why.
    bank_details(bob, "021000021", "555006789", "Brokerage");
    auto p = payroll_tax::build_direct_deposit_preview(db(), run);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lines[1].status, DirectDepositStatus::AccountTypeUnknown);
    // The unknown type is shown as stored, not normalized, so the user can see what to correct.
    EXPECT_EQ(p->lines[1].account_type, "Brokerage");
    EXPECT_NE(deposit(run, {bob}).find("Bob Stone's bank account type on file is \"Brokerage\""), std::string::npos);
    // Bob's account type holds up only files that include him.
    EXPECT_EQ(deposit(run, {ann}).substr(0, 3), "101");
    EXPECT_NE(prenote({bob}).find("Bob Stone's bank account type on file is \"Brokerage\""), std::string::npos);
}

TEST_F(DirectDepositPayroll, ANameWithNoLatinLetterIsNotPaidIntoABankFile) {
    const auto run = run_on("2026-03-06");
    // Only the first name changes. The Latin last name, Stone, is not enough, since the entry
    // would then carry just part of the person's name.
    for (const std::string name : {"\u0391\u03bb\u03ad\u03be\u03b7\u03c2", "\u738b\u82b3"}) {
        company.exec("UPDATE employees SET first_name = '" + name + "' WHERE id = " + std::to_string(bob));
        auto p = payroll_tax::build_direct_deposit_preview(db(), run);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->lines[1].status, DirectDepositStatus::NameNotLatin) << name;
        const std::string words = name + " Stone's name can't go into a bank file: the Individual Name of an ACH "
                                         "entry takes Latin letters only.";
        // Both kinds of file refuse the whole request, Ann included, and neither leaves a record.
        EXPECT_NE(prenote({ann, bob}).find(words), std::string::npos) << name;
        EXPECT_NE(deposit(run, {ann, bob}).find(words), std::string::npos) << name;
        EXPECT_EQ(count("direct_deposit_files"), 0) << name;
    }
    // This letter lies outside ASCII but is a Latin one and has a spelling, so the name is
    // accepted and written with a plain L.
    company.exec("UPDATE employees SET first_name = '\u0141ukasz' WHERE id = " + std::to_string(bob));
    const auto c = test::check_nacha(prenote({bob}));
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries[0].name.substr(0, 12), "LUKASZ STONE");
}

TEST_F(DirectDepositPayroll, TakingBackOneOfTwoFiles) {
    const auto run = run_on("2026-03-06");
    const auto before = balances();
    // The line's amount with both paychecks still on it, used at the end to check that the line is
    // whole again.
    const std::string full = net_line_credit(run);
    ASSERT_EQ(deposit(run, {ann}).substr(0, 3), "101");
    const auto ann_file = last_file.id;
    const std::string after_ann = net_line_credit(run);
    ASSERT_EQ(deposit(run, {bob}).substr(0, 3), "101");
    const auto bob_file = last_file.id;
    EXPECT_EQ(net_line_credit(run), "none");

    // A reconciled deposit keeps its file; once out of the reconciliation it goes.
    reconcile(std::stoll(item_text(run, bob, "check_line_id")), "completed");
    EXPECT_EQ(remove(bob_file), "Validation error: A deposit in this file is in a bank reconciliation, so it has been "
                                "sent. Remove it from the reconciliation first if it really wasn't.");
    // Undoes only the reconciliation, so the next removal shows that nothing else was blocking it.
    company.exec("DELETE FROM bank_reconciliation_items");
    EXPECT_EQ(remove(bob_file), "removed");
    // The used-up line comes back with Bob's pay alone. SQLite formats the expected amount too, so
    // both sides are rounded the same way.
    EXPECT_EQ(net_line_credit(run), text("SELECT printf('%.2f', " + std::to_string(net_pay_of(run, bob)) + ")"));
    // Removing Bob's file must not release Ann's paycheck, which belongs to the other file of the
    // same run.
    EXPECT_EQ(item_text(run, ann, "direct_deposit_file_id"), std::to_string(ann_file));
    EXPECT_EQ(remove(ann_file), "removed");
    EXPECT_EQ(net_line_credit(run), full);  // one line carrying the whole amount
    EXPECT_EQ(balances(), before);
    (void)after_ann;

    ASSERT_EQ(deposit(run, {ann}).substr(0, 3), "101");
    // Stands in for a voided paycheck: the entry's type and item id are what the removal looks
    // for.
    company.exec("INSERT INTO journal_entries (entry_number, entry_date, source_type, source_id) VALUES ('V-2', "
                 "'2026-03-06', 'paycheck_void', " + std::to_string(item_id(ann, run)) + ")");
    EXPECT_EQ(remove(last_file.id),
              "Business rule violation: A paycheck in this file was voided since, so the file stays on record.");
    // The void has to go first, or its refusal would come up again instead of the one about the
    // closed period.
    company.exec("DELETE FROM journal_entries WHERE entry_number = 'V-2'");
    // The file is dated Mar 6, inside the closed period, so its posting may no longer be reversed.
    company.exec("UPDATE company_settings SET period_closed_through = '2026-03-31' WHERE id = 1");
    EXPECT_NE(remove(last_file.id).find("so taking back a direct deposit file dated Mar 6, 2026 is not allowed"),
              std::string::npos);
    // A prenote file goes whatever the closed period.
    ASSERT_EQ(prenote({ann}).substr(0, 3), "101");
    EXPECT_EQ(remove(last_file.id), "removed");
    // What remains is Ann's pay-run file, which the closed period kept in place.
    EXPECT_EQ(count("direct_deposit_files"), 1);
}

}  // namespace
