// Speed indexes held back for a bulk write run: dropped only when the run may
// still write at least as many documents as its tables hold rows, built
// again as they were when the run ends.
#include "db/held_indexes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "db/speed_indexes.hpp"
#include "support/company_db.hpp"
#include "util/dates.hpp"

namespace qv::db {
namespace {

constexpr std::string_view kInvoiceRun[] = {"invoices", "journal_entries"};

// Every speed index stored in the file, by name, with its stored text.
// The invoice list's indexes of one due day: a run drops them and the
// refresh after it makes them again (the first test below), so the others
// are compared without them.
bool is_due_day_index(const std::string& name) {
    const auto names = due_day_index_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::size_t due_day_indexes_stored(test::CompanyDb& company) {
    auto g = lock_connection(company.db());
    std::size_t n = 0;
    for (std::string_view name : due_day_index_names()) {
        auto found = g->query_row("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1",
                                  [](Stmt& st) { return st.get_int64(0); }, name);
        n += found && *found == 1;
    }
    return n;
}

std::map<std::string, std::string> speed_indexes_stored(test::CompanyDb& company) {
    std::map<std::string, std::string> out;
    auto g = lock_connection(company.db());
    auto st = g->prepare("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND name LIKE 'qv\\_perf\\_%' "
                         "ESCAPE '\\'");
    EXPECT_TRUE(st);
    if (!st) return out;
    while (true) {
        auto row = st->step();
        if (!row || !*row) break;
        if (!is_due_day_index(st->get_text(0))) out[st->get_text(0)] = st->get_text(1);
    }
    return out;
}

TEST(RunHeldIndexes, DropsTheRunsTablesIndexesAndBuildsThemAgainAsTheyWere) {
    test::CompanyDb company;
    const auto before = speed_indexes_stored(company);
    {
        RunHeldIndexes held(company.db());
        EXPECT_FALSE(held.time_to_decide(false));  // nothing written yet
        EXPECT_TRUE(held.time_to_decide(true));
        EXPECT_FALSE(held.time_to_decide(true));  // once per run
        held.hold(kInvoiceRun, 10);
        EXPECT_TRUE(held.holding());
        const auto during = speed_indexes_stored(company);
        for (const HoldableIndex& h : holdable_speed_indexes()) {
            const bool run_table = h.table == "invoices" || h.table == "journal_entries";
            EXPECT_EQ(during.count(std::string(h.name)), run_table ? 0u : 1u) << h.name;
        }
        EXPECT_EQ(during.size() + 12, before.size());  // the bills' stay
        EXPECT_EQ(due_day_indexes_stored(company), 0u);
    }
    EXPECT_EQ(speed_indexes_stored(company), before);
    // Those of one due day are made again by the next refresh, off the run.
    EXPECT_EQ(due_day_indexes_stored(company), 0u);
    {
        auto g = lock_connection(company.db());
        ASSERT_TRUE(refresh_due_day_indexes(g.conn(), dates::local_today()));
    }
    EXPECT_EQ(due_day_indexes_stored(company), due_day_index_names().size());
}

TEST(RunHeldIndexes, KeepsTheIndexesWhenTheBookHoldsMoreRowsThanTheRunMayWrite) {
    test::CompanyDb company;
    company.exec("INSERT INTO journal_entries (id, entry_number, entry_date) VALUES (500, 'JE-500', '2026-01-05')");
    const auto before = speed_indexes_stored(company);
    {
        RunHeldIndexes held(company.db());
        held.hold(kInvoiceRun, 499);  // fewer documents to come than the 500 entries the table may hold
        EXPECT_FALSE(held.holding());
        EXPECT_EQ(speed_indexes_stored(company), before);
    }
    EXPECT_EQ(speed_indexes_stored(company), before);
    {
        RunHeldIndexes held(company.db());
        held.hold(kInvoiceRun, 500);
        EXPECT_TRUE(held.holding());
    }
    EXPECT_EQ(speed_indexes_stored(company), before);
}

// The schema's own list indexes of the run's tables, by name, with their stored text.
std::map<std::string, std::string> list_indexes_stored(test::CompanyDb& company) {
    std::map<std::string, std::string> out;
    auto g = lock_connection(company.db());
    for (const HoldableIndex& h : holdable_list_indexes()) {
        auto sql = g->query_optional("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1",
                                     [](Stmt& st) { return st.get_text(0); }, h.name);
        EXPECT_TRUE(sql);
        if (sql && *sql) out[std::string(h.name)] = **sql;
    }
    return out;
}

TEST(RunHeldIndexes, HoldsTheSchemasListIndexesOnlyWhenAskedAndBuildsThemAsTheSchemaWroteThem) {
    test::CompanyDb company;
    const auto before = list_indexes_stored(company);
    ASSERT_EQ(before.size(), holdable_list_indexes().size());  // every one is the schema's own
    {
        RunHeldIndexes held(company.db());
        held.hold(kInvoiceRun, 10);
        ASSERT_TRUE(held.holding());
        EXPECT_EQ(list_indexes_stored(company), before);  // the speed indexes alone
    }
    {
        RunHeldIndexes held(company.db());
        held.hold(kInvoiceRun, 10, HeldIndexes::WithListIndexes);
        EXPECT_TRUE(list_indexes_stored(company).empty());
    }
    EXPECT_EQ(list_indexes_stored(company), before);
    {
        // Dropped inside a run's own transaction, built again once it committed.
        RunHeldIndexes held(company.db());
        auto g = lock_connection(company.db());
        auto in_tx = with_transaction(g.conn(), [&](Connection& c) -> Status {
            EXPECT_TRUE(held.hold_in_open_transaction(c, kInvoiceRun, 10, HeldIndexes::WithListIndexes));
            EXPECT_TRUE(list_indexes_stored(company).empty());
            return {};
        });
        EXPECT_TRUE(in_tx);
    }
    EXPECT_EQ(list_indexes_stored(company), before);
    // A run cut off before its build: the next open makes them as they were.
    for (const HoldableIndex& h : holdable_list_indexes()) company.exec("DROP INDEX " + std::string(h.name));
    {
        auto g = lock_connection(company.db());
        create_speed_indexes(g.conn());
    }
    EXPECT_EQ(list_indexes_stored(company), before);
}

// Every index of the tables an IIF run writes, by name, with its stored text.
std::map<std::string, std::string> held_test_iif_table_indexes(test::CompanyDb& company) {
    std::map<std::string, std::string> out;
    auto g = lock_connection(company.db());
    auto st = g->prepare("SELECT name, COALESCE(sql, '') FROM sqlite_master WHERE type = 'index' AND tbl_name IN "
                         "('journal_entries', 'journal_entry_lines', 'invoices', 'bills')");
    EXPECT_TRUE(st);
    if (!st) return out;
    while (true) {
        auto row = st->step();
        if (!row || !*row) break;
        if (!is_due_day_index(st->get_text(0))) out[st->get_text(0)] = st->get_text(1);
    }
    return out;
}

// An IIF run's entry lists are held only when asked, each is the schema's
// own, built again in its very text, and an open after a run cut off before
// its builds makes them again; the unique indexes, the party indexes and
// the line index by entry, which the save path reads, stay throughout.
TEST(RunHeldIndexes, AnIifRunsEntryListsAreHeldWhenAskedAndMadeAgainAtOpen) {
    test::CompanyDb company;
    constexpr std::string_view iif_run[] = {"invoices", "bills", "journal_entries"};
    const auto before = held_test_iif_table_indexes(company);
    for (const HoldableIndex& h : holdable_entry_list_indexes())
        ASSERT_EQ(before.count(std::string(h.name)), 1u) << h.name << " is not an index of the file";
    struct Case {
        const char* name;
        HeldIndexes which;
        bool entry_lists_held;
    };
    const Case cases[] = {
        {"speed indexes only", HeldIndexes::Speed, false},
        {"mapped documents' lists", HeldIndexes::WithListIndexes, false},
        {"an IIF run's lists", HeldIndexes::WithEntryLists, true},
    };
    for (const Case& c : cases) {
        {
            RunHeldIndexes held(company.db());
            held.hold(iif_run, 10, c.which);
            ASSERT_TRUE(held.holding()) << c.name;
            const auto during = held_test_iif_table_indexes(company);
            for (const HoldableIndex& h : holdable_entry_list_indexes()) {
                // The mapped documents' lists share some of these.
                const auto lists = holdable_list_indexes();
                const bool listed = std::any_of(lists.begin(), lists.end(),
                                                [&](const HoldableIndex& l) { return l.name == h.name; });
                const bool held = c.entry_lists_held || (c.which == HeldIndexes::WithListIndexes && listed);
                EXPECT_EQ(during.count(std::string(h.name)), held ? 0u : 1u) << c.name << ": " << h.name;
            }
            for (const char* kept : {"idx_journal_lines_entry", "idx_journal_entries_source",
                                     "idx_journal_entries_external_ref", "idx_invoices_external_ref",
                                     "idx_bills_external_ref", "qv_perf_bills_number_value",
                                     "idx_invoices_customer", "idx_bills_vendor"})
                if (c.which == HeldIndexes::WithEntryLists) {
                    EXPECT_EQ(during.count(kept), 1u) << kept;
                }
        }
        EXPECT_EQ(held_test_iif_table_indexes(company), before) << c.name;
    }
    // A run cut off with them dropped: the next open's speed step makes them.
    for (const HoldableIndex& h : holdable_entry_list_indexes()) company.exec("DROP INDEX " + std::string(h.name));
    {
        auto g = lock_connection(company.db());
        create_speed_indexes(g.conn());
    }
    EXPECT_EQ(held_test_iif_table_indexes(company), before);
}

// One value the books' connection reads (an integer, or -1 when it fails).
std::int64_t held_test_number(test::CompanyDb& company, const std::string& sql) {
    auto g = lock_connection(company.db());
    auto n = g->query_row(sql, [](Stmt& st) { return st.get_int64(0); });
    EXPECT_TRUE(n) << sql;
    return n ? *n : -1;
}

// Built again on a connection of their own, the held indexes read as the
// schema wrote them, hold the rows written while they were held and have
// their statistics; the books' connection still finds its temporary objects
// (the setting the build needs would have dropped them there) and reads
// through the new indexes.
TEST(RunHeldIndexes, IndexesBuiltOnTheirOwnConnectionHoldTheRunsRowsAndLeaveTheBooksTemporaryObjects) {
    test::CompanyDb company;
    constexpr std::string_view iif_run[] = {"invoices", "bills", "journal_entries"};
    const auto before = held_test_iif_table_indexes(company);
    const std::int64_t account = held_test_number(company, "SELECT MIN(id) FROM accounts");
    const std::int64_t other = held_test_number(company, "SELECT MAX(id) FROM accounts");
    ASSERT_NE(account, other);
    company.exec("CREATE TEMP TABLE held_test_kept (x INTEGER); INSERT INTO held_test_kept VALUES (7)");
    {
        RunHeldIndexes held(company.db());
        held.build_on_own_connection();
        held.hold(iif_run, 10, HeldIndexes::WithEntryLists);
        ASSERT_TRUE(held.holding());
        EXPECT_EQ(held_test_iif_table_indexes(company).count("idx_journal_lines_account"), 0u);
        for (int i = 1; i <= 3; ++i) {
            company.exec("INSERT INTO journal_entries (id, entry_number, entry_date) VALUES (" + std::to_string(900 + i) +
                         ", 'JE-HELD-" + std::to_string(i) + "', '2026-0" + std::to_string(i) +
                         "-01'); INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                         "credit_amount) VALUES (" + std::to_string(900 + i) + ", " + std::to_string(account) +
                         ", 5, 0), (" + std::to_string(900 + i) + ", " + std::to_string(other) + ", 0, 5)");
        }
    }
    EXPECT_EQ(held_test_iif_table_indexes(company), before);
    {
        auto g = lock_connection(company.db());
        auto check = g->query_row("PRAGMA integrity_check", [](Stmt& st) { return st.get_text(0); });
        ASSERT_TRUE(check);
        EXPECT_EQ(*check, "ok");
    }
    EXPECT_EQ(held_test_number(company, "SELECT x FROM temp.held_test_kept"), 7);
    // Those of tables with rows (ANALYZE writes none for an empty table).
    for (const char* name : {"idx_journal_entries_date", "idx_journal_lines_account"}) {
        EXPECT_EQ(held_test_number(company, "SELECT COUNT(*) FROM sqlite_stat1 WHERE idx = '" + std::string(name) + "'"), 1)
            << name;
    }
    EXPECT_EQ(held_test_number(company,
                               "SELECT COUNT(*) FROM journal_entry_lines INDEXED BY idx_journal_lines_account WHERE "
                               "account_id = " + std::to_string(account) + " AND journal_entry_id > 900"),
              3);
    EXPECT_EQ(held_test_number(company, "SELECT COUNT(*) FROM journal_entries INDEXED BY idx_journal_entries_date "
                                        "WHERE entry_date >= '2026-02-01' AND id > 900"),
              2);
}

TEST(RunHeldIndexes, DropsNothingInsideTheCallersTransaction) {
    test::CompanyDb company;
    const auto before = speed_indexes_stored(company);
    auto done = with_transaction(company.db(), [&]() -> Status {
        RunHeldIndexes held(company.db());
        held.hold(kInvoiceRun, 1000);
        EXPECT_FALSE(held.holding());
        return {};
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(speed_indexes_stored(company), before);
}

}  // namespace
}  // namespace qv::db
