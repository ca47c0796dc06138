// Encryption, audit-log and attachment commands on the shared 1,000,000-line
// ledger book with 10,000 employees (three protected values each, plus the
// settings values) and an audit log of 1,000,000 rows spread over 2,000 days.
// Everything goes through the dispatch, as the window calls it. One run of
// each long operation; the readers are timed as the median of 5 calls.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "lib/dispatch.hpp"
#include "support/dispatch_call.hpp"
#include "support/ledger_fixture.hpp"
#include "util/dates.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Ends the process with status 1 on a failed command, because later steps build on earlier ones.
// At most 300 bytes of the reply are printed.
qv::lib::CommandReply must(qv::lib::AppState& app, const std::string& name, const std::string& args) {
    auto r = qv::bench::call_command(app, name, args);
    if (!r.ok) {
        std::fprintf(stderr, "%s failed: %.300s\n", name.c_str(), r.body.c_str());
        std::exit(1);
    }
    return r;
}

// A single timed call, which suits commands that change the book and so cannot be repeated on the
// same state.
void once(qv::lib::AppState& app, const char* label, const std::string& name, const std::string& args) {
    const auto t = Clock::now();
    auto r = must(app, name, args);
    std::printf("%-52s %10.1f ms  (reply %zu bytes)\n", label, ms_since(t), r.body.size());
}

void median_of_5(qv::lib::AppState& app, const char* label, const std::string& name, const std::string& args) {
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        // Only the size is kept; the reply itself is freed within this statement, so freeing it
        // counts in the time.
        bytes = must(app, name, args).body.size();
        ms.push_back(ms_since(t));
    }
    std::sort(ms.begin(), ms.end());
    // With five sorted times, index 2 is the middle one: 9, 3, 30, 4, 5 gives 5. The byte count is
    // the last call's.
    std::printf("%-52s %10.2f ms  (reply %zu bytes)\n", label, ms[2], bytes);
}

// Holds the connection lock for the whole batch and releases it on return. The start of the SQL
// serves as the label of the check.
void exec(qv::db::Database& db, const std::string& sql) {
    auto g = qv::db::lock_connection(db);
    qv::bench::fixture_check(g->exec_batch(sql).has_value(), sql.substr(0, 60).c_str());
}

}  // namespace

int main() {
    const auto built = Clock::now();
    // app and db below are references into this fixture, so fx has to outlive every call.
    auto fx = qv::bench::build_ledger_fixture(qv::bench::kMillionLineEntries, "office-bench");
    auto& app = fx->state;
    auto& db = *app.database;
    // 10,000 employees with three values each and three settings values make the 30,003 in the
    // labels; the settings are UPDATEs, so their rows with id 1 must already exist. Audit ages
    // cycle through 2,000 days, 500 rows to each. The checkpoint follows COMMIT because SQLite
    // refuses one inside a write transaction, and it empties the log before the timing starts.
    exec(db,
         "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
         "INSERT INTO employees (first_name, last_name, pay_rate, ssn_encrypted, bank_routing_number, "
         "bank_account_number) SELECT 'First' || i, 'Last' || i, 20, printf('%03d-%02d-%04d', i % 1000, i % 100, i), "
         "'011000015', printf('%012d', i) FROM n;"
         "UPDATE email_settings SET smtp_password = 'smtp secret' WHERE id = 1;"
         "UPDATE payment_settings SET stripe_secret_key = 'sk_live_x', stripe_webhook_secret = 'whsec_x' WHERE id = 1;"
         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
         "INSERT INTO audit_log (table_name, record_id, action, old_values, new_values, timestamp) "
         "SELECT CASE i % 4 WHEN 0 THEN 'invoices' WHEN 1 THEN 'bills' WHEN 2 THEN 'journal_entries' "
         "ELSE 'customers' END, i % 5000, CASE i % 3 WHEN 0 THEN 'INSERT' WHEN 1 THEN 'UPDATE' ELSE 'DELETE' END, "
         "NULL, '{\"amount\":' || i || '}', datetime('now', '-' || (i % 2000) || ' days', '-' || (i % 86400) || "
         "' seconds') FROM n;"
         "COMMIT;"
         "PRAGMA wal_checkpoint(TRUNCATE);");
    std::printf("fixture: %lld journal lines, 10,000 employees, 1,000,000 audit rows (built in %.1f s)\n\n",
                static_cast<long long>(fx->lines), ms_since(built) / 1000.0);

    // The order of these four matters: each command needs the password the one before it left in
    // force.
    once(app, "enable_encryption (30,003 values sealed)", "enable_encryption", R"({"password":"first password"})");
    once(app, "change_encryption_password (30,003 re-sealed)", "change_encryption_password",
         R"({"currentPassword":"first password","newPassword":"second password"})");
    once(app, "verify_encryption_password", "verify_encryption_password", R"({"password":"second password"})");
    once(app, "disable_encryption (30,003 opened)", "disable_encryption", R"({"password":"second password"})");

    // From 400 to 370 days back, at about 500 rows a day, some 15,000 rows fall in the window, so
    // the limit of 2000 does cut the result.
    const std::string month_from = qv::dates::format_civil_date(
        *qv::dates::add_days(*qv::dates::parse_civil_date(qv::dates::local_today()), -400));
    const std::string month_to = qv::dates::format_civil_date(
        *qv::dates::add_days(*qv::dates::parse_civil_date(qv::dates::local_today()), -370));
    // The readers come before the prune, which would leave them about half the rows.
    median_of_5(app, "get_audit_log {} (newest 500)", "get_audit_log", R"({"filter":{}})");
    // Table and record id derive from the same i: 1200 % 4 is 0, hence invoices, and 1,000,000 /
    // 5,000 gives 200 matching rows. An id such as 1201 would match none.
    median_of_5(app, "get_audit_log table_name + record_id", "get_audit_log",
                R"({"filter":{"table_name":"invoices","record_id":1200}})");
    median_of_5(app, "get_audit_log one month, limit 2000", "get_audit_log",
                R"({"filter":{"date_from":")" + month_from + R"( 00:00:00","date_to":")" + month_to +
                    R"( 23:59:59","limit":2000}})");
    // 4321 % 4 is 1, so this id belongs to bills, again with 200 rows.
    median_of_5(app, "get_record_audit_history", "get_record_audit_history",
                R"({"tableName":"bills","recordId":4321})");
    once(app, "prune_audit_log 1000 days (about half the rows)", "prune_audit_log", R"({"retentionDays":1000})");

    // 5 MB as the JSON byte array, both ways.
    std::string args = R"({"entityType":"invoice","entityId":1,"originalName":"scan.pdf","description":null,"fileData":[)";
    constexpr std::size_t kFileBytes = 5 * 1000 * 1000;
    for (std::size_t i = 0; i < kFileBytes; ++i) {
        // The values run 0, 131, 6, 137 and so on; 131 is odd, so every 256 in a row cover all
        // byte values. With commas that averages about 3.6 characters a byte, a request near 18
        // MB.
        if (i) args += ',';
        args += std::to_string((i * 131) % 256);
    }
    args += "]}";
    // Started only now, so building the request text is not timed.
    auto t = Clock::now();
    // The reply body is kept because it is pasted as the attachment id into the download below.
    auto id = must(app, "upload_attachment", args).body;
    std::printf("%-52s %10.1f ms  (request %zu bytes)\n", "upload_attachment 5 MB", ms_since(t), args.size());
    once(app, "download_attachment 5 MB", "download_attachment", R"({"attachmentId":)" + id + "}");
    return 0;
}
