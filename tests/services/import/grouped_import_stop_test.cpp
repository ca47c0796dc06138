// A grouped import that is asked to stop, or whose every commit is refused:
// it ends without trying its documents again, keeps what it committed, and
// leaves the books, the derived sets and the schema whole.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "db/connection.hpp"
#include "db/run_stop.hpp"
#include "services/import/grouped_import.hpp"
#include "support/due_day_indexes_made.hpp"
#include "support/company_db.hpp"
#include "support/derived_tables_check.hpp"

namespace qv::imports {
namespace {

models::GroupedImportSpec grouped_stop_spec() {
    models::GroupedImportSpec spec;
    spec.group_by = "Order";
    spec.kind = models::GroupedDocumentKind::Invoice;
    spec.header_fields = {{"document_number", {"Order"}, " ", false},
                          {"document_date", {"Date"}, " ", false},
                          {"customer_name", {"Customer"}, " ", false}};
    spec.line_fields = {{"description", {"Item"}, " ", false}, {"quantity", {"Qty"}, " ", false},
                        {"unit_price", {"Price"}, " ", false}};
    spec.create_missing_customers = true;
    return spec;
}

std::string grouped_stop_sheet(int orders) {
    std::string sheet = "Order,Date,Customer,Item,Qty,Price\n";
    for (int o = 0; o < orders; ++o)
        for (int l = 0; l < 2; ++l)
            sheet += "T" + std::to_string(o) + ",2025-03-0" + std::to_string(1 + o % 9) + ",Cust" +
                     std::to_string(o % 4) + ",Item " + std::to_string(l) + ",1,2.50\n";
    return sheet;
}

std::int64_t grouped_stop_count(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    EXPECT_TRUE(n) << sql;
    return n ? *n : -1;
}

std::string grouped_stop_text(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto t = g->query_row(sql, [](db::Stmt& st) { return st.get_text(0); });
    EXPECT_TRUE(t) << sql;
    return t ? *t : std::string();
}

constexpr const char* kGroupedStopSchema =
    "SELECT group_concat(name || ' ' || sql, char(10)) FROM (SELECT name, sql FROM sqlite_schema WHERE type IN "
    "('trigger', 'index') ORDER BY name)";

// The run's looks at the stop check: the stop is asked from the look after
// grouped_stop_after on.
int grouped_stop_looks = 0;
int grouped_stop_after = 0;
bool grouped_stop_check() { return ++grouped_stop_looks > grouped_stop_after; }

TEST(GroupedImportStop, AStopEndsTheRunAtOnceKeepingOnlyWhatItCommitted) {
    test::CompanyDb co;
    const std::string sheet = grouped_stop_sheet(40);
    const std::string schema = grouped_stop_text(co.db(), kGroupedStopSchema);
    grouped_stop_looks = 0;
    grouped_stop_after = 20;
    db::set_run_stop_check(co.db(), &grouped_stop_check);
    auto stopped = import_grouped_documents(co.db(), sheet, grouped_stop_spec());
    db::set_run_stop_check(co.db(), nullptr);
    ASSERT_TRUE(stopped) << format_app_error(stopped.error());
    // Ended at the look that said stop: no document was tried after it.
    EXPECT_EQ(grouped_stop_looks, grouped_stop_after + 1);
    // The first document written commits on its own; the batch open at the
    // stop is rolled back and is not in the outcome.
    const std::int64_t kept = grouped_stop_count(co.db(), "SELECT COUNT(*) FROM invoices");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 10);
    EXPECT_EQ(stopped->imported, static_cast<std::uint64_t>(kept));
    EXPECT_EQ(stopped->created_ids.size(), static_cast<std::size_t>(kept));
    EXPECT_EQ(stopped->failed, 0u);
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM journal_entries WHERE source_type = 'invoice'"), kept);
    test::make_due_day_indexes(co.db());
    EXPECT_EQ(grouped_stop_text(co.db(), kGroupedStopSchema), schema);
    EXPECT_EQ(grouped_stop_text(co.db(), "PRAGMA integrity_check"), "ok");
    test::expect_derived_tables_fresh(co.db(), "after the stop");

    auto again = import_grouped_documents(co.db(), sheet, grouped_stop_spec());
    ASSERT_TRUE(again) << format_app_error(again.error());
    EXPECT_EQ(again->skipped, static_cast<std::uint64_t>(kept));
    EXPECT_EQ(again->imported, static_cast<std::uint64_t>(40 - kept));
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM invoices"), 40);
    test::expect_derived_tables_fresh(co.db(), "after the run again");
}

// The statements that read the schema's triggers (each parking of a batch's
// insert triggers does, for each table it parks).
int grouped_trigger_reads = 0;
int grouped_stop_trace(unsigned, void*, void* stmt, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
    if (sql && std::strstr(sql, "FROM sqlite_schema WHERE type = 'trigger'")) ++grouped_trigger_reads;
    return 0;
}
// From the run's first invoice on, every commit is refused (as the command
// line's stop does).
bool grouped_refusing = false;
int grouped_refuse_commit(void*) { return grouped_refusing ? 1 : 0; }
void grouped_refuse_from_now(sqlite3_context* ctx, int, sqlite3_value**) {
    grouped_refusing = true;
    sqlite3_result_null(ctx);
}

TEST(GroupedImportStop, BatchesThatCannotCommitParkTheTriggersOnceAndLeaveNothing) {
    test::CompanyDb co;
    const std::string schema = grouped_stop_text(co.db(), kGroupedStopSchema);
    const std::string derived = [&] {
        auto g = db::lock_connection(co.db());
        return test::derived_tables_text(g.conn());
    }();
    const std::int64_t customers = grouped_stop_count(co.db(), "SELECT COUNT(*) FROM customers");
    const std::int64_t entries = grouped_stop_count(co.db(), "SELECT COUNT(*) FROM journal_entries");
    grouped_trigger_reads = 0;
    grouped_refusing = false;
    {
        auto g = db::lock_connection(co.db());
        ASSERT_EQ(sqlite3_create_function(g->raw(), "grouped_refuse_from_now", 0, SQLITE_UTF8, nullptr,
                                          &grouped_refuse_from_now, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_TRUE(g->exec_batch("CREATE TEMP TRIGGER grouped_stop_refusing AFTER INSERT ON invoices BEGIN "
                                  "SELECT grouped_refuse_from_now(); END;"));
        sqlite3_trace_v2(g->raw(), SQLITE_TRACE_STMT, &grouped_stop_trace, nullptr);
        sqlite3_commit_hook(g->raw(), &grouped_refuse_commit, nullptr);
    }
    auto out = import_grouped_documents(co.db(), grouped_stop_sheet(30), grouped_stop_spec());
    {
        auto g = db::lock_connection(co.db());
        sqlite3_commit_hook(g->raw(), nullptr, nullptr);
        sqlite3_trace_v2(g->raw(), 0, nullptr, nullptr);
        EXPECT_TRUE(g->exec_batch("DROP TRIGGER temp.grouped_stop_refusing"));
    }
    ASSERT_TRUE(out) << format_app_error(out.error());
    EXPECT_EQ(out->imported, 0u);
    EXPECT_EQ(out->failed, 30u);
    // The first batch parks; once it is lost no later batch parks again.
    EXPECT_GT(grouped_trigger_reads, 0);
    EXPECT_LE(grouped_trigger_reads, 8);
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM journal_entries"), entries);
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM customers"), customers);
    EXPECT_EQ(grouped_stop_text(co.db(), kGroupedStopSchema), schema);
    {
        auto g = db::lock_connection(co.db());
        EXPECT_EQ(test::derived_tables_text(g.conn()), derived);
    }
    EXPECT_EQ(grouped_stop_text(co.db(), "PRAGMA integrity_check"), "ok");
}

// The list indexes of invoices and their entries seen at each look of the
// run (the stop check), none asked to stop.
db::Database* grouped_held_db = nullptr;
int grouped_held_fewest = 0;
bool grouped_held_look() {
    const std::int64_t n = grouped_stop_count(
        *grouped_held_db, "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                          "('idx_invoices_customer', 'idx_invoices_due_date', "
                          "'idx_journal_entries_customer', 'idx_journal_entries_date')");
    grouped_held_fewest = std::min(grouped_held_fewest, static_cast<int>(n));
    return false;
}

// An invoice run on a book it outgrows writes without the invoices' and
// entries' list indexes after its first document, and builds them again,
// in the schema's own text, when it ends; the books stay whole.
TEST(GroupedImportStop, AnInvoiceRunHoldsTheListIndexesAndBuildsThemAgainAsTheSchemaWroteThem) {
    test::CompanyDb co;
    const std::string schema = grouped_stop_text(co.db(), kGroupedStopSchema);
    grouped_held_db = &co.db();
    grouped_held_fewest = 4;
    ASSERT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                                          "('idx_invoices_customer', "
                                          "'idx_invoices_due_date', 'idx_journal_entries_customer', "
                                          "'idx_journal_entries_date')"),
              4);
    db::set_run_stop_check(co.db(), &grouped_held_look);
    auto out = import_grouped_documents(co.db(), grouped_stop_sheet(30), grouped_stop_spec());
    db::set_run_stop_check(co.db(), nullptr);
    grouped_held_db = nullptr;
    ASSERT_TRUE(out) << format_app_error(out.error());
    EXPECT_EQ(out->imported, 30u);
    EXPECT_EQ(grouped_held_fewest, 0);
    test::make_due_day_indexes(co.db());
    EXPECT_EQ(grouped_stop_text(co.db(), kGroupedStopSchema), schema);
    EXPECT_EQ(grouped_stop_text(co.db(), "PRAGMA integrity_check"), "ok");
    test::expect_derived_tables_fresh(co.db(), "after the run");
    // Each list reads as before the run.
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM invoices INDEXED BY idx_invoices_due_date "
                                          "WHERE due_date >= '2025-03-01'"),
              30);
    EXPECT_EQ(grouped_stop_count(co.db(), "SELECT COUNT(*) FROM journal_entries INDEXED BY idx_journal_entries_date "
                                          "WHERE entry_date >= '2025-03-01'"),
              30);
}

}  // namespace
}  // namespace qv::imports
