/*
 * These tests check how a company database is examined for damage and how its indexes are rebuilt.
 * Each fault is made on a closed file, which is then opened and given to the quick check, the full
 * check, the yes-or-no check or the repair. The results must separate three situations: a sound
 * file, one whose only faults lie in indexes and can be cured by a rebuild, and one with other
 * damage. A file that can't be checked at all must still give a report.
 */
#include "services/company_files/database_health.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "support/company_file.hpp"
#include "support/company_template.hpp"
#include "support/page_damage.hpp"
#include "support/temp_dir.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

// A company file with a probe table of its own, set up on a plain connection
// and closed, so a test can damage it before opening it as the open company.
class HealthFile {
public:
    // The path is built from the temporary directory, so that member has to be declared first. The
    // 300 rows hold a1 to a300 in one column and z999 down to z700 in the other, so the columns
    // share no value, and there are enough rows to spread over several pages.
    HealthFile() : path_(dir_ / "health.db") {
        test::copy_company_template(path_);
        run_closed(
            "CREATE TABLE health_probe (a TEXT, b TEXT);"
            "CREATE INDEX health_probe_a ON health_probe(a);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO health_probe (a, b) SELECT 'a' || i, 'z' || (1000 - i) FROM n;");
    }

    // Runs SQL on a connection of its own, closed again afterwards.
    void run_closed(const std::string& sql) {
        // A failed assertion leaves only this function, not the calling test. The connection
        // closes on return, so the next one reads the schema afresh from the file.
        auto c = db::open_configured_connection(path_.string());
        ASSERT_TRUE(c) << c.error().message;
        ASSERT_TRUE((*c)->exec_batch(sql)) << sql;
    }

    // Points the index's definition at the other column: its entries no
    // longer match the rows (each row "missing from index").
    void skew_index() {
        // SQLite refuses direct edits of its schema table unless writable_schema is on. The stored
        // entries still hold values such as a1, while the changed definition makes the check look
        // for z999, so that row is reported as missing.
        run_closed(
            "PRAGMA writable_schema = ON;"
            "UPDATE sqlite_master SET sql = 'CREATE INDEX health_probe_a ON health_probe(b)' "
            "WHERE name = 'health_probe_a';"
            "PRAGMA writable_schema = OFF;");
    }

    void junk_probe_page() {
        const auto pages = test::table_leaf_pages(path_, "health_probe");
        // The second leaf page is the one overwritten, so the table must have at least two.
        ASSERT_GE(pages.size(), 2u);
        test::junk_whole_page(path_, pages[1].pageno);
    }

    // A function that returns a value can't use the fatal assertions, so a failure is recorded and
    // a null pointer returned.
    std::shared_ptr<db::Database> open() {
        auto c = db::open_configured_connection(path_.string());
        EXPECT_TRUE(c) << c.error().message;
        return c ? std::make_shared<db::Database>(std::move(*c)) : nullptr;
    }

private:
    test::TempDir dir_;
    fs::path path_;
};

TEST(DatabaseHealth, SoundFileIndexFaultsRepairAndMixedFaults) {
    {
        // The file object is declared before the connection, so the connection is closed first
        // when the block ends.
        HealthFile sound;
        auto db = sound.open();
        const auto q = quick_database_health(*db);
        // The report is compared as a whole: sound, no messages, nothing to repair, and the depth
        // of the check that was run.
        EXPECT_EQ(q, (models::DatabaseHealthReport{true, {}, false, "quick"}));
        EXPECT_EQ(full_database_health(*db).depth, "full");
        EXPECT_TRUE(full_database_health(*db).ok);
        // The fallback is the wrong answer, so a check that fails to run can't pass for a sound
        // file. The skewed file below uses the opposite fallback for the same reason.
        EXPECT_EQ(check_database_integrity(*db).value_or(false), true);
    }
    {
        HealthFile skewed;
        skewed.skew_index();
        auto db = skewed.open();
        const auto full = full_database_health(*db);
        EXPECT_FALSE(full.ok);
        ASSERT_FALSE(full.messages.empty());
        EXPECT_TRUE(full.repairable_by_reindex) << full.messages.front();
        EXPECT_EQ(check_database_integrity(*db).value_or(true), false);
        // The rebuild reads the rows again under the present definition, so entries and rows agree
        // afterwards. The report it returns comes from a full check, as its depth shows.
        auto repaired = repair_database_indexes(*db);
        ASSERT_TRUE(repaired) << repaired.error();
        EXPECT_EQ(*repaired, (models::DatabaseHealthReport{true, {}, false, "full"}));
        // The repair is in the books' audit trail, saying what was rebuilt and how the books were after.
        auto g = db::lock_connection(*db);
        // The row's fields are joined into one text: action REPAIR, record 0, all indexes rebuilt,
        // and 1 for books that were whole afterwards. Without such a row the text would be (none).
        EXPECT_EQ(g->query_row("SELECT action || ' ' || record_id || ' ' || json_extract(new_values, '$.indexes_rebuilt') "
                               "|| ' ' || json_extract(new_values, '$.books_whole_after') FROM audit_log "
                               "WHERE table_name = 'company_file'",
                               [](db::Stmt& st) { return st.get_text(0); })
                      .value_or("(none)"),
                  "REPAIR 0 all 1");
    }
    {
        HealthFile both;
        // Both faults are present together. The index fault alone was repairable, so the damaged
        // table page must be what turns the answer to no: a rebuild can't restore lost rows.
        both.skew_index();
        both.junk_probe_page();
        auto db = both.open();
        const auto full = full_database_health(*db);
        EXPECT_FALSE(full.ok);
        EXPECT_FALSE(full.repairable_by_reindex);
    }
}

// The whole phrase has to appear, in whatever case: a single missing letter in the last example is
// enough to reject it, and a message about a page is not an index fault.
TEST(DatabaseHealth, IndexPhrasesAreFoundInAnyCapitals) {
    EXPECT_TRUE(is_index_problem("row 5 missing from index idx_a"));
    EXPECT_TRUE(is_index_problem("Wrong # Of Entries In Index idx_a"));
    EXPECT_TRUE(is_index_problem("NON-UNIQUE ENTRY IN INDEX u"));
    EXPECT_TRUE(is_index_problem("Entry Out Of Order"));
    EXPECT_FALSE(is_index_problem("Page 7: btreeInitPage() returns error code 11"));
    EXPECT_FALSE(is_index_problem("row 5 missing frm index idx_a"));
}

TEST(DatabaseHealth, AFileThatCannotBeCheckedGivesOneMessage) {
    test::CompanyFile file;
    db::Database db(file.damaged_copy());
    // A check that can't run is reported as one failed message and never as repairable, at either
    // depth.
    for (const auto& report : {quick_database_health(db), full_database_health(db)}) {
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.messages.size(), 1u);
        EXPECT_FALSE(report.repairable_by_reindex);
    }
    auto yes_no = check_database_integrity(db);
    // The yes-or-no check returns an error here and not false, since false would mean that the
    // check ran and found faults.
    ASSERT_FALSE(yes_no);
    EXPECT_TRUE(yes_no.error().starts_with("Integrity check failed: ")) << yes_no.error();
    auto repair = repair_database_indexes(db);
    ASSERT_FALSE(repair);
    EXPECT_TRUE(repair.error().starts_with("Rebuilding the indexes failed: ")) << repair.error();
}

}  // namespace
}  // namespace qv::company_files
