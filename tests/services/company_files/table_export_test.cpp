/*
 * Checks CSV export of company tables, from how one stored value becomes a field up to the replies
 * of the dispatched commands. Some tests call the service functions directly, others go through
 * call() with JSON arguments, and two do both against the same company database. Rows are planted
 * with raw SQL, so expected texts and counts are known exactly. The plain TEST cases need no
 * company: one builds its own small schema and the other works on path strings alone.
 */
#include "services/company_files/table_export.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "db/export_tables.hpp"
#include "db/connection.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;

class TableExport : public test::CompanyCommandsTest {
protected:
    void put_classes() {
        company.exec(
            "PRAGMA foreign_keys = OFF; DELETE FROM classes;"
            "INSERT INTO classes (id, name, description, parent_id, is_active, created_at, updated_at) VALUES"
            " (1, 'a', NULL, NULL, 1, 't', 't'), (2, 'b', NULL, NULL, 1, 't', 't'),"
            " (3, 'c', NULL, NULL, 1, 't', 't'), (4, 'd', NULL, NULL, 1, 't', 't');"
            "PRAGMA foreign_keys = ON;");
    }
};

TEST(TableExportCsv, FieldsByStoredType) {
    test::TempDir dir;
    auto c = db::open_configured_connection((dir / "small.db").string());
    ASSERT_TRUE(c);
    // The storage class of each value decides its field, not the declared column type. Commas,
    // quotes and line feeds bring quoting, while a lone carriage return doesn't. NULL is an empty
    // field, 2.50 becomes 2.5, 100.0 becomes 100, and X'01' becomes [BLOB]. 9e999 overflows to
    // infinity and is also written empty; -7 in the BLOB column stays an integer.
    ASSERT_TRUE((*c)->exec_batch(
        "CREATE TABLE classes (id INTEGER PRIMARY KEY, name TEXT, amount REAL, data BLOB);"
        "INSERT INTO classes VALUES"
        " (1, 'a,b', NULL, 'say \"hi\"'),"
        " (2, 'line' || char(10) || 'feed', 2.50, 'cr' || char(13) || 'only'),"
        " (3, 'blob', 100.0, X'01'),"
        " (4, 'real', 9e999, -7);"
        "CREATE TABLE vehicles (id INTEGER, name TEXT);"));
    // The Database takes over the connection, so c must not be used from here on.
    db::Database db(std::move(*c));
    auto csv = table_to_csv(db, "classes");
    ASSERT_TRUE(csv) << csv.error();
    EXPECT_EQ(*csv,
              "id,name,amount,data\n"
              "1,\"a,b\",,\"say \"\"hi\"\"\"\n"
              "2,\"line\nfeed\",2.5,cr\ronly\n"
              "3,blob,100,[BLOB]\n"
              "4,real,,-7\n");
    // A table without rows still gives its header line, not an empty string.
    auto empty = table_to_csv(db, "vehicles");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, "id,name\n");
}

TEST_F(TableExport, RefusalsAndTheSavedPath) {
    // A path of the test's own: a shared one such as /tmp/x may be a folder on the machine running the tests.
    const std::string users_args = R"({"tableName":"users","filePath":")" + (company.dir() / "x").string() + R"("})";
    auto users = call("save_csv_export", users_args);
    EXPECT_FALSE(users.ok);
    EXPECT_EQ(users.body, "Table 'users' is not in the allowed export list");
    auto wrong_case = call("export_table_csv", R"({"tableName":"Customers"})");
    EXPECT_FALSE(wrong_case.ok);
    EXPECT_EQ(wrong_case.body, "Invalid table name: Customers");
    // All lower case, yet refused with the invalid-name text and not the allow-list one.
    auto sqlite_table = call("export_table_csv", R"({"tableName":"sqlite_sequence"})");
    EXPECT_EQ(sqlite_table.body, "Invalid table name: sqlite_sequence");

    put_classes();
    const fs::path base = company.dir() / "classes-2026-01-31";
    auto saved = save_csv_export(company.db(), "classes", base.string());
    ASSERT_TRUE(saved) << saved.error();
    // The base has no extension, so one is added; the returned path is the file really written,
    // which is why it is the one opened next.
    EXPECT_EQ(*saved, base.string() + ".csv");
    // Binary mode keeps line ends as they were written, so the comparison is byte for byte.
    std::ifstream in(*saved, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              *table_to_csv(company.db(), "classes"));
    // The folder "none" doesn't exist, so opening the file fails.
    auto unwritable = save_csv_export(company.db(), "classes", (company.dir() / "none" / "x.csv").string());
    ASSERT_FALSE(unwritable);
    EXPECT_TRUE(unwritable.error().starts_with("Couldn't save " + (company.dir() / "none" / "x.csv").string() +
                                               ": No such file or directory"))
        << unwritable.error();
}

TEST(TableExportPaths, DefaultExtension) {
    EXPECT_EQ(with_default_extension("/d/customers-2026-01-31", "csv"), "/d/customers-2026-01-31.csv");
    EXPECT_EQ(with_default_extension("/d/list.txt", "csv"), "/d/list.txt");
    EXPECT_EQ(with_default_extension("/d/.hidden", "csv"), "/d/.hidden.csv");
    EXPECT_EQ(with_default_extension("/d/name.", "csv"), "/d/name.");
    EXPECT_EQ(with_default_extension("/a.b/plain", "json"), "/a.b/plain.json");
}

TEST_F(TableExport, EmployeesIdentifiersNeverLeave) {
    company.exec(
        "INSERT INTO employees (first_name, last_name, pay_rate, ssn_encrypted, bank_routing_number, "
        "bank_account_number) VALUES ('Ada', 'Byron', 20, '123456789', '021000021', '99887766');");
    auto csv = table_to_csv(company.db(), "employees");
    ASSERT_TRUE(csv) << csv.error();
    // The column stays in the header and only its values are withheld. Finding Ada proves that the
    // row was exported, so the missing numbers below aren't due to an empty result.
    EXPECT_NE(csv->find("ssn_encrypted"), std::string::npos);
    EXPECT_NE(csv->find("Ada"), std::string::npos);
    for (const char* secret : {"123456789", "021000021", "99887766"}) {
        EXPECT_EQ(csv->find(secret), std::string::npos) << secret;
    }
}

TEST_F(TableExport, SummaryAndExportableTablesCountTrueRows) {
    auto summary = call("get_export_summary");
    ASSERT_TRUE(summary.ok) << summary.body;
    const auto list = export_summary(company.db());
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.front().name, "customers");
    EXPECT_EQ(list.back().name, "recurring_invoices");
    for (const auto& t : list) {
        // A new company already has accounts, so that table alone must show rows.
        if (t.name == "accounts") {
            EXPECT_GT(t.row_count, 0) << t.name;
        } else {
            EXPECT_EQ(t.row_count, 0) << t.name;
        }
    }

    put_classes();
    auto tables = exportable_tables(company.db());
    ASSERT_TRUE(tables) << tables.error();
    // Without this flag the loop would also pass if classes were missing from the list or the list
    // were empty.
    bool saw_classes = false;
    for (const auto& t : *tables) {
        EXPECT_TRUE(db::is_export_allowed(t.name)) << t.name;
        if (t.name == "classes") {
            saw_classes = true;
            EXPECT_EQ(t.row_count, 4);
        }
    }
    EXPECT_TRUE(saw_classes);
    auto reply = call("get_exportable_tables");
    ASSERT_TRUE(reply.ok);
    // Searched with its quotes, so a longer name that merely contains the word wouldn't match.
    EXPECT_EQ(reply.body.find("\"users\""), std::string::npos);
    EXPECT_EQ(reply.body.find("sqlite_"), std::string::npos);
}

}  // namespace
}  // namespace qv::company_files
