/*
 * Turns tracked time into regular, overtime and double-time hours under an employee's overtime
 * rule. For a pay run, get_tracked_hours goes through its items, loads each employee and has
 * tracked_hours_in_period read the minutes per day. That function converts them to dated hours and
 * passes them to split_overtime, which does the arithmetic without the database. A failed read for
 * one employee fails the whole request.
 */
#include "services/payroll/overtime_service.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/employment_rows.hpp"
#include "repositories/payroll/pay_run_posting_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::payroll {

namespace {

// Hours in a day up to 8 are regular; under the capped rules those past 12 are double time.
constexpr double kDailyRegularCap = 8.0;
constexpr double kDailyOvertimeCap = 12.0;
constexpr double kWeeklyRegularCap = 40.0;

// Days since the epoch of the Sunday on or before `days` (1970-01-01 was a Thursday).
std::int64_t overtime_week_key(std::int64_t days) {
    // Day 0 gives 4, Thursday, so its week starts at day -4. Adding 7 and taking the remainder
    // again keeps earlier days in range: day -5 gives -1, then 6, a Saturday, whose week starts at
    // -11.
    const std::int64_t weekday = ((days + 4) % 7 + 7) % 7;  // 0 = Sunday
    return days - weekday;
}

}  // namespace

models::HoursSplit split_overtime(std::string_view rule, const std::vector<DatedHours>& entries) {
    // A rule that is none of these four gets the weekly limit alone, which is how "weekly_40"
    // works.
    const bool none = rule == "none";
    const bool daily_8 = rule == "daily_8";
    const bool daily_8_12 = rule == "daily_8_12";
    const bool california = rule == "california";
    const bool daily = daily_8 || daily_8_12 || california;
    const bool capped_daily = daily_8_12 || california;

    // Entries of one date are joined before the daily limits apply: two of 5 hours make a 10-hour
    // day. Days without hours are dropped, so a week's list counts days worked.
    std::map<std::int64_t, double> days;  // ascending dates
    for (const auto& e : entries)
        if (e.hours > 0.0) days[dates::days_since_epoch(e.date)] += e.hours;
    std::map<std::int64_t, std::vector<double>> weeks;
    for (const auto& [day, hours] : days) weeks[overtime_week_key(day)].push_back(hours);

    double regular_total = 0.0, overtime_total = 0.0, double_total = 0.0;
    for (const auto& [week, hours_by_day] : weeks) {
        double regular = 0.0, overtime = 0.0, double_time = 0.0;
        if (none) {
            for (double h : hours_by_day) regular += h;
        } else {
            // Seven entries mean that every day from Sunday to Saturday was worked. The days are
            // in date order, so index 6 is the Saturday.
            const bool seventh_day_rule = california && hours_by_day.size() == 7;
            for (std::size_t i = 0; i < hours_by_day.size(); ++i) {
                const double h = hours_by_day[i];
                if (seventh_day_rule && i == 6) {
                    overtime += std::min(h, kDailyRegularCap);
                    double_time += std::max(h - kDailyRegularCap, 0.0);
                } else if (daily) {
                    // A 14-hour day under a capped rule gives 8 regular, 4 overtime and 2 double.
                    // Under daily_8 the cap is the day itself, so the same day gives 8 regular and
                    // 6 overtime.
                    const double double_day = capped_daily && h > kDailyOvertimeCap ? h - kDailyOvertimeCap : 0.0;
                    const double cap = capped_daily ? kDailyOvertimeCap : h;
                    const double overtime_day = std::max(std::min(h, cap) - kDailyRegularCap, 0.0);
                    regular += h - overtime_day - double_day;
                    overtime += overtime_day;
                    double_time += double_day;
                } else {
                    regular += h;
                }
            }
            // Only hours still regular count toward 40, so daily overtime is not counted twice.
            // Six 10-hour days under daily_8 leave 48 regular and 12 overtime, which become 40 and
            // 20.
            if (regular > kWeeklyRegularCap) {
                overtime += regular - kWeeklyRegularCap;
                regular = kWeeklyRegularCap;
            }
        }
        regular_total += regular;
        overtime_total += overtime;
        double_total += double_time;
    }
    return {round_cents(regular_total), round_cents(overtime_total), round_cents(double_total)};
}

Result<std::optional<models::TrackedHours>> tracked_hours_in_period(db::Database& db, const models::Employee& e,
                                                                    std::string_view period_start,
                                                                    std::string_view period_end) {
    const std::int64_t employee_id = e.id.value_or(0);
    auto minutes = repo::tracked_minutes_by_day(db, employee_id, period_start, period_end);
    if (!minutes) return fail(minutes.error());
    std::vector<DatedHours> entries;
    // A day whose date cannot be parsed is left out of both the total and the split.
    for (const auto& day : *minutes)
        if (auto d = dates::parse_civil_date(day.entry_date)) entries.push_back({*d, day.minutes / 60.0});
    // No tracked time is an empty optional, not a row of zeros.
    if (entries.empty()) return std::optional<models::TrackedHours>{};
    models::TrackedHours row;
    row.employee_id = employee_id;
    row.rule = util::trim_blanks(e.overtime_rule).empty() ? std::string("weekly_40") : e.overtime_rule;
    row.days_worked = entries.size();
    double total = 0.0;
    for (const auto& d : entries) total += d.hours;
    row.total_hours = round_cents(total);
    row.split = split_overtime(row.rule, entries);
    return std::optional<models::TrackedHours>{std::move(row)};
}

Result<std::vector<models::TrackedHours>> get_tracked_hours(db::Database& db, std::int64_t pay_run_id) {
    auto run = repo::load_pay_run(db, pay_run_id);
    if (!run) return fail(run.error());
    std::vector<models::TrackedHours> out;
    for (const auto& item : run->items) {
        auto e = repo::load_employee(db, item.employee_id);
        if (!e) return fail(e.error());
        // The hours are looked up by this id, and a missing one would be read as 0.
        if (!e->id) e->id = item.employee_id;
        auto tracked = tracked_hours_in_period(db, *e, run->pay_period_start, run->pay_period_end);
        if (!tracked) return fail(tracked.error());
        // Employees without tracked time are left out, so the list can be shorter than the run's
        // items.
        if (*tracked) out.push_back(std::move(**tracked));
    }
    return out;
}

}  // namespace qv::payroll
