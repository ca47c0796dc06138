/*
 * Checks reading and pruning of the audit log, both through the service functions and through the
 * commands that wrap them. Every test starts from the same eight rows, which the fixture writes
 * after emptying the table, so the expected counts and the id 7 in one reply depend on that table
 * and its order. Filters are checked against a plain loop over the same rows, and the SQL text is
 * checked separately. Pruning takes the current instant as an argument, which lets the cutoff be
 * tested against fixed dates.
 */
#include "services/audit/audit_log_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"

namespace {

using namespace qv;
using namespace qv::audit;

// Timestamps are fixed-width text, so comparing them as strings gives the order of time. The tests
// rely on this, as the filter's date bounds are text too.
struct AuditFixtureRow {
    const char* table;
    std::int64_t record;
    const char* action;
    const char* timestamp;
};

// Distinct timestamps, so "newest first" is one order.
const std::vector<AuditFixtureRow> kAuditFixture = {
    {"invoices", 1, "INSERT", "2026-03-01 09:00:00"}, {"invoices", 1, "UPDATE", "2026-03-02 10:00:00"},
    {"invoices", 2, "UPDATE", "2026-03-03 11:00:00"}, {"invoices", 1, "UPDATE", "2026-03-04 08:30:00"},
    {"bills", 1, "UPDATE", "2026-03-04 12:00:00"},    {"bills", 1, "DELETE", "2026-03-05 13:00:00"},
    {"attachments", 1, "DELETE", "2026-03-03 14:00:00"}, {"invoices", 1, "UPDATE", "2026-03-05 00:00:01"},
};

class AuditLogReaderTest : public test::CompanyCommandsTest {
protected:
    void SetUp() override {
        test::CompanyCommandsTest::SetUp();
        // Runs after the base class has set up the company, so rows logged during that setup don't
        // count among the eight.
        company.exec("DELETE FROM audit_log");
        for (const auto& r : kAuditFixture) add(r.table, r.record, r.action, r.timestamp);
    }
    // A deleted attachment gets an empty string as its old values and other rows get NULL, so a
    // reply can be checked for telling the two apart. The arguments are put straight into the SQL
    // text, so they must not contain a single quote.
    void add(const std::string& table, std::int64_t record, const std::string& action, const std::string& ts) {
        const std::string old_values = action == "DELETE" && table == "attachments" ? "''" : "NULL";
        company.exec("INSERT INTO audit_log (table_name, record_id, action, old_values, timestamp) VALUES ('" +
                     table + "', " + std::to_string(record) + ", '" + action + "', " + old_values + ", '" + ts + "')");
    }
    std::int64_t count_rows() {
        auto g = db::lock_connection(company.db());
        return g->query_row("SELECT COUNT(*) FROM audit_log", [](db::Stmt& st) { return st.get_int64(0); })
            .value_or(-1);
    }
};

TEST_F(AuditLogReaderTest, EveryCombinationOfFieldsMatchesTheRowsItNames) {
    // Each of the five bits switches one filter field on, so 0 to 31 covers every combination.
    // Mask 21 is 1 + 4 + 16: invoices, UPDATE, up to the end of March 4, which leaves three rows,
    // from March 4, 3 and 2 in that order.
    for (int mask = 0; mask < 32; ++mask) {
        AuditFilter f;
        if (mask & 1) f.table_name = "invoices";
        if (mask & 2) f.record_id = 1;
        if (mask & 4) f.action = "UPDATE";
        if (mask & 8) f.date_from = "2026-03-02 00:00:00";
        if (mask & 16) f.date_to = "2026-03-04 23:59:59";
        // The statement is shown with any failure, which tells which combination of fields was
        // being tried.
        SCOPED_TRACE(audit_query_sql(f));
        std::vector<std::string> expected;
        for (const auto& r : kAuditFixture) {
            const std::string ts = r.timestamp;
            if (f.table_name && *f.table_name != r.table) continue;
            if (f.record_id && *f.record_id != r.record) continue;
            if (f.action && *f.action != r.action) continue;
            // Both bounds are inclusive: a row is skipped only when it lies strictly before the
            // start or after the end.
            if (f.date_from && ts < *f.date_from) continue;
            if (f.date_to && ts > *f.date_to) continue;
            expected.push_back(ts);
        }
        // Sorting through reverse iterators leaves the newest first, the order the query must
        // return.
        std::sort(expected.rbegin(), expected.rend());
        auto got = query_audit_log(company.db(), f);
        ASSERT_TRUE(got) << got.error();
        std::vector<std::string> stamps;
        for (const auto& e : *got) stamps.push_back(e.timestamp);
        EXPECT_EQ(stamps, expected);
    }
}

TEST_F(AuditLogReaderTest, StatementNumbersItsPlaceholdersInFieldOrder) {
    struct SqlCase {
        AuditFilter filter;
        const char* tail;
    };
    AuditFilter record_and_to;
    // Only the second and fifth fields are set, yet they take ?1 and ?2. Numbers count the fields
    // in use, so the values must be bound in the same sequence, with the limit last.
    record_and_to.record_id = 4;
    record_and_to.date_to = "2026-01-01";
    AuditFilter action_only;
    action_only.action = "DELETE";
    // The values follow the order of the struct's members. The limit of 10 doesn't show in the
    // expected text, because it is bound as ?6.
    AuditFilter all_five{"t", 1, "a", "f", "to", 10};
    const std::vector<SqlCase> cases = {
        {AuditFilter{}, " WHERE 1=1 ORDER BY timestamp DESC, id DESC LIMIT ?1"},
        {action_only, " WHERE 1=1 AND action = ?1 ORDER BY timestamp DESC, id DESC LIMIT ?2"},
        {record_and_to, " WHERE 1=1 AND record_id = ?1 AND timestamp <= ?2 ORDER BY timestamp DESC, id DESC LIMIT ?3"},
        {all_five,
         " WHERE 1=1 AND table_name = ?1 AND record_id = ?2 AND action = ?3 AND timestamp >= ?4 AND timestamp <= ?5"
         " ORDER BY timestamp DESC, id DESC LIMIT ?6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(audit_query_sql(c.filter),
                  std::string("SELECT id, table_name, record_id, action, old_values, new_values, user_id, timestamp "
                              "FROM audit_log") +
                      c.tail);
    }
}

TEST_F(AuditLogReaderTest, LimitsDatesAndUnknownKeys) {
    // The 600 rows are older than the fixture's, so with its eight they make 608, enough to pass
    // the default limit of 500.
    company.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO audit_log (table_name, record_id, action, timestamp) "
        "SELECT 'items', i, 'INSERT', '2025-01-01 00:00:00' FROM n");
    auto count_of = [&](const std::string& filter) -> std::size_t {
        auto r = call("get_audit_log", R"({"filter":)" + filter + "}");
        EXPECT_TRUE(r.ok) << r.body;
        auto v = json::parse(r.body);
        return v ? v->size() : 0;
    };
    EXPECT_EQ(count_of("{}"), 500u);
    // A negative LIMIT means no limit in SQLite, so every row comes back.
    EXPECT_EQ(count_of(R"({"limit":-1})"), 608u);
    EXPECT_EQ(count_of(R"({"limit":null,"page":3,"sort":"x"})"), 500u) << "unknown keys ignored";
    // As text, "2026-03-05" sorts before "2026-03-05 00:00:01", so the two rows of March 5 fall
    // outside and the two of March 4 remain. With a time of 23:59:59 all four are in.
    EXPECT_EQ(count_of(R"({"date_from":"2026-03-04","date_to":"2026-03-05"})"), 2u) << "a bare date_to excludes its day";
    EXPECT_EQ(count_of(R"({"date_from":"2026-03-04","date_to":"2026-03-05 23:59:59"})"), 4u);

    auto deletions = call("get_audit_log", R"({"filter":{"table_name":"attachments","action":"DELETE"}})");
    EXPECT_EQ(deletions.body,
              R"([{"id":7,"table_name":"attachments","record_id":1,"action":"DELETE","old_values":"",)"
              R"("new_values":null,"user_id":null,"timestamp":"2026-03-03 14:00:00","record_name":null,)"
              R"("currency_code":null,"references":[],"source":null}])");

    // With the fixture's four rows, invoice 1 now has 124, and the history stops at 100. The new
    // rows have the highest ids but the oldest timestamps, so the first entry shows that time
    // decides the order.
    for (int i = 0; i < 120; ++i) add("invoices", 1, "UPDATE", "2024-01-01 00:00:00");
    auto history = json::parse(call("get_record_audit_history", R"({"tableName":"invoices","recordId":1})").body);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 100u);
    const auto* newest = (*history->array_if())[0].find("timestamp");
    ASSERT_TRUE(newest && newest->string_if());
    EXPECT_EQ(*newest->string_if(), "2026-03-05 00:00:01");
}

TEST_F(AuditLogReaderTest, PruneKeepsTheCutoffDay) {
    using namespace std::chrono;
    // Noon on April 4 less 30 days is March 5. The cutoff is a plain day, with the time dropped.
    const dates::Instant now = sys_days{year{2026} / 4 / 4} + hours{12};
    EXPECT_EQ(audit_prune_cutoff(now, 30), "2026-03-05");
    EXPECT_EQ(audit_prune_cutoff(now, std::numeric_limits<std::int64_t>::max()), "");
    // The longest retention whose cutoff can still be written, at the first day of year 0. One day
    // more gives an empty cutoff, as the largest integer does without overflowing.
    const std::int64_t to_year_zero = dates::days_since_epoch({2026, 4, 4}) - dates::days_since_epoch({0, 1, 1});
    EXPECT_EQ(audit_prune_cutoff(now, to_year_zero), "0000-01-01");
    EXPECT_EQ(audit_prune_cutoff(now, to_year_zero + 1), "");

    auto refused = prune_audit_log(company.db(), 29, now);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Retention period must be at least 30 days");
    // No cutoff date means that nothing is deleted. An empty result must not be taken for a
    // failure, and the count of 8 also shows that the refused call removed nothing.
    EXPECT_EQ(prune_audit_log(company.db(), std::numeric_limits<std::int64_t>::max(), now), 0);
    EXPECT_EQ(count_rows(), 8);

    // Six rows are dated March 1 to 4. The two of March 5 stay, among them the one stamped a
    // second after midnight, and a second run finds nothing more.
    EXPECT_EQ(prune_audit_log(company.db(), 30, now), 6) << "everything before 2026-03-05";
    EXPECT_EQ(prune_audit_log(company.db(), 30, now), 0);
    EXPECT_EQ(count_rows(), 2) << "the whole cutoff day is kept";

    // The command is given no instant, so these values are chosen to have the same answer on
    // whatever day the test runs.
    EXPECT_EQ(call("prune_audit_log", R"({"retentionDays":-5})").body, "Retention period must be at least 30 days");
    EXPECT_EQ(call("prune_audit_log", R"({"retentionDays":9223372036854775807})").body, "0");
}

}  // namespace
