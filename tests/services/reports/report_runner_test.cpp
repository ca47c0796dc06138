// Running report queries on a company file: summary rows, truncation at the
// limit, date bounds, the ledger's base condition and cell values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/reports/report_query.hpp"
#include "services/reports/report_runner.hpp"
#include "support/company_db.hpp"

namespace qv {
namespace {

using models::ReportQuery;

// Inserts rows with plain SQL, sends JSON queries through run_report_query and compares what comes
// back, mostly as JSON text. The query text is read first, the fixture then runs it on its own
// company file, and a helper keeps just the rows for comparison. Read and run failures are
// recorded without stopping the test, and an empty query or result takes their place. Rows must be
// inserted before the query, and a sort is given wherever the expected order of several rows
// matters.
ReportQuery runner_query(std::string_view text) {
    auto q = json::read_text<ReportQuery>(text);
    EXPECT_TRUE(q) << text;
    return q ? *q : ReportQuery{};
}

// gtest builds a new fixture for each test, so every test starts from its own company file and may
// reuse fixed ids such as 9101 or 1.
class ReportRunner : public ::testing::Test {
protected:
    test::CompanyDb company;

    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // Tests that want a failure call run_report_query themselves, since a failure here always
    // fails the test.
    models::ReportResult run(std::string_view text) {
        auto r = reports::run_report_query(company.db(), runner_query(text));
        EXPECT_TRUE(r) << text << ": " << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::ReportResult{};
    }
    // Comparing the rows as JSON text also checks the type of each cell: 5.0 is a real number and
    // 0 an integer, and null stays apart from an empty string.
    std::string cells(std::string_view text) { return json::write(run(text).rows); }

    // A recursive query writes all rows in one statement. The zero-padded last names make text
    // order equal number order, 00002 before 00010. The first row is made before the bound is
    // tested, so n must be at least 1; 0 would still insert one employee.
    void add_employees(int n) {
        company.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " + std::to_string(n) +
                     ") INSERT INTO employees (first_name, last_name, pay_rate) SELECT 'E', printf('%05d', i), i FROM k");
    }
};

// SQL gives one row for aggregates over an empty table, but with GROUP BY there are no groups and
// so no rows. The column descriptions are still returned, so a caller can draw the headings of an
// empty report.
TEST_F(ReportRunner, AggregatesOverNoRowsGiveOneSummaryRowUnlessGrouped) {
    const auto summary = run(R"({"data_source":"invoices","aggregates":[{"field":"total","func":"sum"},)"
                             R"({"field":"total","func":"count"},{"field":"total","func":"avg"},)"
                             R"({"field":"total","func":"min"},{"field":"total","func":"max"}]})");
    // Sum and count give 0 over no rows, while average, min and max have no value and give null.
    // The sum prints as 0 and not 0.0 because it is the integer fallback of its COALESCE.
    EXPECT_EQ(json::write(summary.rows), "[[0,0,null,null,null]]");
    EXPECT_EQ(summary.row_count, 1u);
    const auto grouped = run(R"({"data_source":"invoices","group_by":["status"],)"
                             R"("aggregates":[{"field":"total","func":"sum"}]})");
    EXPECT_EQ(grouped.row_count, 0u);
    EXPECT_EQ(json::write(grouped),
              R"({"columns":[{"key":"status","label":"Status","kind":"text"},)"
              R"({"key":"total__sum","label":"Sum of Total","kind":"currency"}],"rows":[],"row_count":0,"truncated":false})");
}

TEST_F(ReportRunner, TruncatesOnlyBeyondTheLimit) {
    add_employees(6);
    struct TruncationCase {
        const char* limit;
        std::uint64_t rows;
        bool truncated;
    };
    // With six employees, limit 6 asks for seven rows, gets six and is not truncated; limit 5 asks
    // for six, gets them all, drops the last and sets the flag. Limits 0 and -5 are clamped to 1,
    // so one row comes back with the flag set. A null limit takes the default, which is far above
    // six.
    const TruncationCase cases[] = {{"6", 6, false}, {"5", 5, true}, {"0", 1, true}, {"-5", 1, true},
                                    {"50000", 6, false}, {"null", 6, false}};
    for (const auto& c : cases) {
        const auto r = run(std::string(R"({"data_source":"employees","columns":["name"],"limit":)") + c.limit + "}");
        // row_count is the number of rows returned, not of rows that match: limit 5 reports 5
        // although six exist.
        EXPECT_EQ(r.row_count, c.rows) << c.limit;
        EXPECT_EQ(r.rows.size(), c.rows) << c.limit;
        EXPECT_EQ(r.truncated, c.truncated) << c.limit;
    }
}

TEST_F(ReportRunner, DefaultLimitIsAThousandRows) {
    // 1001 is the smallest count that shows the default at work: the last row is read to set the
    // flag but is not returned.
    add_employees(1001);
    const auto r = run(R"({"data_source":"employees","columns":["employee_number"]})");
    EXPECT_EQ(r.row_count, 1000u);
    EXPECT_TRUE(r.truncated);
}

// In SQL a comparison with NULL is not true, so a plain bound would drop Bo on either side. The
// start bound works that way, but the end bound has to let a missing hire date through.
TEST_F(ReportRunner, EmployeeStartDateLeavesOutMissingHireDatesEndDateKeepsThem) {
    company.exec("INSERT INTO employees (first_name, last_name, pay_rate, hire_date) VALUES ('Ann', 'A', 1, "
                 "'2026-03-01'), ('Bo', 'B', 1, NULL), ('Cy', 'C', 1, '2025-01-01')");
    struct HireDateCase {
        const char* dates;
        const char* rows;
    };
    // Each dates text is a piece of JSON put into the query as it stands. A start after the end is
    // not refused and gives no rows: Ann and Cy fall outside the bounds, and Bo is kept out by the
    // start date.
    const HireDateCase cases[] = {
        {R"("start_date":"2026-01-01")", R"([["Ann A"]])"},
        {R"("end_date":"2025-12-31")", R"([["Bo B"],["Cy C"]])"},
        {R"("start_date":"","end_date":null)", R"([["Ann A"],["Bo B"],["Cy C"]])"},
        {R"("start_date":"2026-12-31","end_date":"2026-01-01")", "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cells(std::string(R"({"data_source":"employees","columns":["name"],)") + c.dates +
                        R"(,"sorts":[{"column":"name","dir":"asc"}]})"),
                  c.rows)
            << c.dates;
    }
}

TEST_F(ReportRunner, TransactionsNeverShowUnpostedLines) {
    // Both entries post to the same account, one posted with 5 and one unposted with 7. If the
    // base condition were lost, the listing would show a second row and the sum would be 12.
    // Filtering on this account keeps other lines out of the result.
    company.exec(R"sql(
        INSERT INTO accounts (id, account_number, name, account_type_id) VALUES (9101, 'T-1', 'Test cash', 1);
        INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (9201, 'P-1', '2026-02-01', 1),
            (9202, 'U-1', '2026-02-02', 0);
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount)
            VALUES (9201, 9101, 5, 0), (9202, 9101, 7, 0);
    )sql");
    // The line has no class and its entry no customer, yet it is listed, with a placeholder text
    // in those cells instead of null.
    EXPECT_EQ(cells(R"({"data_source":"transactions","columns":["entry_number","debit","class","customer"],)"
                    R"("filters":[{"field":"account_number","op":"eq","value":"T-1"}]})"),
              R"j([["P-1",5.0,"(unclassified)","(none)"]])j");
    // The pattern 'test' finds 'Test cash' because SQLite's LIKE ignores case for ASCII letters.
    EXPECT_EQ(cells(R"({"data_source":"transactions","aggregates":[{"field":"debit","func":"sum"}],)"
                    R"("filters":[{"field":"account_name","op":"starts_with","value":"test"}]})"),
              "[[5.0]]");
}

// Sums of amounts come in cents; a rate keeps its digits, summed or not.
TEST_F(ReportRunner, AmountCellsInCentsRatesAsStored) {
    // 93.1 has no exact binary form, so adding it three times may miss 279.3 in the last digits;
    // rounding the sum to cents gives the expected text. The rate 12.3456 has four decimals so
    // that rounding to cents would show, as 12.35.
    company.exec(R"sql(
        INSERT INTO accounts (id, account_number, name, account_type_id) VALUES (9101, 'T-1', 'Test rent', 1);
        INSERT INTO journal_entries (id, entry_number, entry_date, is_posted) VALUES (9201, 'P-1', '2026-02-01', 1);
        INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount)
            VALUES (9201, 9101, 93.1, 0), (9201, 9101, 93.1, 0), (9201, 9101, 93.1, 0);
        INSERT INTO employees (first_name, last_name, pay_rate) VALUES ('A', 'x', 12.3456), ('B', 'y', 0.2),
            ('C', 'z', 0.1);
    )sql");
    EXPECT_EQ(cells(R"({"data_source":"transactions","aggregates":[{"field":"debit","func":"sum"}],)"
                    R"("filters":[{"field":"account_number","op":"eq","value":"T-1"}]})"),
              "[[279.3]]");
    EXPECT_EQ(cells(R"({"data_source":"employees","columns":["pay_rate"],"sorts":[{"column":"pay_rate","dir":"desc"}]})"),
              "[[12.3456],[0.2],[0.1]]");
    EXPECT_EQ(cells(R"({"data_source":"employees","aggregates":[{"field":"pay_rate","func":"max"}]})"), "[[12.3456]]");
}

// Money fields add home dollars: each document's amount at its rate, rounded
// to cents as posted, never own amounts of several currencies; the own
// amount stands beside it unsummed. A voided document is left out unless a
// filter on the status asks for it.
TEST_F(ReportRunner, MoneyAddsHomeDollarsAndVoidsStayOutUnlessAskedFor) {
    // The rows are chosen so that each mistake gives a different figure. Adding own amounts would
    // make 2000 for Euro GmbH instead of 2200.1, and counting the voided E-3 would add 770. Runs 2
    // and 3 carry the same gross for Ada, so counting the void run would double her pay to 3200.
    company.exec(R"sql(
        INSERT INTO customers (id, company_name) VALUES (1, 'Euro GmbH'), (2, 'Home Co');
        INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total,
            balance_due, currency_code, exchange_rate) VALUES
            ('E-1', 1, '2026-02-01', '2026-03-01', 'sent', 1000, 1000, 1000, 'EUR', 1.10005),
            ('E-2', 1, '2026-02-02', '2026-03-01', 'sent', 1000, 1000, 1000, 'EUR', 1.10005),
            ('E-3', 1, '2026-02-03', '2026-03-01', 'void', 700, 700, 0, 'EUR', 1.1),
            ('H-1', 2, '2026-02-01', '2026-03-01', 'sent', 500, 500, 500, 'USD', 1);
        INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Ada', 'Lane', 20);
        INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status) VALUES
            (1, 'PR-1', '2026-01-01', '2026-01-15', '2026-01-16', 'processed'),
            (2, 'PR-1-V1', '2026-01-01', '2026-01-15', '2026-01-16', 'void'),
            (3, 'PR-2', '2026-01-16', '2026-01-31', '2026-02-01', 'processed');
        INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay) VALUES (2, 1, 1600), (3, 1, 1600);
    )sql");
    // 1000 x 1.10005 = 1100.05 each, rounded once per invoice.
    EXPECT_EQ(cells(R"({"data_source":"invoices","group_by":["customer"],"aggregates":[{"field":"total","func":"sum"}],)"
                    R"("sorts":[{"column":"customer","dir":"asc"}]})"),
              R"([["Euro GmbH",2200.1],["Home Co",500.0]])");
    // Without grouping, each row shows the converted total beside the own amount, and the voided
    // E-3 is missing here too.
    EXPECT_EQ(cells(R"({"data_source":"invoices","columns":["number","currency","total","total_own"],)"
                    R"("sorts":[{"column":"number","dir":"asc"}]})"),
              R"([["E-1","EUR",1100.05,1000.0],["E-2","EUR",1100.05,1000.0],["H-1","USD",500.0,500.0]])");
    // Naming the status in a filter lifts the rule that hides voids, so only E-3 is summed: 700 x
    // 1.1 = 770.
    EXPECT_EQ(cells(R"({"data_source":"invoices","aggregates":[{"field":"total","func":"sum"}],)"
                    R"("filters":[{"field":"status","op":"eq","value":"void"}]})"),
              "[[770.0]]");
    // The own-currency amount is never summed.
    auto own = reports::run_report_query(
        company.db(), runner_query(R"({"data_source":"invoices","aggregates":[{"field":"total_own","func":"sum"}]})"));
    // The whole query fails instead of returning a figure; 1000 + 1000 in EUR and 500 in USD would
    // add up to 2500 of no currency.
    EXPECT_FALSE(own);
    // The voided paycheck's gross is not the employee's pay.
    EXPECT_EQ(cells(R"({"data_source":"payroll","group_by":["employee"],"aggregates":[{"field":"gross_pay","func":"sum"}]})"),
              R"([["Ada Lane",1600.0]])");
    // Only the item on the void run is summed here, so the result is 1600 and not 3200.
    EXPECT_EQ(cells(R"({"data_source":"payroll","aggregates":[{"field":"gross_pay","func":"sum"}],)"
                    R"("filters":[{"field":"status","op":"eq","value":"void"}]})"),
              "[[1600.0]]");
}

// The payroll source sums what was paid: paychecks on processed runs. A draft
// or approved run, a voided run and a paycheck voided out of a processed run
// (moved to its void run) are not pay, unless a status filter asks for them;
// the sum equals the processed paychecks' own rows.
TEST_F(ReportRunner, PayrollSumsOnlyPaychecksPaidOnProcessedRuns) {
    // Run 2 voids a part of run 1: it holds Tom's paycheck, while run 1 stays processed with
    // Maria's. Run 3 is void as a whole and has no voids_run_id. Paid are therefore 1540.00 +
    // 1500.64 = 3040.64 for Maria and 1200.00 for Tom.
    company.exec(R"sql(
        INSERT INTO employees (id, first_name, last_name, pay_rate) VALUES (1, 'Maria', 'Baker', 20), (2, 'Tom', 'Oven', 18);
        INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, status, voids_run_id) VALUES
            (1, 'PR-1', '2026-01-01', '2026-01-15', '2026-01-16', 'processed', NULL),
            (2, 'PR-1-V1', '2026-01-01', '2026-01-15', '2026-01-16', 'void', 1),
            (3, 'PR-2', '2026-01-16', '2026-01-31', '2026-02-01', 'void', NULL),
            (4, 'PR-3', '2026-02-01', '2026-02-15', '2026-02-16', 'draft', NULL),
            (5, 'PR-4', '2026-02-16', '2026-02-28', '2026-03-01', 'approved', NULL),
            (6, 'PR-5', '2026-03-01', '2026-03-15', '2026-03-16', 'processed', NULL);
        INSERT INTO payroll_items (pay_run_id, employee_id, gross_pay, net_pay) VALUES
            (1, 1, 1540.00, 1200.00), (2, 2, 4620.00, 3600.00), (3, 1, 1000.00, 800.00),
            (4, 1, 4620.00, 3600.00), (5, 2, 918.79, 700.00), (6, 1, 1500.64, 1100.00), (6, 2, 1200.00, 950.00);
    )sql");
    // Sums straight from the tables, so the expected figures don't rest on the report code under
    // test. A failed query gives -1, which matches no expected sum.
    auto paid_on_processed = [&](int employee) {
        auto g = db::lock_connection(company.db());
        auto sum = g->query_row("SELECT COALESCE(SUM(pi.gross_pay), 0) FROM payroll_items pi JOIN pay_runs pr "
                                "ON pr.id = pi.pay_run_id WHERE pr.status = 'processed' AND pi.employee_id = ?1",
                                [](db::Stmt& st) { return st.get_double(0); }, employee);
        return sum ? *sum : -1.0;
    };
    EXPECT_DOUBLE_EQ(paid_on_processed(1), 3040.64);
    EXPECT_DOUBLE_EQ(paid_on_processed(2), 1200.00);
    // A status filter takes the place of the processed-only rule, but a filter on another field
    // leaves it in force. From 2026-02-01 on there are also void, draft and approved runs, yet the
    // pay date case sums only run 6.
    struct PayrollCase {
        const char* filters;
        const char* sums;
    } cases[] = {
        {"[]", R"([["Maria Baker",3040.64],["Tom Oven",1200.0]])"},
        {R"([{"field":"status","op":"eq","value":"processed"}])", R"([["Maria Baker",3040.64],["Tom Oven",1200.0]])"},
        {R"([{"field":"status","op":"eq","value":"draft"}])", R"([["Maria Baker",4620.0]])"},
        {R"([{"field":"status","op":"eq","value":"void"}])", R"([["Maria Baker",1000.0],["Tom Oven",4620.0]])"},
        {R"([{"field":"pay_date","op":"gte","value":"2026-02-01"}])", R"([["Maria Baker",1500.64],["Tom Oven",1200.0]])"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cells(std::string(R"({"data_source":"payroll","group_by":["employee"],)") +
                        R"("aggregates":[{"field":"gross_pay","func":"sum"}],"sorts":[{"column":"employee","dir":"asc"}],)" +
                        R"("filters":)" + c.filters + "}"),
                  c.sums)
            << c.filters;
    }
    // Listed paychecks are the same ones.
    EXPECT_EQ(cells(R"({"data_source":"payroll","columns":["employee","gross_pay"],)"
                    R"("sorts":[{"column":"gross_pay","dir":"asc"}]})"),
              R"([["Tom Oven",1200.0],["Maria Baker",1500.64],["Maria Baker",1540.0]])");
}

TEST_F(ReportRunner, CellsAreIntegersFiniteNumbersRepairedTextOrNull) {
    // 9e999 is beyond the range of a double and is stored as infinity, which JSON can't express,
    // so the cell becomes null. The same three bytes are stored once as a blob, which gives null,
    // and once as text, where the invalid byte FF is replaced by U+FFFD. A NULL department comes
    // out as an empty string.
    company.exec("INSERT INTO employees (first_name, last_name, pay_rate, hire_date, department) VALUES "
                 "('A', 'x', 9e999, '2026-01-01', X'61FF62'), ('B', 'y', 12, '2026-01-02', CAST(X'61FF62' AS TEXT)), "
                 "('C', 'z', 2.5, '2026-01-03', NULL)");
    // Infinity sorts above 12 and 2.5, which puts A first. The expected text is split before its b
    // because a hex escape would otherwise take that letter in as another digit.
    EXPECT_EQ(cells(R"({"data_source":"employees","columns":["pay_rate","department"],)"
                    R"("sorts":[{"column":"pay_rate","dir":"desc"}]})"),
              "[[null,null],[12.0,\"a\xEF\xBF\xBD" "b\"],[2.5,\"\"]]");
}

// Fields belong to a source: customer is known to invoices but not to bills. The query reads
// without error and is refused only when run, where the compiler's bare message gets the
// 'Validation error: ' prefix.
TEST_F(ReportRunner, AFieldUnknownToTheSourceFailsOnRunWithTheValidationText) {
    auto r = reports::run_report_query(company.db(), runner_query(R"({"data_source":"bills","columns":["customer"]})"));
    ASSERT_FALSE(r);
    EXPECT_EQ(format_app_error(r.error()), "Validation error: Unknown field 'customer'");
}

}  // namespace
}  // namespace qv
