// Upgrades of files made by the program before step 156: the rows they hold
// are kept and moved only where a step means to. Estimate, order and
// purchase-order lines gain their class and location (existing lines
// unclassified, as they were shown), purchase orders a project and projects a
// service (none), and an estimate an order was already made of is marked
// converted, so it can't be converted a second time; one a cancelled order
// named stays as it was.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "support/schema_fixture.hpp"
#include "support/temp_dir.hpp"

using namespace qv::db;
using qv::test::company_file_at_step;
using qv::test::exec_ok;
using qv::test::query_int;
using qv::test::query_text;

namespace {

void upgrade_to_latest_checked(Connection& c) {
    auto r = apply_migrations(c);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(qv::test::schema_version(c), latest_schema_version());
    EXPECT_EQ(qv::test::query_int(c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
}

}  // namespace

// The built-in 2026 Ohio table stored its $26,050 as a floor; after the
// upgrade it is the amount its rate starts from. A table the user changed,
// another year's, and the floors of other states stay as they were.
TEST(SchemaSteps156On, OhioAmountBecomesWhereItsRateStarts) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 155);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO state_tax_tables (id, state_code, tax_year, tax_type, flat_rate, allowance_value,
                                      minimum_withholding_threshold, supplemental_rate, notes) VALUES
            (1, 'OH', 2026, 'flat_rate', 0.0275, 2500, 26050, 0.0275,
             '2.75% flat rate on income above $26,050 (budget bill, effective 2026)'),
            (2, 'OH', 2025, 'flat_rate', 0.035, 2500, 26050, 0.035, NULL),
            (3, 'CA', 2026, 'bracketed', NULL, 0, 13190, 0.1023, NULL),
            (4, 'MD', 2026, 'bracketed', NULL, 3200, 1600, 0.0575, NULL),
            (5, 'oh', 2027, 'flat_rate', 0.0275, 2500, 30000, 0.0275, NULL);
    )");
    upgrade_to_latest_checked(*c);
    auto row = [&](int id) {
        return query_text(*c, "SELECT minimum_withholding_threshold || '|' || exempt_income_threshold || '|' || "
                              "flat_rate FROM state_tax_tables WHERE id = " + std::to_string(id));
    };
    EXPECT_EQ(row(1), "0.0|26050.0|0.0275");
    EXPECT_EQ(row(2), "26050.0|0.0|0.035");  // another year: as stored
    EXPECT_EQ(query_text(*c, "SELECT minimum_withholding_threshold || '|' || exempt_income_threshold FROM "
                             "state_tax_tables WHERE id = 3"),
              "13190.0|0.0");
    EXPECT_EQ(query_text(*c, "SELECT minimum_withholding_threshold || '|' || exempt_income_threshold FROM "
                             "state_tax_tables WHERE id = 4"),
              "1600.0|0.0");
    EXPECT_EQ(row(5), "30000.0|0.0|0.0275");
    EXPECT_EQ(query_text(*c, "SELECT notes FROM state_tax_tables WHERE id = 1"),
              "2.75% flat rate on income above $26,050 (budget bill, effective 2026)");
}

// The one state employer ID the company kept becomes its home state's; a
// company without a state or without an ID gets no row.
TEST(SchemaSteps156On, SingleStateIdBecomesTheHomeStates) {
    const struct {
        const char* settings;
        const char* rows;
    } cases[] = {
        {"state = ' oh ', state_employer_id = ' 51-234567 '", "OH=51-234567"},
        {"state = 'OH', state_employer_id = '   '", ""},
        {"state = NULL, state_employer_id = '51-234567'", ""},
    };
    // Without a state of its own, the only state its paychecks were paid in
    // takes the ID; paychecks in two states leave it to the user.
    for (const auto& k : cases) {
        qv::test::TempDir dir;
        auto c = company_file_at_step(dir / "accounting.db", 155);
        ASSERT_TRUE(c);
        exec_ok(*c, "INSERT OR IGNORE INTO company_settings (id, company_name) VALUES (1, 'Acme')");
        exec_ok(*c, std::string("UPDATE company_settings SET ") + k.settings + " WHERE id = 1");
        upgrade_to_latest_checked(*c);
        EXPECT_EQ(query_text(*c, "SELECT COALESCE(group_concat(state_code || '=' || employer_id), '') FROM "
                                 "employer_tax_ids"),
                  k.rows)
            << k.settings;
        // The settings row itself is left as it was.
        EXPECT_EQ(qv::test::query_int(*c, "SELECT COUNT(*) FROM company_settings WHERE id = 1"), 1);
    }
    for (const auto& [staff, rows] :
         {std::pair{"(1, 'A', 'B', 20, 'KY')", "KY=51-234567"},
          std::pair{"(1, 'A', 'B', 20, 'KY'), (2, 'C', 'D', 20, 'IN')", ""}}) {
        qv::test::TempDir dir;
        auto c = company_file_at_step(dir / "accounting.db", 155);
        ASSERT_TRUE(c);
        exec_ok(*c, "INSERT OR IGNORE INTO company_settings (id, company_name) VALUES (1, 'Acme')");
        exec_ok(*c, "UPDATE company_settings SET state = '', state_employer_id = '51-234567' WHERE id = 1");
        exec_ok(*c, std::string("INSERT INTO employees (id, first_name, last_name, pay_rate, state) VALUES ") + staff);
        exec_ok(*c, "INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date) VALUES "
                    "(1, 'PR-1', '2026-01-01', '2026-01-07', '2026-01-09')");
        exec_ok(*c, "INSERT INTO payroll_items (pay_run_id, employee_id, work_state) SELECT 1, id, 'XX' FROM employees");
        upgrade_to_latest_checked(*c);
        EXPECT_EQ(query_text(*c, "SELECT COALESCE(group_concat(state_code || '=' || employer_id), '') FROM "
                                 "employer_tax_ids"),
                  rows)
            << staff;
    }
}

TEST(SchemaSteps156On, LinesGainTheirTagsAndOrderedEstimatesAreConverted) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 155);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO customers (company_name) VALUES ('Acme');
        INSERT INTO estimates (estimate_number, customer_id, estimate_date, status) VALUES
            ('EST-1', 1, '2026-03-01', 'accepted'), ('EST-2', 1, '2026-03-01', 'accepted'),
            ('EST-3', 1, '2026-03-01', 'sent');
        INSERT INTO estimate_line_items (estimate_id, description, quantity, unit_price) VALUES (1, 'Framing', 2, 50);
        INSERT INTO sales_orders (order_number, customer_id, estimate_id, order_date, status) VALUES
            ('SO-1', 1, 1, '2026-03-02', 'open'), ('SO-2-CANCELLED', 1, 2, '2026-03-02', 'cancelled');
        INSERT INTO sales_order_line_items (sales_order_id, description, quantity, unit_price) VALUES (1, 'Framing', 2, 50);
        INSERT INTO vendors (company_name) VALUES ('Cedar');
        INSERT INTO purchase_orders (po_number, vendor_id, order_date) VALUES ('PO-1', 1, '2026-03-01');
        INSERT INTO purchase_order_line_items (purchase_order_id, description, quantity, unit_price) VALUES (1, 'Posts', 4, 25);
        INSERT INTO projects (name) VALUES ('Deck');
        INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('Ada', 'Lovelace', 52000);
    )");
    auto r = qv::db::apply_migrations(*c);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(qv::test::schema_version(*c), qv::db::latest_schema_version());
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);

    EXPECT_EQ(query_text(*c, "SELECT group_concat(estimate_number || ':' || status, ',') FROM "
                             "(SELECT * FROM estimates ORDER BY id)"),
              "EST-1:converted,EST-2:accepted,EST-3:sent");
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM estimates WHERE converted_at IS NOT NULL"), 1);
    for (const char* table : {"estimate_line_items", "sales_order_line_items", "purchase_order_line_items"})
        EXPECT_EQ(query_int(*c, std::string("SELECT COUNT(*) FROM ") + table +
                                    " WHERE class_id IS NULL AND location_id IS NULL"),
                  1)
            << table;
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM purchase_orders WHERE project_id IS NULL"), 1);
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM projects WHERE service_id IS NULL"), 1);
    EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM employees WHERE service_id IS NULL"), 1);
}

// A paycheck copy stored before the copies kept their missing letters reads as
// drawn whole, its PDF byte for byte as stored.
TEST(SchemaSteps156On, StoredPaycheckCopiesKeepTheirPdfAndNameNoLetters) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 158);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Ann', 'Lee', 52000);
        INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date) VALUES
            (1, 'PR-1', '2026-01-01', '2026-01-07', '2026-01-09');
        INSERT INTO payroll_items (id, pay_run_id, employee_id, check_number) VALUES (1, 1, 1, '1001');
        INSERT INTO paycheck_copies (payroll_item_id, check_number, printed_at, pdf) VALUES
            (1, '1001', '2026-01-09 10:00:00', X'255044462D');
    )");
    upgrade_to_latest_checked(*c);
    EXPECT_EQ(query_text(*c, "SELECT hex(pdf) || '|' || missing_letters FROM paycheck_copies"), "255044462D|");
}

// Receipts and invoices gain the value of what was given in return, none on
// every document already saved (giving statements then work it out as they
// did), and the rows are otherwise as they were.
TEST(SchemaSteps156On, DocumentsGainTheirValueInReturnUnstated) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 159);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO customers (company_name) VALUES ('Acme');
        INSERT INTO accounts (account_number, name, account_type_id) VALUES ('4500', 'Fundraising Events', 12);
        INSERT INTO sales_receipts (receipt_number, customer_id, receipt_date, amount, income_account_id) VALUES
            ('SR-1000', 1, '2026-05-04', 600, (SELECT id FROM accounts WHERE account_number = '4500'));
        INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total) VALUES
            ('INV-1004', 1, '2026-05-02', '2026-05-31', 450);
    )");
    upgrade_to_latest_checked(*c);
    EXPECT_EQ(query_text(*c, "SELECT receipt_number || '|' || amount || '|' || COALESCE(goods_services_value, 'none') "
                             "FROM sales_receipts"),
              "SR-1000|600.0|none");
    EXPECT_EQ(query_text(*c, "SELECT invoice_number || '|' || total || '|' || COALESCE(goods_services_value, 'none') "
                             "FROM invoices"),
              "INV-1004|450.0|none");
}

// Invoices of a file made before the standing: after the upgrade each stands
// as its status, an overdue mark as what it lapses to (or overdue, where a
// late fee keeps it or the balance is unknown); no row version moves, and a
// later write raises one by one.
TEST(SchemaSteps156On, InvoicesGainTheirStandingWithoutANewVersion) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 160);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO customers (id, company_name) VALUES (1, 'Acme');
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid,
                              balance_due, viewed_at, late_fee_amount, late_fee_applied_at, row_version) VALUES
            (1, 'A1', 1, '2026-01-01', '2026-02-01', 'sent', 100, 0, 100, NULL, 0, NULL, 3),
            (2, 'A2', 1, '2026-01-01', '2026-02-01', 'overdue', 100, 0, 100, NULL, 0, NULL, 4),
            (3, 'A3', 1, '2026-01-01', '2026-02-01', 'overdue', 100, 30, 70, NULL, 0, NULL, 1),
            (4, 'A4', 1, '2026-01-01', '2026-02-01', 'overdue', 100, 0, 100, '2026-01-05', 0, NULL, 1),
            (5, 'A5', 1, '2026-01-01', '2026-02-01', 'overdue', 100, 100, 0, NULL, 0, NULL, 1),
            (6, 'A6', 1, '2026-01-01', '2026-02-01', 'overdue', 110, 0, 110, NULL, 10, '2026-01-20', 1),
            (7, 'A7', 1, '2026-01-01', '2026-02-01', 'overdue', 100, 0, NULL, NULL, 0, NULL, 1),
            (8, 'A8', 1, '2026-01-01', '2026-02-01', 'void', 0, 0, 0, NULL, 0, NULL, 2),
            (9, 'A9', 1, '2026-01-01', '2026-02-01', NULL, 100, 0, 100, NULL, 0, NULL, 0);
    )");
    upgrade_to_latest_checked(*c);
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || COALESCE(standing, '-') || ':' || row_version, ' ') "
                             "FROM (SELECT * FROM invoices ORDER BY id)"),
              "1:sent:3 2:sent:4 3:partial:1 4:viewed:1 5:paid:1 6:overdue:1 7:overdue:1 8:void:2 9:-:0");
    exec_ok(*c, "UPDATE invoices SET status = 'paid', amount_paid = 100, balance_due = 0 WHERE id = 2");
    EXPECT_EQ(query_text(*c, "SELECT standing || ':' || row_version FROM invoices WHERE id = 2"), "paid:5");
}

// Books made with the standing before a late fee's day counted: a mark kept
// by a fee charged after the due day, or by one of no day, stands after the
// upgrade as what it lapses to; one kept by a fee charged by the due day, or
// on an unknown balance, stands as overdue. No row version moves, and the
// standing follows the due day from then on.
TEST(SchemaSteps156On, AFeeChargedAfterTheDueDayNoLongerHoldsTheStanding) {
    qv::test::TempDir dir;
    auto c = company_file_at_step(dir / "accounting.db", 161);
    ASSERT_TRUE(c);
    exec_ok(*c, R"(
        INSERT INTO customers (id, company_name) VALUES (1, 'Acme');
        INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, total, amount_paid,
                              balance_due, viewed_at, late_fee_amount, late_fee_applied_at, row_version) VALUES
            (1, 'B1', 1, '2026-01-01', '2026-02-01', 'overdue', 110, 0, 110, NULL, 10, '2026-02-15', 2),
            (2, 'B2', 1, '2026-01-01', '2026-02-01', 'overdue', 115, 40, 75, NULL, 15, NULL, 3),
            (3, 'B3', 1, '2026-01-01', '2026-02-01', 'overdue', 110, 0, 110, '2026-01-03', 10, '2026-02-01', 1),
            (4, 'B4', 1, '2026-01-01', '2026-02-01', 'overdue', 110, 0, NULL, NULL, 10, '2026-02-15', 1),
            (5, 'B5', 1, '2026-01-01', '2026-02-01', 'partial', 115, 40, 75, NULL, 15, '2026-02-15', 1);
    )");
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || standing, ' ') FROM (SELECT * FROM invoices ORDER BY id)"),
              "1:overdue 2:overdue 3:overdue 4:overdue 5:partial");
    upgrade_to_latest_checked(*c);
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || standing || ':' || row_version, ' ') "
                             "FROM (SELECT * FROM invoices ORDER BY id)"),
              "1:sent:2 2:partial:3 3:overdue:1 4:overdue:1 5:partial:1");
    // Marking the part-paid one, charged after its due day, leaves its standing.
    exec_ok(*c, "UPDATE invoices SET status = 'overdue' WHERE id = 5");
    // A due day moved past the fee's: the fee now keeps the mark.
    exec_ok(*c, "UPDATE invoices SET due_date = '2026-03-01' WHERE id = 1");
    EXPECT_EQ(query_text(*c, "SELECT group_concat(id || ':' || standing || ':' || row_version, ' ') "
                             "FROM (SELECT * FROM invoices WHERE id IN (1, 5) ORDER BY id)"),
              "1:overdue:3 5:partial:2");
}

// Books whose standing/balance index the schema made: after the upgrade it
// is gone, and the open makes the one keyed by the day in its place, with an
// entry for every invoice.
TEST(SchemaSteps156On, TheStandingBalanceIndexGivesWayToTheOneKeyedByADay) {
    qv::test::TempDir dir;
    const auto path = dir / "accounting.db";
    {
        auto c = company_file_at_step(path, 162);
        ASSERT_TRUE(c);
        exec_ok(*c, R"(
            INSERT INTO customers (id, company_name) VALUES (1, 'Acme');
            INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due)
            VALUES ('K1', 1, '2026-01-01', '2026-02-01', 'sent', 110, 110),
                   ('K2', 1, '2026-01-01', '2099-02-01', 'partial', 115, 75),
                   ('K3', 1, '2026-01-01', '2026-02-01', 'paid', 90, 0);
        )");
        EXPECT_EQ(query_int(*c, "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'idx_invoices_standing_balance'"), 1);
    }
    auto opened = open_company_database(path.string());
    ASSERT_TRUE(opened) << opened.error().message;
    auto g = lock_connection(**opened);
    EXPECT_EQ(qv::test::schema_version(g.conn()), latest_schema_version());
    EXPECT_EQ(query_int(g.conn(), "SELECT COUNT(*) FROM sqlite_schema WHERE name = 'idx_invoices_standing_balance'"), 0);
    EXPECT_EQ(query_int(g.conn(), "SELECT COUNT(*) FROM invoices INDEXED BY qv_perf_invoices_standing_balance "
                                  "WHERE balance_due >= 0"),
              3);
}
