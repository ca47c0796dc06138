/*
 * Checks the pure helpers behind timers and time entries, with no database. Stored time texts
 * become UTC instants, elapsed seconds are worked out from such texts and the pause figures, and a
 * time entry filter becomes SQL text with its bound values. The current time is passed in as a
 * fixed instant, so the results do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "models/projects/project_records.hpp"
#include "repositories/projects/time_entry_rows.hpp"
#include "repositories/projects/timer_rows.hpp"
#include "util/dates.hpp"

namespace {

namespace dates = qv::dates;
namespace repo = qv::repo;

// Dereferences the parse result unchecked, so pass only valid RFC 3339 text.
dates::Instant timer_rows_utc(const char* rfc3339) { return dates::parse_rfc3339(rfc3339)->instant; }

TEST(TimerRows, StoredTimeTextsReadAsUtcOrAsNow) {
    const dates::Instant now = timer_rows_utc("2026-06-01T00:00:00Z");
    struct Case {
        const char* text;
        const char* utc;  // nullptr: reads as now
    };
    // A zone offset is taken off to reach UTC: 14:05:09+02:00 gives 12:05:09Z. Without a zone,
    // only the form with a space and whole seconds is read as UTC; the rest, and impossible dates,
    // give now.
    const Case cases[] = {
        {"2025-03-01 14:05:09", "2025-03-01T14:05:09Z"},
        {"2025-03-01T14:05:09Z", "2025-03-01T14:05:09Z"},
        {"2025-03-01t14:05:09z", "2025-03-01T14:05:09Z"},
        {"2025-03-01T14:05:09+02:00", "2025-03-01T12:05:09Z"},
        {"2025-03-01 14:05:09-05:00", "2025-03-01T19:05:09Z"},
        {"2025-03-01T14:05:09.500Z", "2025-03-01T14:05:09.500Z"},
        {"2025-03-01T14:05:09", nullptr},      // no zone
        {"2025-03-01 14:05:09.250", nullptr},  // a fraction without zone
        {"2025-02-30 14:05:09", nullptr},
        {"nonsense", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repo::parse_timer_time(c.text, now), c.utc ? timer_rows_utc(c.utc) : now) << c.text;
    // Writing drops the fraction and does not round, so 09.999 stays second 09.
    EXPECT_EQ(repo::timer_time_text(timer_rows_utc("2025-03-04T17:05:09.999Z")), "2025-03-04 17:05:09");
}

TEST(TimerRows, ElapsedSecondsNeverGoBelowZero) {
    const dates::Instant now = timer_rows_utc("2026-03-02T11:00:00Z");
    struct Case {
        const char* label;
        const char* started_at;
        std::optional<std::string> paused_at;
        std::int64_t paused_total;
        bool paused;
        std::int64_t elapsed;
    };
    // Elapsed is the end less the start less the pauses, held at 0. In the third case the end is
    // paused_at: 10:00 to 10:20 is 1200 seconds, less 300 gives 900. An unreadable start counts as
    // now, hence 0.
    const Case cases[] = {
        {"running", "2026-03-02 10:00:00", std::nullopt, 0, false, 3600},
        {"running, pauses taken off", "2026-03-02 10:00:00", std::nullopt, 600, false, 3000},
        {"paused: counts to paused_at", "2026-03-02 10:00:00", "2026-03-02 10:20:00", 300, true, 900},
        {"paused without paused_at: to now", "2026-03-02 10:00:00", std::nullopt, 0, true, 3600},
        {"paused_at on a running timer is ignored", "2026-03-02 10:00:00", "2026-03-02 10:20:00", 0, false, 3600},
        {"pauses longer than the span", "2026-03-02 10:00:00", std::nullopt, 99999, false, 0},
        {"started in the future", "2026-03-02 12:00:00", std::nullopt, 0, false, 0},
        {"fraction cut toward zero", "2026-03-02T10:59:00.100Z", std::nullopt, 0, false, 59},
        {"unreadable start: now", "nonsense", std::nullopt, 0, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repo::timer_elapsed_seconds(c.started_at, c.paused_at, c.paused_total, c.paused, now), c.elapsed)
            << c.label;
}

TEST(TimeEntryRows, FilterClausesNumberTheirParametersInOrder) {
    qv::models::TimeEntryFilter f;
    EXPECT_EQ(repo::time_entry_filter_clause(f).text, "");
    f.employee_id = 7;
    // A filter set to false still adds its clause, bound as 0; only an unset one is left out.
    f.is_billed = false;
    // The page adds neither text nor a value here.
    f.page = 2;
    auto c = repo::time_entry_filter_clause(f);
    EXPECT_EQ(c.text, " AND t.employee_id = ?1 AND t.is_billed = ?2");
    ASSERT_EQ(c.values.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(c.values[1]), 0);
    f = {};
    // Numbers follow the filters that are set, so employee_id is ?1 above but ?3 here; values[n]
    // belongs to parameter n + 1.
    f.project_id = 1;
    f.customer_id = 2;
    f.employee_id = 3;
    f.date_from = "2026-01-01";
    f.date_to = "2026-01-31";
    f.is_billable = true;
    f.is_billed = true;
    c = repo::time_entry_filter_clause(f);
    EXPECT_EQ(c.text,
              " AND t.project_id = ?1 AND t.customer_id = ?2 AND t.employee_id = ?3 AND t.entry_date >= ?4"
              " AND t.entry_date <= ?5 AND t.is_billable = ?6 AND t.is_billed = ?7");
    EXPECT_EQ(std::get<std::string>(c.values[3]), "2026-01-01");
    EXPECT_EQ(std::get<std::int64_t>(c.values[5]), 1);
}

}  // namespace
