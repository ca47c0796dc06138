// Upgrades of files made by the first eighty schema steps: rows kept, seeds
// present once, and the corrective steps applied to old rows.
#include <gtest/gtest.h>

#include <string>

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

// Applies the steps still missing from a file built at an earlier one. ASSERT_TRUE returns only
// from this helper, so a failed upgrade marks the test as failed but its later checks still run,
// on a half-upgraded file. Read the first failure first.
void upgrade_fully(Connection& c) {
    auto r = apply_migrations(c);
    ASSERT_TRUE(r) << r.error();
}

}  // namespace

// Reads a file built at exactly step 80 and never upgraded, so seeds added by later steps do not
// change these counts. A changed seed within the first eighty steps has to be matched here.
TEST(SchemaSteps1To80, NewFileSeeds) {
    // Declared before the connection, so it is destroyed after it and the database is closed by
    // the time the directory object goes.
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 80);
    ASSERT_TRUE(c);
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM account_types"), 16);
    EXPECT_EQ(query_text(*c, "SELECT name || '/' || category || '/' || normal_balance FROM account_types WHERE id = 7"),
              "Credit Card/liability/credit");
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts"), 33);
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE is_system_account = 1"), 19);
    // The inner query fixes the order and the limit before group_concat joins the rows; a LIMIT on
    // the outer query would act on the single joined row and cut nothing.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(account_number, ',') FROM (SELECT account_number FROM accounts "
                             "ORDER BY id LIMIT 4)"),
              "1000,1010,1020,1100");
    EXPECT_EQ(query_text(*c, "SELECT name FROM accounts WHERE account_number = '6000'"), "Salaries & Wages");
    // Accounts seeded in a new file carry no description, unlike the 4300 row that an upgrade adds
    // further down, so a description also tells which path made a row.
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE description IS NOT NULL"), 0);

    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM currencies WHERE is_active = 1"), 15);
    EXPECT_EQ(query_text(*c, "SELECT group_concat(code, ',') FROM (SELECT code FROM currencies WHERE decimal_places = 0 "
                             "ORDER BY code)"),
              "JPY,KRW");
    // The rupee sign as its three UTF-8 bytes, escaped so that the check does not depend on the
    // encoding of this source file.
    EXPECT_EQ(query_text(*c, "SELECT symbol FROM currencies WHERE code = 'INR'"), "\xE2\x82\xB9");
    // In SQLite, joining with || gives NULL as soon as one part is NULL, so this one comparison
    // also proves that all four columns are filled.
    EXPECT_EQ(query_text(*c, "SELECT effective_date || ' ' || rate_per_mile || ' ' || rate_type || ' ' || notes "
                             "FROM mileage_rates"),
              "2026-01-01 0.7 standard IRS standard mileage rate for 2026");

    // These tables hold their settings in the row with id 1. The table name is added to each
    // failure message because all of them share the same two checks.
    for (const char* table : {"company_settings", "encryption_settings", "app_settings", "email_settings",
                              "payment_settings", "simplefin_connection", "auth_settings"}) {
        EXPECT_EQ(query_int(*c, std::string("SELECT COUNT(*) FROM ") + table + " WHERE id = 1"), 1) << table;
        // Single-row tables refuse any other id.
        EXPECT_FALSE(c->exec_batch(std::string("INSERT INTO ") + table + " (id) VALUES (2)")) << table;
    }
    EXPECT_EQ(query_text(*c, "SELECT company_name || '/' || entity_type FROM company_settings"),
              "My Company/sole_proprietorship");
    EXPECT_EQ(query_text(*c, "SELECT '[' || access_url || ']' || is_active FROM simplefin_connection"), "[]0");

    // An inactive template would drop out of the list and a reordered seed would change it, so the
    // text checks presence, active flag and order together.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(template_type, ',') FROM (SELECT template_type FROM email_templates "
                             "WHERE is_active = 1 ORDER BY id)"),
              "invoice,estimate,payment_receipt,payment_reminder");
    EXPECT_EQ(query_text(*c, "SELECT body_text FROM email_templates WHERE template_type = 'payment_receipt'"),
              "Payment Receipt\n\nDear {{customer_name}},\n\nThank you for your payment of {{payment_amount}} on "
              "{{payment_date}}.\n\nInvoice: {{invoice_number}}\nPayment method: {{payment_method}}\nRemaining balance: "
              "{{balance_due}}\n\nThank you for your business!\n\n{{company_name}}");
    // Compared character for character, line breaks and placeholders included. The Pay Now button
    // sits inside the payment_link condition, so the condition and its closing tag are part of
    // what must stay intact.
    EXPECT_EQ(query_text(*c, "SELECT body_html FROM email_templates WHERE template_type = 'invoice'"),
              "<h2>Invoice {{invoice_number}}</h2>\n<p>Dear {{customer_name}},</p>\n<p>Please find attached invoice "
              "{{invoice_number}} for {{total_amount}}.</p>\n<p>Due date: {{due_date}}</p>\n{{#if payment_link}}<p><a "
              "href=\"{{payment_link}}\" style=\"background-color: #2563eb; color: white; padding: 12px 24px; "
              "text-decoration: none; border-radius: 6px;\">Pay Now</a></p>{{/if}}\n<p>Thank you for your "
              "business!</p>\n<p>{{company_name}}</p>");
}

TEST(SchemaSteps1To80, RowsOfTheFirstStepSurviveTheUpgrade) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 1);
    ASSERT_TRUE(c);
    // Rows go in from parent to child: the line item names invoice 1, which names customer 1. The
    // amounts agree, 2.5 x 100.3 = 250.75, and the UPDATE relies on account 1010 being seeded by
    // the first step.
    exec_ok(*c, R"sql(
INSERT INTO customers (id, company_name, email) VALUES (1, 'Acme Ltd', 'ap@acme.test');
INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, balance_due)
VALUES (1, 'INV-1000', 1, '2024-03-01', '2024-03-31', 'sent', 250.75, 250.75);
INSERT INTO invoice_line_items (invoice_id, description, quantity, unit_price, line_total)
VALUES (1, 'Consulting', 2.5, 100.3, 250.75);
UPDATE accounts SET current_balance = 1234.56 WHERE account_number = '1010';
)sql");
    upgrade_fully(*c);
    // The INSERT named none of the last four columns, so their defaults show here. A real number
    // prints with its decimal point (1.0, 0.0) and an integer without (0), so the column types are
    // checked too.
    EXPECT_EQ(query_text(*c, "SELECT invoice_number || ' ' || status || ' ' || total || ' ' || currency_code || ' ' || "
                             "exchange_rate || ' ' || freight_amount || ' ' || reminder_count FROM invoices"),
              "INV-1000 sent 250.75 USD 1.0 0.0 0");
    // No class was given, and without coalesce that one NULL would turn the whole joined text into
    // NULL.
    EXPECT_EQ(query_text(*c, "SELECT description || ' ' || quantity || ' ' || line_total || ' ' || "
                             "coalesce(class_id, 'none') FROM invoice_line_items"),
              "Consulting 2.5 250.75 none");
    EXPECT_EQ(query_text(*c, "SELECT company_name || ' ' || default_currency_code FROM customers"), "Acme Ltd USD");
    // The balance set before the upgrade is still there, so no later step seeded the account
    // afresh over it.
    EXPECT_DOUBLE_EQ(query_double(*c, "SELECT current_balance FROM accounts WHERE account_number = '1010'"), 1234.56);
}

TEST(SchemaSteps1To80, MissingSeedsAreAddedOnceOnOlderFiles) {
    qv::test::TempDir dir;
    {
        // A file from before the currency and mileage steps, without its mileage rate.
        auto c = company_file_at_step(dir / "a.db", 17);
        ASSERT_TRUE(c);
        // Leaves USD as the only currency. The upgrade must add the other fourteen without
        // doubling USD, which makes the 15 expected below.
        exec_ok(*c, "DELETE FROM mileage_rates; DELETE FROM currencies WHERE code <> 'USD'");
        upgrade_fully(*c);
        EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM currencies"), 15);
        // This wording differs from the note in a new file, so it proves that the row came from
        // the upgrade and is not a leftover of the original seed.
        EXPECT_EQ(query_text(*c, "SELECT notes FROM mileage_rates WHERE rate_type = 'standard' AND "
                                 "effective_date = '2026-01-01'"),
                  "IRS 2026 Standard Business Mileage Rate");
        EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM mileage_rates"), 1);
    }
    {
        // A file that has the rate keeps its one row.
        auto c = company_file_at_step(dir / "b.db", 19);
        ASSERT_TRUE(c);
        upgrade_fully(*c);
        EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM mileage_rates"), 1);
        // The original wording is still there: the upgrade neither replaced the existing rate nor
        // added its own beside it.
        EXPECT_EQ(query_text(*c, "SELECT notes FROM mileage_rates"), "IRS standard mileage rate for 2026");
    }
}

TEST(SchemaSteps1To80, FreightAndDiscountAccountsAreAddedOnlyWhenTheirNumberIsFree) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 74);
    ASSERT_TRUE(c);
    // Sets up both cases in one file: number 4300 is free, while 5100 is taken by an account under
    // a name of the user's own.
    exec_ok(*c, "DELETE FROM accounts WHERE account_number = '4300';"
                "UPDATE accounts SET name = 'Vendor Discounts' WHERE account_number = '5100'");
    upgrade_fully(*c);
    EXPECT_EQ(query_text(*c, "SELECT name || '/' || account_type_id || '/' || is_system_account || '/' || description "
                             "FROM accounts WHERE account_number = '4300'"),
              "Freight Income/12/1/Delivery and shipping charges billed to customers.");
    // The taken number gets no second row, and the next check shows that the existing account
    // keeps its name.
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE account_number = '5100'"), 1);
    EXPECT_EQ(query_text(*c, "SELECT name FROM accounts WHERE account_number = '5100'"), "Vendor Discounts");
}

TEST(SchemaSteps1To80, BankAccountLastFourIsFilledFromPlainNumbersOnly) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 57);
    ASSERT_TRUE(c);
    // One row for each case: a long plain number gives its last four digits, a value starting with
    // ENC: gives none, three digits are too few, NULL stays NULL, and exactly four digits are
    // taken whole.
    exec_ok(*c, R"sql(
INSERT INTO employees (id, first_name, last_name, pay_rate, bank_account_number) VALUES
    (1, 'A', 'A', 1, '000123456789'),
    (2, 'B', 'B', 1, 'ENC:c2VhbGVkIHZhbHVl'),
    (3, 'C', 'C', 1, '123'),
    (4, 'D', 'D', 1, NULL),
    (5, 'E', 'E', 1, '4321');
)sql");
    upgrade_fully(*c);
    // group_concat skips NULLs, so without coalesce the result would read 6789,4321 and not show
    // which employees were left empty.
    EXPECT_EQ(query_text(*c, "SELECT group_concat(coalesce(bank_account_last_four, '-'), ',') FROM "
                             "(SELECT bank_account_last_four FROM employees ORDER BY id)"),
              "6789,-,-,-,4321");
    // The stored numbers themselves are untouched.
    EXPECT_EQ(query_text(*c, "SELECT bank_account_number FROM employees WHERE id = 2"), "ENC:c2VhbGVkIHZhbHVl");
}

TEST(SchemaSteps1To80, UntrackedProductsLoseStrayQuantities) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 62);
    ASSERT_TRUE(c);
    // Covers a stray quantity on either side of zero (5 and -2) for untracked products, with a
    // tracked one holding the same 5 to show that the flag decides, not the amount.
    exec_ok(*c, R"sql(
INSERT INTO products (id, name, track_inventory, quantity_on_hand) VALUES
    (1, 'Untracked', 0, 5), (2, 'Tracked', 1, 5), (3, 'Untracked negative', 0, -2);
)sql");
    upgrade_fully(*c);
    EXPECT_EQ(query_text(*c, "SELECT group_concat(quantity_on_hand, ',') FROM (SELECT quantity_on_hand FROM products "
                             "ORDER BY id)"),
              "0.0,5.0,0.0");
}

// Builds the file with every known step applied, so the triggers are tested as the newest schema
// leaves them and no upgrade is needed.
TEST(SchemaSteps1To80, EveryUpdateRaisesRowVersionByExactlyOne) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", known_step_count());
    ASSERT_TRUE(c);
    exec_ok(*c, "INSERT INTO customers (id, company_name) VALUES (1, 'Acme')");
    const std::string version = "SELECT row_version FROM customers WHERE id = 1";
    EXPECT_EQ(query_int(*c, version), 0);
    // The cases run in order on the same row, so each expected value builds on the one before: 0,
    // then 1, 2, 3, and still 3 when the update matches no row. Adding or moving a case shifts the
    // values after it.
    struct Case {
        const char* update;
        std::int64_t after;
    } cases[] = {
        {"UPDATE customers SET company_name = company_name WHERE id = 1", 1},  // nothing new
        {"UPDATE customers SET row_version = 99 WHERE id = 1", 2},            // the trigger wins
        {"UPDATE customers SET row_version = 0, notes = 'x' WHERE id = 1", 3},
        {"UPDATE customers SET notes = 'y' WHERE id = 2", 3},  // another row: unchanged
    };
    for (const auto& k : cases) {
        exec_ok(*c, k.update);
        EXPECT_EQ(query_int(*c, version), k.after) << k.update;
    }
    // Seeded rows start at 0 like new ones, and one statement over many rows
    // raises each row once.
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE row_version <> 0"), 0);
    // Without a WHERE clause this touches every account and changes no value. As all of them stood
    // at 0 just before, a row at anything but 1 was missed or raised more than once.
    exec_ok(*c, "UPDATE accounts SET is_active = is_active");
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM accounts WHERE row_version <> 1"), 0);
}
