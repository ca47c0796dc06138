/*
 * Checks how running timers are started, paused, resumed, edited and turned into time entries,
 * with time under the test's control. The fixture holds a fake current time and passes a clock
 * that reads it, so a test moves time by assigning to that field between calls. It also pins the
 * time zone to UTC, because timers are stored in UTC while entries carry local dates and times.
 * Stopping a timer removes its row and returns the entry made from it, and the tests check both
 * sides.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "services/projects/timers.hpp"
#include "support/projects_company.hpp"
#include "util/dates.hpp"

namespace {

using qv::test::ProjectsCompanyTest;
namespace projects = qv::projects;
namespace dates = qv::dates;
using namespace std::chrono_literals;

// Sets TZ for the scope of a test and puts it back.
class TimerZoneScope {
public:
    explicit TimerZoneScope(const char* zone) {
        // The value is copied into a string before setenv runs, since the pointer from getenv may
        // not survive a change to the environment.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // A TZ that was not set before is removed again, not left empty. tzset makes the C library
    // pick up the change.
    ~TimerZoneScope() {
        if (saved_) ::setenv("TZ", saved_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // A copy would restore the zone a second time, at the end of its own life.
    TimerZoneScope(const TimerZoneScope&) = delete;
    TimerZoneScope& operator=(const TimerZoneScope&) = delete;

private:
    std::optional<std::string> saved_;
};

// The parse result is dereferenced unchecked, so the argument must be a valid RFC 3339 time.
dates::Instant timer_test_utc(const char* rfc3339) { return dates::parse_rfc3339(rfc3339)->instant; }

class RunningTimers : public ProjectsCompanyTest {
protected:
    TimerZoneScope zone{"UTC"};
    dates::Instant now = timer_test_utc("2026-03-02T10:00:00Z");
    // The clock captures the fixture and reads now on every call, so later assignments to now take
    // effect without building a new clock.
    projects::TimerClock clock = [this] { return now; };

    // Returns 0 when the start is refused, after recording a test failure.
    std::int64_t start(std::optional<std::int64_t> project_id = std::nullopt,
                       std::optional<std::int64_t> employee_id = std::nullopt) {
        qv::models::ActiveTimer t;
        t.project_id = project_id;
        t.employee_id = employee_id;
        t.description = "Framing";
        t.started_at = "2020-01-01 08:00:00";  // a real time, yet the timer starts now
        auto id = projects::start_timer(db(), t, clock);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
    qv::models::TimeEntry stop(std::int64_t id) {
        auto e = projects::stop_timer(db(), id, clock);
        EXPECT_TRUE(e.has_value()) << (e ? "" : qv::format_app_error(e.error()));
        return e.value_or(qv::models::TimeEntry{});
    }
    // The name is pasted into the SELECT, so it can also be an expression joining several columns.
    // A NULL reads as "<null>".
    std::string column(std::int64_t id, const std::string& name) {
        return text("SELECT " + name + " FROM active_timers WHERE id = " + std::to_string(id));
    }
};

TEST_F(RunningTimers, MinutesCountRunningTimeLessPauses) {
    struct Case {
        const char* label;
        std::chrono::seconds pause_after;  // 0: never paused
        std::chrono::seconds resume_after;  // 0: not resumed
        std::chrono::seconds stop_after;
        int minutes;
    };
    // A started timer yields at least one minute, and beyond that seconds are dropped: 59 min 59 s
    // gives 59. A pause from 10 to 15 takes 5 minutes off the 20, leaving 15. A timer stopped
    // while paused counts up to the pause, so 30 minutes on the clock give 10.
    const Case cases[] = {
        {"30 s is one minute", 0s, 0s, 30s, 1},
        {"59 min 59 s", 0s, 0s, 59min + 59s, 59},
        {"paused 10 to 15, stopped at 20", 10min, 15min, 20min, 15},
        {"stopped while paused counts to the pause", 10min, 0s, 30min, 10},
    };
    for (const Case& c : cases) {
        const dates::Instant t0 = now;
        const auto id = start();
        if (c.pause_after.count()) {
            now = t0 + c.pause_after;
            ASSERT_TRUE(projects::pause_timer(db(), id, clock));
        }
        if (c.resume_after.count()) {
            now = t0 + c.resume_after;
            ASSERT_TRUE(projects::resume_timer(db(), id, clock));
            // 300 seconds is the pause from minute 10 to minute 15, added to the row on resuming,
            // when paused_at is cleared.
            EXPECT_EQ(scalar("SELECT total_paused_seconds FROM active_timers WHERE id = " + std::to_string(id)), 300)
                << c.label;
            EXPECT_EQ(column(id, "paused_at"), "<null>") << c.label;
        }
        now = t0 + c.stop_after;
        const auto e = stop(id);
        EXPECT_EQ(e.duration_minutes, c.minutes) << c.label;
        // Characters 11 to 18 of the RFC 3339 text are the HH:MM:SS part.
        EXPECT_EQ(e.start_time, dates::local_time_rfc3339(t0).substr(11, 8)) << c.label;
        // The end time is the moment of the stop even if the timer was paused, so end less start
        // can exceed the counted minutes.
        EXPECT_EQ(e.end_time, dates::local_time_rfc3339(now).substr(11, 8)) << c.label;
        EXPECT_EQ(e.description, "Framing") << c.label;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM active_timers"), 0) << c.label;
        // Moves past the longest case, so the next one starts at a fresh time.
        now = t0 + std::chrono::hours(2);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM audit_log"), 0);  // timers write none
}

TEST_F(RunningTimers, PauseAndResumeChangeOnlyWhatTheyShould) {
    const auto id = start();
    EXPECT_EQ(column(id, "started_at"), "2026-03-02 10:00:00");
    ASSERT_TRUE(projects::resume_timer(db(), id, clock));  // running: nothing changes
    EXPECT_EQ(column(id, "status || '/' || total_paused_seconds"), "running/0");
    now += 5min;
    ASSERT_TRUE(projects::pause_timer(db(), id, clock));
    now += 5min;
    ASSERT_TRUE(projects::pause_timer(db(), id, clock));  // the first pause stands
    EXPECT_EQ(column(id, "status || ' ' || paused_at"), "paused 2026-03-02 10:05:00");

    now += std::chrono::hours(1);
    auto listed = projects::list_active_timers(db(), std::nullopt, clock);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    // The 300 seconds run from 10:00 to the first pause at 10:05; the hour since then adds
    // nothing.
    EXPECT_EQ((*listed)[0].elapsed_seconds, 300);  // still while paused

    EXPECT_EQ(qv::format_app_error(projects::resume_timer(db(), 999, clock).error()), "Not found: Timer not found");
    EXPECT_EQ(qv::format_app_error(projects::stop_timer(db(), 999, clock).error()), "Not found: Timer not found");
    // Pausing or discarding an unknown timer succeeds quietly, while resuming or stopping one
    // reports that it was not found.
    EXPECT_TRUE(projects::pause_timer(db(), 999, clock));
    EXPECT_TRUE(projects::discard_timer(db(), 999));

    qv::models::ActiveTimer change;
    change.started_at = "2020-01-01 08:00:00";
    EXPECT_EQ(qv::format_app_error(projects::update_timer(db(), change).error()), "Validation error: Timer ID required");
    const auto ada = employee("Ada", "Lovelace");
    change.id = id;
    change.employee_id = ada;  // the employee stays
    change.description = "Roofing";
    change.is_billable = false;
    ASSERT_TRUE(projects::update_timer(db(), change));
    // COALESCE turns the missing employee into "none", since joining a NULL would make the whole
    // text NULL.
    EXPECT_EQ(column(id, "COALESCE(employee_id, 'none') || ' ' || description || ' ' || is_billable"),
              "none Roofing 0");
    ASSERT_TRUE(projects::discard_timer(db(), id));
    // The sum of the two counts is 0 only if the timer is gone and no entry was made from it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM active_timers") + scalar("SELECT COUNT(*) FROM time_entries"), 0);
}

TEST_F(RunningTimers, CustomerAndRateComeThroughTheProjectAndAssignment) {
    const auto ada = employee("Ada", "Lovelace");
    const auto cust = customer("Acme");
    const auto site = project("Site", 50.0, cust);
    // The row is inserted with SQL because assign_project_employee makes an assignment active, and
    // this case needs an inactive one.
    company.exec("INSERT INTO project_employees (project_id, employee_id, hourly_rate, is_active) VALUES (" +
                 std::to_string(site) + ", " + std::to_string(ada) + ", 65, 0)");
    struct Case {
        const char* label;
        std::optional<std::int64_t> project_id, employee_id;
        std::optional<std::int64_t> customer_id;
        std::optional<double> rate;
    };
    const Case cases[] = {
        {"inactive assignment's rate still wins", site, ada, cust, 65.0},
        {"no assignment: the project's rate", site, std::nullopt, cust, 50.0},
        {"no project: neither", std::nullopt, ada, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto e = stop(start(c.project_id, c.employee_id));
        EXPECT_EQ(e.customer_id, c.customer_id) << c.label;
        EXPECT_EQ(e.hourly_rate, c.rate) << c.label;
        EXPECT_EQ(e.employee_id, c.employee_id) << c.label;
    }
    // An assignment without a rate does not hide the project's: the entry falls back to 50.
    company.exec("UPDATE project_employees SET hourly_rate = NULL");
    EXPECT_EQ(stop(start(site, ada)).hourly_rate, 50.0);

    // A start time that cannot be parsed must not block the timer: it lists with 0 seconds
    // elapsed, and stopping it still makes an entry with the one-minute minimum and no start time.
    const auto odd = start();
    company.exec("UPDATE active_timers SET started_at = 'nonsense' WHERE id = " + std::to_string(odd));
    auto listed = projects::list_active_timers(db(), std::nullopt, clock);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->at(0).elapsed_seconds, 0);
    const auto e = stop(odd);
    EXPECT_EQ(e.duration_minutes, 1);
    EXPECT_EQ(e.start_time, std::nullopt);
}

TEST_F(RunningTimers, EntriesAreDatedByTheLocalDayOfTheStop) {
    // Replaces the fixture's UTC for this test. It is destroyed before the fixture's own scope, so
    // the zones are put back in reverse order.
    TimerZoneScope new_york("America/New_York");
    now = timer_test_utc("2026-03-03T03:30:00Z");  // 22:30 on the 2nd in New York
    const auto id = start();
    EXPECT_EQ(column(id, "started_at"), "2026-03-03 03:30:00");  // stored in UTC
    now += std::chrono::hours(1);  // 23:30 local, already the 3rd in UTC
    const auto e = stop(id);
    EXPECT_EQ(e.entry_date, "2026-03-02");
    EXPECT_EQ(e.start_time, "22:30:00");
    EXPECT_EQ(e.end_time, "23:30:00");
    EXPECT_EQ(e.duration_minutes, 60);
}

TEST_F(RunningTimers, TwoStopsOfOneTimerMakeOneEntry) {
    for (int round = 0; round < 5; ++round) {
        const auto id = start();
        // Each thread writes its own optional, and both are joined before either is read. The
        // shared clock only reads now, which does not change while they run.
        std::optional<qv::Result<qv::models::TimeEntry>> a, b;
        std::thread first([&] { a = projects::stop_timer(db(), id, clock); });
        std::thread second([&] { b = projects::stop_timer(db(), id, clock); });
        first.join();
        second.join();
        // Exactly one stop must succeed; the loser finds the timer already gone.
        ASSERT_NE(a->has_value(), b->has_value()) << "round " << round;
        const auto& refused = a->has_value() ? *b : *a;
        EXPECT_EQ(qv::format_app_error(refused.error()), "Not found: Timer not found");
    }
    // Five rounds with one winner each leave five entries.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM time_entries"), 5);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM active_timers"), 0);
}

}  // namespace
