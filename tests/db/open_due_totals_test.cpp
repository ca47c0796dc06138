// The dashboard's kept open-document groups (db/open_due_totals.hpp): after
// every kind of edit, after a paused batch with its insert triggers parked,
// and after an object of the set was dropped, the groups and rows the
// triggers kept are exactly what a fill from the documents makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/open_due_totals.hpp"
#include "db/paused_sets.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "support/company_db.hpp"
#include "support/open_books_edits.hpp"
#include "support/random_open_books.hpp"

namespace qv::db {
namespace {

// Every row of both tables as text, in key order.
std::vector<std::string> open_due_rows(Connection& c) {
    std::vector<std::string> out;
    for (const char* sql : {"SELECT 'g', side, has_due, quote(due_key), all_cents, all_count, before_cents, "
                            "before_count, from_cents, from_count FROM qv_perf_opendue_groups ORDER BY 2, 3, 4",
                            "SELECT 'd', side, doc_id, quote(due_date), cents, before_flag, from_flag, "
                            "quote(doc_date), 0, 0 FROM qv_perf_opendue_docs ORDER BY 2, 3",
                            "SELECT 'a', side, quote(date_key), quote(status_key), has_due, quote(due_key), all_cents, "
                            "all_count, 0, 0 FROM qv_perf_opendue_dated ORDER BY 2, 3, 4, 5, 6",
                            "SELECT 's', side, quote(status_key), all_cents, all_count, 0, 0, 0, 0, 0 FROM "
                            "qv_perf_opendue_status_totals ORDER BY 2, 3"}) {
        auto rows = c.query_all(sql, [](Stmt& st) {
            std::string row;
            for (int k = 0; k < 10; ++k) row += std::string(st.get_text(k)) + "|";
            return row;
        });
        EXPECT_TRUE(rows) << (rows ? "" : rows.error().message);
        if (rows) out.insert(out.end(), rows->begin(), rows->end());
    }
    return out;
}

// The rows a fill from the documents makes now (rolled back after).
std::vector<std::string> open_due_filled_rows(Connection& c) {
    EXPECT_TRUE(c.exec_batch("SAVEPOINT qv_open_due_fill"));
    EXPECT_TRUE(rebuild_open_due_totals(c));
    auto rows = open_due_rows(c);
    EXPECT_TRUE(c.exec_batch("ROLLBACK TO qv_open_due_fill; RELEASE qv_open_due_fill"));
    return rows;
}

// The rows only one of `kept` and `filled` has, marked by which: empty when
// they agree.
std::string open_due_difference(const std::vector<std::string>& kept, const std::vector<std::string>& filled) {
    std::string out;
    for (const auto& k : kept)
        if (std::find(filled.begin(), filled.end(), k) == filled.end()) out += "kept only:   " + k + "\n";
    for (const auto& f : filled)
        if (std::find(kept.begin(), kept.end(), f) == kept.end()) out += "filled only: " + f + "\n";
    return out;
}

constexpr const char* kOpenDueBooksDay = "2026-12-30";

TEST(OpenDueTotals, EveryEditKeepsWhatAFillMakes) {
    for (unsigned seed : {21u, 22u}) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(seed, kOpenDueBooksDay));
        auto g = lock_connection(company.db());
        ASSERT_TRUE(open_due_totals_ready(g.conn()));
        const auto first = open_due_rows(g.conn());
        ASSERT_GT(first.size(), 100u) << "too few open documents to tell";
        EXPECT_EQ(open_due_difference(first, open_due_filled_rows(g.conn())), "") << "seed " << seed << ", as written";
        for (const auto& edit : test::open_books_edits(kOpenDueBooksDay)) {
            auto changed = g->query_row("SELECT total_changes()", [](Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(g->exec_batch(edit)) << edit;
            auto after = g->query_row("SELECT total_changes()", [](Stmt& st) { return st.get_int64(0); });
            EXPECT_GT(*after, *changed) << edit << ": the edit changed nothing, so it shows nothing";
            ASSERT_EQ(open_due_difference(open_due_rows(g.conn()), open_due_filled_rows(g.conn())), "")
                << "seed " << seed << ", " << edit;
        }
    }
}

TEST(OpenDueTotals, APausedBatchWithParkedTriggersIsFlushedExactly) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(23, kOpenDueBooksDay));
    auto g = lock_connection(company.db());
    ASSERT_TRUE(g->exec_batch("BEGIN IMMEDIATE"));
    PausedDerivedSets paused = pause_derived_sets(g.conn(), true);
    bool invoice_trigger_parked = false, bill_trigger_parked = false;
    for (const auto& t : paused.parked.triggers) {
        invoice_trigger_parked = invoice_trigger_parked || t.name == "qv_perf_opendue_invoice_added";
        bill_trigger_parked = bill_trigger_parked || t.name == "qv_perf_opendue_bill_added";
    }
    EXPECT_TRUE(invoice_trigger_parked && bill_trigger_parked) << "an import would pay for the set's insert triggers";
    EXPECT_FALSE(open_due_totals_ready(g.conn())) << "the groups lack the batch's documents";
    // New documents in another currency with payments, a new one changed,
    // and older ones changed beside them.
    ASSERT_TRUE(g->exec_batch(
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
        "amount_paid, balance_due, currency_code, exchange_rate) SELECT 'N-' || id, customer_id, invoice_date, "
        "date(due_date, '+1 day'), 'sent', total, total, 0, total, 'GBP', 1.2712 FROM invoices WHERE id % 3 = 0;"
        "INSERT INTO payments (invoice_id, payment_date, amount) SELECT id, invoice_date, 7.5 FROM invoices "
        "WHERE invoice_number GLOB 'N-*';"
        "UPDATE invoices SET status = 'partial' WHERE invoice_number GLOB 'N-*' AND id % 2 = 0;"
        "INSERT INTO bills (bill_number, vendor_id, bill_date, due_date, status, subtotal, total, amount_paid, "
        "balance_due, currency_code, exchange_rate) SELECT 'NB-' || id, vendor_id, bill_date, due_date, 'unpaid', "
        "total, total, 0, total, 'CAD', 0.7301 FROM bills WHERE id % 2 = 0;"
        "INSERT INTO bill_payments (bill_id, payment_date, amount) SELECT id, bill_date, 3.25 FROM bills WHERE "
        "bill_number GLOB 'NB-*';"
        "UPDATE invoices SET status = 'void' WHERE id % 7 = 0 AND id < 100;"
        "UPDATE bills SET balance_due = 0, status = 'paid' WHERE id % 9 = 0 AND id < 100;"));
    ASSERT_TRUE(resume_derived_sets(g.conn(), paused));
    EXPECT_TRUE(open_due_totals_ready(g.conn()));
    EXPECT_EQ(open_due_difference(open_due_rows(g.conn()), open_due_filled_rows(g.conn())), "");
    ASSERT_TRUE(g->exec_batch("COMMIT"));
    auto docs = g->query_row("SELECT COUNT(*) FROM qv_perf_opendue_docs d JOIN invoices i ON i.id = d.doc_id "
                             "AND d.side = 0 WHERE i.invoice_number GLOB 'N-*'",
                             [](Stmt& st) { return st.get_int64(0); });
    ASSERT_TRUE(docs);
    EXPECT_GT(*docs, 50) << "the batch's invoices are in the set";
    // The flush wrote the batch's rows at once and left the set's own
    // triggers on: a document written after it moves its group as before.
    auto bulk = g->query_row("SELECT COUNT(*) FROM qv_perf_opendue_bulk", [](Stmt& st) { return st.get_int64(0); });
    ASSERT_TRUE(bulk);
    EXPECT_EQ(*bulk, 0);
    ASSERT_TRUE(g->exec_batch(
        "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, total, "
        "amount_paid, balance_due) SELECT 'A-' || id, customer_id, invoice_date, due_date, 'sent', total, total, 0, "
        "total FROM invoices WHERE id % 5 = 0"));
    EXPECT_EQ(open_due_difference(open_due_rows(g.conn()), open_due_filled_rows(g.conn())), "");
}

// A refresh of a thousand marks or more writes them with the invoices'
// triggers taken out, the set's among them, and makes the marked invoices'
// rows again after.
TEST(OpenDueTotals, OverdueMarksWrittenInOneGoAreKept) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(25, kOpenDueBooksDay, 3000, 40));
    auto g = lock_connection(company.db());
    const auto before = open_due_rows(g.conn());
    auto marked = repo::mark_overdue_invoices(g.conn(), "2027-06-30");
    ASSERT_TRUE(marked);
    ASSERT_GE(*marked, 1000) << "too few marks for the one-write path";
    EXPECT_TRUE(open_due_totals_ready(g.conn()));
    const auto after = open_due_rows(g.conn());
    EXPECT_NE(after, before) << "no mark changed a standing, so the test shows nothing";
    EXPECT_EQ(open_due_difference(after, open_due_filled_rows(g.conn())), "");
}

// The background's steps mark a batch at a time with the set's invoice
// triggers held and make the batch's rows again after: alone (each step its
// own write) or many in one write, in batches of one to the whole lot, the
// set ends as a fill makes it and nothing of the hold is left.
TEST(OpenDueTotals, OverdueMarksWrittenInStepsAreKept) {
    struct Case {
        std::int64_t batch;
        bool one_write;
    };
    for (const Case c : {Case{1, false}, Case{7, false}, Case{7, true}, Case{5000, true}}) {
        test::CompanyDb company;
        company.exec(test::random_open_books_sql(26, kOpenDueBooksDay, 400, 40));
        auto g = lock_connection(company.db());
        const auto before = open_due_rows(g.conn());
        std::int64_t marked = 0;
        const auto steps = [&]() -> Result<bool> {
            for (int n = 0; n < 1000; ++n) {
                auto step = repo::mark_overdue_invoices_step(g.conn(), "2027-06-30", c.batch);
                if (!step) return fail(step.error());
                marked += *step;
                if (*step < c.batch) return true;
            }
            return false;
        };
        auto done = c.one_write ? with_transaction(g.conn(), steps) : steps();
        ASSERT_TRUE(done && *done) << "batch " << c.batch;
        ASSERT_GE(marked, 20) << "too few marks to show anything";
        EXPECT_TRUE(open_due_totals_ready(g.conn())) << "batch " << c.batch;
        const auto after = open_due_rows(g.conn());
        EXPECT_NE(after, before) << "no mark changed a standing, so the test shows nothing";
        EXPECT_EQ(open_due_difference(after, open_due_filled_rows(g.conn())), "") << "batch " << c.batch;
    }
}

TEST(OpenDueTotals, ADroppedObjectIsMadeAgainAndRefilledAtOpen) {
    test::CompanyDb company;
    company.exec(test::random_open_books_sql(24, kOpenDueBooksDay));
    auto g = lock_connection(company.db());
    ASSERT_TRUE(g->exec_batch("DROP TRIGGER qv_perf_opendue_invoice_payment_added"));
    EXPECT_FALSE(open_due_totals_ready(g.conn()));
    // Payments written meanwhile move nothing in the set.
    ASSERT_TRUE(g->exec_batch("INSERT INTO payments (invoice_id, payment_date, amount) SELECT id, invoice_date, 9.99 "
                              "FROM invoices WHERE exchange_rate <> 1"));
    create_open_due_totals(g.conn());
    EXPECT_TRUE(open_due_totals_ready(g.conn()));
    EXPECT_EQ(open_due_difference(open_due_rows(g.conn()), open_due_filled_rows(g.conn())), "");
    // A file another writer changed round the triggers: refilled on request.
    ASSERT_TRUE(g->exec_batch("UPDATE qv_perf_opendue_groups SET all_cents = all_cents + 1"));
    create_open_due_totals(g.conn(), true);
    EXPECT_EQ(open_due_difference(open_due_rows(g.conn()), open_due_filled_rows(g.conn())), "");
}

}  // namespace
}  // namespace qv::db
