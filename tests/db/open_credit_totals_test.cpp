// The dashboard's kept open credits (db/open_credit_totals.hpp): after each
// kind of edit to credits and their applications on both sides, after a
// paused batch, and after an object of the set was dropped, the rows and
// totals the triggers kept are exactly what a fill from the credits makes,
// and the open credits read from them are what a plain scan of every
// credit gives on days either side of every date written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/open_credit_totals.hpp"
#include "db/paused_sets.hpp"
#include "repositories/ledger/dashboard_open_rows.hpp"
#include "support/company_db.hpp"
#include "support/random_open_books.hpp"
#include "support/statement_plans.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::db {
namespace {

constexpr const char* kOpenCreditDay = "2026-12-30";

// Every row of both tables as text, in key order.
std::vector<std::string> open_credit_rows(Connection& c) {
    std::vector<std::string> out;
    for (const char* sql : {"SELECT 't', side, sure_cents, row_count, 0, 0 FROM qv_perf_opencredit_totals ORDER BY 2",
                            "SELECT 'r', side, credit_id, quote(last_date), cents, sure FROM qv_perf_opencredit_rows "
                            "ORDER BY 2, 3"}) {
        auto rows = c.query_all(sql, [](Stmt& st) {
            std::string row;
            for (int k = 0; k < 6; ++k) row += std::string(st.get_text(k)) + "|";
            return row;
        });
        EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
        if (rows) out.insert(out.end(), rows->begin(), rows->end());
    }
    return out;
}

// The rows a fill from the credits makes now (rolled back after).
std::vector<std::string> open_credit_filled_rows(Connection& c) {
    EXPECT_TRUE(c.exec_batch("SAVEPOINT qv_open_credit_fill"));
    EXPECT_TRUE(rebuild_open_credit_totals(c));
    auto rows = open_credit_rows(c);
    EXPECT_TRUE(c.exec_batch("ROLLBACK TO qv_open_credit_fill; RELEASE qv_open_credit_fill"));
    return rows;
}

std::string open_credit_difference(const std::vector<std::string>& kept, const std::vector<std::string>& filled) {
    std::string out;
    for (const auto& k : kept)
        if (std::find(filled.begin(), filled.end(), k) == filled.end()) out += "kept only:   " + k + "\n";
    for (const auto& f : filled)
        if (std::find(kept.begin(), kept.end(), f) == kept.end()) out += "filled only: " + f + "\n";
    return out;
}

// One side's open credits on `today` by a plain scan of every credit, each
// rounded to cents on its own.
std::int64_t plain_open_credit_cents(Connection& c, bool customers, const std::string& today) {
    const std::string party = customers ? "customer" : "vendor";
    auto left = c.query_all(
        "SELECT k.amount - COALESCE((SELECT SUM(a.amount) FROM " + party + "_credit_applications a NOT INDEXED "
        "WHERE a.credit_id = k.id AND a.applied_date <= ?1), 0) - CASE WHEN k.refund_date <= ?1 THEN "
        "k.refunded_amount ELSE 0 END FROM " + party + "_credits k NOT INDEXED WHERE k.status <> 'void' AND "
        "k.credit_date <= ?1",
        [](Stmt& st) { return st.get_double(0); }, today);
    EXPECT_TRUE(left) << (left ? "" : left.error().message);
    std::int64_t cents = 0;
    for (double l : left ? *left : std::vector<double>{}) cents += to_cents(l);
    return cents;
}

std::string open_credit_day(int days) {
    return dates::format_civil_date(*dates::add_days(*dates::parse_civil_date(kOpenCreditDay), days));
}

// Both sides' open credits as read, against the plain scan, on the books'
// day, the days either side, the days the edits date things on and a month
// on.
void expect_open_credit_figures(Connection& c, bool kept, const std::string& what) {
    ASSERT_EQ(open_credit_totals_ready(c), kept) << what;
    for (int shift : {-6, -1, 0, 1, 2, 3, 4, 31}) {
        const std::string today = open_credit_day(shift);
        auto in = repo::read_open_customer_credit_cents(c, today);
        auto out = repo::read_open_vendor_credit_cents(c, today);
        ASSERT_TRUE(in && out) << what;
        EXPECT_EQ(*in, plain_open_credit_cents(c, true, today)) << what << ", customers on " << today;
        EXPECT_EQ(*out, plain_open_credit_cents(c, false, today)) << what << ", vendors on " << today;
    }
}

// Edits of each kind, each on both sides where the side has it: a credit
// written partly applied, fully applied, applied after today, refunded
// (before and after today), voided, edited (amount, date after today),
// applied to invoices in another currency, an application deleted, moved
// to another credit and redated, a credit deleted with its applications;
// amounts a half cent from a cent and beyond a million.
std::vector<std::string> open_credit_edits() {
    const std::string d = kOpenCreditDay;
    const auto day = [&](int offset) {
        return "date('" + d + "', '" + (offset >= 0 ? "+" : "") + std::to_string(offset) + " days')";
    };
    std::vector<std::string> edits;
    for (std::string side : {"customer", "vendor"}) {
        const std::string credits = side + "_credits", applied = side + "_credit_applications";
        const std::string party = side + "_id", doc = side == "customer" ? "invoice_id" : "bill_id";
        const std::string docs = side == "customer" ? "invoices" : "bills";
        const auto credit = [&](int id, const std::string& amount, int date) {
            return "INSERT INTO " + credits + " (id, credit_number, " + party + ", credit_date, amount, status) "
                   "VALUES (" + std::to_string(id) + ", 'T-" + side + std::to_string(id) + "', 1, " + day(date) +
                   ", " + amount + ", 'open');";
        };
        const auto apply = [&](int id, const std::string& amount, int date) {
            return "INSERT INTO " + applied + " (credit_id, " + doc + ", amount, applied_date) VALUES (" +
                   std::to_string(id) + ", (SELECT MIN(id) FROM " + docs + "), " + amount + ", " + day(date) + ");";
        };
        edits.push_back(credit(1001, "120.40", -10) + apply(1001, "20.15", -5));                       // partly
        edits.push_back(credit(1002, "75", -9) + apply(1002, "50", -4) + apply(1002, "25", -2));        // fully
        edits.push_back(credit(1003, "60", -8) + apply(1003, "60", 3));                                 // later
        edits.push_back("UPDATE " + credits + " SET refunded_amount = 30.10, refund_date = " + day(-1) +
                        " WHERE id = 1001");
        edits.push_back("UPDATE " + credits + " SET refunded_amount = 10, refund_date = " + day(2) +
                        " WHERE id = 1003");
        edits.push_back("UPDATE " + credits + " SET status = 'void' WHERE id = 1002");
        edits.push_back("UPDATE " + credits + " SET amount = 130.55 WHERE id = 1001");
        edits.push_back("UPDATE " + credits + " SET credit_date = " + day(4) + " WHERE id = 1003");
        edits.push_back("UPDATE " + credits + " SET status = 'open' WHERE id = 1002");
        edits.push_back("INSERT INTO " + applied + " (credit_id, " + doc + ", amount, applied_date) SELECT 1001, id, "
                        "1.37, " + day(-3) + " FROM " + docs + " WHERE exchange_rate <> 1 LIMIT 3");
        edits.push_back("DELETE FROM " + applied + " WHERE id = (SELECT MIN(id) FROM " + applied +
                        " WHERE credit_id = 1002)");
        edits.push_back("UPDATE " + applied + " SET credit_id = 1003, applied_date = " + day(1) +
                        " WHERE id = (SELECT MIN(id) FROM " + applied + " WHERE credit_id = 1001)");
        edits.push_back("UPDATE " + applied + " SET amount = amount + 0.5 WHERE credit_id = 1001");
        // Half a cent open (10.125 less 0.12, 82.73 less half of it) and a
        // million and more open.
        edits.push_back(credit(1004, "10.125", -7) + apply(1004, "0.12", -6) + credit(1005, "2500000.37", -7) +
                        credit(1006, "82.73", -7) + apply(1006, "41.365", -7));
        edits.push_back("DELETE FROM " + applied + " WHERE credit_id = 1003; DELETE FROM " + credits +
                        " WHERE id = 1003");
        // Every credit of the side void: its totals row goes.
        edits.push_back("UPDATE " + credits + " SET status = 'void'");
    }
    return edits;
}

TEST(OpenCreditTotals, EveryEditKeepsWhatAFillMakes) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(31, kOpenCreditDay));
    auto g = lock_connection(company.db());
    const auto first = open_credit_rows(g.conn());
    ASSERT_GT(first.size(), 10u) << "too few credits to tell";
    EXPECT_EQ(open_credit_difference(first, open_credit_filled_rows(g.conn())), "") << "as written";
    expect_open_credit_figures(g.conn(), true, "as written");
    std::int64_t most_unsure = 0;
    for (const auto& edit : open_credit_edits()) {
        auto changed = g->query_row("SELECT total_changes()", [](Stmt& st) { return st.get_int64(0); });
        ASSERT_TRUE(g->exec_batch(edit)) << edit;
        auto after = g->query_row("SELECT total_changes()", [](Stmt& st) { return st.get_int64(0); });
        EXPECT_GT(*after, *changed) << edit << ": the edit changed nothing, so it shows nothing";
        ASSERT_EQ(open_credit_difference(open_credit_rows(g.conn()), open_credit_filled_rows(g.conn())), "") << edit;
        expect_open_credit_figures(g.conn(), true, edit);
        auto unsure = g->query_row("SELECT COUNT(*) FROM qv_perf_opencredit_rows WHERE sure = 0",
                                   [](Stmt& st) { return st.get_int64(0); });
        ASSERT_TRUE(unsure);
        most_unsure = std::max(most_unsure, *unsure);
    }
    EXPECT_EQ(most_unsure, 1) << "the million credit is read from the ledger, and only that one";
    // The same figures from every credit, the set gone.
    ASSERT_TRUE(g->exec_batch("DROP TRIGGER qv_perf_opencredit_row_added"));
    expect_open_credit_figures(g.conn(), false, "without the set");
}

// The day's figure reads the side's total by its key and only the rows
// dated after the day or not sure, each by its own index; no statement walks
// the credits, the applications or the rows.
TEST(OpenCreditTotals, TheDaysFigureReadsTheTotalAndTheRowsDatedLater) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(34, kOpenCreditDay));
    for (bool statistics : {false, true}) {
        SCOPED_TRACE(statistics ? "with statistics" : "without statistics");
        if (statistics) company.exec("ANALYZE");
        auto g = lock_connection(company.db());
        ASSERT_TRUE(open_credit_totals_ready(g.conn()));
        const auto ran = test::statements_run(g.conn(), [&] {
            EXPECT_TRUE(repo::read_open_customer_credit_cents(g.conn(), kOpenCreditDay));
            EXPECT_TRUE(repo::read_open_vendor_credit_cents(g.conn(), kOpenCreditDay));
        });
        int rows_reads = 0, total_reads = 0;
        for (const auto& statement : ran) {
            if (statement.starts_with("PRAGMA") || statement.find("FROM sqlite_master") != std::string::npos) continue;
            const std::string plan = test::statement_plan(g.conn(), statement);
            EXPECT_EQ(plan.find("SCAN"), std::string::npos) << statement << "\n" << plan;
            if (statement.find("qv_perf_opencredit_totals") != std::string::npos) ++total_reads;
            if (statement.find("qv_perf_opencredit_rows") == std::string::npos) continue;
            ++rows_reads;
            EXPECT_NE(plan.find("USING INDEX qv_perf_opencredit_rows_later (side=? AND last_date>?)"),
                      std::string::npos)
                << plan;
            EXPECT_NE(plan.find("USING INDEX qv_perf_opencredit_rows_unsure (side=? AND last_date<?)"),
                      std::string::npos)
                << plan;
        }
        EXPECT_EQ(rows_reads, 2);
        EXPECT_EQ(total_reads, 2);
    }
}

TEST(OpenCreditTotals, APausedBatchIsFlushedExactly) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(32, kOpenCreditDay));
    auto g = lock_connection(company.db());
    ASSERT_TRUE(g->exec_batch("BEGIN IMMEDIATE"));
    PausedDerivedSets paused = pause_derived_sets(g.conn(), true);
    EXPECT_FALSE(open_credit_totals_ready(g.conn())) << "the totals lack the batch's credits";
    // New credits with applications, some then changed, beside older ones
    // applied, refunded and voided.
    ASSERT_TRUE(g->exec_batch(
        "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, status) SELECT 'N-' || id, "
        "customer_id, invoice_date, 40 + id % 7, 'open' FROM invoices WHERE id % 5 = 0;"
        "INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) SELECT k.id, 1, 12.5, "
        "k.credit_date FROM customer_credits k WHERE k.credit_number GLOB 'N-*';"
        "UPDATE customer_credits SET refunded_amount = 3, refund_date = credit_date WHERE credit_number GLOB 'N-*' "
        "AND id % 2 = 0;"
        "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, status) SELECT 'NV-' || id, "
        "vendor_id, bill_date, 25.25, 'open' FROM bills WHERE id % 4 = 0;"
        "INSERT INTO vendor_credit_applications (credit_id, bill_id, amount, applied_date) SELECT k.id, 1, 5, "
        "date(k.credit_date, '+5 days') FROM vendor_credits k WHERE k.credit_number GLOB 'NV-*';"
        "INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) SELECT id, 2, 1.25, "
        "credit_date FROM customer_credits WHERE credit_number NOT GLOB 'N-*';"
        "UPDATE vendor_credits SET status = 'void' WHERE id = 1;"));
    ASSERT_TRUE(resume_derived_sets(g.conn(), paused));
    EXPECT_TRUE(open_credit_totals_ready(g.conn()));
    EXPECT_EQ(open_credit_difference(open_credit_rows(g.conn()), open_credit_filled_rows(g.conn())), "");
    ASSERT_TRUE(g->exec_batch("COMMIT"));
    expect_open_credit_figures(g.conn(), true, "after the batch");
    auto rows = g->query_row("SELECT COUNT(*) FROM qv_perf_opencredit_rows r JOIN customer_credits k ON k.id = "
                             "r.credit_id AND r.side = 0 WHERE k.credit_number GLOB 'N-*'",
                             [](Stmt& st) { return st.get_int64(0); });
    ASSERT_TRUE(rows);
    EXPECT_GT(*rows, 20) << "the batch's credits are in the set";
}

TEST(OpenCreditTotals, ADroppedObjectIsMadeAgainAndRefilledAtOpen) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(33, kOpenCreditDay));
    auto g = lock_connection(company.db());
    ASSERT_TRUE(g->exec_batch("DROP TRIGGER qv_perf_opencredit_customer_applied_added"));
    EXPECT_FALSE(open_credit_totals_ready(g.conn()));
    // Applications written meanwhile move nothing in the set.
    ASSERT_TRUE(g->exec_batch("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, applied_date) "
                              "SELECT id, 1, 2.5, credit_date FROM customer_credits"));
    create_open_credit_totals(g.conn());
    EXPECT_EQ(open_credit_difference(open_credit_rows(g.conn()), open_credit_filled_rows(g.conn())), "");
    expect_open_credit_figures(g.conn(), true, "made again");
    // A file another writer changed round the triggers: refilled on request.
    ASSERT_TRUE(g->exec_batch("UPDATE qv_perf_opencredit_totals SET sure_cents = sure_cents + 1"));
    create_open_credit_totals(g.conn(), true);
    EXPECT_EQ(open_credit_difference(open_credit_rows(g.conn()), open_credit_filled_rows(g.conn())), "");
    expect_open_credit_figures(g.conn(), true, "refilled");
}

}  // namespace
}  // namespace qv::db
