#include "services/company_files/rebuild.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "support/company_template.hpp"
#include "support/page_damage.hpp"
#include "support/table_digest.hpp"
#include "support/temp_dir.hpp"
#include "support/time_bound.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

// A company whose audit_log holds rows 4..800 of about 900 bytes (four to a
// page, so rows 500-503 share one), set up and closed before any damage.
class RebuildCompany {
public:
    RebuildCompany() : path_(dir_ / "books.db") {
        test::copy_company_template(path_);
        auto d = db::open_company_database(path_.string());
        EXPECT_TRUE(d) << d.error().message;
        if (!d) return;
        auto g = db::lock_connection(**d);
        auto r = g->exec_batch(
            "DELETE FROM audit_log;"
            "WITH RECURSIVE n(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM n WHERE i < 800) "
            "INSERT INTO audit_log (id, table_name, record_id, action, old_values) "
            "SELECT i, 'probe', i, 'update', substr(hex(zeroblob(450)), 1, 900) FROM n;"
            "INSERT INTO classes (name) VALUES ('Alpha'), ('Beta'), ('Gamma');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
            "INSERT INTO journal_entries (id, entry_number, entry_date) SELECT i, 'JE-' || i, "
            "'2026-01-' || printf('%02d', 1 + i % 28) FROM n;"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
            "SELECT je.id, a.id, 10.25, 0 FROM journal_entries je, (SELECT MIN(id) AS id FROM accounts) a;"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount) "
            "SELECT je.id, a.id, 0, 10.25 FROM journal_entries je, (SELECT MAX(id) AS id FROM accounts) a;"
            "CREATE TABLE only_in_open_file (x INTEGER);"
            "INSERT INTO only_in_open_file VALUES (1);"
            "INSERT INTO audit_log (id, table_name, record_id, action) VALUES (900, 'probe', 900, 'insert');"
            "DELETE FROM audit_log WHERE id = 900;");
        EXPECT_TRUE(r) << r.error().message;
    }

    std::shared_ptr<db::Database> open() {
        auto d = db::open_company_database(path_.string());
        EXPECT_TRUE(d) << d.error().message;
        return d ? std::move(*d) : nullptr;
    }

    const fs::path& path() const { return path_; }
    fs::path out(const std::string& name) const { return dir_ / name; }

private:
    test::TempDir dir_;
    fs::path path_;
};

std::map<std::string, std::string> table_contents(const fs::path& file) {
    std::map<std::string, std::string> out;
    auto c = db::Connection::open(file.string(), db::Connection::read_only_flags());
    EXPECT_TRUE(c);
    if (!c) return out;
    auto names = (*c)->query_all("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                                 [](db::Stmt& st) { return st.get_text(0); });
    for (const auto& n : *names) {
        std::string text;
        // The rebuilt copy's own row saying it was rebuilt is not a copied one.
        const std::string rows = n == "audit_log" ? " WHERE table_name <> 'company_file'" : "";
        auto st = (*c)->prepare("SELECT * FROM \"" + n + "\"" + rows);
        if (!st) continue;
        while (st->step().value_or(false)) {
            for (int i = 0; i < st->column_count(); ++i) {
                text += std::to_string(static_cast<int>(st->column_type(i))) + ":" + std::string(st->text_view(i)) + "|";
            }
            text += "\n";
        }
        out[n] = std::move(text);
    }
    return out;
}

std::int64_t total_rows(const fs::path& file, const std::map<std::string, std::string>& tables) {
    auto c = db::Connection::open(file.string(), db::Connection::read_only_flags());
    EXPECT_TRUE(c);
    std::int64_t rows = 0;
    for (const auto& [name, text] : tables) {
        (void)text;
        rows += (*c)->query_row("SELECT COUNT(*) FROM \"" + name + "\"", [](db::Stmt& st) { return st.get_int64(0); })
                    .value_or(0);
    }
    return rows;
}

void expect_connection_restored(db::Database& db) {
    auto g = db::lock_connection(db);
    EXPECT_EQ(g->query_row("PRAGMA foreign_keys", [](db::Stmt& st) { return st.get_int64(0); }).value_or(-1), 1);
    auto names = g->query_all("PRAGMA database_list", [](db::Stmt& st) { return st.get_text(1); });
    ASSERT_TRUE(names);
    for (const auto& n : *names) EXPECT_NE(n, "rebuilt");
}

TEST(RebuildDatabase, AnythingAtThePathIsRefusedAndLeftAlone) {
    RebuildCompany company;
    auto db = company.open();
    const fs::path taken = company.out("taken.db");
    { std::ofstream(taken.string()).flush(); }
    auto r = rebuild_database(*db, taken.string());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "That file already exists. Choose a new name — a rebuild must not write over anything.");
    EXPECT_EQ(fs::file_size(taken), 0u);
    const fs::path nowhere = company.out("no-such-folder") / "rebuilt.db";
    auto missing = rebuild_database(*db, nowhere.string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "The folder " + nowhere.parent_path().string() +
                                   " does not exist. Choose a folder that exists for the rebuilt copy.");
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
    // A plain file where the folder should be (or a folder above it) is said to be no folder.
    for (const fs::path& under_file : {taken / "rebuilt.db", taken / "more" / "rebuilt.db"}) {
        auto not_folder = rebuild_database(*db, under_file.string());
        ASSERT_FALSE(not_folder) << under_file;
        EXPECT_EQ(not_folder.error(), "The folder " + taken.string() +
                                          " is a file, not a folder. Choose a folder for the rebuilt copy.");
    }
    EXPECT_EQ(fs::file_size(taken), 0u);
    expect_connection_restored(*db);
}

TEST(RebuildDatabase, SoundCompanyIsCopiedWholeIntoOneSelfContainedFile) {
    RebuildCompany company;
    auto db = company.open();
    {
        // A column only the current schema has (the open file lacks it) takes its default.
        auto g = db::lock_connection(*db);
        ASSERT_TRUE(g->exec_batch("DROP TRIGGER trg_classes_row_version; ALTER TABLE classes DROP COLUMN row_version"));
        // A side table's rows are the company's own, copied like any table's.
        ASSERT_TRUE(g->exec_batch("INSERT INTO customers (company_name) VALUES ('Eastern XYZ University'); "
                                  "INSERT INTO qv_side_customer_names VALUES (last_insert_rowid(), '20706 - Eastern "
                                  "XYZ University')"));
    }
    const auto digest_before = test::table_digest(*db);
    const fs::path out = company.out("it's rebuilt.db");
    auto r = rebuild_database(*db, out.string());
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->path, out.string());
    EXPECT_TRUE(r->damaged.empty());
    EXPECT_TRUE(r->integrity_ok);
    EXPECT_TRUE(r->integrity_messages.empty());
    expect_connection_restored(*db);
    EXPECT_EQ(test::table_digest(*db), digest_before);
    db.reset();

    EXPECT_FALSE(fs::exists(out.string() + "-wal"));
    const auto source = table_contents(company.path());
    const auto rebuilt = table_contents(out);
    EXPECT_FALSE(rebuilt.contains("only_in_open_file"));
    std::map<std::string, std::string> copied;  // the derived qv_perf_ tables are refilled, not copied
    for (const auto& [name, text] : rebuilt) {
        if (!name.starts_with("qv_perf_")) copied[name] = text;
        ASSERT_TRUE(source.contains(name)) << name;
        // The sales orders' figures' generation counts the writes each file
        // took, not a figure.
        if (name != "classes" && name != "qv_perf_orderleft_generation") {
            EXPECT_EQ(text, source.at(name)) << name;
        }
    }
    EXPECT_EQ(r->tables_copied, copied.size());
    EXPECT_EQ(r->rows_copied, total_rows(company.path(), copied));

    auto c = db::Connection::open(out.string(), db::Connection::default_flags());
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)->query_row("PRAGMA journal_mode", [](db::Stmt& st) { return st.get_text(0); }).value_or(""),
              "delete");
    EXPECT_EQ((*c)->query_row("SELECT COUNT(*) FROM classes WHERE row_version = 0 AND name IN ('Alpha', 'Beta', 'Gamma')",
                              [](db::Stmt& st) { return st.get_int64(0); }).value_or(0),
              3);
    EXPECT_EQ((*c)->query_row("SELECT n.name || '|' || c.company_name FROM qv_side_customer_names n JOIN customers c "
                              "ON c.id = n.customer_id",
                              [](db::Stmt& st) { return st.get_text(0); }).value_or(""),
              "20706 - Eastern XYZ University|Eastern XYZ University");
    // The counter carried over, then the copy's one row saying it was rebuilt, from which file.
    EXPECT_EQ((*c)->query_row("SELECT seq FROM sqlite_sequence WHERE name = 'audit_log'",
                              [](db::Stmt& st) { return st.get_int64(0); }).value_or(0),
              901);
    EXPECT_EQ((*c)->query_row("SELECT id || ' ' || action || ' ' || json_extract(new_values, '$.rebuilt_from') || ' ' || "
                              "json_extract(new_values, '$.tables_copied') || ' ' || "
                              "json_extract(new_values, '$.tables_with_lost_rows') FROM audit_log "
                              "WHERE table_name = 'company_file'",
                              [](db::Stmt& st) { return st.get_text(0); }).value_or(""),
              "901 REBUILD " + company.path().string() + " " + std::to_string(r->tables_copied) + " none");
}

TEST(RebuildDatabase, UnreadableRowsAreSearchedOutAndTheRestIsCopied) {
    RebuildCompany company;
    const auto page = test::leaf_page_holding(company.path(), "audit_log", 500);
    ASSERT_FALSE(page.rowids.empty());
    test::junk_row_contents(company.path(), page.pageno);
    const auto classes = test::table_leaf_pages(company.path(), "classes");
    ASSERT_EQ(classes.size(), 1u);  // the root is the only page: MIN and MAX fail with it
    test::junk_whole_page(company.path(), classes[0].pageno);

    auto db = company.open();
    const auto digest_before = test::table_digest(*db);
    // The rebuild runs on this thread: its CPU time, not the wall clock, is
    // what a search gone quadratic would blow up, and it does not grow when
    // other processes keep every core busy.
    const std::clock_t started = std::clock();
    auto r = rebuild_database(*db, company.out("rebuilt.db").string());
    const auto cpu = std::chrono::duration<double>(static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC);
    EXPECT_LT(cpu, test::time_bound(std::chrono::seconds(3)));
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->damaged.size(), 2u);
    EXPECT_EQ(r->damaged[0].table, "audit_log");
    std::vector<std::string> expected;
    for (auto id : page.rowids) expected.push_back("row " + std::to_string(id));
    EXPECT_EQ(r->damaged[0].damaged_ranges, expected);
    EXPECT_EQ(r->damaged[0].rows_copied, 797 - static_cast<std::int64_t>(page.rowids.size()));
    EXPECT_EQ(r->damaged[1], (models::DamagedTable{"classes", 0, {"the whole table"}}));
    EXPECT_TRUE(r->integrity_ok);
    expect_connection_restored(*db);
    EXPECT_EQ(test::table_digest(*db), digest_before);
}

// Statistics of a table that has grown since they were taken (rows added
// while the program was stopped): every index of audit_log claims one row, so
// the planner reads a row-id range by scanning the whole table. Written with
// a connection of the test's own; the program's would refresh them at close.
void make_audit_log_statistics_stale(const fs::path& file) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(raw,
                                "ANALYZE audit_log;"
                                "UPDATE sqlite_stat1 SET stat = CASE WHEN instr(stat, ' ') > 0 "
                                "THEN '1' || substr(stat, instr(stat, ' ')) ELSE '1' END WHERE tbl = 'audit_log';",
                                nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(raw);
}

// The lost parts of one damaged leaf page: each of its rows.
std::vector<std::string> lost_rows(const test::LeafPage& page) {
    std::vector<std::string> out;
    for (auto id : page.rowids) out.push_back("row " + std::to_string(id));
    return out;
}

TEST(RebuildDatabase, EveryRowAroundAWhollyDamagedPageIsKept) {
    // A page junked whole, header included: a range read ending on the row
    // just before it steps onto it to find the range's end, where a read of
    // that one row does not.
    RebuildCompany company;
    const auto pages = test::table_leaf_pages(company.path(), "audit_log");
    ASSERT_GT(pages.size(), 3u);
    const auto& damaged = pages[pages.size() / 2];
    const std::int64_t just_before = pages[pages.size() / 2 - 1].rowids.back();
    test::junk_whole_page(company.path(), damaged.pageno);

    auto db = company.open();
    auto r = rebuild_database(*db, company.out("rebuilt.db").string());
    ASSERT_TRUE(r) << r.error();
    ASSERT_FALSE(r->damaged.empty());
    EXPECT_EQ(r->damaged[0].table, "audit_log");
    EXPECT_EQ(r->damaged[0].damaged_ranges, lost_rows(damaged));
    EXPECT_EQ(r->damaged[0].rows_copied, 797 - static_cast<std::int64_t>(damaged.rowids.size()));
    auto c = db::Connection::open(company.out("rebuilt.db").string(), db::Connection::read_only_flags());
    ASSERT_TRUE(c);
    EXPECT_EQ((*c)->query_row("SELECT COUNT(*) FROM audit_log WHERE id = ?1",
                              [](db::Stmt& st) { return st.get_int64(0); }, just_before)
                  .value_or(0),
              1)
        << "row " << just_before << " reads alone and must be kept";
}

TEST(RebuildDatabase, StaleStatisticsDoNotTurnTheSearchIntoScans) {
    // A page junked whole: a scan meets it whatever rows it is after.
    RebuildCompany company;
    const auto page = test::leaf_page_holding(company.path(), "audit_log", 500);
    make_audit_log_statistics_stale(company.path());
    test::junk_whole_page(company.path(), page.pageno);

    auto db = company.open();
    {
        // The fixture holds: a range of row ids is planned as a whole scan.
        auto g = db::lock_connection(*db);
        auto plan = g->query_all("EXPLAIN QUERY PLAN SELECT * FROM audit_log WHERE rowid BETWEEN ?1 AND ?2",
                                 [](db::Stmt& st) { return st.get_text(3); }, 1, 2);
        ASSERT_TRUE(plan && !plan->empty());
        EXPECT_EQ(plan->front().find("SEARCH"), std::string::npos) << plan->front();
    }
    auto r = rebuild_database(*db, company.out("rebuilt.db").string());
    ASSERT_TRUE(r) << r.error();
    ASSERT_FALSE(r->damaged.empty());
    EXPECT_EQ(r->damaged[0].table, "audit_log");
    EXPECT_EQ(r->damaged[0].damaged_ranges, lost_rows(page));
    EXPECT_EQ(r->damaged[0].rows_copied, 797 - static_cast<std::int64_t>(page.rowids.size()));
}

TEST(RebuildDatabase, LostPartAndAttemptLimitsStopTheSearch) {
    RebuildCompany company;
    for (std::int64_t id : {500, 600}) {
        test::junk_row_contents(company.path(), test::leaf_page_holding(company.path(), "audit_log", id).pageno);
    }
    auto db = company.open();
    {
        auto r = rebuild_database(*db, company.out("parts.db").string(), RebuildLimits{20000, 2});
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(r->damaged.size(), 1u);
        const auto& parts = r->damaged[0].damaged_ranges;
        // Two parts are searched out; later damaged ranges are kept whole.
        ASSERT_GE(parts.size(), 3u);
        EXPECT_EQ(parts[0], "row 500");
        EXPECT_EQ(parts[1], "row 501");
        bool kept_whole = false;
        for (std::size_t i = 2; i < parts.size(); ++i) {
            const bool range = parts[i].starts_with("rows ") && parts[i].ends_with(", not searched further");
            EXPECT_TRUE(range || parts[i].starts_with("row ")) << parts[i];
            kept_whole = kept_whole || range;
        }
        EXPECT_TRUE(kept_whole);
    }
    {
        auto r = rebuild_database(*db, company.out("attempts.db").string(), RebuildLimits{3, 200});
        ASSERT_TRUE(r) << r.error();
        ASSERT_EQ(r->damaged.size(), 1u);
        const auto& parts = r->damaged[0].damaged_ranges;
        ASSERT_FALSE(parts.empty());
        EXPECT_TRUE(parts.back().ends_with(" and beyond, not searched further")) << parts.back();
    }
    expect_connection_restored(*db);
}

}  // namespace
}  // namespace qv::company_files
