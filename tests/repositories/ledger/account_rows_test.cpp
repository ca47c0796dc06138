// Account, account type and opening-balance document rows, read from a real
// company file.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_error.hpp"
#include "repositories/ledger/account_rows.hpp"
#include "support/company_file.hpp"

namespace qv::repo {
namespace {

// Returns a pointer into `list`, so it is valid only while that vector lives unchanged. A missing
// number gives nullptr, which is why the tests assert on the pointer before reading through it.
const models::Account* find(const std::vector<models::Account>& list, const std::string& number) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& a) { return a.account_number == number; });
    return it == list.end() ? nullptr : &*it;
}

TEST(AccountRows, SeededChartReadsWithItsTypesInNumberOrder) {
    test::CompanyFile file;
    auto all = list_all_accounts(file.conn());
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    ASSERT_FALSE(all->empty());
    // Account numbers are strings, so this order is by character, not by numeric value.
    EXPECT_TRUE(std::is_sorted(all->begin(), all->end(),
                               [](const auto& a, const auto& b) { return a.account_number < b.account_number; }));
    const models::Account* cash = find(*all, "1000");
    ASSERT_NE(cash, nullptr);
    EXPECT_TRUE(cash->id.has_value());
    EXPECT_EQ(cash->name, "Cash");  // its own name, not the type's "Cash and Bank"
    EXPECT_EQ(cash->account_type_name, "Cash and Bank");
    EXPECT_EQ(cash->category, "asset");
    EXPECT_EQ(cash->normal_balance, "debit");
    EXPECT_TRUE(cash->is_system_account);
    EXPECT_TRUE(cash->is_active);
    EXPECT_EQ(cash->current_balance, 0.0);
    EXPECT_TRUE(cash->created_at.has_value());

    auto active = list_active_accounts(file.conn());
    ASSERT_TRUE(active.has_value());
    // Every seeded account is active, so the filter drops nothing from a new file.
    EXPECT_EQ(active->size(), all->size());
}

// Account flags follow a stricter rule than "non-zero is true": the stored 5 and 2 below both read
// as false.
TEST(AccountRows, FlagsAreTrueOnlyForOneAndMissingTypesReadAbsent) {
    test::CompanyFile file;
    file.exec(
        "INSERT INTO accounts (account_number, name, account_type_id, is_system_account, is_active, current_balance) "
        "VALUES ('9001', 'Two active', 15, 5, 2, 12), ('9002', 'Retired', 15, 0, 0, 0)");
    // No account type has id 77, so this row has nothing to join to. The insert goes through
    // exec_unchecked because it leaves that reference dangling.
    file.exec_unchecked("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('9003', 'Orphan', 77)");
    auto all = list_all_accounts(file.conn());
    ASSERT_TRUE(all.has_value()) << format_app_error(all.error());
    const models::Account* two = find(*all, "9001");
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(two->is_active);
    EXPECT_FALSE(two->is_system_account);
    EXPECT_EQ(two->current_balance, 12.0);  // an INTEGER balance reads as a real
    const models::Account* orphan = find(*all, "9003");
    ASSERT_NE(orphan, nullptr);
    // The account keeps its own type id, while the three columns that come from the type row are
    // absent. A join that demanded a type would lose the account altogether.
    EXPECT_EQ(orphan->account_type_id, 77);
    EXPECT_FALSE(orphan->account_type_name.has_value());
    EXPECT_FALSE(orphan->category.has_value());
    EXPECT_FALSE(orphan->normal_balance.has_value());

    auto active = list_active_accounts(file.conn());
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(find(*active, "9001"), nullptr);  // the query compares the stored number with 1
    EXPECT_EQ(find(*active, "9002"), nullptr);
    // The orphan was inserted without is_active and is still listed, so the column defaults to 1
    // and a missing type does not hide an active account.
    EXPECT_NE(find(*active, "9003"), nullptr);
}

// A single bad value fails the whole read rather than skipping the row or putting in a default, so
// a caller never gets a list that is silently short.
TEST(AccountRows, OneUnreadableAccountFailsTheWholeList) {
    struct Case {
        const char* update;
        const char* message;
    };
    // The index in each message is the zero-based position in the select list, so moving a column
    // in the query changes these texts. Account 6700 lies past the start of the list, which shows
    // that rows read before the bad one are not returned. 4294967297 is 2^32 + 1: cut down to 32
    // bits it would become 1 and pass as an active account, so it has to be refused as out of
    // range.
    const Case cases[] = {
        {"UPDATE accounts SET is_active = NULL WHERE account_number = '6700'",
         "Database error: Invalid column type Null at index: 7, name: is_active"},
        {"UPDATE accounts SET is_system_account = NULL WHERE account_number = '1000'",
         "Database error: Invalid column type Null at index: 6, name: is_system_account"},
        {"UPDATE accounts SET current_balance = NULL WHERE account_number = '1000'",
         "Database error: Invalid column type Null at index: 8, name: current_balance"},
        // Text columns turn stored numbers into text; a blob keeps its class.
        {"UPDATE accounts SET system_role = x'07' WHERE account_number = '1000'",
         "Database error: Invalid column type Blob at index: 11, name: system_role"},
        {"UPDATE accounts SET current_balance = 'lots' WHERE account_number = '1000'",
         "Database error: Invalid column type Text at index: 8, name: current_balance"},
        {"UPDATE accounts SET is_active = 4294967297 WHERE account_number = '1000'",
         "Database error: Integer 4294967297 out of range at index 7"},
    };
    for (const Case& c : cases) {
        // A new file for each case keeps one broken value from causing the next case's error.
        test::CompanyFile file;
        file.exec(c.update);
        auto all = list_all_accounts(file.conn());
        ASSERT_FALSE(all.has_value()) << c.update;
        EXPECT_EQ(format_app_error(all.error()), c.message);
    }
}

// Three failures stay apart by kind: no such row, a row that holds an unusable value, and a file
// that cannot be read properly. Callers can then report a wrong id differently from a damaged
// company file.
TEST(AccountRows, LoadTellsAMissingAccountFromADamagedFile) {
    test::CompanyFile file;
    auto missing = load_account(file.conn(), 999999);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Account 999999 not found");
    // Relies on the seeded chart giving account 1000 the id 1; the update and the loads below use
    // the same id.
    auto cash = load_account(file.conn(), 1);
    ASSERT_TRUE(cash.has_value()) << format_app_error(cash.error());
    EXPECT_EQ(cash->account_number, "1000");

    file.exec("UPDATE accounts SET is_active = NULL WHERE id = 1");
    auto unreadable = load_account(file.conn(), 1);
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().kind(), AppError::Kind::Database);

    auto damaged = file.damaged_copy();
    // The pointer is dereferenced next, so a failed copy must stop the test here.
    ASSERT_NE(damaged, nullptr);
    auto broken = load_account(*damaged, 1);
    ASSERT_FALSE(broken.has_value());
    // Account 1 has had a NULL flag since the update above, yet the damaged copy reports
    // DamagedFile and not the Database kind that the flag alone gives.
    EXPECT_EQ(broken.error().kind(), AppError::Kind::DamagedFile);
    auto list = list_all_accounts(*damaged);
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error().kind(), AppError::Kind::DamagedFile);
}

TEST(AccountRows, AccountTypesInIdOrderAndTheirWrongTypes) {
    test::CompanyFile file;
    auto types = list_account_types(file.conn());
    ASSERT_TRUE(types.has_value());
    // The seeded types run from id 1 to id 16; a type added to or removed from the seed changes
    // this count and the last id below.
    ASSERT_EQ(types->size(), 16u);
    EXPECT_EQ(types->front().id, 1);
    EXPECT_EQ(types->front().name, "Cash and Bank");
    EXPECT_EQ(types->front().category, "asset");
    EXPECT_EQ(types->front().normal_balance, "debit");
    EXPECT_EQ(types->back().id, 16);

    // A blob is not converted to text, and the bad value in the fourth type fails the list
    // although the first three are readable.
    file.exec("UPDATE account_types SET category = x'33' WHERE id = 4");
    auto bad = list_account_types(file.conn());
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(format_app_error(bad.error()), "Database error: Invalid column type Blob at index: 2, name: category");
}

TEST(AccountRows, OpeningDocumentRowsOfAnAccount) {
    test::CompanyFile file;
    // The two document kinds reach account 31 by different routes. An invoice line names a
    // service, and that service's income account is 31; a bill line names account 31 itself.
    // Customer 1 has a blank company name and customer 2 has padded text, to exercise how the
    // party name is built.
    file.exec(R"sql(
        INSERT INTO customers (id, company_name, first_name, last_name) VALUES
            (1, '  ', ' Ada ', 'Lovelace'), (2, ' Acme Ltd ', 'X', 'Y');
        INSERT INTO services (id, code, name, income_account_id) VALUES (1, 'OPENING-BALANCE', 'Opening balance', 31);
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) VALUES
            (1, 'OB-2', 1, '2026-01-02', '2026-02-01', 'sent', 100, 60.5),
            (2, 'OB-1', 2, '2026-01-01', '2026-01-31', 'sent', 50, 50),
            (3, 'OB-3', 2, '2026-01-01', '2026-01-31', 'void', 70, 70);
        INSERT INTO invoice_line_items (invoice_id, description, service_id) VALUES
            (1, 'Owed', 1), (2, 'Owed', 1), (3, 'Owed', 1);
        INSERT INTO vendors (id, company_name) VALUES (1, 'Paper Co');
        INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, balance_due) VALUES
            (1, 'B-1', 1, '2026-01-05', '2026-02-05', 'unpaid', 80, 80);
        INSERT INTO bill_line_items (bill_id, account_id, description) VALUES (1, 31, 'Owed');
    )sql");
    auto invoices = list_opening_balance_invoices(file.conn(), 31);
    ASSERT_TRUE(invoices.has_value()) << format_app_error(invoices.error());
    // Three invoices have a line for the service, but OB-3 is void and is left out.
    ASSERT_EQ(invoices->size(), 2u);
    // OB-1 is dated a day before OB-2 and comes first, although its id is higher.
    EXPECT_EQ((*invoices)[0].number, "OB-1");
    // The company name wins when it has text and is trimmed: ' Acme Ltd ' becomes "Acme Ltd", and
    // the names X and Y are ignored. A company name of blanks only counts as empty, so the next
    // row falls back to the trimmed first and last names, joined by one space.
    EXPECT_EQ((*invoices)[0].party, "Acme Ltd");
    EXPECT_EQ((*invoices)[1].party, "Ada Lovelace");
    EXPECT_EQ((*invoices)[1].amount, 100.0);
    EXPECT_EQ((*invoices)[1].balance_due, 60.5);
    EXPECT_EQ((*invoices)[1].due_date, "2026-02-01");
    // No service earns into account 1, so the result is an empty list and not an error.
    EXPECT_TRUE(list_opening_balance_invoices(file.conn(), 1)->empty());

    auto bills = list_opening_balance_bills(file.conn(), 31);
    ASSERT_TRUE(bills.has_value()) << format_app_error(bills.error());
    ASSERT_EQ(bills->size(), 1u);
    EXPECT_EQ((*bills)[0].party, "Paper Co");
    EXPECT_EQ((*bills)[0].id, 1);
}

}  // namespace
}  // namespace qv::repo
