#include "services/payroll/termination_service.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "repositories/payroll/employee_rows.hpp"
#include "repositories/payroll/employment_rows.hpp"
#include "repositories/payroll/pay_run_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/payroll/overtime_service.hpp"
#include "services/payroll/pay_runs.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::payroll {

namespace {

// Salaried pay is priced per hour over a 52-week, 40-hour year.
constexpr double kFinalPayHoursPerYear = 2080.0;
constexpr double kFinalPayHoursPerWorkday = 8.0;

// Hours to two decimals, halves away from zero (std::round).
double final_pay_round_hours(double hours) { return std::round(hours * 100.0) / 100.0; }

// Monday to Friday between the two days, both included (first <= last).
std::int64_t final_pay_weekdays(const dates::CivilDate& first, const dates::CivilDate& last) {
    std::int64_t count = 0;
    const std::int64_t end = dates::days_since_epoch(last);
    for (std::int64_t day = dates::days_since_epoch(first); day <= end; ++day) {
        // 1970-01-01 was a Thursday: (day + 4) mod 7 is 0 for Sunday.
        const std::int64_t weekday = ((day + 4) % 7 + 7) % 7;
        if (weekday >= 1 && weekday <= 5) ++count;
    }
    return count;
}

// The first day the final pay covers: after the last paid period, else the
// hire date, else the termination date.
dates::CivilDate final_pay_period_start(const std::optional<std::string>& paid_through,
                                        const std::optional<std::string>& hire_date,
                                        const dates::CivilDate& termination) {
    if (paid_through) {
        if (auto paid = dates::parse_civil_date(*paid_through))
            if (auto next = dates::add_days(*paid, 1)) return *next;
        return termination;
    }
    if (hire_date)
        if (auto hired = dates::parse_civil_date(*hire_date)) return *hired;
    return termination;
}

// The tracked days of the period as dated hours; days whose stored date is
// not a real "YYYY-MM-DD" day are dropped.
Result<std::vector<DatedHours>> final_pay_tracked_days(db::Database& db, std::int64_t employee_id,
                                                       const std::string& first, const std::string& last) {
    auto minutes = repo::tracked_minutes_by_day(db, employee_id, first, last);
    if (!minutes) return fail(minutes.error());
    std::vector<DatedHours> out;
    for (const auto& day : *minutes)
        if (auto date = dates::parse_civil_date(day.entry_date)) out.push_back({*date, day.minutes / 60.0});
    return out;
}

// {"is_active":false,"reason":…,"termination_date":…} (the value writer keeps
// keys in byte order, which is alphabetical here).
std::string termination_audit_values(const models::TerminationRequest& request) {
    json::Value v = json::Value::object();
    v.set("is_active", json::Value(false));
    const std::string_view reason = request.reason ? util::trim_blanks(*request.reason) : std::string_view();
    v.set("reason", reason.empty() ? json::Value(nullptr) : json::Value(std::string(reason)));
    v.set("termination_date", json::Value(request.termination_date));
    return json::write(v);
}

// The paycheck input of the final run: the planned hours, the vacation
// balance when it is paid out, nothing else.
models::PayrollInput final_pay_input(const models::FinalPayPlan& plan, bool pay_out_vacation) {
    models::PayrollInput in;
    in.regular_hours = plan.regular_hours;
    in.overtime_hours = plan.overtime_hours;
    in.double_time_hours = plan.double_time_hours;
    in.vacation_hours = pay_out_vacation ? plan.vacation_balance : 0.0;
    in.off_cycle = true;
    in.supplemental_flat = false;
    return in;
}

}  // namespace

Status require_date(std::string_view text, std::string_view label) {
    if (dates::parse_civil_date(text)) return {};
    return fail(AppError::validation("Enter the " + std::string(label) + " as YYYY-MM-DD."));
}

Result<models::FinalPayPlan> plan_final_pay(db::Database& db, std::int64_t employee_id,
                                            std::string_view termination_date) {
    if (auto d = require_date(termination_date, "termination date"); !d) return fail(d.error());
    const dates::CivilDate termination = *dates::parse_civil_date(termination_date);
    auto employee = repo::load_employee(db, employee_id);
    if (!employee) return fail(employee.error());
    auto paid_through = repo::latest_paid_regular_period_end(db, employee_id);
    if (!paid_through) return fail(paid_through.error());

    const bool hourly = employee->pay_type == models::PayType::Hourly;
    models::FinalPayPlan plan;
    plan.employee_id = employee_id;
    plan.employee_name = employee->first_name + " " + employee->last_name;
    plan.pay_type = hourly ? "hourly" : "salary";
    plan.termination_date = std::string(termination_date);
    plan.paid_through = *paid_through;
    plan.period_end = dates::format_civil_date(termination);
    plan.hours_from = "none";
    const double rate = hourly ? employee->pay_rate : employee->pay_rate / kFinalPayHoursPerYear;

    const dates::CivilDate start = final_pay_period_start(*paid_through, employee->hire_date, termination);
    if (start > termination) {
        plan.period_start = plan.period_end;  // already paid through the last day
    } else if (!hourly) {
        plan.period_start = dates::format_civil_date(start);
        plan.regular_hours =
            static_cast<double>(final_pay_weekdays(start, termination)) * kFinalPayHoursPerWorkday;
        plan.hours_from = "workdays";
    } else {
        plan.period_start = dates::format_civil_date(start);
        auto days = final_pay_tracked_days(db, employee_id, plan.period_start, plan.period_end);
        if (!days) return fail(days.error());
        if (!days->empty()) {
            const std::string_view rule = util::trim_blanks(employee->overtime_rule).empty()
                                              ? std::string_view("weekly_40")
                                              : std::string_view(employee->overtime_rule);
            const models::HoursSplit split = split_overtime(rule, *days);
            plan.regular_hours = split.regular;
            plan.overtime_hours = split.overtime;
            plan.double_time_hours = split.double_time;
            plan.hours_from = "time_tracking";
        }
    }
    plan.regular_hours = final_pay_round_hours(plan.regular_hours);
    plan.overtime_hours = final_pay_round_hours(plan.overtime_hours);
    plan.double_time_hours = final_pay_round_hours(plan.double_time_hours);
    plan.vacation_balance = final_pay_round_hours(std::max(employee->pto_balance, 0.0));
    plan.vacation_payout = round_cents(rate * plan.vacation_balance);
    plan.hourly_rate = round_cents(rate * 10000.0) / 10000.0;
    return plan;
}

Result<std::optional<models::PayRun>> terminate_employee(db::Database& db, const models::TerminationRequest& request) {
    using Outcome = Result<std::optional<models::PayRun>>;
    // The plan checks the termination date first. Planned before the
    // transaction: the hours written are those of this plan.
    auto plan = plan_final_pay(db, request.employee_id, request.termination_date);
    if (!plan) return fail(plan.error());
    if (request.final_pay_date)
        if (auto d = require_date(*request.final_pay_date, "final pay date"); !d) return fail(d.error());

    return db::with_transaction(db, [&]() -> Outcome {
        if (auto u = repo::mark_employee_terminated(db, request.employee_id, request.termination_date); !u)
            return fail(u.error());
        // A failed audit insert is reported on standard error by the writer;
        // the termination stands.
        (void)ledger::write_audit_log(db, "employees", request.employee_id, ledger::kAuditUpdate,
                                      std::string("{\"is_active\":true}"), termination_audit_values(request));
        if (!request.final_pay_date) return std::optional<models::PayRun>();

        models::CreatePayRunArgs args;
        args.pay_period_start = plan->period_start;
        args.pay_period_end = plan->period_end;
        args.pay_date = *request.final_pay_date;
        args.employee_ids = std::vector<std::int64_t>{request.employee_id};
        args.off_cycle = true;  // lets the now inactive employee onto the run
        auto run = create_pay_run(db, args);
        if (!run) return fail(run.error());
        if (!run->id) return fail(AppError::not_found("pay run"));
        auto item = update_payroll_item(db, *run->id, request.employee_id,
                                        final_pay_input(*plan, request.pay_out_vacation));
        if (!item) return fail(item.error());
        auto loaded = repo::load_pay_run(db, *run->id);
        if (!loaded) return fail(loaded.error());
        return std::optional<models::PayRun>(std::move(*loaded));
    });
}

}  // namespace qv::payroll
