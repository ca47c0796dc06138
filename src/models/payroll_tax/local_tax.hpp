// Local (city, county, school-district) taxes: the definitions with their
// brackets, their assignment to employees, the amounts of each paycheck and
// the summary over a date range. Rates are fractions; amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// "flat": wages x rate; "graduated": from the definition's brackets. JSON
// reads exactly these two texts; a stored row reads "graduated" exactly as
// graduated and any other text as flat.
enum class LocalTaxType { Flat, Graduated };
QV_JSON_ENUM_DECLARE(LocalTaxType);

// One local_tax_definitions row with the number of its brackets (13 fields).
// `id`, `created_at`, `updated_at` and `bracket_count` are filled from the
// row only; writes ignore them.
struct LocalTaxDefinition {
    std::optional<std::int64_t> id;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> jurisdiction;
    LocalTaxType tax_type = LocalTaxType::Flat;
    double default_rate = 0.0;
    std::optional<double> wage_base_limit;  // annual wages after which the tax stops; absent: no limit
    bool is_employer_paid = false;
    bool is_active = true;
    std::int32_t display_order = 0;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::int32_t> bracket_count;
};
QV_JSON_RECORD_DECLARE(LocalTaxDefinition);

// One bracket of a graduated local tax. When saved, `local_tax_id` and
// `display_order` come from the save (the tax and the list position).
struct LocalTaxBracket {
    std::optional<std::int64_t> id;
    std::int64_t local_tax_id = 0;
    double min_income = 0.0;
    std::optional<double> max_income;  // absent: open top bracket
    double rate = 0.0;
    double flat_amount = 0.0;          // shown as "Base Amount"
    std::int32_t display_order = 0;
};
QV_JSON_RECORD_DECLARE(LocalTaxBracket);

// One local tax assigned to one employee (11 fields). The last three describe
// the definition: filled when read, ignored when stored.
struct EmployeeLocalTax {
    std::optional<std::int64_t> id;
    std::int64_t employee_id = 0;
    std::int64_t local_tax_id = 0;
    std::optional<double> rate_override;  // absent: the definition's default_rate
    bool is_active = true;
    std::optional<std::string> effective_date;
    std::optional<std::string> end_date;
    std::optional<std::string> created_at;
    std::optional<std::string> tax_name;
    std::optional<std::string> tax_jurisdiction;
    std::optional<double> default_rate;
};
QV_JSON_RECORD_DECLARE(EmployeeLocalTax);

// What one paycheck withheld or owed for one local tax (written only).
struct PayrollLocalTax {
    std::optional<std::int64_t> id;
    std::int64_t payroll_item_id = 0;
    std::int64_t local_tax_id = 0;
    double taxable_wages = 0.0;
    double tax_amount = 0.0;
    bool is_employer_paid = false;
    std::optional<std::string> tax_name;
};
QV_JSON_RECORD_DECLARE(PayrollLocalTax);

// The definition list filter; every field optional.
struct LocalTaxFilter {
    std::optional<bool> is_active;
    std::optional<bool> is_employer_paid;
    std::optional<std::int32_t> page;
    std::optional<std::int32_t> per_page;
};
QV_JSON_RECORD_DECLARE(LocalTaxFilter);

// The remote remove_local_tax_from_employee request.
struct RemoveLocalTaxArgs {
    std::int64_t employee_id = 0;
    std::int64_t local_tax_id = 0;
};
QV_JSON_RECORD_DECLARE(RemoveLocalTaxArgs);

// One line of the local tax summary (written only): the sums over the
// processed paychecks of the range.
struct LocalTaxSummaryRow {
    std::int64_t local_tax_id = 0;
    std::string tax_name;
    std::optional<std::string> jurisdiction;
    double total_taxable_wages = 0.0;
    double total_tax_amount = 0.0;
    bool is_employer_paid = false;
};
QV_JSON_RECORD_DECLARE(LocalTaxSummaryRow);

}  // namespace qv::models
