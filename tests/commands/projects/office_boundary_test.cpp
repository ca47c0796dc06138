// Projects, time entries and timers, vehicles and trips, budgets, the
// column-mapped product import and the company-file saves at the boundary,
// through the real dispatch: each broken field refused in words with the file
// left as it was (no audit row either), or the value stored as the program
// keeps it (money in cents, a trip's total and a budget's totals derived).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/sales_company.hpp"
#include "support/table_digest.hpp"
#include "support/temp_dir.hpp"

namespace qv::test {
namespace {

// Begins with a space so that a field label can be put straight in front, as in "Hourly rate" +
// kOfficeLimit. It ends with the full stop, so the import case can add another sentence after it.
const std::string kOfficeLimit = " must be an amount between -9,999,999,999,999.99 and 9,999,999,999,999.99.";

// Seeds one budget, project, time entry and trip before each test, and builds the JSON arguments.
// The builders fill in acceptable values around the part a case supplies, so that a refusal can be
// traced to that part.
class OfficeBoundary : public SalesCommandsTest {
protected:
    // The id of account 6200, kept as text because item() pastes it into JSON.
    std::string rent;
    // The base SetUp must run first, since it prepares the company that account() and ok() work
    // on. The budget and the trip made here are the rows with id 1 that item(), the update_budget
    // cases and the trip update refer to.
    void SetUp() override {
        SalesCommandsTest::SetUp();
        rent = std::to_string(company.account("6200"));
        ok("create_budget", budget(R"("fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31")"));
        ok("create_project", R"({"project":{"name":"Roof"}})");
        ok("create_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":30}})");
        ok("create_mileage_entry", trip(R"("distance":1,"rate_per_mile":0.7,"total_amount":0.7)"));
    }
    // Here fields is raw JSON members without braces or a trailing comma, because the text around
    // it supplies the commas. Type and status default to accepted values, and a case overrides one
    // to break it.
    static std::string budget(const std::string& fields, const std::string& type = "annual",
                              const std::string& status = "active") {
        return R"({"budget":{"name":"Ops",)" + fields + R"(,"budget_type":")" + type + R"(","status":")" + status +
               R"(","total_budgeted":0,"total_spent":0}})";
    }
    // The period argument is more than a value: it follows "period_start": directly, so it must
    // hold the start date, then the period_end key and its date. This builder is not static
    // because it reads rent.
    std::string item(const std::string& fields, const std::string& period = R"("2026-01-01","period_end":"2026-12-31")") {
        return R"({"item":{"budget_id":1,"account_id":)" + rent + R"(,"period_start":)" + period + "," + fields + R"(,"variance":0}})";
    }
    // An empty id leaves the member out, as a create needs. An id of 42 puts "id":42, in front of
    // the date, which makes the same text fit for an update.
    static std::string trip(const std::string& figures, const std::string& id = "") {
        return R"({"entry":{)" + (id.empty() ? std::string() : R"("id":)" + id + ",") +
               R"("entry_date":"2026-03-05","starting_location":"A","ending_location":"B",)" + figures + "}}";
    }
    // The date and duration are already in the text, so a case that breaks either one writes its
    // own JSON instead of sending the key twice.
    static std::string entry(const std::string& fields) {
        return R"({"entry":{"entry_date":"2026-03-02","duration_minutes":60,)" + fields + "}}";
    }
    static std::string products(const std::string& price) {
        return R"({"entityType":"products","content":"Name,Price\nMug,)" + price +
               R"(\n","mappings":[{"source_index":0,"source_header":"Name","target_field":"name"},)"
               R"({"source_index":1,"source_header":"Price","target_field":"unit_price"}]})";
    }
};

// Each refusal is compared whole, kind prefix included, and a digest of the tables taken before
// and after the call shows whether anything was written.
TEST_F(OfficeBoundary, EveryBrokenFieldIsRefusedInWordsAndWritesNothing) {
    // A named pipe exists at its path but is not a regular file, and a plain open for reading
    // would wait until something opened it for writing. It gets a directory of its own, apart from
    // the company's.
    const TempDir dir;
    const std::string pipe = (dir.path() / "backup.db").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The arguments and texts are std::string because many are joined at run time from the
    // builders and kOfficeLimit.
    struct Case {
        const char* command;
        std::string args;
        std::string text;
    };
    // The numbers sit on different sides of the limit. 1e300 is far past it, and
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds. A distance of 9e12
    // is within the limit by itself, but at a rate of 2 the trip comes to 18e12, so the refusal
    // names the total amount. Ids 99, 55 and 42 are well above those seeded, so they match no row.
    const std::vector<Case> cases = {
        {"create_project", R"({"project":{"name":"X","start_date":"2026-02-30"}})",
         "Validation error: Start date must be a valid date in YYYY-MM-DD format"},
        {"create_project", R"({"project":{"name":"X","start_date":"2026-06-01","end_date":"2026-05-31"}})",
         "Validation error: The project ends before it starts"},
        {"create_project", R"({"project":{"name":"X","budget_amount":1e300}})",
         "Validation error: Budget amount" + kOfficeLimit},
        {"create_project", R"({"project":{"name":"X","hourly_rate":9223372036854775808}})",
         "Validation error: Hourly rate" + kOfficeLimit},
        {"update_project", R"({"project":{"id":99,"name":"Ghost"}})", "Not found: Project 99 not found"},
        {"create_time_entry", entry(R"("start_time":"25:61")"), "Validation error: Start time must be a real time (HH:MM)"},
        {"create_time_entry", entry(R"("end_time":"9:5")"), "Validation error: End time must be a real time (HH:MM)"},
        {"create_time_entry", R"({"entry":{"entry_date":"2026-03-02","duration_minutes":1000000000}})",
         "Validation error: Duration can't be more than 24 hours (1440 minutes)"},
        {"create_time_entry", entry(R"("hourly_rate":1e300)"), "Validation error: Hourly rate" + kOfficeLimit},
        {"create_time_entry", R"({"entry":{"entry_date":"9999-99-99","duration_minutes":5}})",
         "Validation error: Entry date must be a valid date in YYYY-MM-DD format"},
        {"update_time_entry", R"({"entry":{"id":55,"entry_date":"2026-03-02","duration_minutes":5}})",
         "Not found: Time entry 55 not found"},
        {"start_timer", R"({"timer":{"started_at":"0000-00-00T00:00:00"}})",
         "Validation error: Started at must be a real time (YYYY-MM-DD HH:MM:SS)"},
        {"create_vehicle", R"({"vehicle":{"name":"Van","odometer_start":1e300}})",
         "Validation error: Starting odometer" + kOfficeLimit},
        {"create_vehicle", R"({"vehicle":{"name":"  "}})", "Validation error: Vehicle name cannot be empty"},
        {"create_mileage_rate", R"({"rate":{"effective_date":"2026-07-01","rate_per_mile":1e300}})",
         "Validation error: Rate per mile" + kOfficeLimit},
        {"create_mileage_rate", R"({"rate":{"effective_date":"2026-07-01","rate_per_mile":-0.5}})",
         "Validation error: Rate per mile can't be negative"},
        {"create_mileage_entry", trip(R"("distance":-5,"rate_per_mile":0.7,"total_amount":8.75)"),
         "Validation error: Enter a distance of more than 0 miles."},
        {"create_mileage_entry", trip(R"("distance":0,"rate_per_mile":0.7,"total_amount":0)"),
         "Validation error: Enter a distance of more than 0 miles."},
        {"create_mileage_entry", trip(R"("distance":1e300,"rate_per_mile":0.7,"total_amount":1)"),
         "Validation error: Distance" + kOfficeLimit},
        {"create_mileage_entry", trip(R"("distance":9e12,"rate_per_mile":2,"total_amount":1)"),
         "Validation error: Total amount" + kOfficeLimit},
        {"update_mileage_entry", trip(R"("distance":1,"rate_per_mile":0.7,"total_amount":0.7)", "42"),
         "Not found: Mileage entry 42 not found"},
        {"create_budget", budget(R"("fiscal_year":-1,"start_date":"2026-01-01","end_date":"2026-12-31")"),
         "Validation error: Fiscal year must be between 1900 and 2100"},
        {"create_budget", budget(R"("fiscal_year":99999,"start_date":"2026-01-01","end_date":"2026-12-31")"),
         "Validation error: Fiscal year must be between 1900 and 2100"},
        {"create_budget", budget(R"("fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31")", "bogus"),
         "Validation error: Budget type must be one of: annual, quarterly, monthly, project"},
        {"update_budget",
         R"({"budget":{"id":1,"name":"Ops","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
         R"("budget_type":"annual","status":"bogus","total_budgeted":0,"total_spent":0}})",
         "Validation error: Status must be one of: draft, active, closed"},
        {"create_budget", budget(R"("fiscal_year":2026,"start_date":"2026-12-31","end_date":"2026-01-01")"),
         "Validation error: The budget ends before it starts"},
        {"create_budget_item", item(R"("budgeted_amount":1e300,"actual_amount":0)"),
         "Validation error: Budgeted amount" + kOfficeLimit},
        {"create_budget_item", item(R"("budgeted_amount":1,"actual_amount":9223372036854775808)"),
         "Validation error: Actual amount" + kOfficeLimit},
        {"create_budget_item", item(R"("budgeted_amount":1,"actual_amount":0)", R"("2026-06-01","period_end":"2026-05-01")"),
         "Validation error: The item's period ends before it starts"},
        {"create_budget_alert",
         R"({"alert":{"budget_id":1,"alert_type":"bogus","threshold_percent":80,"is_enabled":true}})",
         "Validation error: Alert type must be one of: threshold, overspend, underspend"},
        {"execute_import", products("99999999999999999"),
         "Validation error: Line 2: Unit price" + kOfficeLimit + " Nothing was imported."},
        {"execute_import", products("-5"), "Validation error: Line 2: Unit price cannot be negative. Nothing was imported."},
        {"save_csv_export", R"({"tableName":"customers","filePath":""})", "Choose where to save the file."},
        {"save_json_export", R"({"filePath":"relative/export.json"})", "Choose where to save the file."},
        {"write_text_file", R"({"path":"","content":"x"})", "Choose where to save the file."},
        {"restore_database_backup", R"({"backupPath":")" + pipe + R"("})", "That isn't a backup file."},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, so a change is blamed on the command that made it and does not
        // fail every case after it.
        const auto before = table_digest(company.db());
        EXPECT_EQ(refused(c.command, c.args), c.text) << c.command << " " << c.args;
        EXPECT_EQ(table_digest(company.db()), before) << c.command << " changed the file: " << c.args;
    }
}

// Each case sends a figure with too many decimals, or a total that disagrees with its parts, and
// then reads back with SQL what was stored.
TEST_F(OfficeBoundary, FiguresAreStoredInCentsAndDerivedTotalsAreTheProgramsOwn) {
    // The query must give a single value, so cases that check several columns join them with
    // slashes.
    struct Case {
        const char* command;
        std::string args;
        std::string query;  // one text read back after the call
        std::string stored;
    };
    // Half cents round up: 45.005 is kept as 45.01 and 10.125 as 10.13. A trip's total is distance
    // times rate whatever was sent, so 12.5 at 0.7 gives 8.75 and not 999. The rate itself keeps
    // its third decimal: 3 at 0.655 is 1.965, stored as 1.97. Order matters too, as update_budget
    // sends 1e300 and still finds 10.12, the sum of the one item added by the case before it.
    const std::vector<Case> cases = {
        {"create_project", R"({"project":{"name":"Cents","budget_amount":10.1234,"hourly_rate":45.005}})",
         "SELECT budget_amount || '/' || hourly_rate FROM projects WHERE name = 'Cents'", "10.12/45.01"},
        {"create_time_entry", entry(R"("hourly_rate":10.1234,"start_time":"09:30")"),
         "SELECT hourly_rate || '/' || start_time FROM time_entries ORDER BY id DESC LIMIT 1", "10.12/09:30"},
        {"create_mileage_entry", trip(R"("distance":12.5,"rate_per_mile":0.7,"total_amount":999)"),
         "SELECT total_amount FROM mileage_entries ORDER BY id DESC LIMIT 1", "8.75"},
        {"create_mileage_entry", trip(R"("distance":10.125,"rate_per_mile":1,"total_amount":10.125)"),
         "SELECT total_amount FROM mileage_entries ORDER BY id DESC LIMIT 1", "10.13"},
        {"update_mileage_entry", trip(R"("distance":3,"rate_per_mile":0.655,"total_amount":0)", "1"),
         "SELECT rate_per_mile || '/' || total_amount FROM mileage_entries WHERE id = 1", "0.655/1.97"},
        // The actual is the account's activity in the books (none here), not
        // the figure sent.
        {"create_budget_item", item(R"("budgeted_amount":10.1234,"actual_amount":2.005)"),
         "SELECT budgeted_amount || '/' || actual_amount || '/' || total_budgeted || '/' || total_spent "
         "FROM budget_items JOIN budgets b ON b.id = budget_id",
         "10.12/0.0/10.12/0.0"},
        {"update_budget",
         R"({"budget":{"id":1,"name":"Ops","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
         R"("budget_type":"annual","status":"active","total_budgeted":1e300,"total_spent":-4}})",
         "SELECT total_budgeted || '/' || total_spent FROM budgets WHERE id = 1", "10.12/0.0"},
        {"execute_import", products("10.1234"), "SELECT unit_price FROM products WHERE name = 'Mug'", "10.12"},
    };
    // The cases share one company and build on each other, and the queries that take the highest
    // id read the row their own call has just made.
    for (const auto& c : cases) {
        ok(c.command, c.args);
        // Compared as text, so 10.1234 left unrounded would fail where a comparison with a
        // tolerance might let it through.
        EXPECT_EQ(company.scalar_text(c.query), c.stored) << c.command << " " << c.args;
    }
}

// When two timestamps are equal, the time alone cannot order the rows, so the order of writing has
// to decide.
TEST_F(OfficeBoundary, ARecordsHistoryListsTheLaterOfTwoChangesInOneSecondFirst) {
    // Written straight into the table, because two real commands could not be relied on to fall in
    // the same second. The DELETE comes second and so gets the higher id.
    company.exec("INSERT INTO audit_log (table_name, record_id, action, timestamp) VALUES "
                 "('attachments', 7, 'INSERT', '2026-03-02 10:00:00'), ('attachments', 7, 'DELETE', '2026-03-02 10:00:00')");
    const std::string history = ok("get_record_audit_history", R"({"tableName":"attachments","recordId":7})");
    // Position in the reply stands for position in the list, so the smaller offset is the entry
    // listed first.
    EXPECT_LT(history.find(R"("action":"DELETE")"), history.find(R"("action":"INSERT")")) << history;
}

}  // namespace
}  // namespace qv::test
