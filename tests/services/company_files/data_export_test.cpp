/*
 * These tests check the JSON export of a company's data: its timestamps, its exact text for a
 * small hand-built database, which tables and values a real company's export may contain, and
 * saving it to a file. The text is built from a locked database, with a few header fields first
 * and then one array per exportable table. The command returns the compact form, while the file
 * save writes the indented form and waits until the connection is free.
 */
#include "services/company_files/data_export.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "db/export_tables.hpp"
#include "json/json.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

// A fixed instant on 31 January 2026, so that expected texts can be written out in full. The
// fraction defaults to zero.
dates::Instant at_utc(int h, int m, int s, nanoseconds frac = {}) {
    return dates::Instant(sys_days(year(2026) / 1 / 31) + hours(h) + minutes(m) + seconds(s) + frac);
}

TEST(DataExport, TimestampsInUtcWithAFractionOnlyWhenThere) {
    EXPECT_EQ(export_timestamp(at_utc(12, 0, 5)), "2026-01-31T12:00:05+00:00");
    // The fraction is shown as .123 and not padded with zeros, and a whole second gets no decimal
    // point at all.
    EXPECT_EQ(export_timestamp(at_utc(12, 0, 5, milliseconds(123))), "2026-01-31T12:00:05.123+00:00");
}

TEST(DataExport, IndentedTextOfASmallFile) {
    test::TempDir dir;
    auto c = db::open_configured_connection((dir / "small.db").string());
    ASSERT_TRUE(c);
    // One value for each conversion: quotes in text are escaped, the blob byte 01 becomes AQ== in
    // base64, and 9e999 overflows to infinity, which JSON can't express and is therefore written
    // as null. The users table is there to be left out.
    ASSERT_TRUE((*c)->exec_batch(
        "CREATE TABLE classes (id INTEGER PRIMARY KEY, name TEXT, tag BLOB, weight REAL);"
        "INSERT INTO classes VALUES (1, 'A \"b\"', X'01', 9e999), (2, NULL, NULL, 2.5);"
        "CREATE TABLE vehicles (id INTEGER);"
        "CREATE TABLE users (id INTEGER, password_hash TEXT);"
        "INSERT INTO users VALUES (1, 'secret');"));
    db::Database db(std::move(*c));
    auto text = build_data_export(db, true, at_utc(12, 0, 0));
    ASSERT_TRUE(text) << text.error();
    // The whole text is compared, so key order, two-space indents, an empty table as [] and the
    // missing final newline are all fixed. Nothing from users appears, though the table has a row.
    EXPECT_EQ(*text,
              "{\n"
              "  \"version\": \"2.0\",\n"
              "  \"app_version\": \"2.2.3\",\n"
              "  \"exported_at\": \"2026-01-31T12:00:00+00:00\",\n"
              "  \"classes\": [\n"
              "    {\n"
              "      \"id\": 1,\n"
              "      \"name\": \"A \\\"b\\\"\",\n"
              "      \"tag\": \"AQ==\",\n"
              "      \"weight\": null\n"
              "    },\n"
              "    {\n"
              "      \"id\": 2,\n"
              "      \"name\": null,\n"
              "      \"tag\": null,\n"
              "      \"weight\": 2.5\n"
              "    }\n"
              "  ],\n"
              "  \"vehicles\": []\n"
              "}");
    // The same data without indentation has no spaces or line breaks between its parts.
    auto compact = build_data_export(db, false, at_utc(12, 0, 0));
    ASSERT_TRUE(compact);
    EXPECT_TRUE(compact->starts_with(
        R"({"version":"2.0","app_version":"2.2.3","exported_at":"2026-01-31T12:00:00+00:00","classes":[{"id":1,)"));
}

class DataExportCompany : public test::CompanyCommandsTest {};

TEST_F(DataExportCompany, FreshCompanyHoldsEveryAllowedTableAndNoCredentials) {
    // The two digit strings are distinctive enough to be searched for in the whole reply, whatever
    // key they might appear under.
    company.exec(
        "INSERT INTO employees (first_name, last_name, pay_rate, ssn_encrypted, bank_account_number) "
        "VALUES ('Ada', 'Byron', 20, '123456789', '99887766');");
    auto reply = call("export_data_json");
    ASSERT_TRUE(reply.ok) << reply.body.substr(0, 200);
    EXPECT_TRUE(reply.body.starts_with(R"({"version":"2.0","app_version":"2.2.3","exported_at":")"));
    EXPECT_EQ(reply.body.find("123456789"), std::string::npos);
    EXPECT_EQ(reply.body.find("99887766"), std::string::npos);
    auto doc = json::parse(reply.body);
    ASSERT_TRUE(doc);
    std::vector<std::string> names;
    {
        // The guard lives only in this block, so the connection is free again once the names have
        // been copied out.
        auto g = db::lock_connection(company.db());
        names = *db::list_exportable_tables(g.conn());
    }
    // Each table reported as exportable must have a key, even if it has no rows in a fresh
    // company.
    for (const auto& n : names) EXPECT_NE(doc->find(n), nullptr) << n;
    // Tables with logins, settings and connections must be absent as keys altogether, not merely
    // empty.
    for (const char* hidden : {"users", "user_grants", "paired_devices", "access_log", "app_settings",
                               "auth_settings", "encryption_settings", "email_settings", "payment_settings",
                               "qbwc_connections", "simplefin_connection"}) {
        EXPECT_EQ(doc->find(hidden), nullptr) << hidden;
    }
}

TEST_F(DataExportCompany, ASaveWaitsForTheLockThenWritesTheWholeFile) {
    std::promise<void> release;
    std::promise<void> held;
    // The lock is taken and released on a thread of its own. One promise reports that it is held,
    // the other tells the thread when to let go.
    std::thread holder([&] {
        auto g = db::lock_connection(company.db());
        held.set_value();
        release.get_future().wait();
    });
    // Without this wait, the save could start before the lock is taken and finish at once.
    held.get_future().wait();
    const fs::path base = company.dir() / "books";
    auto save = std::async(std::launch::async, [&] { return save_json_export(company.db(), base.string()); });
    // The save still running after 200 milliseconds shows that it is blocked on the lock. Only
    // then is the lock released, so the save can complete.
    EXPECT_EQ(save.wait_for(milliseconds(200)), std::future_status::timeout);
    release.set_value();
    holder.join();
    auto path = save.get();
    ASSERT_TRUE(path) << path.error();
    // The path was given without an extension, and the one actually written is returned: books
    // becomes books.json.
    EXPECT_EQ(*path, base.string() + ".json");
    std::ifstream in(*path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The start and the end are both checked, and the text is parsed, so a file cut short would be
    // noticed.
    EXPECT_TRUE(text.starts_with("{\n  \"version\": \"2.0\",\n"));
    EXPECT_TRUE(text.ends_with("\n}"));
    EXPECT_TRUE(json::parse(text));
}

}  // namespace
}  // namespace qv::company_files
