// The derived tables kept by triggers (ledger and cash totals, the noncash
// entries list, the receipt and bill payment totals, the dashboard's open
// documents and credits, the vendors' bill sums) checked against a fill
// from the books, for tests of the writes that keep them.
#pragma once

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <vector>

#include "db/bill_payment_totals.hpp"
#include "db/cash_totals.hpp"
#include "db/connection.hpp"
#include "db/ledger_totals.hpp"
#include "db/noncash_entries.hpp"
#include "db/open_credit_totals.hpp"
#include "db/open_due_totals.hpp"
#include "db/receipt_totals.hpp"
#include "db/vendor_balance_totals.hpp"

namespace qv::test {

// Every derived table, each row as text: cents, counts and keys exactly, the
// rests (sums of what amounts have beyond their cents, added in another
// order by a pass than by the triggers) to a millionth.
inline std::string derived_tables_text(db::Connection& c) {
    struct Table {
        const char* name;
        std::vector<const char*> exact;  // keys, then cents and counts
        const char* rest;                // "" none
    };
    const Table tables[] = {
        {"qv_perf_noncash_entries", {"entry_id", "entry_date"}, ""},
        {"qv_perf_receipt_day_totals",
         {"receipt_date", "income_kind", "income_ref", "location_key", "amount_cents", "part_count"},
         "amount_rest"},
        {"qv_perf_receipt_month_totals",
         {"month", "income_kind", "income_ref", "location_key", "amount_cents", "part_count"},
         "amount_rest"},
        {"qv_perf_billpaid_day_totals", {"paid_date", "account_id", "location_key", "amount_cents", "part_count"},
         "amount_rest"},
        {"qv_perf_billpaid_month_totals", {"month", "account_id", "location_key", "amount_cents", "part_count"},
         "amount_rest"},
        {"qv_perf_ledger_day_totals", {"entry_date", "account_id", "debit_cents", "credit_cents", "line_count"},
         "debit_rest + credit_rest"},
        {"qv_perf_ledger_month_totals", {"month", "account_id", "debit_cents", "credit_cents", "line_count"},
         "debit_rest + credit_rest"},
        {"qv_perf_cash_day_totals",
         {"entry_date", "account_id", "location_key", "debit_cents", "credit_cents", "line_count"},
         "debit_rest + credit_rest"},
        {"qv_perf_opendue_docs",
         {"side", "doc_id", "due_date", "cents", "before_flag", "from_flag", "status_key", "doc_date"},
         ""},
        {"qv_perf_opendue_dated",
         {"side", "date_key", "status_key", "has_due", "due_key", "all_cents", "all_count"},
         ""},
        {"qv_perf_opendue_status_totals", {"side", "status_key", "all_cents", "all_count"}, ""},
        {"qv_perf_opendue_groups",
         {"side", "has_due", "due_key", "status_key", "all_cents", "all_count", "before_cents", "before_count",
          "from_cents", "from_count"},
         ""},
        {"qv_perf_opencredit_rows", {"side", "credit_id", "last_date", "cents", "sure"}, ""},
        {"qv_perf_opencredit_totals", {"side", "sure_cents", "row_count"}, ""},
        {"qv_perf_vendbal_docs",
         {"bill_id", "vendor_key", "status_key", "has_due", "due_key", "is_open", "cents", "odd", "odd_due"},
         ""},
        {"qv_perf_vendbal_totals",
         {"vendor_key", "status_key", "cents", "odd_count", "odd_due_count", "bill_count"},
         ""},
        {"qv_perf_vendbal_dues", {"vendor_key", "has_due", "due_key", "cents", "bill_count"}, ""},
    };
    std::string out;
    for (const auto& t : tables) {
        std::string cols = std::string("'") + t.name + "'";
        for (const char* col : t.exact) cols += fmt::format(" || ' ' || COALESCE(CAST({} AS TEXT), 'null')", col);
        if (*t.rest) cols += fmt::format(" || ' ' || printf('%.6f', {})", t.rest);
        auto rows = c.query_all(fmt::format("SELECT {} FROM {} ORDER BY 1", cols, t.name),
                                [](db::Stmt& s) { return s.get_text(0); });
        EXPECT_TRUE(rows) << t.name << ": " << (rows ? "" : rows.error().message);
        if (rows)
            for (const auto& r : *rows) out += r + "\n";
    }
    return out;
}

// No pause mark of any set is left once a batch is over.
inline std::int64_t marks_left(db::Connection& c) {
    auto n = c.query_row(
        "SELECT (SELECT COUNT(*) FROM qv_perf_noncash_pending) + (SELECT COUNT(*) FROM qv_perf_receipt_pending) + "
        "(SELECT COUNT(*) FROM qv_perf_billpaid_pending) + (SELECT COUNT(*) FROM qv_perf_ledger_totals_pending) + "
        "(SELECT COUNT(*) FROM qv_perf_cash_totals_pending) + (SELECT COUNT(*) FROM qv_perf_opendue_pending) + "
        "(SELECT COUNT(*) FROM qv_perf_opendue_bill_pending) + (SELECT COUNT(*) FROM qv_perf_opencredit_pending) + "
        "(SELECT COUNT(*) FROM qv_perf_opencredit_vendor_pending) + (SELECT COUNT(*) FROM qv_perf_vendbal_pending)",
        [](db::Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(n);
    return n ? *n : -1;
}

// The tables as kept against the tables filled again (that fill rolled back).
inline void expect_derived_tables_fresh(db::Database& db, const std::string& what) {
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    ASSERT_TRUE(db::noncash_entries_ready(c) && db::receipt_totals_ready(c) && db::bill_paid_totals_ready(c) &&
                db::open_due_totals_ready(c) && db::open_credit_totals_ready(c) && db::vendor_balance_totals_ready(c))
        << what;
    EXPECT_EQ(marks_left(c), 0) << what;
    const std::string kept = derived_tables_text(c);
    ASSERT_TRUE(c.exec_batch("SAVEPOINT qv_test_fill"));
    ASSERT_TRUE(db::rebuild_noncash_entries(c));
    ASSERT_TRUE(db::rebuild_receipt_totals(c));
    ASSERT_TRUE(db::rebuild_bill_paid_totals(c));
    ASSERT_TRUE(db::rebuild_ledger_totals(c));
    ASSERT_TRUE(db::rebuild_cash_totals(c));
    ASSERT_TRUE(db::rebuild_open_due_totals(c));
    ASSERT_TRUE(db::rebuild_open_credit_totals(c));
    ASSERT_TRUE(db::rebuild_vendor_balance_totals(c));
    const std::string filled = derived_tables_text(c);
    ASSERT_TRUE(c.exec_batch("ROLLBACK TO qv_test_fill; RELEASE qv_test_fill"));
    EXPECT_EQ(kept, filled) << what;
}

}  // namespace qv::test
