// The new-hire report and its reported marks through the dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/payroll/payroll_lifecycle_support.hpp"
#include "json/json.hpp"
#include "models/payroll/employment_lifecycle.hpp"
#include "util/dates.hpp"

namespace {

using qv::models::NewHireReportRow;

class PayrollReportCommands : public qv::test::PayrollLifecycleCommands {
protected:
    // A reply that can't be read is recorded as a failure and returned as an empty list, so
    // callers assert the size before they index. EXPECT is used because ASSERT can't leave a
    // function that returns a value.
    std::vector<NewHireReportRow> new_hires(const std::string& from, const std::string& to) {
        auto rows = qv::json::read_text<std::vector<NewHireReportRow>>(
            ok("get_new_hire_report", "{\"startDate\":\"" + from + "\",\"endDate\":\"" + to + "\"}"));
        EXPECT_TRUE(rows);
        return rows ? *rows : std::vector<NewHireReportRow>{};
    }
    // `on` is spliced in as raw JSON: pass a date with its quotes, or null. The "ok " prefix lets
    // one string comparison cover both acceptance and refusal.
    std::string mark(std::int64_t id, const std::string& on) {
        auto r = qv::test::dispatch_and_wait(state, "mark_new_hire_reported",
                                             "{\"employeeId\":" + id_text(id) + ",\"reportedOn\":" + on + "}");
        return r.ok ? "ok " + r.body : r.body;
    }
};

TEST_F(PayrollReportCommands, NewHiresAreDueTwentyDaysAfterTheirHireDate) {
    // The last two arguments are an extra column and its value as SQL fragments, each starting
    // with a comma.
    const auto ada = hire("Ada", "Lovelace", ", hire_date", ", '2026-01-05'");
    const auto zed = hire("Zed", "Later", ", hire_date", ", '2099-01-05'");
    auto rows = new_hires("2026-01-01", "2099-12-31");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].employee_id, ada);
    // 5 January plus 20 days is 25 January.
    EXPECT_EQ(rows[0].due_date, "2026-01-25");
    EXPECT_EQ(rows[0].address, ", ,");  // no address part at all: the separators stay
    // The answer depends on the day the test runs, so it is worked out here too. YYYY-MM-DD dates
    // sort as text, and the due date itself is not yet overdue.
    EXPECT_EQ(rows[0].overdue, qv::dates::local_today() > std::string("2026-01-25"));
    EXPECT_EQ(rows[1].employee_id, zed);
    EXPECT_FALSE(rows[1].overdue);

    // 30 February has the right shape but is no real day, so the check must go beyond the format.
    EXPECT_EQ(mark(ada, "\"2026-02-30\""),
              "Validation error: Reported on must be a valid date in YYYY-MM-DD format");
    EXPECT_EQ(mark(ada, "\"2026-01-20\""), "ok null");
    // Marking again replaces the date: one row remains, and it holds the 22nd.
    EXPECT_EQ(mark(ada, "\"2026-01-22\""), "ok null");
    EXPECT_EQ(count("new_hire_reports"), 1);
    // A range of a single day finds the hire on that day, so both ends are included.
    rows = new_hires("2026-01-05", "2026-01-05");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reported_on, "2026-01-22");
    // Once reported, a hire is no longer overdue, however long ago the due date was.
    EXPECT_FALSE(rows[0].overdue);
    // A null date takes the mark away by removing its row, which the count of 0 below confirms.
    EXPECT_EQ(mark(ada, "null"), "ok null");
    EXPECT_EQ(mark(zed, "null"), "ok null");  // never marked: no error
    EXPECT_EQ(count("new_hire_reports"), 0);
}

TEST_F(PayrollReportCommands, RangesMustBeRealDays) {
    hire("Ada", "Lovelace", ", hire_date", ", '2026-01-05'");
    // Both days are real here, so only their order is refused.
    EXPECT_EQ(refused("get_new_hire_report", R"({"startDate":"2026-12-31","endDate":"2026-01-01"})"),
              "Validation error: The report period ends before it starts");
    // An empty endDate is read as an argument and fails the date check, while an absent one is
    // refused earlier with the missing-key message. The first row shows that month and day need
    // two digits.
    const struct {
        const char* args;
        const char* refusal;
    } cases[] = {
        {R"({"startDate":"2026-1-1","endDate":"2026-12-31"})",
         "Validation error: Start date must be a valid date in YYYY-MM-DD format"},
        {R"({"startDate":"2026-01-01","endDate":"2026-02-30"})",
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {R"({"startDate":"2026-01-01","endDate":""})",
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {R"({"startDate":"2026-01-01"})",
         "invalid args `endDate` for command `get_new_hire_report`: command get_new_hire_report missing required key "
         "endDate"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused("get_new_hire_report", c.args), c.refusal) << c.args;
    EXPECT_NE(refused("mark_new_hire_reported", R"({"reportedOn":"2026-01-20"})").find("employeeId"),
              std::string::npos);
}

}  // namespace
