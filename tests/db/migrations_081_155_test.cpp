// Upgrades of files made by an older program, for the steps 81 to 155: rows
// kept, missing built-in rows added once, and the corrective steps applied to
// old rows (and only to the rows they are meant for).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "support/schema_fixture.hpp"
#include "support/temp_dir.hpp"

using namespace qv::db;
using qv::test::company_file_at_step;
using qv::test::exec_ok;
using qv::test::query_double;
using qv::test::query_int;
using qv::test::query_text;

namespace {

// A failed ASSERT_TRUE returns from the function it stands in, which must therefore return void.
// It ends this helper, not the test that called it, so the test's own checks still run afterwards.
void upgrade_fully_checked(Connection& c) {
    auto r = apply_migrations(c);
    ASSERT_TRUE(r) << r.error();
    // The upgrade runs on to the newest step known to the program, past 155 if there are later
    // ones, so the values expected in these tests must also hold after those later steps.
    EXPECT_EQ(qv::test::schema_version(c), latest_schema_version());
    EXPECT_EQ(query_int(c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

// Returns a piece of SQL, not an id: a subquery in parentheses that can stand as a value inside
// VALUES and is looked up when that statement runs. The number goes between the quotes as it is,
// so it must not contain a quote itself.
std::string account_id(const char* number) {
    return std::string("(SELECT id FROM accounts WHERE account_number = '") + number + "')";
}

}  // namespace

TEST(SchemaSteps81To155, RowsOfOlderFilesSurviveAndTakeTheNewDefaults) {
    qv::test::TempDir dir;
    // The directory is declared before the connection. Locals are destroyed in reverse order, so
    // the connection goes first and the directory holding its file after it.
    auto c = company_file_at_step(dir / "accounting.db", 80);
    ASSERT_TRUE(c);
    // Parents come before the rows that refer to them, and the references are written as plain 1.
    // That works because the first row put into an empty table gets id 1.
    exec_ok(*c, R"(
        INSERT INTO customers (company_name, email) VALUES ('Acme', 'a@example.com');
        INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total, balance_due)
            VALUES ('INV-1000', 1, '2025-03-01', '2025-03-31', 125.5, 125.5);
        INSERT INTO invoice_line_items (invoice_id, description, quantity, unit_price, line_total)
            VALUES (1, 'Design work', 1, 125.5, 125.5);
        INSERT INTO payments (invoice_id, payment_date, amount) VALUES (1, '2025-03-10', 25.5);
        INSERT INTO vendors (company_name) VALUES ('Paper Co');
        INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, total) VALUES ('B-1', 1, '2025-02-01', '2025-03-01', 80);
        INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('Ada', 'Lovelace', 52000);
        INSERT INTO pay_runs (pay_run_number, pay_period_start, pay_period_end, pay_date, status)
            VALUES ('PR-1', '2025-01-01', '2025-01-14', '2025-01-17', 'processed');
        INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, net_pay) VALUES (1, 1, 2000, 1500);
    )");
    upgrade_fully_checked(*c);

    // In SQL, joining text with a null gives null, so one empty column would wipe out the whole
    // string. Columns that may be null are therefore wrapped in IFNULL and show up as the word
    // null.
    EXPECT_EQ(query_text(*c, "SELECT invoice_number || '|' || total || '|' || balance_due || '|' || row_version || '|' "
                             "|| IFNULL(external_ref, 'null') || '|' || IFNULL(created_by, 'null') FROM invoices"),
              "INV-1000|125.5|125.5|0|null|null");
    EXPECT_EQ(query_text(*c, "SELECT description || '|' || line_total FROM invoice_line_items"), "Design work|125.5");
    // The payment of 25.5 was inserted without lowering the invoice, and balance_due above is
    // still 125.5. The upgrade keeps the stored amounts as they were and does not work out
    // balances again from payments.
    EXPECT_EQ(query_text(*c, "SELECT amount || '|' || to_undeposited_funds || '|' || IFNULL(deposit_id, 'null') || '|' "
                             "|| IFNULL(voided_at, 'null') FROM payments"),
              "25.5|0|null|null");
    // The total went in as 80 and reads back as 80.0, because the column stores real numbers and
    // SQLite prints those with a decimal point. Whole-number columns such as to_undeposited_funds
    // print without one.
    EXPECT_EQ(query_text(*c, "SELECT bill_number || '|' || total || '|' || IFNULL(recurring_bill_id, 'null') FROM bills"),
              "B-1|80.0|null");
    // The run was already processed before the upgrade. It becomes a regular run, but its
    // posting_version stays null, which keeps it distinguishable from runs that carry a version.
    EXPECT_EQ(query_text(*c, "SELECT run_type || '|' || IFNULL(posting_version, 'null') FROM pay_runs"), "regular|null");
    EXPECT_EQ(query_text(*c, "SELECT gross_pay || '|' || net_pay || '|' || shareholder_health || '|' || "
                             "supplemental_flat FROM payroll_items"),
              "2000.0|1500.0|0.0|0");
    EXPECT_EQ(query_text(*c, "SELECT first_name || '|' || state_withholding_exempt || '|' || "
                             "state_reduced_withholding || '|' || IFNULL(wage_account_id, 'null') FROM employees"),
              "Ada|0|0.0|null");
    EXPECT_EQ(query_text(*c, "SELECT company_name || '|' || tax_id_type FROM vendors"), "Paper Co|ein");
    // The test inserted no templates, so these six come with the file or from the steps.
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM email_templates"), 6);
}

// Steps 81 to 88 and 100: vendor id kinds, account roles and built-in flags,
// and the accounts placed by candidate numbers.
TEST(SchemaSteps81To155, AccountRolesAndCandidateNumbersOnOlderCharts) {
    // One chart of accounts as a user may have left it, with the number that Undeposited Funds
    // must then end up with.
    struct Case {
        std::vector<const char*> taken;  // numbers the user already used for other accounts
        const char* undeposited;
    };
    // Each case takes one more candidate than the one before. With 1050 and 1055 in use the
    // account goes to 1059; with 1059 gone as well it falls back to 1050-UF, which is not a plain
    // number.
    const Case cases[] = {
        {{}, "1050"},
        {{"1050"}, "1055"},
        {{"1050", "1055"}, "1059"},
        {{"1050", "1055", "1059"}, "1050-UF"},
    };
    for (const Case& k : cases) {
        // Adds the expected number to failure messages, which tells the four cases apart.
        SCOPED_TRACE(k.undeposited);
        // A new directory for each case, because the file name is the same and the accounts taken
        // in one case must not be seen by the next.
        qv::test::TempDir dir;
        auto c = company_file_at_step(dir / "accounting.db", 80);
        ASSERT_TRUE(c);
        for (const char* n : k.taken) {
            exec_ok(*c, std::string("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('") + n +
                            "', 'Petty cash " + n + "', 1)");
        }
        // The user renamed 4200, unmarked it as built-in and removed 4900.
        exec_ok(*c, R"(
            UPDATE accounts SET name = 'Misc income', is_system_account = 0 WHERE account_number = '4200';
            DELETE FROM accounts WHERE account_number = '4900';
            INSERT INTO vendors (company_name, tax_id_type) VALUES ('Blank', ''), ('Spaces', '   '), ('Ssn', 'ssn');
            INSERT INTO vendors (company_name) VALUES ('Default');
            UPDATE vendors SET tax_id_type = NULL WHERE company_name = 'Default';
        )");
        upgrade_fully_checked(*c);

        // Empty text, spaces and null all become ein, while ssn is kept. The row Default is set to
        // null by a separate UPDATE, since leaving the column out of the INSERT would let a column
        // default fill it. The inner ORDER BY hands group_concat the rows by id, so the joined
        // text can be compared as a whole.
        EXPECT_EQ(query_text(*c, "SELECT group_concat(company_name || '=' || tax_id_type, ',') FROM "
                                 "(SELECT * FROM vendors ORDER BY id)"),
                  "Blank=ein,Spaces=ein,Ssn=ssn,Default=ein");
        // The role goes to the account with the expected number, whatever its name is now. The
        // user's name stays, but the built-in flag that was taken off is set again.
        EXPECT_EQ(query_text(*c, "SELECT name || '|' || system_role || '|' || is_system_account FROM accounts "
                                 "WHERE account_number = '4200'"),
                  "Misc income|other_income|1");
        // With 4900 deleted there is no row to give the role to, so the account is created anew
        // with its name, type and description.
        EXPECT_EQ(query_text(*c, "SELECT name || '|' || system_role || '|' || is_system_account || '|' || account_type_id "
                                 "|| '|' || description FROM accounts WHERE account_number = '4900'"),
                  "Foreign Exchange Gain (Loss)|fx_gain_loss|1|13|Difference arising when a foreign-currency invoice "
                  "or bill is settled at a rate other than the one it was raised at.");
        // Looked up by role, because the number is what differs from case to case.
        EXPECT_EQ(query_text(*c, "SELECT account_number || '|' || name || '|' || account_type_id || '|' || "
                                 "is_system_account FROM accounts WHERE system_role = 'undeposited_funds'"),
                  std::string(k.undeposited) + "|Undeposited Funds|1|1");
        EXPECT_EQ(query_text(*c, "SELECT system_role FROM accounts WHERE account_number = '6900'"),
                  "employee_reimbursements");
        // Accounts sitting on a candidate number are passed over, not adopted: they get neither
        // the role nor the built-in flag.
        for (const char* n : k.taken) {
            EXPECT_EQ(query_text(*c, std::string("SELECT IFNULL(system_role, 'none') || '|' || is_system_account "
                                                 "FROM accounts WHERE account_number = '") + n + "'"),
                      "none|0");
        }
        // The total is the same in all four cases, since a taken number moves the new account but
        // does not drop it. Equal counts here and below mean that no account holds a role without
        // being marked as built-in. A step that adds another role changes both numbers.
        EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE system_role IS NOT NULL"), 25);
        EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE system_role IS NOT NULL AND is_system_account = 1"),
                  25);
    }
}

// An account whose number lost its role to another account keeps what it has,
// and a role already held is not given again (the unique role index would
// otherwise stop the upgrade).
TEST(SchemaSteps81To155, RolesAreNotGivenTwice) {
    qv::test::TempDir dir;
    // Step 83 is late enough for the column system_role to exist, which the update below needs.
    auto c = company_file_at_step(dir / "accounting.db", 83);
    ASSERT_TRUE(c);
    exec_ok(*c, "UPDATE accounts SET system_role = 'cash' WHERE account_number = '1020'");
    upgrade_fully_checked(*c);
    // Account 1020 keeps the role it was given by hand, and 1000 goes without one.
    EXPECT_EQ(query_text(*c, "SELECT account_number FROM accounts WHERE system_role = 'cash'"), "1020");
    EXPECT_EQ(query_text(*c, "SELECT IFNULL(system_role, 'none') FROM accounts WHERE account_number = '1000'"), "none");
}

TEST(SchemaSteps81To155, LaterBuiltInAccountsAreAddedWhenTheirRoleIsMissing) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 110);
    ASSERT_TRUE(c);
    // 6150 and 6160 are in use; 3900 is an ordinary account of the user's.
    exec_ok(*c, R"(
        INSERT INTO accounts (account_number, name, account_type_id) VALUES ('6150', 'Staff meals', 15), ('6160', 'Gifts', 15),
            ('3900', 'Partner equity', 10);
    )");
    upgrade_fully_checked(*c);
    // Benefits would collide at 6150 and 6160 and so land on 6170; opening balance equity finds
    // 3900 in use and takes 3910. The other three meet no conflict. Rows are listed by id, so the
    // expected text also fixes the order in which the accounts were added.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(system_role || '=' || account_number, ',') FROM (SELECT * FROM accounts "
                             "WHERE system_role IN ('employee_benefits', 'employee_advances', 'bad_debts', "
                             "'opening_balance_equity', 'asset_disposal_gain_loss') ORDER BY id)"),
              "employee_benefits=6170,employee_advances=1310,bad_debts=6750,opening_balance_equity=3910,"
              "asset_disposal_gain_loss=4950");
    // Sharing a number with a built-in account is not enough to be given its role: the user's 3900
    // is left as it was.
    EXPECT_EQ(query_text(*c, "SELECT name || '|' || IFNULL(system_role, 'none') FROM accounts WHERE account_number = '3900'"),
              "Partner equity|none");
}

TEST(SchemaSteps81To155, ReversalsFindTheEntryTheyReverse) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 120);
    ASSERT_TRUE(c);
    const std::string cash = account_id("1000"), sales = account_id("4000");
    // Writes an entry with two lines. The type and source are pasted in as SQL, so text brings its
    // own quotes and NULL can be passed as well. The sales line takes the cash amounts with debit
    // and credit swapped, which keeps each entry in balance: 100 debited to cash is 100 credited
    // to sales.
    auto entry = [&](int id, const char* number, const char* type, const char* source, double cash_debit,
                     double cash_credit, int adjusting = 0) {
        exec_ok(*c, "INSERT INTO journal_entries (id, entry_number, entry_date, source_type, source_id, is_adjusting) "
                    "VALUES (" + std::to_string(id) + ", '" + number + "', '2025-05-01', " + type + ", " + source +
                        ", " + std::to_string(adjusting) + ")");
        // std::to_string writes six decimals, so the 50.004 used below reaches the database as
        // 50.004000 and is not rounded to cents on the way.
        exec_ok(*c, "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES (" +
                        std::to_string(id) + ", " + cash + ", " + std::to_string(cash_debit) + ", " +
                        std::to_string(cash_credit) + "), (" + std::to_string(id) + ", " + sales + ", " +
                        std::to_string(cash_credit) + ", " + std::to_string(cash_debit) + ")");
    };
    // This entry has source 7, while the reversal after it has source 1. Matching on source and
    // mirrored amounts would not connect the two, so the link has to come from the way the
    // reversal names its entry.
    entry(1, "JE-1", "'invoice'", "7", 100, 0, 1);
    entry(2, "rev-0001", "'reversal'", "1", 0, 100, 1);  // named by its number, any letter case
    // Same source and same amounts as entry 4. Both would fit the reversal in entry 6, which makes
    // the choice between them part of the test.
    entry(3, "JE-3", "'bill'", "9", 50, 0);
    entry(4, "JE-4", "'bill'", "9", 50, 0);               // the latest mirrored entry of source 9
    // Its amount fits entry 6 and it is more recent than entry 4, but its source is 8, so it must
    // not be picked.
    entry(5, "JE-5", "'bill'", "8", 50, 0);               // another source
    entry(6, "JE-6", "'reversal'", "9", 0, 50.004);       // mirrors 4 within half a cent
    entry(7, "JE-7", "'reversal'", "9", 0, 70);           // mirrors nothing
    entry(8, "JE-8", "NULL", "NULL", 20, 0);
    // In SQL, null = null is not true. A plain comparison of the sources would miss this pair, so
    // the step has to treat two missing sources as equal.
    entry(9, "JE-9", "'reversal'", "NULL", 0, 20);        // no source on either side counts as the same
    entry(10, "REV-0010", "'reversal'", "12345", 0, 5);   // names no entry, and no entry mirrors it
    entry(11, "JE-11", "'opening_balance_close'", "NULL", 1, 0, 1);
    upgrade_fully_checked(*c);

    // A dash stands for an entry with no link. Entry 6 goes to 4 and not to 3 or 5, and entries 7
    // and 10 stay unlinked instead of being tied to a poor match.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || '>' || IFNULL(reverses_entry_id, '-'), ',') FROM "
                             "(SELECT * FROM journal_entries WHERE source_type = 'reversal' ORDER BY id)"),
              "2>1,6>4,7>-,9>8,10>-");
    // Reversals and the closing of opening balances are never adjusting.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || is_adjusting, ',') FROM "
                             "(SELECT * FROM journal_entries WHERE id IN (1, 2, 11) ORDER BY id)"),
              "1:1,2:0,11:0");
}

TEST(SchemaSteps81To155, ExtraWithholdingMovesOutOfOtherDeductions) {
    qv::test::TempDir dir;
    // The employees already have their extra withholding columns at step 142, but the payroll
    // items still carry the extra amounts inside other_deductions.
    auto c = company_file_at_step(dir / "accounting.db", 142);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO employees (id, first_name, last_name, pay_rate, state, work_state, additional_withholding,
                               state_extra_withholding, state_withholding_exempt) VALUES
            (1, 'No', 'Extra', 1, 'OH', '  ', 0, 0, 0),
            (2, 'Both', 'Extras', 1, 'NJ', 'PA', 20, 5, 0),
            (3, 'Other', 'Deduction', 1, 'TX', NULL, 20, 5, 0),
            (4, 'State', 'Exempt', 1, 'CA', '', 20, 5, 1),
            (5, 'Null', 'Extra', 1, 'WA', NULL, NULL, NULL, 0);
        INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date)
            VALUES (1, 'PR-1', '2025-01-01', '2025-01-14', '2025-01-17');
        INSERT INTO payroll_items (id, pay_run_id, employee_id, work_state, federal_tax, state_tax, other_deductions) VALUES
            (1, 1, 1, NULL, 100, 30, 12.5),
            (2, 1, 1, 'KY', 100, 30, 7.25),
            (3, 1, 2, NULL, 100, 10, 25),
            (4, 1, 3, NULL, 100, 10, 30),
            (5, 1, 4, NULL, 100, 10, 20.004),
            (6, 1, 5, NULL, 100, 10, 0.004),
            (7, 1, 5, NULL, 100, 10, 3.333);
    )");
    upgrade_fully_checked(*c);

    // Item 3 holds exactly the employee's extras, 20 + 5 = 25, so 20 goes to federal and 5 to
    // state tax. Item 4 holds 30 against the same 25 and is left alone. In item 5 the employee is
    // exempt from state tax, so 20 is the amount to match, and 20.004 is close enough. Employees
    // without extras have the whole deduction moved to state tax, as in items 1, 2 and 7. The
    // 0.004 of item 6 is less than half a cent and stays.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || federal_tax || '/' || state_tax || '/' || other_deductions, "
                             "',') FROM (SELECT * FROM payroll_items ORDER BY id)"),
              "1:100.0/42.5/0.0,2:100.0/37.25/0.0,3:120.0/15.0/0.0,4:100.0/10.0/30.0,5:120.0/10.0/0.0,"
              "6:100.0/10.0/0.004,7:100.0/13.33/0.0");
    // One record per changed item; 4 and 6 have none. The state is the item's own (KY), else the
    // employee's work state (PA before NJ), else the home state, with blank work states skipped
    // (OH, CA). Amounts are in whole cents, so 3.333 is recorded as 3.33.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(payroll_item_id || ':' || pay_run_id || '/' || employee_id || '/' || "
                             "state || '/' || federal_amount || '/' || state_amount || '/' || source, ',') FROM "
                             "(SELECT * FROM withholding_reclassifications ORDER BY payroll_item_id)"),
              "1:1/1/OH/0.0/12.5/upgrade,2:1/1/KY/0.0/7.25/upgrade,3:1/2/PA/20.0/5.0/upgrade,"
              "5:1/4/CA/20.0/0.0/upgrade,7:1/5/WA/0.0/3.33/upgrade");
}

TEST(SchemaSteps81To155, RegisterEntriesGetTheirDetailsFromTheDescription) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 145);
    ASSERT_TRUE(c);
    const std::string bank = account_id("1010"), supplies = account_id("6400"), sales = account_id("4000");
    exec_ok(*c, "INSERT INTO bank_accounts (id, name, ledger_account_id) VALUES (1, 'Operating', " + bank + ")");
    // Both bank accounts use the same ledger account. The ledger lines cannot tell them apart, so
    // the details must take the bank account from the entry's source_id.
    exec_ok(*c, "INSERT INTO bank_accounts (id, name, ledger_account_id) VALUES (2, 'Closed', " + bank + ")");
    // Writes the header alone. Lines are added separately, so that an entry can also be left
    // without lines, as entry 3 is.
    auto entry = [&](int id, const char* description, const char* type, const char* source) {
        exec_ok(*c, "INSERT INTO journal_entries (id, entry_number, entry_date, description, source_type, source_id) "
                    "VALUES (" + std::to_string(id) + ", 'JE-" + std::to_string(id) + "', '2025-06-01', " +
                        description + ", " + type + ", " + source + ")");
    };
    auto line = [&](int entry_id, const std::string& account, double debit, double credit) {
        exec_ok(*c, "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) VALUES (" +
                        std::to_string(entry_id) + ", " + account + ", " + std::to_string(debit) + ", " +
                        std::to_string(credit) + ")");
    };
    // The three escaped bytes are one dash in UTF-8. The text splits into the label with the check
    // number, the payee after the dash and the memo in parentheses. The space after the dash
    // matters to the compiler too: a hex escape takes in every hex digit that follows, and the A
    // of Acme is one.
    entry(1, "'Check #1042 \xE2\x80\x94 Acme Supply (office chairs)'", "'bank_register'", "1");
    line(1, bank, 0, 50), line(1, supplies, 50, 0);
    entry(2, "'Deposit \xE2\x80\x94 Client A'", "'bank_register'", "1");  // the label wins over a negative amount
    line(2, bank, 0, 10), line(2, sales, 10, 0);
    entry(3, "'Coffee'", "'bank_register'", "1");  // no label, net exactly 0
    // Without a label the sign of the net amount on the bank's ledger account decides: 30 debited
    // and nothing credited makes a deposit. The description is not taken for a payee or a memo.
    entry(4, "'Refund from vendor'", "'bank_register'", "1");
    line(4, bank, 30, 0), line(4, supplies, 0, 30);
    // A missing description must not lose the entry. The type still follows from the net of +5,
    // and the text details stay null.
    entry(5, "NULL", "'bank_register'", "1");
    line(5, bank, 5, 0), line(5, sales, 0, 5);
    // With no line on the bank's account the net is 0, which would make this a withdrawal. The
    // label is what makes it a transfer.
    entry(6, "'Transfer out \xE2\x80\x94 Savings'", "'bank_register'", "1");
    line(6, supplies, 40, 0), line(6, sales, 0, 40);  // no line on the bank's account
    entry(7, "'Check #7'", "'bank_register'", "NULL");   // no bank account named
    entry(8, "'Deposit'", "'invoice'", "1");              // not a register entry
    // Has a memo but no dash, so the parentheses are read even when there is no payee.
    entry(9, "'Withdrawal (fee)'", "'bank_register'", "2");
    line(9, bank, 0, 2), line(9, sales, 2, 0);
    // A register entry of a bank account deleted long ago.
    exec_ok(*c, "INSERT INTO bank_accounts (id, name, ledger_account_id) VALUES (3, 'Gone', " + bank + ")");
    // Inserted while bank account 3 still exists. After the DELETE its source_id points to
    // nothing, and the upgrade has to pass it by without failing.
    entry(10, "'Check #9 \xE2\x80\x94 Old payee'", "'bank_register'", "3");
    exec_ok(*c, "DELETE FROM bank_accounts WHERE id = 3");
    upgrade_fully_checked(*c);

    // Puts one details row into a single string. A dash marks an empty column.
    auto details = [&](int id) {
        return query_text(*c, "SELECT bank_account_id || '|' || entry_type || '|' || IFNULL(payee, '-') || '|' || "
                              "IFNULL(check_number, '-') || '|' || IFNULL(memo, '-') || '|' || to_print || '|' || "
                              "IFNULL(printed_at, '-') || '|' || IFNULL(payee_address, '-') FROM bank_register_details "
                              "WHERE journal_entry_id = " + std::to_string(id));
    };
    EXPECT_EQ(details(1), "1|check|Acme Supply|1042|office chairs|0|-|-");
    EXPECT_EQ(details(2), "1|deposit|Client A|-|-|0|-|-");
    // A net of exactly 0 counts as a withdrawal; a deposit needs an amount above 0.
    EXPECT_EQ(details(3), "1|withdrawal|-|-|-|0|-|-");
    EXPECT_EQ(details(4), "1|deposit|-|-|-|0|-|-");
    EXPECT_EQ(details(5), "1|deposit|-|-|-|0|-|-");
    EXPECT_EQ(details(6), "1|transfer|Savings|-|-|0|-|-");
    EXPECT_EQ(details(9), "2|withdrawal|-|-|fee|0|-|-");
    // Entries 7, 8 and 10 get no details: one names no bank account, one is an invoice posting,
    // and one names a bank account that is gone.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(journal_entry_id, ',') FROM (SELECT journal_entry_id FROM "
                             "bank_register_details ORDER BY 1)"),
              "1,2,3,4,5,6,9");
}

TEST(SchemaSteps81To155, BudgetVariancesAndTotalsAreRecomputed) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 147);
    ASSERT_TRUE(c);
    const std::string revenue = account_id("4000"), rent = account_id("6200");
    exec_ok(*c, R"(
        INSERT INTO budgets (id, name, fiscal_year, start_date, end_date, total_budgeted, total_spent) VALUES
            (1, 'Mixed', 2025, '2025-01-01', '2025-12-31', 1500, 1600),
            (2, 'Revenue only', 2025, '2025-01-01', '2025-12-31', 0, 0),
            (3, 'Empty', 2025, '2025-01-01', '2025-12-31', 99, 99);
    )");
    // Takes the variance as given instead of working it out, so that rows can start with a value
    // that does not fit their amounts.
    auto item = [&](int budget, const std::string& account, double budgeted, double actual, double variance) {
        exec_ok(*c, "INSERT INTO budget_items (budget_id, account_id, period_start, period_end, budgeted_amount, "
                    "actual_amount, variance) VALUES (" + std::to_string(budget) + ", " + account +
                        ", '2025-01-01', '2025-12-31', " + std::to_string(budgeted) + ", " + std::to_string(actual) +
                        ", " + std::to_string(variance) + ")");
    };
    item(1, revenue, 1000, 1200, 0);
    // The true difference would be 100. The odd 7 shows whether the step touches expense rows: it
    // must come out unchanged.
    item(1, rent, 500, 400, 7);
    item(2, revenue, 1000, 900, 0);
    item(2, revenue, 200, 300, 0);
    upgrade_fully_checked(*c);

    // Revenue rows become actual minus budgeted: 1200 - 1000 = 200, 900 - 1000 = -100 and 300 -
    // 200 = 100.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(variance, ',') FROM (SELECT variance FROM budget_items ORDER BY id)"),
              "200.0,7.0,-100.0,100.0");
    // Budget 1 mixes both kinds, so its totals count the rent alone: 500 and 400. Budget 2 has
    // nothing but revenue, so revenue is added up instead: 1000 + 200 and 900 + 300, both 1200.
    // Budget 3 has no items and drops from 99 to 0, not to null.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || total_budgeted || '/' || total_spent, ',') FROM "
                             "(SELECT * FROM budgets ORDER BY id)"),
              "1:500.0/400.0,2:1200.0/1200.0,3:0.0/0.0");
}

TEST(SchemaSteps81To155, BuiltIn2026StateTablesAreCorrectedOnlyWhileTheOldValuesHold) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 132);
    ASSERT_TRUE(c);
    // Rows 2 and 10 repeat the values of rows 1 and 7 for 2025, to show that the year is checked
    // as well as the values. In the brackets, base_tax is the tax on the income below the
    // threshold: 20000 at 0.014 gives the 280 of the second row.
    exec_ok(*c, R"(
        INSERT INTO state_tax_tables (id, state_code, tax_year, tax_type, allowance_value, additional_exemption,
                                      standard_deduction_single, standard_deduction_married, notes) VALUES
            (1, 'IL', 2026, 'flat_rate', 0, 0, 0, 0, NULL),
            (2, 'IL', 2025, 'flat_rate', 0, 0, 0, 0, NULL),
            (3, 'IN', 2026, 'flat_rate', 500, 0, 0, 0, NULL),
            (4, 'VA', 2026, 'bracketed', 930, 0, 8000, 16000, NULL),
            (5, 'CA', 2026, 'bracketed', 0, 168.30, 5540, 11080, NULL),
            (6, 'GA', 2026, 'flat_rate', 3700, 0, 12000, 24000, NULL),
            (7, 'CO', 2026, 'flat_rate', 0, 0, 0, 0, NULL),
            (8, 'NJ', 2026, 'bracketed', 0, 0, 0, 0, '1.4-10.75% graduated rates'),
            (9, 'CT', 2026, 'bracketed', 0, 0, 0, 0, '3-6.99% graduated rates'),
            (10, 'CO', 2025, 'flat_rate', 0, 0, 0, 0, NULL);
        INSERT INTO state_tax_brackets (state_tax_table_id, filing_status, threshold, rate, base_tax, bracket_order) VALUES
            (8, 'single', 0, 0.014, 0, 1), (8, 'single', 20000, 0.0175, 280, 2),
            (8, 'married_filing_jointly', 0, 0.014, 0, 1);
    )");
    upgrade_fully_checked(*c);

    // Columns that the INSERT left out read 0.0 on rows the steps did not touch. The
    // additional_exemption of the California row is not among the values compared.
    auto row = [&](int id) {
        return query_text(*c, "SELECT allowance_value || '|' || additional_allowance_value || '|' || "
                              "standard_deduction_single || '|' || standard_deduction_married || '|' || "
                              "IFNULL(standard_deduction_head_of_household, '-') || '|' || "
                              "IFNULL(standard_deduction_married_separately, '-') FROM state_tax_tables WHERE id = " +
                                  std::to_string(id));
    };
    EXPECT_EQ(row(1), "2925.0|1000.0|0.0|0.0|0.0|0.0");
    EXPECT_EQ(row(2), "0.0|0.0|0.0|0.0|0.0|0.0");
    EXPECT_EQ(row(3), "500.0|0.0|0.0|0.0|0.0|0.0");  // edited by the user: left alone
    // Only the additional allowance changes here; the 930 and both deductions were right already
    // and stay.
    EXPECT_EQ(row(4), "930.0|800.0|8000.0|16000.0|0.0|0.0");
    EXPECT_EQ(row(5), "0.0|1000.0|5540.0|11080.0|0.0|0.0");
    // The old allowance and both deductions are replaced, and the two filing statuses that had no
    // amount of their own get 15000.
    EXPECT_EQ(row(6), "5000.0|5000.0|15000.0|30000.0|15000.0|15000.0");
    EXPECT_EQ(row(7), "0.0|0.0|5500.0|11000.0|5500.0|5500.0");
    EXPECT_EQ(row(10), "0.0|0.0|0.0|0.0|0.0|0.0");
    // The note was still the built-in text, so it is replaced and the supplemental rate is filled
    // in. A note written by the user is kept, as the next test shows.
    EXPECT_EQ(query_text(*c, "SELECT notes || '|' || supplemental_rate FROM state_tax_tables WHERE id = 8"),
              "NJ-WT rate tables A-E, 1.5-11.8%; $1,000 per exemption|0.118");
    EXPECT_EQ(query_text(*c, "SELECT notes FROM state_tax_tables WHERE id = 9"),
              "CT-W4 codes A-F through the TPG-211 employer tables (exemption, 2-6.99% rates, add-back, recapture, "
              "personal tax credit)");
    // The three old brackets are gone, not mixed with the new ones: single had two rows and now
    // has seven, and three lettered tables have joined them.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(filing_status || '=' || n, ',') FROM (SELECT filing_status, COUNT(*) n "
                             "FROM state_tax_brackets WHERE state_tax_table_id = 8 GROUP BY 1 ORDER BY 1)"),
              "married_filing_jointly=8,single=7,table_c=8,table_d=8,table_e=6");
    // Spot check of one row in the middle of a table, since the counts above say nothing about the
    // amounts.
    EXPECT_EQ(query_text(*c, "SELECT threshold || '|' || rate || '|' || base_tax FROM state_tax_brackets "
                             "WHERE state_tax_table_id = 8 AND filing_status = 'table_e' AND bracket_order = 3"),
              "35000.0|0.058|600.0");
}

// A New Jersey table that the user already rebuilt keeps its brackets; one
// with no brackets at all gets the built-in ones.
TEST(SchemaSteps81To155, NewJerseyBracketsReplaceOnlyTheOldOnes) {
    struct Case {
        const char* brackets;  // rows for table 1, or "" for none
        const char* expected;  // filing_status=count,...
    };
    // The first case starts at 0.015 instead of the old 0.014. The second has the old first rate
    // but lacks the bracket at 20000 that went with it. Both count as the user's own work and keep
    // their rows. Only the table without brackets is filled.
    const Case cases[] = {
        {"(1, 'single', 0, 0.015, 0, 1), (1, 'single', 20000, 0.0175, 300, 2)", "single=2"},
        {"(1, 'single', 0, 0.014, 0, 1)", "single=1"},
        {"", "married_filing_jointly=8,single=7,table_c=8,table_d=8,table_e=6"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.brackets);
        qv::test::TempDir dir;
        auto c = company_file_at_step(dir / "accounting.db", 134);
        ASSERT_TRUE(c);
        // The note differs from the built-in one in all three cases, so the note and the empty
        // supplemental rate must stay even when the brackets are filled in.
        exec_ok(*c, "INSERT INTO state_tax_tables (id, state_code, tax_year, tax_type, notes) "
                    "VALUES (1, 'NJ', 2026, 'bracketed', 'my own table')");
        // VALUES needs at least one row, so the case without brackets skips the statement.
        if (*k.brackets) {
            exec_ok(*c, std::string("INSERT INTO state_tax_brackets (state_tax_table_id, filing_status, threshold, rate, "
                                    "base_tax, bracket_order) VALUES ") + k.brackets);
        }
        upgrade_fully_checked(*c);
        EXPECT_EQ(query_text(*c, "SELECT group_concat(filing_status || '=' || n, ',') FROM (SELECT filing_status, "
                                 "COUNT(*) n FROM state_tax_brackets GROUP BY 1 ORDER BY 1)"),
                  k.expected);
        EXPECT_EQ(query_text(*c, "SELECT notes || '|' || IFNULL(supplemental_rate, '-') FROM state_tax_tables"),
                  "my own table|-");
    }
}

TEST(SchemaSteps81To155, EmailTemplatesAreAddedOnceAndEditedOnesKept) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 99);
    ASSERT_TRUE(c);
    // Added at step 99, before the remaining steps bring in a built-in credit_memo template that
    // would clash with it.
    exec_ok(*c, "INSERT INTO email_templates (template_type, subject, body_html) "
                "VALUES ('credit_memo', 'Our credit note', '<p>Hi</p>')");
    upgrade_fully_checked(*c);
    // The user's credit_memo appears once beside the five other types, so the missing templates
    // were added around it.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(template_type, ',') FROM (SELECT template_type FROM email_templates "
                             "ORDER BY template_type)"),
              "credit_memo,estimate,giving_statement,invoice,payment_receipt,payment_reminder");
    EXPECT_EQ(query_text(*c, "SELECT subject FROM email_templates WHERE template_type = 'credit_memo'"),
              "Our credit note");
    // The names in double braces are stored as they are; the upgrade does not fill them in.
    EXPECT_EQ(query_text(*c, "SELECT body_text FROM email_templates WHERE template_type = 'giving_statement'"),
              "Dear {{customer_name}},\n\nThank you for your support. Attached is a statement of the contributions we "
              "received from you between {{period_start}} and {{period_end}}, totaling {{total}}.\n\n{{company_name}}");
}

// Every table with row_version: any update, whatever it sets (also
// row_version itself), leaves the version exactly one higher.
TEST(SchemaSteps81To155, EveryUpdateRaisesRowVersionByOne) {
    qv::test::TempDir dir;
    // Built at the newest step directly, so no upgrade runs here. The test is about the triggers
    // of the finished schema.
    auto c = company_file_at_step(dir / "accounting.db", known_step_count());
    ASSERT_TRUE(c);
    // Rows are made with references unchecked: only the trigger is under test.
    exec_ok(*c, "PRAGMA foreign_keys = OFF");
    // Asks the schema itself for the tables that have the column, so a new table is tested without
    // being listed here.
    auto tables = c->query_all("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) p "
                               "WHERE m.type = 'table' AND p.name = 'row_version' ORDER BY m.name",
                               [](Stmt& s) { return s.get_text(0); });
    ASSERT_TRUE(tables);
    // Without a fixed number the loop would also pass on a list that is empty or too short. A step
    // that adds or drops a table with row_version must change it.
    ASSERT_EQ(tables->size(), 44u);
    for (const std::string& t : *tables) {
        SCOPED_TRACE(t);
        // Fill every NOT NULL column without a default with a value of its type.
        auto cols = c->query_all("SELECT name, type FROM pragma_table_info(?1) WHERE \"notnull\" = 1 AND "
                                 "dflt_value IS NULL AND pk = 0",
                                 [](Stmt& s) { return std::pair(s.get_text(0), s.get_text(1)); }, t);
        ASSERT_TRUE(cols);
        // The key is excluded from the column query and set by hand, so the statements below can
        // name the row by its id.
        std::string names = "id", values = "1000";
        for (const auto& [name, type] : *cols) {
            names += ", " + name;
            // A text column called title would get 'xtitle', and columns of other types get 1.
            values += type == "TEXT" ? ", 'x" + name + "'" : ", 1";
        }
        exec_ok(*c, "INSERT INTO " + t + " (" + names + ") VALUES (" + values + ")");
        const std::string version = "SELECT row_version FROM " + t + " WHERE id = 1000";
        EXPECT_EQ(query_int(*c, version), 0);
        // The trigger counts from the version before the update: 0 + 1 = 1. Counting from the
        // value being written would give 100.
        exec_ok(*c, "UPDATE " + t + " SET row_version = 99 WHERE id = 1000");
        EXPECT_EQ(query_int(*c, version), 1);
        // An update that changes nothing counts as well, so the version tells how often a row was
        // written and not whether its contents differ.
        exec_ok(*c, "UPDATE " + t + " SET id = id WHERE id = 1000");
        EXPECT_EQ(query_int(*c, version), 2);
        // Writing 0 cannot turn the version back: it goes from 2 to 3.
        exec_ok(*c, "UPDATE " + t + " SET row_version = 0 WHERE id = 1000");
        EXPECT_EQ(query_int(*c, version), 3);
    }
    exec_ok(*c, "PRAGMA foreign_keys = ON");
}

TEST(SchemaSteps81To155, SalesTaxActivityNetsCreditsOut) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", known_step_count());
    ASSERT_TRUE(c);
    // The amounts fit the rate of 6.25 percent: 160 gives 10, and 50 gives 3.125, rounded to 3.13,
    // which makes the receipt 53.13. The credit has the same amounts as the invoice, so the two
    // should cancel out.
    exec_ok(*c, "INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
                "INSERT INTO tax_jurisdictions (id, name, tax_rate) VALUES (1, 'State', 6.25);"
                "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date) "
                "VALUES (1, 'INV-1', 1, '2025-04-02', '2025-05-02');"
                "INSERT INTO sales_tax_collected (invoice_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date) "
                "VALUES (1, 1, 160, 10, '2025-04-02');"
                "INSERT INTO sales_receipts (id, receipt_number, customer_id, receipt_date, amount, income_account_id) "
                "VALUES (1, 'SR-1', 1, '2025-04-03', 53.13, " + account_id("4000") + ");"
                "INSERT INTO sales_receipt_tax (receipt_id, jurisdiction_id, taxable_amount, tax_amount, receipt_date) "
                "VALUES (1, 1, 50, 3.13, '2025-04-03');"
                "INSERT INTO customer_credits (id, credit_number, customer_id, credit_date) VALUES (1, 'CM-1', 1, '2025-04-04');"
                "INSERT INTO customer_credit_tax (credit_id, jurisdiction_id, taxable_amount, tax_amount, credit_date) "
                "VALUES (1, 1, 160, 10, '2025-04-04');");
    // A line names its invoice or its sales receipt; a credit line names neither and has its
    // amounts negated. The query sets no order of its own, so the expected text follows the order
    // in which the view delivers invoices, receipts and credits.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(IFNULL(invoice_id, '-') || '|' || IFNULL(sales_receipt_id, '-') || '|' "
                             "|| jurisdiction_id || '|' || taxable_amount || '|' || tax_amount || '|' || sale_date, ',') "
                             "FROM sales_tax_activity"),
              "1|-|1|160.0|10.0|2025-04-02,-|1|1|50.0|3.13|2025-04-03,-|-|1|-160.0|-10.0|2025-04-04");
    // 10 + 3.13 - 10 leaves the tax of the receipt. The small tolerance is there because sums of
    // binary fractions need not come out at exactly 3.13.
    EXPECT_NEAR(query_double(*c, "SELECT SUM(tax_amount) FROM sales_tax_activity"), 3.13, 1e-9);
    // Deleting the credit takes its tax rows, and so its lines in the view, with it.
    exec_ok(*c, "DELETE FROM customer_credits WHERE id = 1");
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM sales_tax_activity"), 2);
}
