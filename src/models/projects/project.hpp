// A project: work done for a customer (or in house), with its budget, its
// billing terms and, when listed, the customer's name and the totals of its
// time entries. Hours are decimal hours; amounts are dollars.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"
#include "models/projects/project_records.hpp"  // ProjectStatus

namespace qv::models {

// One project (18 fields). Required: `name`. A project read without a status
// is active and without `is_billable` billable; the optional fields read as
// none when their key is missing. The last four fields before the time
// stamps are filled when projects are listed and are never stored.
struct Project {
    std::optional<std::int64_t> id;  // none for a project not yet saved
    std::optional<std::int64_t> customer_id;
    std::string name;
    std::optional<std::string> description;
    ProjectStatus status = ProjectStatus::Active;
    std::optional<double> budget_hours;   // none: no budget of hours (not 0)
    std::optional<double> budget_amount;  // none: no budget in dollars
    std::optional<double> hourly_rate;    // none: the time entries' own rates
    std::optional<std::string> start_date;  // "%Y-%m-%d"
    std::optional<std::string> end_date;    // "%Y-%m-%d"
    bool is_billable = true;
    std::optional<std::string> customer_name;  // the customer's company name, else first and last name
    std::optional<double> total_hours;         // sum of the project's time entries; none without any
    std::optional<double> total_amount;        // hours times their rates; none without entries
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
    // The service the project's time is billed as (its income account takes
    // the time's revenue); none: the employee's, else no item.
    std::optional<std::int64_t> service_id;
};
QV_JSON_RECORD_DECLARE(Project);

}  // namespace qv::models
