/*
 * Maps the prevailing wage records to JSON, pairing each member with its key. A report holds
 * employees, an employee holds its allocation lines, and the same set of sums appears both inside
 * an employee and under the report's `totals`. Nothing is calculated here; the figures arrive
 * already filled in.
 */
#include "models/payroll/prevailing_wage.hpp"

#include "json/record.hpp"

namespace qv::models {

// Dollar amounts carry `money`, while hours and per-hour rates do not. The four `_to_plan` keys
// are booleans here but dollar sums in the totals. For 8 hours at a base rate of 30 with fringe
// rates of 5, 3, 1 and 0, the package rate is 39, `base_pay` 240 and `total_amount` 312.
QV_JSON_RECORD(PrevailingWageLine,
               field("project_id", &Self::project_id),
               field("project_name", &Self::project_name),
               field("work_state", &Self::work_state),
               field("hours", &Self::hours),
               field("base_rate", &Self::base_rate),
               field("base_pay", &Self::base_pay, money),
               field("health_welfare_rate", &Self::health_welfare_rate),
               field("health_welfare_to_plan", &Self::health_welfare_to_plan),
               field("pension_rate", &Self::pension_rate),
               field("pension_to_plan", &Self::pension_to_plan),
               field("training_rate", &Self::training_rate),
               field("training_to_plan", &Self::training_to_plan),
               field("other_fringe_rate", &Self::other_fringe_rate),
               field("other_fringe_to_plan", &Self::other_fringe_to_plan),
               field("total_package_rate", &Self::total_package_rate),
               field("total_amount", &Self::total_amount, money));

// One list serves two records so that their keys and order can't drift apart. It ends without a
// comma because each use supplies its own separator.
#define QV_PREVAILING_WAGE_TOTALS                                               \
    field("total_hours", &Self::total_hours),                                   \
        field("total_base_pay", &Self::total_base_pay, money),                  \
        field("health_welfare_to_plan", &Self::health_welfare_to_plan, money),  \
        field("health_welfare_as_cash", &Self::health_welfare_as_cash, money),  \
        field("pension_to_plan", &Self::pension_to_plan, money),                \
        field("pension_as_cash", &Self::pension_as_cash, money),                \
        field("training_to_plan", &Self::training_to_plan, money),              \
        field("training_as_cash", &Self::training_as_cash, money),              \
        field("other_fringe_to_plan", &Self::other_fringe_to_plan, money),      \
        field("other_fringe_as_cash", &Self::other_fringe_as_cash, money),      \
        field("total_fringe_to_plan", &Self::total_fringe_to_plan, money),      \
        field("total_fringe_as_cash", &Self::total_fringe_as_cash, money),      \
        field("total_package", &Self::total_package, money)

QV_JSON_RECORD(PrevailingWageTotals, QV_PREVAILING_WAGE_TOTALS);

// Relies on deriving from PrevailingWageTotals: were the sums held in a member instead,
// `&Self::total_hours` would not compile.
QV_JSON_RECORD(PrevailingWageEmployee,
               field("employee_id", &Self::employee_id),
               field("employee_name", &Self::employee_name),
               QV_PREVAILING_WAGE_TOTALS,
               field("projects", &Self::projects));

#undef QV_PREVAILING_WAGE_TOTALS

QV_JSON_RECORD(PrevailingWageReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("employees", &Self::employees),
               field("totals", &Self::totals));

}  // namespace qv::models
