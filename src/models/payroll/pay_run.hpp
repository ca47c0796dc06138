// The records around pay runs that are not the run or its paychecks: the
// list row and filter, the command arguments, and the tracked-hours rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/declare.hpp"
#include "models/payroll/paycheck.hpp"

namespace qv::models {

// A pay run as a person names it in the program's words (refusals, memos): by
// the day it pays, "pay run of Dec 31, 2026" ("off-cycle pay run of ..." for
// `off_cycle`), an article put before it by the sentence. Its stored number
// (PR-...) stays the program's key: the lines' descriptions the net pay is
// found by, file names and the peers' references keep it.
std::string pay_run_name(std::string_view pay_date, bool off_cycle = false);

// One row of the pay-run list.
struct PayRunSummary {
    std::int64_t id = 0;
    std::string pay_run_number;
    std::string pay_period_start;
    std::string pay_period_end;
    std::string pay_date;
    PayRunStatus status = PayRunStatus::Draft;
    double total_gross_pay = 0.0;
    double total_net_pay = 0.0;
    std::int32_t employee_count = 0;  // paychecks on the run
};
QV_JSON_RECORD_DECLARE(PayRunSummary);
using PayRunListEntry = PayRunSummary;

// The pay-run list filter; every field optional. Dates compare as text.
struct PayRunFilter {
    std::optional<std::string> status;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(PayRunFilter);

// A new draft run; no `employee_ids` pays every active employee.
struct CreatePayRunArgs {
    std::string pay_period_start;
    std::string pay_period_end;
    std::string pay_date;
    std::optional<std::vector<std::int64_t>> employee_ids;
    bool off_cycle = false;  // defaulted
};
QV_JSON_RECORD_DECLARE(CreatePayRunArgs);

// get_tracked_hours on the host.
struct PayRunIdArgs {
    std::int64_t pay_run_id = 0;
};
QV_JSON_RECORD_DECLARE(PayRunIdArgs);

// Hours split by an overtime rule, each rounded to cents.
struct HoursSplit {
    double regular = 0.0;
    double overtime = 0.0;
    double double_time = 0.0;
};
QV_JSON_RECORD_DECLARE(HoursSplit);

// One employee's tracked time inside a run's pay period.
struct TrackedHours {
    std::int64_t employee_id = 0;
    std::string rule;                 // the overtime rule applied
    std::uint64_t days_worked = 0;    // dates with time entries
    double total_hours = 0.0;         // every entry, cents
    HoursSplit split;
};
QV_JSON_RECORD_DECLARE(TrackedHours);

// save_pay_run_columns: the hidden column keys; absent or null is none.
struct ColumnsArgs {
    std::optional<std::vector<std::string>> hidden;
};
QV_JSON_RECORD_DECLARE(ColumnsArgs);

// A paycheck taken back by a paycheck void.
struct VoidedPaycheck {
    std::int64_t employee_id = 0;
    std::string employee_name;
    double gross_pay = 0.0;
    double net_pay = 0.0;
    std::optional<std::string> check_number;
    std::optional<std::string> voided_at;
    std::optional<std::string> void_reason;
};
QV_JSON_RECORD_DECLARE(VoidedPaycheck);

// A paycheck whose check was replaced.
struct PaycheckReissue {
    std::int64_t payroll_item_id = 0;
    std::int64_t employee_id = 0;
    std::string old_check_number;
    std::string new_check_number;
    std::string reissued_on;
    std::optional<std::string> reason;
};
QV_JSON_RECORD_DECLARE(PaycheckReissue);

}  // namespace qv::models
